// The splash preview's pixels: picture fit and fallback, progress box, loading indicator,
// splash timer, and its tooltip.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/control_ids.h"
#include "ui/canvas_win.h"
#include "preview/preview_layout.h"
#include "preview/previews_win.h"
#include "tests/unit/fixture.h"
#include "tests/win/preview_support.h"

using namespace kerno;
using namespace kerno::test;

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255), PICTURE = RGB(200, 30, 40);
constexpr COLORREF GREY = RGB(41, 41, 41), BLUE = RGB(100, 201, 255), BLACK = RGB(0, 0, 0);

// A project whose splash shows only what a test switches on, on a white background.
Project plain_splash() {
    Project p = fixture::minimal_project();
    set_int(p, Field::splash_display, 0);
    set_int(p, Field::progress_display, 0);
    return p;
}

class SplashPreview : public ::testing::Test {
protected:
    PreviewWindow w;
    HWND splash = w.control(IDC_SPLASH_PREVIEW);
    void SetUp() override { ASSERT_NE(splash, nullptr); }
    Surface draw(const Project& p) {
        draw_splash_preview(w.window, w.tooltip, p);
        return read_surface(splash);
    }
};

}  // namespace

TEST_F(SplashPreview, PictureFitsWithoutEnlarging) {
    struct Case {
        int w, h, x, y, dw, dh;
    } cases[] = {
        {200, 100, 2, 61, 108, 54},
        {100, 300, 27, 2, 57, 172},
        {50, 40, 31, 68, 50, 40},
        {171, 172, -29, 2, 171, 172},
    };
    const std::string folder = scratch_folder("fit");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string path = folder + "\\" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".bmp";
        write_solid_bmp(path, c.w, c.h, PICTURE);
        Project p = plain_splash();
        set_int(p, Field::splash_display, 1);
        set_text(p, Field::splash_image, path);
        set_int(p, Field::splash_time_ms, 1);  // a narrow timer low down, clear of the picture edges
        const Surface s = draw(p);

        // Rows and columns just inside the rectangle are the picture; just outside, the
        // background. (GDI+ may blend the outermost row and column when it scales.)
        const int left = c.x, top = c.y, right = c.x + c.dw, bottom = c.y + c.dh;
        const int mid_x = c.x + c.dw / 2, mid_y = c.y + c.dh / 2;
        for (auto [x, y] : {std::pair{left + 1, mid_y}, {right - 2, mid_y}, {mid_x, top + 1}, {mid_x, bottom - 2}})
            if (s.contains(x, y)) {
                EXPECT_EQ(s.at(x, y), PICTURE) << "inside at " << x << "," << y;
            }
        for (auto [x, y] : {std::pair{left - 1, mid_y}, {right, mid_y}, {mid_x, top - 1}, {mid_x, bottom}})
            if (s.contains(x, y)) {
                EXPECT_EQ(s.at(x, y), WHITE) << "outside at " << x << "," << y;
            }
        // Within the surface and above the timer (drawn over the picture from row 150 on),
        // all of the rectangle but its outermost rows and columns.
        const RECT inner{std::max(left + 1, 0), std::max(top + 1, 0), std::min<int>(right - 1, s.size.cx),
                         std::min(bottom - 1, 150)};
        EXPECT_EQ(count_near(s, inner, PICTURE), (inner.right - inner.left) * (inner.bottom - inner.top));
        if (c.x < 0) {  // cut at both sides: the whole width is picture
            EXPECT_EQ(s.at(0, mid_y), PICTURE);
            EXPECT_EQ(s.at(s.size.cx - 1, mid_y), PICTURE);
        }
    }
}

TEST_F(SplashPreview, MissingOrUnreadablePictureFallsBackToTheBuiltInOne) {
    Project p = plain_splash();
    set_int(p, Field::splash_display, 1);
    const Surface builtin = draw(p);  // empty splash_image: the built-in picture
    // The 112 x 112 built-in picture is drawn 108 x 108 at (2, 34).
    const RECT r = bounds_not(builtin, {0, 0, builtin.size.cx, 150}, WHITE);
    EXPECT_GE(r.left, 2);
    EXPECT_GE(r.top, 34);
    EXPECT_LE(r.bottom, 34 + 108);
    EXPECT_GT(r.right - r.left, 80) << "built-in picture not drawn";

    const std::string folder = scratch_folder("fallback");
    const std::string text_file = folder + "\\not-a-picture.png";
    fixture::write_file(text_file, "this is text, not an image");
    for (const std::string& image : {folder + "\\missing.png", text_file, folder}) {
        set_text(p, Field::splash_image, image);
        EXPECT_EQ(differences(draw(p), builtin), 0) << image;
    }
}

TEST_F(SplashPreview, SplashOffShowsOnlyColourBoxAndTimer) {
    Project p = plain_splash();
    set_text(p, Field::splash_image, "C:\\nowhere\\x.png");
    set_text(p, Field::splash_color, "00A0FF");  // RGB text: red 0, green A0, blue FF
    const Surface s = draw(p);
    const COLORREF colour = RGB(0x00, 0xA0, 0xFF);
    // Everything above the timer is the splash colour.
    EXPECT_EQ(count_near(s, {0, 0, s.size.cx, 140}, colour), s.size.cx * 140);
}

TEST_F(SplashPreview, ProgressBox) {
    Project p = plain_splash();
    set_int(p, Field::progress_display, 1);
    set_text(p, Field::progress_message, "Standby for initial file loading.");
    set_text(p, Field::progress_marker, ".");
    const Surface s = draw(p);

    // Outline and fill grey from (7, 69) to (105, 107), right column and bottom row excluded.
    const RECT r = bounds_not(s, {0, 40, s.size.cx, 130}, WHITE);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 69);
    EXPECT_EQ(r.right, 105);
    EXPECT_EQ(r.bottom, 107);
    for (auto [x, y] : {std::pair{7, 69}, {104, 69}, {7, 106}, {104, 106}, {8, 105}, {100, 100}})
        EXPECT_EQ(s.at(x, y), GREY) << x << "," << y;

    // The icon, 17 x 17 at (11, 71), and nothing else left of the message column.
    const RECT icon = bounds_not(s, {8, 70, 30, 90}, GREY);
    EXPECT_EQ(icon.left, 11);
    EXPECT_EQ(icon.top, 71);
    EXPECT_EQ(icon.right, 28);
    EXPECT_EQ(icon.bottom, 88);

    // Separator: row 91 from x = 7 to 104 in message blue.
    EXPECT_EQ(count_near(s, {7, 91, 105, 92}, BLUE), 98);
    EXPECT_EQ(s.at(105, 91), WHITE);
    EXPECT_EQ(s.at(6, 91), WHITE);

    // Message text in blue on both lines, starting at x = 30 (text with tolerance: fonts
    // differ between systems).
    EXPECT_GT(count_near(s, {30, 69, 104, 79}, BLUE, 60), 5) << "first message line";
    EXPECT_GT(count_near(s, {30, 79, 104, 89}, BLUE, 60), 5) << "second message line";
    EXPECT_EQ(count_near(s, {28, 69, 30, 89}, BLUE, 60), 0);
    // The indicator in white below the separator, from x = 8.
    EXPECT_GT(count_near(s, {8, 92, 104, 106}, WHITE, 60), 5) << "loading indicator";
    EXPECT_EQ(count_near(s, {7, 92, 8, 106}, WHITE, 60), 0);
}

TEST_F(SplashPreview, EmptyMarkerDrawsNoIndicatorButTheSeparator) {
    Project p = plain_splash();
    set_int(p, Field::progress_display, 1);
    set_text(p, Field::progress_marker, "");
    const Surface s = draw(p);
    EXPECT_EQ(count_near(s, {8, 90, 104, 106}, WHITE, 60), 0);
    EXPECT_EQ(count_near(s, {7, 91, 105, 92}, BLUE), 98);
}

TEST_F(SplashPreview, NoProgressBoxWhenOff) {
    const Surface s = draw(plain_splash());
    EXPECT_EQ(count_near(s, {0, 0, s.size.cx, 140}, WHITE), s.size.cx * 140);
}

TEST_F(SplashPreview, TimerTextAndHourglass) {
    struct Case {
        std::int32_t ms;
        const char* text;
    } cases[] = {{1500, "1.5s"}, {500, "0.5s"}, {2000, "2s"}, {250, ".25s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Project p = plain_splash();
        set_int(p, Field::splash_time_ms, c.ms);
        const Surface s = draw(p);

        // Measure the expected text in the timer's font, on the splash canvas itself.
        Canvas* canvas = canvas_for(w.window, IDC_SPLASH_PREVIEW, Drawing::buffered);
        ASSERT_TRUE(canvas);
        ASSERT_NE(canvas_font(*canvas, "Courier New", 9), nullptr);
        const SIZE t = text_size(*canvas, c.text);
        const int cx = (112 - t.cx) / 2, top = 169 - t.cy;

        // The hourglass, 11 x 15 from (cx - 6, top), has black top and bottom rows.
        EXPECT_EQ(count_near(s, {cx - 6, top, cx + 5, top + 1}, BLACK), 11);
        EXPECT_EQ(count_near(s, {cx - 6, top + 14, cx + 5, top + 15}, BLACK), 11);
        for (auto [x, y] : {std::pair{cx - 7, top}, {cx + 5, top}, {cx - 6, top - 1}, {cx - 6, top + 15}})
            if (s.contains(x, y)) {
                EXPECT_EQ(s.at(x, y), WHITE) << x << "," << y;
            }
        // The text in black inside its cell at (cx + 6, top), nothing to its right.
        EXPECT_GT(count_near(s, {cx + 6, top, cx + 6 + t.cx, top + t.cy}, BLACK, 80), 3);
        EXPECT_EQ(bounds_not(s, {cx + 6 + t.cx, top - 2, s.size.cx, s.size.cy}, WHITE).right, 0);
    }
}

TEST_F(SplashPreview, SummaryBecomesTheTooltip) {
    Project p = fixture::full_project();
    draw_splash_preview(w.window, w.tooltip, p);
    EXPECT_EQ(tooltip_text(w.tooltip, splash), splash_summary(p));
}
