// The splash and console previews as lists of drawing operations, made without the
// platform from the project, a text measurer and the sizes the caller knows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "preview/preview_layout.h"
#include "project/project.h"

namespace kerno {

// Coordinates are canvas pixels at 96 DPI, fonts are in points: an executor that draws at
// another scale multiplies every coordinate and keeps the points (the font it makes is then
// of the scaled size). Colours are in the Windows layout 0x00BBGGRR.
using Colour = std::uint32_t;

struct Font {
    std::string face;
    int points = 0;
    bool operator==(const Font&) const = default;
};

struct TextSize {
    int width = 0, height = 0;
};

// Measures text as the canvas will draw it. The layout asks while it builds a list, so a
// list made with a measurer of another scale is laid out for that scale.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width and height in pixels of the text's cell in the font.
    virtual TextSize text_size(const Font& font, const std::string& text) = 0;
    // The step from one printed line to the next in the font: height plus external leading.
    virtual int line_height(const Font& font) = 0;
};

// The drawing operations. Each carries all it needs (colours, font), so an executor keeps no
// state between them but the font it made last.
namespace draw {

// Fills the whole surface with paper; ink and paper are the canvas's colours from here on.
struct Clear {
    Colour ink = 0, paper = 0;
    bool operator==(const Clear&) const = default;
};
// A rectangle outlined one pixel wide and filled, covering [x, x + width) x [y, y + height).
struct Box {
    Rect rect;
    Colour outline = 0, fill = 0;
    bool operator==(const Box&) const = default;
};
// One of the program's bitmap resources stretched over rect.
struct Bitmap {
    std::string resource;
    Rect rect;
    bool operator==(const Bitmap&) const = default;
};
// The splash picture that the caller loaded, scaled into rect (fit_picture's rectangle).
struct Picture {
    Rect rect;
    bool operator==(const Picture&) const = default;
};
// Text with its cell's top left at (x, y), ink on an opaque paper cell.
struct Text {
    int x = 0, y = 0;
    std::string text;
    Font font;
    Colour ink = 0, paper = 0;
    bool operator==(const Text&) const = default;
};
// A one-pixel line from (x1, y1) towards (x2, y2), the end point not painted.
struct Line {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Colour colour = 0;
    bool operator==(const Line&) const = default;
};
// Turns everything drawn so far by half a turn about the surface's centre.
struct HalfTurn {
    bool operator==(const HalfTurn&) const = default;
};

}  // namespace draw

using DrawOp = std::variant<draw::Clear, draw::Box, draw::Bitmap, draw::Picture, draw::Text, draw::Line, draw::HalfTurn>;
// Drawn first to last: later operations paint over earlier ones.
using DrawList = std::vector<DrawOp>;

// ---- splash preview ---------------------------------------------------------------

// The picture the splash preview shows: the project's image file (a path in project
// text), or in its place the program's built-in picture resource when the file cannot be
// read as an image. No picture at all when shown is false.
struct SplashPicture {
    bool shown = false;
    std::string file;
    std::string_view builtin;
};
SplashPicture splash_picture(const Project& p);

// Pixel size of the loaded splash picture; 0 x 0 when there is none.
struct PictureSize {
    std::int64_t width = 0, height = 0;
};

// The splash preview: background, the picture fitted (when shown and not empty), the
// progress box (when on), the splash timer.
DrawList splash_ops(const Project& p, TextMeasurer& measure, PictureSize picture);

// ---- console preview --------------------------------------------------------------

// Pixel size of the console canvas's surface (its client area, inside the edges).
struct SurfaceSize {
    int width = 0, height = 0;
};

// The console preview: background, the empty zone below three sample lines, the lines,
// underlines (when lined), and the half turn of the turned orientations.
DrawList console_ops(const Project& p, TextMeasurer& measure, SurfaceSize surface);

}  // namespace kerno
