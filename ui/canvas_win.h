// Canvases: owner-drawn STATIC controls that paint themselves from a memory bitmap, and the
// drawing operations, each on the canvas it names.
#pragma once

#include <windows.h>

#include <string>

namespace kerno {

// A canvas control's surface and drawing state; it lives as long as its control.
struct Canvas;

// Creates a preview canvas at the client position with the given outer size: STATIC,
// SS_OWNERDRAW | SS_NOTIFY, WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, a surface of its client
// size filled with the button-face colour. Returns the control.
// The header of a top-down 32-bit DIB of width x height (row 0 first, one DWORD a pixel), as
// CreateDIBSection and GetDIBits take it.
BITMAPINFO top_down_dib(int width, int height);

HWND add_canvas(HWND dialog, int id, int x, int y, int width, int height);
// Gives the dialog's canvas id this client position and outer size, keeping the control,
// its tooltip tool and its drawing state; its surface is made again (background colour)
// when the size changes. Adds the canvas when there is none. Returns the control.
HWND place_canvas(HWND dialog, int id, int x, int y, int width, int height);
// Destroys the control (and its surface).
void kill_control(HWND dialog, int id);
// How a canvas shows what is drawn on it: buffered (shown only at redraw) or direct (every
// operation shown at once).
enum class Drawing { buffered, direct };
// The canvas of the dialog's control id, set to show its drawing as asked; nullptr when the
// control is no canvas.
Canvas* canvas_for(HWND dialog, int id, Drawing drawing);
// The surface bitmap of a canvas control, for tests that read pixels (nullptr if none).
HBITMAP canvas_bitmap(HWND control);
// The canvas's control.
HWND canvas_control(const Canvas& c);

void set_colors(Canvas& c, COLORREF foreground, COLORREF background);
void clear(Canvas& c);
void box(Canvas& c, int x1, int y1, int x2, int y2, COLORREF outline, COLORREF fill);
// One of the program's bitmap resources stretched over the rectangle (both corners
// inclusive): as it is at 96 DPI; at any other resolution the picture's rendition for it,
// scaled to the rectangle when its size is not the rectangle's (load_picture, dpi_win.h).
void render(Canvas& c, const char* resource, int x1, int y1, int x2, int y2);
// The resolution the canvas draws at: its window's (window_dpi, window_win.h).
int canvas_dpi(const Canvas& c);
// Makes a font (face, points at the canvas's resolution, regular) and selects it on the
// canvas, which owns it: it is deleted when the canvas makes its next font or goes. Returns
// it. The only way a canvas gets a font, so no font outlives the canvas that uses it.
HFONT canvas_font(Canvas& c, const char* face, int points);
SIZE text_size(Canvas& c, const std::string& text);
SIZE char_size(Canvas& c);  // cx: average character width, cy: line height (height + external leading)
void set_pos(Canvas& c, int x, int y);
void print(Canvas& c, const std::string& text);
void line(Canvas& c, int x1, int y1, int x2, int y2, COLORREF colour = static_cast<COLORREF>(-1));
SIZE surface_size(const Canvas& c);  // the surface's width and height in pixels
bool save_bmp(const Canvas& c, const std::string& path);  // path in UTF-8; a 24-bit BMP
HDC get_dc(const Canvas& c);
void redraw(Canvas& c);
// Shows the surface now unless the canvas is buffered (for drawing done on get_dc()).
void redraw_if_direct(Canvas& c);

}  // namespace kerno
