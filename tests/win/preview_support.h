// Helpers of the preview and canvas tests: a test window with the preview canvases at the
// main window's places, pixel reading from a canvas's surface, and test pictures.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/win/win_support.h"

namespace kerno::test {

// A hidden top-level window of 640 x 400 client pixels holding the three preview canvases
// (icon, splash, console) at the control table's rectangles (96 DPI), and a tooltip control
// of its own.
// Destroyed with the object.
struct PreviewWindow {
    HWND window = nullptr;
    HWND tooltip = nullptr;  // owned by window
    PreviewWindow();
    ~PreviewWindow();
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;
    HWND control(int id) const { return GetDlgItem(window, id); }
};

// A copy of a canvas's surface (its memory bitmap, not the screen), read once after drawing.
struct Surface {
    SIZE size{0, 0};
    std::vector<COLORREF> pixels;
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < size.cx && y < size.cy; }
    // CLR_INVALID outside the surface.
    COLORREF at(int x, int y) const {
        return contains(x, y) ? pixels[static_cast<std::size_t>(y) * size.cx + x] : CLR_INVALID;
    }
    RECT all() const { return {0, 0, size.cx, size.cy}; }
};
Surface read_surface(HWND control);
// The pixels of any bitmap, read the same way (empty when it cannot be read).
Surface read_bitmap(HBITMAP bitmap);
// One pixel of a canvas's surface, read in place (for many reads of one surface, read_surface
// once); CLR_INVALID outside the surface or for a control that is no canvas.
COLORREF canvas_pixel(HWND control, int x, int y);

// Smallest rectangle holding every pixel of region that differs from colour (right and
// bottom exclusive); empty when none differs.
RECT bounds_not(const Surface& s, RECT region, COLORREF colour);
// Number of pixels of region within tolerance of colour (each channel).
int count_near(const Surface& s, RECT region, COLORREF colour, int tolerance = 0);
// Number of pixels of region that differ between a and b.
int differences(const Surface& a, const Surface& b);

// Writes a 24-bit BMP file of w x h pixels, colour_at(x, y) each, or of one colour.
void write_bmp(const std::string& path, int w, int h, const std::function<COLORREF(int, int)>& colour_at);
void write_solid_bmp(const std::string& path, int w, int h, COLORREF colour);

std::string describe(COLORREF c);

}  // namespace kerno::test
