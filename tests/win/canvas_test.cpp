// The canvas operations on a preview canvas's memory bitmap: creation, GDI edge rules,
// text placement, fonts, BMP output, buffered and direct drawing.
#include <gtest/gtest.h>

#include "ui/control_ids.h"
#include "ui/canvas_win.h"
#include "tests/win/preview_support.h"

using namespace kerno;
using namespace kerno::test;

namespace {

constexpr COLORREF RED = RGB(255, 0, 0), GREEN = RGB(0, 160, 0), BLUE = RGB(0, 0, 255);
constexpr COLORREF PAPER = RGB(1, 2, 3), CELL = RGB(250, 240, 10), INK = RGB(0, 0, 0);

class Canvas : public ::testing::Test {
protected:
    PreviewWindow w;
    HWND splash = w.control(IDC_SPLASH_PREVIEW);
    void SetUp() override {
        ASSERT_TRUE(attach(w.window, IDC_SPLASH_PREVIEW, true));
        set_colors(INK, PAPER);
        clear();
    }
};

}  // namespace

TEST_F(Canvas, CreatedAsOwnerDrawnStaticWithBlankSurface) {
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
    MapWindowPoints(nullptr, fresh.window, reinterpret_cast<POINT*>(&outer), 2);
    EXPECT_EQ(outer.left, 456);
    EXPECT_EQ(outer.top, 280);
    EXPECT_EQ(outer.right - outer.left, 176);
    EXPECT_EQ(outer.bottom - outer.top, 112);
    GetClientRect(c, &client);
    const Surface s = read_surface(c);
    EXPECT_EQ(s.size.cx, client.right);
    EXPECT_EQ(s.size.cy, client.bottom);
    ASSERT_TRUE(attach(fresh.window, IDC_CONSOLE_PREVIEW, false));
    EXPECT_EQ(get_scale().cx, s.size.cx);
    EXPECT_EQ(get_scale().cy, s.size.cy);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(count_near(s, s.all(), face), s.size.cx * s.size.cy) << "button face " << describe(face);
}

TEST_F(Canvas, BoxLeavesRightColumnAndBottomRow) {
    box(2, 3, 10, 8, RED, GREEN);
    const Surface s = read_surface(splash);
    const RECT painted = bounds_not(s, {0, 0, 20, 20}, PAPER);
    EXPECT_EQ(painted.left, 2);
    EXPECT_EQ(painted.top, 3);
    EXPECT_EQ(painted.right, 10);
    EXPECT_EQ(painted.bottom, 8);
    EXPECT_EQ(s.at(2, 3), RED);
    EXPECT_EQ(s.at(9, 7), RED);
    EXPECT_EQ(count_near(s, {2, 3, 10, 8}, RED), 8 * 5 - 6 * 3);  // the outline
    EXPECT_EQ(count_near(s, {3, 4, 9, 7}, GREEN), 6 * 3);       // the fill
}

TEST_F(Canvas, LineSkipsItsEndPointAndDefaultsToForeground) {
    line(1, 1, 6, 1);
    line(1, 4, 1, 9, BLUE);
    const Surface s = read_surface(splash);
    EXPECT_EQ(count_near(s, {1, 1, 6, 2}, INK), 5);
    EXPECT_EQ(s.at(6, 1), PAPER);
    EXPECT_EQ(count_near(s, {1, 4, 2, 9}, BLUE), 5);
    EXPECT_EQ(s.at(1, 9), PAPER);
    EXPECT_EQ(bounds_not(s, s.all(), PAPER).bottom, 9);
    // The position ends at the end point: text printed now starts there.
    set_colors(INK, CELL);
    print("x");
    const Surface after = read_surface(splash);
    EXPECT_EQ(after.at(1, 9), CELL);
    EXPECT_EQ(after.at(0, 9), PAPER);
}

TEST_F(Canvas, RenderCornersAreInclusive) {
    render("ICO72", 11, 71, 27, 87);
    const RECT r = bounds_not(read_surface(splash), {0, 0, 60, 120}, PAPER);
    EXPECT_EQ(r.left, 11);
    EXPECT_EQ(r.top, 71);
    EXPECT_EQ(r.right - r.left, 17);
    EXPECT_EQ(r.bottom - r.top, 17);
    render("NO_SUCH_BITMAP", 40, 0, 50, 10);  // nothing drawn, nothing breaks
    EXPECT_EQ(count_near(read_surface(splash), {40, 0, 51, 11}, PAPER), 121);
}

TEST_F(Canvas, PrintUsesAnOpaqueCellAndMovesToTheNextLine) {
    HFONT font = font_new("Courier New", 9);
    set_font(font);
    set_colors(INK, CELL);
    const SIZE ab = text_size("AB");
    const SIZE c = text_size("C");
    const int line_height = char_size().cy;
    TEXTMETRICA tm;
    GetTextMetricsA(get_dc(), &tm);
    EXPECT_EQ(line_height, tm.tmHeight + tm.tmExternalLeading);
    EXPECT_EQ(ab.cy, tm.tmHeight);

    set_pos(10, 2);
    print("AB");
    print("C");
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
    set_colors(INK, PAPER);
    clear();
    s = read_surface(splash);
    EXPECT_EQ(count_near(s, s.all(), PAPER), s.size.cx * s.size.cy);
    set_colors(INK, CELL);
    print("C");
    s = read_surface(splash);
    EXPECT_EQ(bounds_not(s, s.all(), PAPER).left, 0);
    EXPECT_EQ(bounds_not(s, s.all(), PAPER).top, 0);
    font_end(font);
}

TEST_F(Canvas, FontHeightFollowsPointsAndScreenResolution) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    for (int points : {6, 7, 9, 12}) {
        HFONT f = font_new("Arial", points);
        LOGFONTA lf;
        ASSERT_EQ(GetObjectA(f, sizeof lf, &lf), static_cast<int>(sizeof lf));
        EXPECT_EQ(lf.lfHeight, -MulDiv(points, dpi, 72)) << points;
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        EXPECT_STREQ(lf.lfFaceName, "Arial");
        font_end(f);
    }
}

TEST_F(Canvas, FontEndReleasesAFontStillInUse) {
    HFONT f = font_new("Courier New", 12);
    set_font(f);
    const SIZE big = text_size("Hello");
    font_end(f);
    EXPECT_EQ(GetObjectType(f), 0u) << "font not deleted";
    const SIZE after = text_size("Hello");  // the surface's own font again
    EXPECT_NE(after.cx, big.cx);
}

TEST_F(Canvas, SaveBmpWritesTheSurface) {
    box(0, 0, 5, 4, RED, GREEN);
    line(0, 10, 30, 10, BLUE);
    const std::string path = scratch_folder("save_bmp") + "\\surface.bmp";
    DeleteFileA(path.c_str());
    ASSERT_TRUE(save_bmp(path));
    HBITMAP saved = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(saved, nullptr);
    BITMAP info;
    GetObjectA(saved, sizeof info, &info);
    const Surface s = read_surface(splash);
    EXPECT_EQ(info.bmWidth, s.size.cx);
    EXPECT_EQ(info.bmHeight, s.size.cy);
    HDC dc = CreateCompatibleDC(nullptr);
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
    ShowWindow(w.window, SW_SHOWNOACTIVATE);
    UpdateWindow(w.window);
    pump_messages();
    HDC screen = GetDC(splash);
    const COLORREF before = GetPixel(screen, 5, 5);
    set_colors(INK, RED);
    clear();  // buffered: the screen keeps the old picture
    EXPECT_EQ(GetPixel(screen, 5, 5), before);
    redraw();
    EXPECT_EQ(GetPixel(screen, 5, 5), RED);
    ASSERT_TRUE(attach(w.window, IDC_SPLASH_PREVIEW, false));  // direct: shows at once
    box(0, 0, 20, 20, GREEN, GREEN);
    EXPECT_EQ(GetPixel(screen, 5, 5), GREEN);
    ReleaseDC(splash, screen);
}

TEST_F(Canvas, KilledCanvasIsGoneAndOperationsAreHarmless) {
    kill_control(w.window, IDC_SPLASH_PREVIEW);
    EXPECT_EQ(w.control(IDC_SPLASH_PREVIEW), nullptr);
    EXPECT_FALSE(attach(w.window, IDC_SPLASH_PREVIEW, false));
    clear();
    print("nothing");
    EXPECT_EQ(get_dc(), nullptr);
    EXPECT_EQ(get_scale().cx, 0);
    EXPECT_FALSE(attach(w.window, IDC_APP_NAME, false));  // no such control
}
