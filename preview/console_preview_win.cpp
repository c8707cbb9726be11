// The console look-and-feel preview: the canvas placed in the orientation's shape, its
// drawing list (preview_ops) carried out on it, and the summary tooltip.
#include <string>

#include "preview/draw_list_win.h"
#include "preview/preview_layout.h"
#include "preview/preview_ops.h"
#include "preview/previews_win.h"
#include "ui/canvas_win.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/tooltip_win.h"
#include "ui/window_win.h"

namespace kerno {

void draw_console_preview(HWND dialog, HWND tooltip, const Project& p) {
    const ConsoleShape shape = console_shape(get_int(p, Field::screen_orientation));
    // The same control each time, at the table's top left corner in the orientation's shape:
    // made anew, it would leave a tool behind in the tooltip control on every show.
    const ControlRow& row = *find_fixed_control(IDC_CONSOLE_PREVIEW);
    const int dpi = window_dpi(dialog);
    const PixelRect r = scale_rect(row.x, row.y, shape.width, shape.height, dpi);
    HWND control = place_canvas(dialog, IDC_CONSOLE_PREVIEW, r.x, r.y, r.w, r.h);
    Canvas* canvas = control ? canvas_for(dialog, IDC_CONSOLE_PREVIEW, Drawing::buffered) : nullptr;
    if (!canvas) return;
    Canvas& c = *canvas;
    // The surface in the list's 96-DPI units, rounded up so that what spans the surface
    // still reaches its last pixel once scaled back.
    const SIZE surface = surface_size(c);
    const auto units = [dpi](LONG pixels) {
        const int v = unscale_from_dpi(static_cast<int>(pixels), dpi);
        return scale_to_dpi(v, dpi) < pixels ? v + 1 : v;
    };
    CanvasMeasurer measurer(c);
    draw_list(c, console_ops(p, measurer, {units(surface.cx), units(surface.cy)}), nullptr);
    redraw(c);
    set_control_tooltip(tooltip, control, console_summary(p));
}

}  // namespace kerno
