// Preview canvases: owner-drawn STATIC controls that paint themselves from a memory bitmap,
// and the drawing operations on the current canvas.
#pragma once

#include <windows.h>

#include <string>

namespace kerno {

// Creates a preview canvas at the client position with the given outer size: STATIC,
// SS_OWNERDRAW | SS_NOTIFY, WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, a surface of its client
// size filled with the button-face colour. Returns the control.
HWND add_canvas(HWND dialog, int id, int x, int y, int width, int height);
// Destroys the control (and its surface).
void kill_control(HWND dialog, int id);
// Makes the control the current canvas; buffered drawing shows only at redraw().
bool attach(HWND dialog, int id, bool buffered);
// The surface bitmap of a canvas control, for tests that read pixels (nullptr if none).
HBITMAP canvas_bitmap(HWND control);

void set_colors(COLORREF foreground, COLORREF background);
void clear();
void box(int x1, int y1, int x2, int y2, COLORREF outline, COLORREF fill);
void render(const char* resource, int x1, int y1, int x2, int y2);
HFONT font_new(const char* face, int points);
void font_end(HFONT font);
void set_font(HFONT font);
SIZE text_size(const std::string& text);
SIZE char_size();  // cx: average character width, cy: line height (height + external leading)
void set_pos(int x, int y);
void print(const std::string& text);
void line(int x1, int y1, int x2, int y2, COLORREF colour = static_cast<COLORREF>(-1));
SIZE get_scale();
bool save_bmp(const std::string& path);  // path in UTF-8; a 24-bit BMP
HDC get_dc();
void redraw();
// Shows the surface now unless the current canvas is buffered (for drawing done on get_dc()).
void redraw_if_direct();

}  // namespace kerno
