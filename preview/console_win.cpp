// The console look-and-feel preview: the canvas placed in the orientation's shape,
// three sample lines in the project's colours and font, and the summary tooltip.
#include <string>

#include "export/format.h"
#include "preview/image_win.h"
#include "preview/preview_layout.h"
#include "preview/previews_win.h"
#include "ui/canvas_win.h"
#include "ui/control_ids.h"
#include "ui/tooltip_win.h"

namespace kerno {

void draw_console_preview(HWND dialog, HWND tooltip, const Project& p) {
    const ConsoleShape shape = console_shape(get_int(p, Field::screen_orientation));
    // The same control each time, in the orientation's shape: made anew, it would leave a
    // tool behind in the tooltip control on every show.
    HWND control = place_canvas(dialog, IDC_CONSOLE_PREVIEW, CONSOLE_X, CONSOLE_Y, shape.width, shape.height);
    Canvas* canvas = control ? attach(dialog, IDC_CONSOLE_PREVIEW, true) : nullptr;
    if (!canvas) return;
    Canvas& c = *canvas;

    const SIZE surface = get_scale(c);
    set_colors(c, colour_to_colorref(get_text(p, Field::console_font_color)),
               colour_to_colorref(get_text(p, Field::console_back_color)));
    clear(c);
    const std::string face(console_font_face(get_int(p, Field::console_font_type)));
    canvas_font(c, face.c_str(), console_font_points(get_int(p, Field::console_font_size)));
    const int line_height = char_size(c).cy;

    const COLORREF zone = colour_to_colorref(get_text(p, Field::empty_zone_color));
    box(c, 0, 3 * line_height + 1, surface.cx, surface.cy, zone, zone);
    for (int i = 0; i < 3; ++i) print(c, std::string(CONSOLE_SAMPLE_TEXT));  // from (0, 0), one line each
    if (console_lined(p))
        for (int i = 1; i <= 3; ++i) line(c, 0, i * line_height, surface.cx, i * line_height);
    if (shape.half_turn) turn_surface_half(c);
    redraw(c);
    set_control_tooltip(tooltip, control, console_summary(p));
}

}  // namespace kerno
