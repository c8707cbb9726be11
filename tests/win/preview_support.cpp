// Test window, pixel reading and test pictures for the preview and canvas tests.
#include "tests/win/preview_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "preview/previews_win.h"
#include "ui/canvas_win.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/tooltip_win.h"

namespace kerno::test {

namespace {

// GDI+ for the whole test program, as the desktop program holds it for its whole run.
class GdiplusForTheTests : public ::testing::Environment {
    // SetUp runs once before the first test and TearDown once after the last, so one GdiplusScope
    // spans every test; the optional lets the scope be built and destroyed at exactly those two
    // points.
    void SetUp() override { gdiplus.emplace(); }
    void TearDown() override { gdiplus.reset(); }
    std::optional<GdiplusScope> gdiplus;
};
// Adding the environment at namespace scope registers it during static initialisation, before the
// tests run; gtest takes ownership of the object, so it is not deleted here.
[[maybe_unused]] const ::testing::Environment* const gdiplus_environment =
    ::testing::AddGlobalTestEnvironment(new GdiplusForTheTests);

}  // namespace

PreviewWindow::PreviewWindow() {
    // The class is registered once per process; the static flag skips RegisterClassA for later
    // windows, where registering the same class name again would fail.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        // A system colour index plus one is how a system colour is given as a class background
        // brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "KernoPreviewTestWindow";
        RegisterClassA(&wc);
        registered = true;
    }
    RECT r{0, 0, CLIENT_WIDTH, CLIENT_HEIGHT};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Starting from the wanted client size, AdjustWindowRect grows r outward by this style's
    // caption and borders, so the window's client area is exactly CLIENT_WIDTH x CLIENT_HEIGHT and
    // the canvases sit at their table coordinates.
    AdjustWindowRect(&r, style, FALSE);
    window = CreateWindowExA(0, "KernoPreviewTestWindow", "preview test", style, 0, 0, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    for (int id : {IDC_ICON_PREVIEW, IDC_SPLASH_PREVIEW, IDC_CONSOLE_PREVIEW}) {
        // The dereference requires control_rect to have an entry for each of these three IDs.
        const PixelRect r = *control_rect(id);
        add_canvas(window, id, r.x, r.y, r.w, r.h);
    }
    tooltip = create_tooltip(window);
}

PreviewWindow::~PreviewWindow() {
    // DestroyWindow also destroys the child canvases and the owned tooltip; pumping afterwards
    // lets the messages the destruction queued run before the next test.
    DestroyWindow(window);
    pump_messages();
}

namespace {

// The largest absolute difference over the red, green and blue bytes, ignoring the top byte;
// RGB(10, 20, 30) against RGB(13, 18, 30) gives max(3, 2, 0) = 3.
int channel_distance(COLORREF a, COLORREF b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return d;
}

}  // namespace

Surface read_surface(HWND control) {
    Surface s;
    // GdiFlush completes any batched GDI drawing, so the DIB bits read below are current.
    GdiFlush();
    HBITMAP bitmap = canvas_bitmap(control);
    DIBSECTION dib;
    // Any failure (no bitmap, an object that is not a DIB section, no bits) returns a Surface of
    // size 0 x 0 with no pixels.
    if (!bitmap || GetObjectA(bitmap, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits) return s;
    s.size = {dib.dsBm.bmWidth, dib.dsBm.bmHeight};
    const auto* bits = static_cast<const DWORD*>(dib.dsBm.bmBits);  // 0x00RRGGBB, top-down rows
    s.pixels.reserve(static_cast<std::size_t>(s.size.cx) * s.size.cy);
    // Pixels are copied in memory order, so index y * cx + x matches Surface::at; RGB reorders
    // each value, e.g. 0x00FF8000 becomes RGB(255, 128, 0).
    for (std::size_t i = 0; i < static_cast<std::size_t>(s.size.cx) * s.size.cy; ++i)
        s.pixels.push_back(RGB(bits[i] >> 16 & 0xFF, bits[i] >> 8 & 0xFF, bits[i] & 0xFF));
    return s;
}

Surface read_bitmap(HBITMAP bitmap) {
    Surface s;
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return s;
    // A negative height marks a top-down bitmap; abs gives the row count either way.
    const SIZE size{info.bmWidth, std::abs(info.bmHeight)};
    BITMAPINFO bi = top_down_dib(size.cx, size.cy);
    std::vector<DWORD> bits(static_cast<std::size_t>(size.cx) * size.cy);
    // GetDIBits needs a device context; the screen DC is borrowed only for the call.
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(size.cy), bits.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // A partial read leaves the Surface empty rather than half filled.
    if (rows != size.cy) return s;
    s.size = size;
    for (const DWORD b : bits) s.pixels.push_back(RGB(b >> 16 & 0xFF, b >> 8 & 0xFF, b & 0xFF));
    return s;
}

COLORREF canvas_pixel(HWND control, int x, int y) {
    GdiFlush();
    DIBSECTION dib{};
    // An object that is not a DIB section fails the size check and gives CLR_INVALID.
    if (GetObjectA(canvas_bitmap(control), sizeof dib, &dib) != sizeof dib) return CLR_INVALID;
    if (x < 0 || y < 0 || x >= dib.dsBm.bmWidth || y >= dib.dsBm.bmHeight) return CLR_INVALID;
    const BYTE* px =
        static_cast<const BYTE*>(dib.dsBm.bmBits) + static_cast<std::size_t>(y) * dib.dsBm.bmWidthBytes + 4 * x;
    return RGB(px[2], px[1], px[0]);
}

RECT bounds_not(const Surface& s, RECT region, COLORREF colour) {
    // found starts inverted (left at region.right, right at region.left), so the first differing
    // pixel sets all four edges through min and max.
    RECT found{region.right, region.bottom, region.left, region.top};
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            if (s.contains(x, y) && s.at(x, y) != colour) {
                found.left = std::min<LONG>(found.left, x);
                found.top = std::min<LONG>(found.top, y);
                found.right = std::max<LONG>(found.right, x + 1);
                found.bottom = std::max<LONG>(found.bottom, y + 1);
            }
    // With no differing pixel, left is still at or past right. One differing pixel at (2, 1) gives
    // {2, 1, 3, 2}.
    if (found.left >= found.right) return {0, 0, 0, 0};
    return found;
}

int count_near(const Surface& s, RECT region, COLORREF colour, int tolerance) {
    int n = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            if (s.contains(x, y) && channel_distance(s.at(x, y), colour) <= tolerance) ++n;
    return n;
}

int differences(const Surface& a, const Surface& b) {
    // A size mismatch returns -1, which no count can equal.
    if (a.size.cx != b.size.cx || a.size.cy != b.size.cy) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

void write_solid_bmp(const std::string& path, int w, int h, COLORREF colour) {
    write_bmp(path, w, h, [colour](int, int) { return colour; });
}

void write_bmp(const std::string& path, int w, int h, const std::function<COLORREF(int, int)>& colour_at) {
    // Each 24-bit row is padded to a multiple of 4 bytes: w = 5 needs 15 bytes and gets 16.
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = w;
    // A positive height means rows are stored bottom-up, which the row index below follows.
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // The BMP file-type signature.
    file.bfType = 0x4D42;
    // At 24 bits there is no colour table, so pixel data follows the two headers directly.
    file.bfOffBits = sizeof file + sizeof info;
    // For w = 5, h = 2 this is 54 bytes of headers plus 2 * 16 = 32 bytes of pixels.
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * h);
    // Zero-filled, so row padding bytes are written as zeros.
    std::vector<unsigned char> bytes(file.bfSize, 0);
    std::memcpy(bytes.data(), &file, sizeof file);
    std::memcpy(bytes.data() + sizeof file, &info, sizeof info);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With h = 2, y = 0 is stored as the second row in the file and y = 1 as the first.
            unsigned char* p = bytes.data() + file.bfOffBits + (h - 1 - y) * stride + x * 3;  // bottom-up
            const COLORREF colour = colour_at(x, y);
            // BMP pixel bytes are ordered blue, green, red.
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    // CREATE_ALWAYS replaces an existing file of that name.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

std::string describe(COLORREF c) {
    char text[32];
    // Decimal components in red, green, blue order: RGB(200, 30, 30) becomes "(200, 30, 30)".
    std::snprintf(text, sizeof text, "(%d, %d, %d)", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

}  // namespace kerno::test
