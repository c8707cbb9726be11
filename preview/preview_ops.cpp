// The drawing lists of the splash and console previews: every position, size, colour and
// font of both previews is here.
#include "preview/preview_ops.h"

#include "export/value_text.h"

namespace kerno {
namespace {

// ---- splash ----

constexpr std::string_view SPLASH_BUILTIN_PICTURE = "POW";

// The progress box, from (7, 69) to (105, 107), and its icon: the 17 x 17 resource at (11, 71).
constexpr Rect PROGRESS_BOX{7, 69, 98, 38};
constexpr std::string_view PROGRESS_ICON = "ICO72";
constexpr Rect PROGRESS_ICON_RECT{11, 71, 17, 17};
constexpr std::string_view PROGRESS_FACE = "Courier New";
constexpr int PROGRESS_POINTS = 7;
// The message's two lines, right of the icon, and the loading indicator below them.
constexpr int MESSAGE_X = 30, MESSAGE_FIRST_Y = 69, MESSAGE_SECOND_Y = 79;
constexpr int MARKER_X = 8, MARKER_Y = 90;
// The separator across the box: drawn after the indicator, so it crosses the indicator's
// cell one pixel below the cell's top.
constexpr int SEPARATOR_Y = 91;

// The splash timer: text centred on the splash width (the hourglass not counted), its
// bottom this far above the splash height; the 11 x 15 hourglass starts 6 pixels left of
// the centred text's place and the text is drawn 6 pixels right of it, clear of the glass.
constexpr std::string_view TIMER_FACE = "Courier New";
constexpr int TIMER_POINTS = 9;
constexpr int TIMER_BOTTOM_MARGIN = 7;
constexpr std::string_view TIMER_ICON = "TMR";
constexpr int TIMER_ICON_LEFT = 6, TIMER_ICON_WIDTH = 11, TIMER_ICON_HEIGHT = 15;
constexpr int TIMER_TEXT_SHIFT = 6;

// ---- console ----

constexpr int CONSOLE_SAMPLE_LINES = 3;

Font font(std::string_view face, int points) { return {std::string(face), points}; }

void add_progress_box(DrawList& list, const Project& p, TextMeasurer& measure) {
    const Font progress_font = font(PROGRESS_FACE, PROGRESS_POINTS);
    const auto width = [&](const std::string& text) { return measure.text_size(progress_font, text).width; };
    list.push_back(draw::Box{PROGRESS_BOX, PROGRESS_BOX_GREY, PROGRESS_BOX_GREY});
    list.push_back(draw::Bitmap{std::string(PROGRESS_ICON), PROGRESS_ICON_RECT});
    const std::string message = get_text(p, Field::progress_message);
    if (!message.empty()) {
        const MessageLines lines = wrap_progress_message(message, width);
        // The second line goes in even when empty, as a text of nothing.
        list.push_back(draw::Text{MESSAGE_X, MESSAGE_FIRST_Y, lines.first, progress_font, PROGRESS_MESSAGE_BLUE,
                                  PROGRESS_BOX_GREY});
        list.push_back(draw::Text{MESSAGE_X, MESSAGE_SECOND_Y, lines.second, progress_font, PROGRESS_MESSAGE_BLUE,
                                  PROGRESS_BOX_GREY});
    }
    const std::string marker = repeat_marker(get_text(p, Field::progress_marker), width);
    if (!marker.empty())
        list.push_back(
            draw::Text{MARKER_X, MARKER_Y, marker, progress_font, PROGRESS_MARKER_WHITE, PROGRESS_BOX_GREY});
    list.push_back(draw::Line{PROGRESS_BOX.x, SEPARATOR_Y, PROGRESS_BOX.x + PROGRESS_BOX.width, SEPARATOR_Y,
                              PROGRESS_MESSAGE_BLUE});
}

void add_timer(DrawList& list, const Project& p, TextMeasurer& measure, Colour splash_colour) {
    const Font timer_font = font(TIMER_FACE, TIMER_POINTS);
    const std::string text = timer_text(get_int(p, Field::splash_time_ms));
    const TextSize size = measure.text_size(timer_font, text);
    const int centred_x = (SPLASH_WIDTH - size.width) / 2;
    const int top = SPLASH_HEIGHT - TIMER_BOTTOM_MARGIN - size.height;
    list.push_back(
        draw::Bitmap{std::string(TIMER_ICON), {centred_x - TIMER_ICON_LEFT, top, TIMER_ICON_WIDTH, TIMER_ICON_HEIGHT}});
    list.push_back(draw::Text{centred_x + TIMER_TEXT_SHIFT, top, text, timer_font, SPLASH_TIMER_BLACK, splash_colour});
}

}  // namespace

SplashPicture splash_picture(const Project& p) {
    if (get_int(p, Field::splash_display) == 0) return {};
    return {true, get_text(p, Field::splash_image), SPLASH_BUILTIN_PICTURE};
}

DrawList splash_ops(const Project& p, TextMeasurer& measure, PictureSize picture) {
    DrawList list;
    const Colour splash_colour = colour_to_colorref(get_text(p, Field::splash_color));
    list.push_back(draw::Clear{SPLASH_TIMER_BLACK, splash_colour});
    if (splash_picture(p).shown) {
        const Rect r = fit_picture(picture.width, picture.height);
        if (r.width > 0 && r.height > 0) list.push_back(draw::Picture{r});
    }
    if (get_int(p, Field::progress_display) != 0) add_progress_box(list, p, measure);
    add_timer(list, p, measure, splash_colour);
    return list;
}

DrawList console_ops(const Project& p, TextMeasurer& measure, SurfaceSize surface) {
    DrawList list;
    const Colour ink = colour_to_colorref(get_text(p, Field::console_font_color));
    const Colour paper = colour_to_colorref(get_text(p, Field::console_back_color));
    const Colour zone = colour_to_colorref(get_text(p, Field::empty_zone_color));
    const Font console_font = font(console_font_face(get_int(p, Field::console_font_type)),
                                   console_font_points(get_int(p, Field::console_font_size)));
    const int line_height = measure.line_height(console_font);
    const int zone_top = CONSOLE_SAMPLE_LINES * line_height + 1;

    list.push_back(draw::Clear{ink, paper});
    list.push_back(draw::Box{{0, zone_top, surface.width, surface.height - zone_top}, zone, zone});
    for (int i = 0; i < CONSOLE_SAMPLE_LINES; ++i)
        list.push_back(draw::Text{0, i * line_height, std::string(CONSOLE_SAMPLE_TEXT), console_font, ink, paper});
    if (console_lined(p))
        for (int i = 1; i <= CONSOLE_SAMPLE_LINES; ++i)
            list.push_back(draw::Line{0, i * line_height, surface.width, i * line_height, ink});
    if (console_shape(get_int(p, Field::screen_orientation)).half_turn) list.push_back(draw::HalfTurn{});
    return list;
}

}  // namespace kerno
