// The console look-and-feel preview: the canvas placed in the orientation's shape, its
// drawing list (preview_ops) carried out on it, and the summary tooltip.
#include <string>

#include "preview/draw_list_win.h"
#include "preview/preview_layout.h"
#include "preview/preview_ops.h"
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
    CanvasMeasurer measurer(c);
    draw_list(c, console_ops(p, measurer, {surface.cx, surface.cy}), nullptr);
    redraw(c);
    set_control_tooltip(tooltip, control, console_summary(p));
}

}  // namespace kerno
