// What the splash and console previews draw, worked out without the platform: picture
// fit, progress-box texts, timer text, console shape and font, and both summary tooltips.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "project/project.h"

namespace kerno {

// The size the splash picture is centred in (the canvas's outer size), and the largest
// drawn width of a wide or square picture and height of a tall one.
inline constexpr int SPLASH_WIDTH = 112;
inline constexpr int SPLASH_HEIGHT = 176;
inline constexpr int SPLASH_MAX_PICTURE_WIDTH = 108;
inline constexpr int SPLASH_MAX_PICTURE_HEIGHT = 172;

// Message lines must be narrower than this; the loading indicator is repeated until it
// is at least this wide.
inline constexpr int PROGRESS_LINE_LIMIT = 74;
inline constexpr int PROGRESS_MARKER_WIDTH = 60;

// Colours of the progress box, in the Windows layout 0x00BBGGRR.
inline constexpr std::uint32_t PROGRESS_BOX_GREY = 0x292929;     // (41, 41, 41)
inline constexpr std::uint32_t PROGRESS_MESSAGE_BLUE = 0xFFC964; // (100, 201, 255)
inline constexpr std::uint32_t PROGRESS_MARKER_WHITE = 0xFFFFFF;
inline constexpr std::uint32_t SPLASH_TIMER_BLACK = 0x000000;

// A rectangle of canvas pixels: [x, x + width) x [y, y + height).
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// Where a picture of w x h pixels goes: never enlarged, only the longer side bounded (a
// picture one pixel taller than wide may come out wider than the surface), centred with
// integer division. An empty picture gives an empty rectangle.
Rect fit_picture(std::int64_t w, std::int64_t h);

// Width in pixels of a text in the current font.
using MeasureWidth = std::function<int(const std::string&)>;

struct MessageLines {
    std::string first, second;
};

// Splits the progress message into two lines narrower than PROGRESS_LINE_LIMIT: whole
// words move to the second line; a word with no space before it is split by characters;
// the second line is then cut to fit.
MessageLines wrap_progress_message(std::string message, const MeasureWidth& width);

// The loading indicator: one copy of marker, then more copies while the text is narrower
// than PROGRESS_MARKER_WIDTH. An empty marker gives the empty text.
std::string repeat_marker(const std::string& marker, const MeasureWidth& width);

// The splash time in seconds: the shortest decimal form of ms / 1000 with at most 15
// significant digits, no zero before the point of a value below 1 except "0.5", then "s".
std::string timer_text(std::int32_t ms);

// The splash preview's tooltip; lines end with "\r".
std::string splash_summary(const Project& p);

// ---- console preview ---------------------------------------------------------------

inline constexpr std::string_view CONSOLE_SAMPLE_TEXT = "Hello, world!";

// Outer size of the console canvas (its top left corner is the control table's) and
// whether the picture is turned by half a turn.
struct ConsoleShape {
    int width, height;
    bool half_turn;
};

// The shape for a screen_orientation value; a value outside the list gets the unturned
// 112 x 176 shape.
ConsoleShape console_shape(std::int32_t orientation);
// Font face for a console_font_type value; outside the list, the first face.
std::string_view console_font_face(std::int32_t font_type);
// Font size in points, (size + 1) x 3, with the size held to the listed range.
int console_font_points(std::int32_t font_size);
// True when the console text is underlined: lined_console exactly 1.
inline bool console_lined(const Project& p) { return get_int(p, Field::lined_console) == 1; }

// The console preview's tooltip; lines but the last end with "\r". A value outside its
// list shows as its number.
std::string console_summary(const Project& p);

}  // namespace kerno
