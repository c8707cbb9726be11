// Canvases: STATIC controls that paint themselves from a memory bitmap, and the drawing
// operations on a canvas's bitmap.
#include "ui/canvas_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "project/file_io.h"
#include "ui/controls.h"
#include "ui/dpi_win.h"
#include "ui/window_win.h"

namespace kerno {

BITMAPINFO top_down_dib(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

struct Canvas {
    HWND control = nullptr;
    HDC dc = nullptr;                // memory DC holding the surface
    HBITMAP bitmap = nullptr;        // 32-bit top-down DIB section of the client size
    HGDIOBJ old_bitmap = nullptr;
    HGDIOBJ old_font = nullptr;      // the DC's own font, put back before the canvas goes
    HFONT own_font = nullptr;        // the font made by canvas_font, deleted with the canvas
    int width = 0, height = 0;
    COLORREF foreground = 0, background = 0;
    int x = 0, y = 0;
    bool buffered = false;
};

namespace {

constexpr UINT_PTR CANVAS_SUBCLASS_ID = 0x4B43;  // any number unique among our subclasses
// The control's window property that points at its Canvas (GetWindowSubclass is exported
// from the common controls library by ordinal only, so the pointer is kept here too).
constexpr const char* CANVAS_PROPERTY = "KernoCanvas";

void free_canvas(Canvas* c) {
    SelectObject(c->dc, c->old_bitmap);
    SelectObject(c->dc, c->old_font);
    if (c->own_font) DeleteObject(c->own_font);
    DeleteObject(c->bitmap);
    DeleteDC(c->dc);
    delete c;
}

LRESULT CALLBACK canvas_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    Canvas* c = reinterpret_cast<Canvas*>(data);
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers the whole client area
    case WM_PAINT: {
        // Painting here instead of answering WM_DRAWITEM in the parent keeps the canvas
        // independent of the dialog procedure.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        BitBlt(dc, 0, 0, c->width, c->height, c->dc, 0, 0, SRCCOPY);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:  // the same picture, into the caller's drawing context
        BitBlt(reinterpret_cast<HDC>(wp), 0, 0, c->width, c->height, c->dc, 0, 0, SRCCOPY);
        return 0;
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, canvas_proc, CANVAS_SUBCLASS_ID);
        RemovePropA(hwnd, CANVAS_PROPERTY);
        free_canvas(c);
        break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// (Re)makes the canvas's surface at the control's client size, filled with its background
// colour; the earlier surface, if any, is deleted.
void make_surface(Canvas& c) {
    RECT client;
    GetClientRect(c.control, &client);
    c.width = std::max<LONG>(client.right, 1);
    c.height = std::max<LONG>(client.bottom, 1);
    const BITMAPINFO info = top_down_dib(c.width, c.height);
    void* bits = nullptr;
    HBITMAP earlier = c.bitmap;
    c.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ replaced = SelectObject(c.dc, c.bitmap);
    if (earlier) DeleteObject(earlier);
    else c.old_bitmap = replaced;
    SetTextColor(c.dc, c.foreground);
    SetBkColor(c.dc, c.background);
    SetBkMode(c.dc, OPAQUE);
    RECT all{0, 0, c.width, c.height};
    HBRUSH brush = CreateSolidBrush(c.background);
    FillRect(c.dc, &all, brush);
    DeleteObject(brush);
    c.x = c.y = 0;
}

Canvas* find_canvas(HWND control) {
    return control ? static_cast<Canvas*>(GetPropA(control, CANVAS_PROPERTY)) : nullptr;
}

}  // namespace

HWND add_canvas(HWND dialog, int id, int x, int y, int width, int height) {
    HWND control = CreateWindowExA(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, "STATIC", "",
                                   WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, x, y, width, height, dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    if (!control) return nullptr;
    SendMessageA(control, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), FALSE);

    Canvas* c = new Canvas;
    c->control = control;
    c->dc = CreateCompatibleDC(nullptr);
    c->old_font = GetCurrentObject(c->dc, OBJ_FONT);
    c->foreground = GetSysColor(COLOR_WINDOWTEXT);
    c->background = GetSysColor(COLOR_BTNFACE);
    make_surface(*c);
    SetPropA(control, CANVAS_PROPERTY, c);
    SetWindowSubclass(control, canvas_proc, CANVAS_SUBCLASS_ID, reinterpret_cast<DWORD_PTR>(c));
    InvalidateRect(control, nullptr, FALSE);
    return control;
}

HWND place_canvas(HWND dialog, int id, int x, int y, int width, int height) {
    HWND control = GetDlgItem(dialog, id);
    Canvas* c = find_canvas(control);
    if (!c) return add_canvas(dialog, id, x, y, width, height);
    RECT before{};
    GetClientRect(control, &before);
    SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT after{};
    GetClientRect(control, &after);
    if (after.right != before.right || after.bottom != before.bottom) make_surface(*c);
    InvalidateRect(control, nullptr, FALSE);
    return control;
}

void kill_control(HWND dialog, int id) {
    if (HWND control = GetDlgItem(dialog, id)) DestroyWindow(control);
}

Canvas* canvas_for(HWND dialog, int id, Drawing drawing) {
    Canvas* c = find_canvas(GetDlgItem(dialog, id));
    if (c) c->buffered = drawing == Drawing::buffered;
    return c;
}

HBITMAP canvas_bitmap(HWND control) {
    Canvas* c = find_canvas(control);
    return c ? c->bitmap : nullptr;
}

HWND canvas_control(const Canvas& c) { return c.control; }

void set_colors(Canvas& c, COLORREF foreground, COLORREF background) {
    c.foreground = foreground;
    c.background = background;
    SetTextColor(c.dc, foreground);
    SetBkColor(c.dc, background);
    SetBkMode(c.dc, OPAQUE);
}

void clear(Canvas& c) {
    RECT all{0, 0, c.width, c.height};
    HBRUSH brush = CreateSolidBrush(c.background);
    FillRect(c.dc, &all, brush);
    DeleteObject(brush);
    c.x = c.y = 0;
    redraw_if_direct(c);
}

void box(Canvas& c, int x1, int y1, int x2, int y2, COLORREF outline, COLORREF fill) {
    HPEN pen = CreatePen(PS_SOLID, 1, outline);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ old_pen = SelectObject(c.dc, pen);
    HGDIOBJ old_brush = SelectObject(c.dc, brush);
    Rectangle(c.dc, x1, y1, x2, y2);  // right column and bottom row not painted
    SelectObject(c.dc, old_pen);
    SelectObject(c.dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
    redraw_if_direct(c);
}

void render(Canvas& c, const char* resource, int x1, int y1, int x2, int y2) {
    // Both corners are inclusive.
    const int width = x2 - x1 + 1, height = y2 - y1 + 1;
    // At 96 DPI the 100 % pictures are stretched as they always were (pixel for pixel the
    // same previews); at any other resolution the rendition for it, at the exact size.
    const int dpi = canvas_dpi(c);
    HBITMAP picture = dpi == BASE_DPI ? static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), resource,
                                                                        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))
                                      : load_picture(resource, dpi, width, height, LR_CREATEDIBSECTION);
    if (!picture) return;
    BITMAP info;
    GetObjectA(picture, sizeof info, &info);
    HDC source = CreateCompatibleDC(c.dc);
    HGDIOBJ old = SelectObject(source, picture);
    SetStretchBltMode(c.dc, COLORONCOLOR);
    StretchBlt(c.dc, x1, y1, width, height, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(picture);
    redraw_if_direct(c);
}

int canvas_dpi(const Canvas& c) { return window_dpi(c.control); }

HFONT canvas_font(Canvas& c, const char* face, int points) {
    const int height = -MulDiv(points, canvas_dpi(c), 72);
    HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    if (!font) return nullptr;
    SelectObject(c.dc, font);
    if (c.own_font) DeleteObject(c.own_font);  // no longer selected
    c.own_font = font;
    return font;
}

SIZE text_size(Canvas& c, const std::string& text) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(c.dc, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

SIZE char_size(Canvas& c) {
    TEXTMETRICA tm;
    GetTextMetricsA(c.dc, &tm);
    return {tm.tmAveCharWidth, tm.tmHeight + tm.tmExternalLeading};
}

void set_pos(Canvas& c, int x, int y) {
    c.x = x;
    c.y = y;
}

void print(Canvas& c, const std::string& text) {
    SetTextAlign(c.dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    TextOutA(c.dc, c.x, c.y, text.data(), static_cast<int>(text.size()));
    c.x = 0;
    c.y += char_size(c).cy;
    redraw_if_direct(c);
}

void line(Canvas& c, int x1, int y1, int x2, int y2, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour == static_cast<COLORREF>(-1) ? c.foreground : colour);
    HGDIOBJ old = SelectObject(c.dc, pen);
    MoveToEx(c.dc, x1, y1, nullptr);
    LineTo(c.dc, x2, y2);  // the end point is not painted
    SelectObject(c.dc, old);
    DeleteObject(pen);
    c.x = x2;
    c.y = y2;
    redraw_if_direct(c);
}

SIZE surface_size(const Canvas& c) { return SIZE{c.width, c.height}; }

bool save_bmp(const Canvas& c, const std::string& path) {
    // 24 bits per pixel, bottom-up rows padded to four bytes: the form every reader takes.
    const int stride = (c.width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = c.width;
    info.biHeight = c.height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(stride * c.height);
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::string bytes(file.bfSize, '\0');
    std::memcpy(bytes.data(), &file, sizeof file);
    std::memcpy(bytes.data() + sizeof file, &info, sizeof info);
    GdiFlush();
    DIBSECTION dib;
    GetObjectA(c.bitmap, sizeof dib, &dib);
    const auto* pixels = static_cast<const unsigned char*>(dib.dsBm.bmBits);
    for (int row = 0; row < c.height; ++row) {
        const unsigned char* from = pixels + static_cast<std::size_t>(c.height - 1 - row) * c.width * 4;
        unsigned char* to = reinterpret_cast<unsigned char*>(bytes.data()) + file.bfOffBits +
                            static_cast<std::size_t>(row) * stride;
        for (int col = 0; col < c.width; ++col) std::memcpy(to + col * 3, from + col * 4, 3);
    }
    std::string reason;
    return write_file_atomic(path, bytes, reason);
}

HDC get_dc(const Canvas& c) { return c.dc; }

void redraw(Canvas& c) { RedrawWindow(c.control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

// A direct canvas shows every operation at once.
void redraw_if_direct(Canvas& c) {
    if (!c.buffered) redraw(c);
}

}  // namespace kerno
