// The console preview's pixels: shape per orientation, text rows and underlines, the empty
// zone, the half turn, fonts, values outside the lists, and its tooltip.
#include <gtest/gtest.h>

#include <vector>

#include "ui/control_ids.h"
#include "ui/canvas_win.h"
#include "ui/controls.h"
#include "preview/preview_layout.h"
#include "preview/previews_win.h"
#include "tests/unit/fixture.h"
#include "tests/win/preview_support.h"

using namespace kerno;
using namespace kerno::test;

namespace {

// Each test draws the console preview for a project and reads back the control's window size and
// pixels. expect_layout then checks three text bands of height L, the underline rows at multiples
// of L and the empty zone below them. expect_turned compares one picture with another turned by
// half a turn. line_height measures the font on the same canvas the preview draws on, so the
// expected rows follow each system's font metrics. Each test gets a fresh PreviewWindow and its
// own copy of the fixture's minimal project.
constexpr COLORREF WHITE = RGB(255, 255, 255), BLACK = RGB(0, 0, 0), ZONE = RGB(0, 100, 120);

// The console canvas's outer size and its surface.
struct Picture : Surface {
    // The control's window size including its borders, while Surface::size is the drawn surface.
    SIZE outer{};
};

// Draws the console preview of p and reads back the new control's geometry and pixels.
Picture draw(const PreviewWindow& w, const Project& p) {
    draw_console_preview(w.window, w.tooltip, p);
    Picture pic;
    HWND c = w.control(IDC_CONSOLE_PREVIEW);
    // With no control, an empty Picture with zero sizes is returned, so the size checks fail
    // instead of reading a missing window.
    if (!c) return pic;
    RECT outer;
    GetWindowRect(c, &outer);
    // The screen rectangle is mapped into the parent's client coordinates, reading RECT as two
    // POINTs, so it can be compared with the layout table.
    MapWindowPoints(nullptr, w.window, reinterpret_cast<POINT*>(&outer), 2);
    // At the table's top left corner, whatever the shape.
    EXPECT_EQ(outer.left, control_rect(IDC_CONSOLE_PREVIEW)->x);
    EXPECT_EQ(outer.top, control_rect(IDC_CONSOLE_PREVIEW)->y);
    // Only the Surface base is assigned, so outer is filled in afterwards.
    static_cast<Surface&>(pic) = read_surface(c);
    pic.outer = {outer.right - outer.left, outer.bottom - outer.top};
    return pic;
}

// Exact match for every pixel; a zero-width picture counts as matching any colour.
bool row_is(const Picture& pic, int y, COLORREF colour) {
    for (int x = 0; x < pic.size.cx; ++x)
        if (pic.at(x, y) != colour) return false;
    return true;
}

// Line height of a console font, measured as the preview measures it.
int line_height(const PreviewWindow& w, const char* face, int points) {
    // A missing canvas or font gives 0, and with L = 0 the text-band checks in expect_layout find
    // no ink and fail.
    Canvas* canvas = canvas_for(w.window, IDC_CONSOLE_PREVIEW, Drawing::buffered);
    if (!canvas) return 0;
    if (!canvas_font(*canvas, face, points)) return 0;
    return char_size(*canvas).cy;
}

// Checks the upright layout: text rows, underline rows at L, 2L, 3L (when lined), the
// empty zone from 3L + 1 to the bottom.
void expect_layout(const Picture& pic, int L, bool lined) {
    // Example: with L = 15, the text bands are rows 1–14, 16–29 and 31–44, the underlines are rows
    // 15, 30 and 45, and the zone starts at row 46.
    ASSERT_GT(pic.size.cy, 3 * L + 1);
    for (int i = 0; i < 3; ++i) {
        int ink = 0;
        for (int y = i * L + 1; y < (i + 1) * L; ++y)
            for (int x = 0; x < pic.size.cx; ++x) ink += pic.at(x, y) != WHITE;
        // More than 20 non-white pixels per band is loose enough for font differences between
        // systems.
        EXPECT_GT(ink, 20) << "text line " << i + 1;
    }
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(row_is(pic, i * L, BLACK), lined) << "row " << i * L;
    if (!lined) {
        // Unlined, row 3L must be plain background, while rows L and 2L only need to be not
        // entirely black.
        EXPECT_TRUE(row_is(pic, 3 * L, WHITE));
    }
    // ASSERT stops at the first bad zone row rather than reporting every row.
    for (int y = 3 * L + 1; y < pic.size.cy; ++y) ASSERT_TRUE(row_is(pic, y, ZONE)) << "empty zone row " << y;
}

// A half turn maps (x, y) to (cx − 1 − x, cy − 1 − y); in a 176-wide picture, column 0 is compared
// with column 175.
void expect_turned(const Picture& turned, const Picture& upright) {
    ASSERT_FALSE(upright.pixels.empty());
    ASSERT_EQ(turned.size.cx, upright.size.cx);
    ASSERT_EQ(turned.size.cy, upright.size.cy);
    int differences = 0;
    for (int y = 0; y < upright.size.cy; ++y)
        for (int x = 0; x < upright.size.cx; ++x)
            differences += turned.at(x, y) != upright.at(upright.size.cx - 1 - x, upright.size.cy - 1 - y);
    EXPECT_EQ(differences, 0);
}

class ConsolePreview : public ::testing::Test {
protected:
    PreviewWindow w;
    Project p = fixture::minimal_project();
    // Works on a copy, so p keeps its values for the rest of the test.
    Project with_orientation(std::int32_t o) {
        Project q = p;
        set_int(q, Field::screen_orientation, o);
        return q;
    }
};

}  // namespace

TEST_F(ConsolePreview, DefaultLayout) {
    const Picture pic = draw(w, p);
    // The minimal project gives portrait, 112 x 176; the landscape orientations swap the two
    // sizes.
    EXPECT_EQ(pic.outer.cx, 112);
    EXPECT_EQ(pic.outer.cy, 176);
    expect_layout(pic, line_height(w, "Courier New", 9), true);
}

TEST_F(ConsolePreview, LandscapeAndItsHalfTurn) {
    const Picture landscape = draw(w, with_orientation(2));
    EXPECT_EQ(landscape.outer.cx, 176);
    EXPECT_EQ(landscape.outer.cy, 112);
    expect_layout(landscape, line_height(w, "Courier New", 9), true);
    const Picture reverse = draw(w, with_orientation(3));
    EXPECT_EQ(reverse.outer.cx, 176);
    EXPECT_EQ(reverse.outer.cy, 112);
    expect_turned(reverse, landscape);
}

TEST_F(ConsolePreview, ReversePortraitIsThePortraitTurned) {
    const Picture portrait = draw(w, with_orientation(4));
    const Picture reverse = draw(w, with_orientation(5));
    EXPECT_EQ(reverse.outer.cx, 112);
    EXPECT_EQ(reverse.outer.cy, 176);
    expect_turned(reverse, portrait);
    // The empty zone is now at the top.
    EXPECT_TRUE(row_is(reverse, 0, ZONE));
}

TEST_F(ConsolePreview, LinedConsoleOnlyWhenExactlyOne) {
    // Both 2 and 0 draw no underlines, while the minimal project in DefaultLayout draws them.
    set_int(p, Field::lined_console, 2);
    expect_layout(draw(w, p), line_height(w, "Courier New", 9), false);
    set_int(p, Field::lined_console, 0);
    expect_layout(draw(w, p), line_height(w, "Courier New", 9), false);
}

TEST_F(ConsolePreview, FontFaceAndSize) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    struct Case {
        std::int32_t type, size;
        const char* face;
        int points;
    } cases[] = {{1, 3, "Courier New", 12}, {3, 1, "Times New Roman", 6}, {2, 2, "Arial", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        set_int(p, Field::console_font_type, c.type);
        set_int(p, Field::console_font_size, c.size);
        const Picture pic = draw(w, p);
        // The font asked for (what the system puts in its place differs between systems).
        LOGFONTA lf;
        const Canvas* canvas = canvas_for(w.window, IDC_CONSOLE_PREVIEW, Drawing::buffered);
        ASSERT_TRUE(canvas);
        HGDIOBJ font = GetCurrentObject(get_dc(*canvas), OBJ_FONT);
        ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
        EXPECT_STREQ(lf.lfFaceName, c.face);
        // A negative height asks for the character height; at 96 dpi, 12 points gives −MulDiv(12,
        // 96, 72) = −16.
        EXPECT_EQ(lf.lfHeight, -MulDiv(c.points, dpi, 72));
        expect_layout(pic, line_height(w, c.face, c.points), true);
    }
}

TEST_F(ConsolePreview, ColoursFromTheProject) {
    const Project full = fixture::full_project();  // green on black, zone (32, 32, 96), landscape
    const Picture pic = draw(w, full);
    // L is measured in Arial at 6 points, the font expected for the full project.
    const int L = line_height(w, "Arial", 6);
    // Row 1's rightmost pixel lies right of the text, so it shows the black background.
    EXPECT_EQ(pic.at(pic.size.cx - 1, 1), RGB(0, 0, 0));
    EXPECT_TRUE(row_is(pic, pic.size.cy - 1, RGB(0x20, 0x20, 0x60)));
    EXPECT_TRUE(row_is(pic, 3 * L + 1, RGB(0x20, 0x20, 0x60)));
    EXPECT_TRUE(row_is(pic, 3 * L, RGB(0, 0, 0)));  // not lined: background
}

TEST_F(ConsolePreview, ValuesOutsideTheListsDrawTheDefaultShapeAndClampedFont) {
    // Out-of-range orientations fall back to portrait and the font type to Courier New; a size
    // code of 9 gives 12 points and −3 gives 6 points.
    for (std::int32_t bad : {0, 6, -7, 1000}) {
        SCOPED_TRACE(bad);
        Project q = with_orientation(bad);
        set_int(q, Field::console_font_type, bad);
        set_int(q, Field::console_font_size, bad > 0 ? 9 : -3);
        const Picture pic = draw(w, q);
        EXPECT_EQ(pic.outer.cx, 112);
        EXPECT_EQ(pic.outer.cy, 176);
        expect_layout(pic, line_height(w, "Courier New", bad > 0 ? 12 : 6), true);
    }
}

TEST_F(ConsolePreview, NewControlGetsTheSummaryTooltip) {
    const Project full = fixture::full_project();
    // Drawing another project first shows that the control created by the second draw carries the
    // full project's summary.
    draw(w, with_orientation(1));
    draw(w, full);
    EXPECT_EQ(tooltip_text(w.tooltip, w.control(IDC_CONSOLE_PREVIEW)), console_summary(full));
}
