// The app icon preview: the project's icon file scaled into the icon canvas, or the
// built-in icon.
#include <string>

#include "preview/image_win.h"
#include "preview/previews_win.h"
#include "project/settings_win.h"
#include "project/text.h"
#include "ui/canvas_win.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/tooltip_win.h"

namespace kerno {

void show_icon(HWND dialog, HWND tooltip, const Project& p) {
    Canvas* canvas = canvas_for(dialog, IDC_ICON_PREVIEW, Drawing::buffered);
    if (!canvas) return;
    Canvas& c = *canvas;
    clear(c);
    const std::string icon = get_text(p, Field::icon_file);
    // The icon file's name is project text (ANSI).
    GpImage* image =
        !icon.empty() && file_exists(ansi_to_utf8(icon, system_codepage())) ? load_image_file(icon) : nullptr;
    // 72 x 72 pixels at 96 DPI, both corners inclusive; scaled at any other resolution.
    const int last = scale_to_dpi(72, canvas_dpi(c)) - 1;
    if (!image) {
        render(c, "ICO72", 0, 0, last, last);
    } else {
        draw_image(c, image, 0, 0, static_cast<float>(last), static_cast<float>(last));
        Gdiplus::DllExports::GdipDisposeImage(image);
        // Only a drawn icon file changes the tooltip; otherwise it keeps the earlier text.
        set_control_tooltip(tooltip, GetDlgItem(dialog, IDC_ICON_PREVIEW), icon);
    }
    redraw(c);
}

}  // namespace kerno
