// The splash-screen preview: background, splash picture, progress box, splash timer and
// the summary tooltip.
#include <string>

#include "export/format.h"
#include "preview/image_win.h"
#include "preview/preview_layout.h"
#include "preview/previews_win.h"
#include "ui/canvas_win.h"
#include "ui/control_ids.h"
#include "ui/tooltip_win.h"

namespace kerno {
namespace {

void draw_picture(Canvas& c, const Project& p) {
    GpImage* image = load_image_file(get_text(p, Field::splash_image));
    if (!image) image = image_from_resource("POW");
    if (!image) return;  // not even the built-in picture: no picture at all
    UINT w = 0, h = 0;
    Gdiplus::DllExports::GdipGetImageWidth(image, &w);
    Gdiplus::DllExports::GdipGetImageHeight(image, &h);
    const PictureRect r = fit_picture(w, h);
    if (r.width > 0 && r.height > 0)
        draw_image(c, image, static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                   static_cast<float>(r.height));
    Gdiplus::DllExports::GdipDisposeImage(image);
}

void draw_progress_box(Canvas& c, const Project& p) {
    const auto text_width = [&c](const std::string& text) { return text_size(c, text).cx; };
    box(c, 7, 69, 105, 107, PROGRESS_BOX_GREY, PROGRESS_BOX_GREY);
    render(c, "ICO72", 11, 71, 27, 87);
    set_colors(c, PROGRESS_MESSAGE_BLUE, PROGRESS_BOX_GREY);
    canvas_font(c, "Courier New", 7);
    const std::string message = get_text(p, Field::progress_message);
    if (!message.empty()) {
        const MessageLines lines = wrap_progress_message(message, text_width);
        set_pos(c, 30, 69);
        print(c, lines.first);
        set_pos(c, 30, 79);
        print(c, lines.second);
    }
    const std::string marker = repeat_marker(get_text(p, Field::progress_marker), text_width);
    if (!marker.empty()) {
        set_colors(c, PROGRESS_MARKER_WHITE, PROGRESS_BOX_GREY);
        set_pos(c, 8, 90);
        print(c, marker);
    }
    // After the indicator, so the line crosses its cell one pixel below the cell's top.
    line(c, 7, 91, 105, 91, PROGRESS_MESSAGE_BLUE);
}

void draw_timer(Canvas& c, const Project& p, COLORREF splash_colour) {
    canvas_font(c, "Courier New", 9);
    const std::string t = timer_text(get_int(p, Field::splash_time_ms));
    const SIZE size = text_size(c, t);
    const int cx = (SPLASH_WIDTH - size.cx) / 2;
    const int top = 169 - size.cy;  // text bottom 7 pixels above the bottom
    render(c, "TMR", cx - 6, top, cx + 4, top + 14);
    set_pos(c, cx + 6, top);
    set_colors(c, SPLASH_TIMER_BLACK, splash_colour);
    print(c, t);
}

}  // namespace

void draw_splash_preview(HWND dialog, HWND tooltip, const Project& p) {
    Canvas* canvas = attach(dialog, IDC_SPLASH_PREVIEW, false);
    if (!canvas) return;
    Canvas& c = *canvas;
    const COLORREF splash_colour = colour_to_colorref(get_text(p, Field::splash_color));
    set_colors(c, SPLASH_TIMER_BLACK, splash_colour);
    clear(c);
    if (get_int(p, Field::splash_display) != 0) draw_picture(c, p);
    if (get_int(p, Field::progress_display) != 0) draw_progress_box(c, p);
    draw_timer(c, p, splash_colour);
    redraw(c);
    set_control_tooltip(tooltip, GetDlgItem(dialog, IDC_SPLASH_PREVIEW), splash_summary(p));
}

}  // namespace kerno
