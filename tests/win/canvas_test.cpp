// The canvas operations on a preview canvas's memory bitmap: creation, GDI edge rules,
// text placement, fonts, BMP output, buffered and direct drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "ui/control_ids.h"
#include "ui/canvas_win.h"
#include "ui/controls.h"
#include "tests/win/preview_support.h"

using namespace kerno::test;
// The drawing calls name their canvas and are found by argument lookup; the test fixture
// keeps the name Canvas.
using kerno::canvas_for;
using kerno::Drawing;
using kerno::kill_control;
using kerno::IDC_APP_NAME;
using kerno::IDC_CONSOLE_PREVIEW;
using kerno::IDC_SPLASH_PREVIEW;

namespace {

// RED, GREEN and BLUE are the outline, fill and line colours the tests look for in the surface
// read back.
constexpr COLORREF RED = RGB(255, 0, 0), GREEN = RGB(0, 160, 0), BLUE = RGB(0, 0, 255);
// PAPER differs from INK, CELL and the drawing colours, so every pixel that is not PAPER after a
// test's drawing is one that the drawing changed.
constexpr COLORREF PAPER = RGB(1, 2, 3), CELL = RGB(250, 240, 10), INK = RGB(0, 0, 0);

// Each test gets a fresh preview window and a buffered canvas on its splash preview, set to INK on
// PAPER and cleared, so every pixel starts as PAPER at position (0, 0).
class Canvas : public ::testing::Test {
protected:
    PreviewWindow w;
    // Initialised from w, so w must stay declared before splash: members are built in declaration
    // order.
    HWND splash = w.control(IDC_SPLASH_PREVIEW);
    kerno::Canvas* canvas = nullptr;
    void SetUp() override {
        // Buffered drawing changes only the memory bitmap, which read_surface reads, so no window
        // painting is needed before checking pixels.
        canvas = canvas_for(w.window, IDC_SPLASH_PREVIEW, Drawing::buffered);
        ASSERT_TRUE(canvas);
        set_colors(*canvas, INK, PAPER);
        clear(*canvas);
    }
};

}  // namespace

TEST_F(Canvas, CreatedAsOwnerDrawnStaticWithBlankSurface) {
    // A separate window whose console canvas has not yet been asked for, so its surface is still
    // as created.
    PreviewWindow fresh;
    HWND c = fresh.control(IDC_CONSOLE_PREVIEW);
    ASSERT_NE(c, nullptr);
    char cls[32];
    GetClassNameA(c, cls, sizeof cls);
    EXPECT_STREQ(cls, "Static");
    const LONG style = GetWindowLongA(c, GWL_STYLE), ex = GetWindowLongA(c, GWL_EXSTYLE);
    EXPECT_EQ(style & SS_TYPEMASK, SS_OWNERDRAW);
    EXPECT_TRUE(style & SS_NOTIFY);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_EQ(ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);

    RECT outer, client;
    GetWindowRect(c, &outer);
    // Converts the two corners of the screen rectangle into the parent's client coordinates, the
    // coordinates the control table uses.
    MapWindowPoints(nullptr, fresh.window, reinterpret_cast<POINT*>(&outer), 2);
    const kerno::PixelRect table = *kerno::control_rect(IDC_CONSOLE_PREVIEW);
    EXPECT_EQ(outer.left, table.x);
    EXPECT_EQ(outer.top, table.y);
    EXPECT_EQ(outer.right - outer.left, table.w);
    EXPECT_EQ(outer.bottom - outer.top, table.h);
    GetClientRect(c, &client);
    const Surface s = read_surface(c);
    // The surface matches the client area, which is smaller than the outer rectangle by the two
    // edges.
    EXPECT_EQ(s.size.cx, client.right);
    EXPECT_EQ(s.size.cy, client.bottom);
    kerno::Canvas* console = canvas_for(fresh.window, IDC_CONSOLE_PREVIEW, Drawing::direct);
    ASSERT_TRUE(console);
    EXPECT_EQ(surface_size(*console).cx, s.size.cx);
    EXPECT_EQ(surface_size(*console).cy, s.size.cy);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Every pixel is the button face colour: the count equals width times height.
    EXPECT_EQ(count_near(s, s.all(), face), s.size.cx * s.size.cy) << "button face " << describe(face);
}

TEST_F(Canvas, BoxLeavesRightColumnAndBottomRow) {
    // GDI rectangles leave out their right column and bottom row, so (2, 3) to (10, 8) paints x 2
    // to 9 and y 3 to 7.
    box(*canvas, 2, 3, 10, 8, RED, GREEN);
    const Surface s = read_surface(splash);
    const RECT painted = bounds_not(s, {0, 0, 20, 20}, PAPER);
    EXPECT_EQ(painted.left, 2);
    EXPECT_EQ(painted.top, 3);
    EXPECT_EQ(painted.right, 10);
    EXPECT_EQ(painted.bottom, 8);
    EXPECT_EQ(s.at(2, 3), RED);
    EXPECT_EQ(s.at(9, 7), RED);
    // An 8 x 5 box has 40 pixels; taking away the 6 x 3 inside leaves 22 outline pixels.
    EXPECT_EQ(count_near(s, {2, 3, 10, 8}, RED), 8 * 5 - 6 * 3);  // the outline
    EXPECT_EQ(count_near(s, {3, 4, 9, 7}, GREEN), 6 * 3);       // the fill
}

TEST_F(Canvas, LineSkipsItsEndPointAndDefaultsToForeground) {
    // With no colour given, the line uses INK, the foreground set in SetUp.
    line(*canvas, 1, 1, 6, 1);
    line(*canvas, 1, 4, 1, 9, BLUE);
    const Surface s = read_surface(splash);
    // From x 1 to 6, only x 1 to 5 are drawn, so 5 pixels.
    EXPECT_EQ(count_near(s, {1, 1, 6, 2}, INK), 5);
    EXPECT_EQ(s.at(6, 1), PAPER);
    EXPECT_EQ(count_near(s, {1, 4, 2, 9}, BLUE), 5);
    EXPECT_EQ(s.at(1, 9), PAPER);
    // The vertical line covers y 4 to 8, so the painted area ends before row 9.
    EXPECT_EQ(bounds_not(s, s.all(), PAPER).bottom, 9);
    // The position ends at the end point: text printed now starts there.
    set_colors(*canvas, INK, CELL);
    print(*canvas, "x");
    const Surface after = read_surface(splash);
    // The text cell starts at (1, 9), where the last line left the position, and (0, 9) to its
    // left is untouched.
    EXPECT_EQ(after.at(1, 9), CELL);
    EXPECT_EQ(after.at(0, 9), PAPER);
}

TEST_F(Canvas, RenderCornersAreInclusive) {
    // Corners 11 and 27 are both inclusive, so the picture is 27 - 11 + 1 = 17 pixels on each
    // side.
    render(*canvas, "ICO72", 11, 71, 27, 87);
    const RECT r = bounds_not(read_surface(splash), {0, 0, 60, 120}, PAPER);
    EXPECT_EQ(r.left, 11);
    EXPECT_EQ(r.top, 71);
    EXPECT_EQ(r.right - r.left, 17);
    EXPECT_EQ(r.bottom - r.top, 17);
    render(*canvas, "NO_SUCH_BITMAP", 40, 0, 50, 10);  // nothing drawn, nothing breaks
    // The 11 x 11 area from (40, 0) to (50, 10) inclusive, all 121 pixels, stays PAPER.
    EXPECT_EQ(count_near(read_surface(splash), {40, 0, 51, 11}, PAPER), 121);
}

TEST_F(Canvas, PrintUsesAnOpaqueCellAndMovesToTheNextLine) {
    ASSERT_NE(canvas_font(*canvas, "Courier New", 9), nullptr);
    set_colors(*canvas, INK, CELL);
    const SIZE ab = text_size(*canvas, "AB");
    const SIZE c = text_size(*canvas, "C");
    const int line_height = char_size(*canvas).cy;
    TEXTMETRICA tm;
    GetTextMetricsA(get_dc(*canvas), &tm);
    // The step from one printed line to the next includes the font's external leading; the height
    // of a text cell does not.
    EXPECT_EQ(line_height, tm.tmHeight + tm.tmExternalLeading);
    EXPECT_EQ(ab.cy, tm.tmHeight);

    set_pos(*canvas, 10, 2);
    // Printed text is drawn in an opaque CELL rectangle, so the area that is not PAPER is exactly
    // the text's cell: x 10 to 10 + ab.cx, y 2 to 2 + ab.cy.
    print(*canvas, "AB");
    // After "AB" the position moves to the next line, so "C" starts at x 0 and y 2 + line_height.
    print(*canvas, "C");
    Surface s = read_surface(splash);
    const RECT first = bounds_not(s, {0, 0, 100, line_height + 2}, PAPER);
    EXPECT_EQ(first.left, 10);
    EXPECT_EQ(first.top, 2);
    EXPECT_EQ(first.right, 10 + ab.cx);
    EXPECT_EQ(first.bottom, 2 + ab.cy);
    EXPECT_GT(count_near(s, first, INK, 80), 0) << "no ink in the first cell";
    const RECT second = bounds_not(s, {0, line_height + 2, 100, 2 * line_height + 2}, PAPER);
    EXPECT_EQ(second.left, 0);
    EXPECT_EQ(second.top, 2 + line_height);
    EXPECT_EQ(second.right, c.cx);

    // clear fills with the background and goes back to (0, 0).
    set_colors(*canvas, INK, PAPER);
    // clear also resets the position, so the next print lands at (0, 0).
    clear(*canvas);
    s = read_surface(splash);
    EXPECT_EQ(count_near(s, s.all(), PAPER), s.size.cx * s.size.cy);
    set_colors(*canvas, INK, CELL);
    print(*canvas, "C");
    s = read_surface(splash);
    EXPECT_EQ(bounds_not(s, s.all(), PAPER).left, 0);
    EXPECT_EQ(bounds_not(s, s.all(), PAPER).top, 0);
}

TEST_F(Canvas, FontHeightFollowsPointsAndScreenResolution) {
    const int dpi = screen_dpi();
    // The expected heights come from a table; at a DPI not listed there is nothing to compare
    // against.
    if (!known_char_height(6, dpi)) GTEST_SKIP() << "no known heights at " << dpi << " DPI";
    for (const int points : {6, 7, 9, 12}) {
        HFONT f = canvas_font(*canvas, "Arial", points);
        ASSERT_NE(f, nullptr) << points;
        // Making a font also selects it into the canvas's DC.
        EXPECT_EQ(GetCurrentObject(get_dc(*canvas), OBJ_FONT), f) << points;
        LOGFONTA lf;
        ASSERT_EQ(GetObjectA(f, sizeof lf, &lf), static_cast<int>(sizeof lf));
        EXPECT_EQ(lf.lfHeight, known_char_height(points, dpi)) << points << " points at " << dpi << " DPI";
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        EXPECT_STREQ(lf.lfFaceName, "Arial");
    }
}

TEST_F(Canvas, CanvasFontIsOwnedByTheCanvas) {
    const SIZE own = text_size(*canvas, "Hello");  // the surface's own font
    HFONT big = canvas_font(*canvas, "Courier New", 12);
    ASSERT_NE(big, nullptr);
    const SIZE at_12 = text_size(*canvas, "Hello");
    EXPECT_NE(at_12.cx, own.cx);
    // The next font replaces it: the earlier one is deleted, the new one measures.
    HFONT small = canvas_font(*canvas, "Courier New", 6);
    ASSERT_NE(small, nullptr);
    // GetObjectType gives 0 for a handle that no longer names a GDI object, so the old font has
    // been deleted.
    EXPECT_EQ(GetObjectType(big), 0u) << "replaced font not deleted";
    EXPECT_EQ(GetObjectType(small), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(GetCurrentObject(get_dc(*canvas), OBJ_FONT), small);
    EXPECT_LT(text_size(*canvas, "Hello").cx, at_12.cx);
    // The canvas's font goes with its control.
    kill_control(w.window, IDC_SPLASH_PREVIEW);
    EXPECT_EQ(GetObjectType(small), 0u) << "font outlived its canvas";
}

TEST_F(Canvas, SaveBmpWritesTheSurface) {
    box(*canvas, 0, 0, 5, 4, RED, GREEN);
    line(*canvas, 0, 10, 30, 10, BLUE);
    const std::string path = scratch_folder("save_bmp") + "\\surface.bmp";
    // Removes any earlier file, so an old copy left from a previous run cannot make the check
    // pass.
    DeleteFileA(path.c_str());
    ASSERT_TRUE(save_bmp(*canvas, path));
    HBITMAP saved = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(saved, nullptr);
    BITMAP info;
    GetObjectA(saved, sizeof info, &info);
    const Surface s = read_surface(splash);
    EXPECT_EQ(info.bmWidth, s.size.cx);
    EXPECT_EQ(info.bmHeight, s.size.cy);
    HDC dc = CreateCompatibleDC(nullptr);
    // The loaded bitmap is selected into a memory DC so that GetPixel can read it; the old object
    // is put back before the DC and the bitmap are deleted.
    HGDIOBJ old = SelectObject(dc, saved);
    int different = 0;
    for (int y = 0; y < s.size.cy; ++y)
        for (int x = 0; x < s.size.cx; ++x) different += GetPixel(dc, x, y) != s.at(x, y);
    EXPECT_EQ(different, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(saved);
}

TEST_F(Canvas, BufferedDrawingShowsOnlyAtRedraw) {
    // The window is shown and its messages pumped so the screen holds the painted picture before
    // drawing begins.
    ShowWindow(w.window, SW_SHOWNOACTIVATE);
    UpdateWindow(w.window);
    pump_messages();
    HDC screen = GetDC(splash);
    const COLORREF before = GetPixel(screen, 5, 5);
    set_colors(*canvas, INK, RED);
    clear(*canvas);  // buffered: the screen keeps the old picture
    EXPECT_EQ(GetPixel(screen, 5, 5), before);
    redraw(*canvas);
    EXPECT_EQ(GetPixel(screen, 5, 5), RED);
    // The test keeps drawing through the same pointer, so it expects this call to switch the
    // existing canvas to direct drawing.
    ASSERT_TRUE(canvas_for(w.window, IDC_SPLASH_PREVIEW, Drawing::direct));  // direct: shows at once
    box(*canvas, 0, 0, 20, 20, GREEN, GREEN);
    EXPECT_EQ(GetPixel(screen, 5, 5), GREEN);
    ReleaseDC(splash, screen);
}

TEST_F(Canvas, KilledCanvasIsGoneAndOnlyCanvasesAttach) {
    EXPECT_EQ(kerno::canvas_control(*canvas), splash);
    kill_control(w.window, IDC_SPLASH_PREVIEW);
    // Once the control is destroyed, the dialog-item lookup finds nothing, and so canvas_for
    // returns null.
    EXPECT_EQ(w.control(IDC_SPLASH_PREVIEW), nullptr);
    EXPECT_EQ(canvas_for(w.window, IDC_SPLASH_PREVIEW, Drawing::direct), nullptr);
    EXPECT_EQ(kerno::canvas_bitmap(nullptr), nullptr);
    // The preview window has no IDC_APP_NAME control, so canvas_for has nothing to attach to.
    EXPECT_EQ(canvas_for(w.window, IDC_APP_NAME, Drawing::direct), nullptr);  // no such control
    // A control that is not a canvas has no surface.
    HWND label = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, w.window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_APP_NAME)), nullptr, nullptr);
    // A plain static control with the right id still gets no canvas.
    EXPECT_EQ(canvas_for(w.window, IDC_APP_NAME, Drawing::direct), nullptr);
    DestroyWindow(label);
}
