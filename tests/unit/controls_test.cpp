// The main window's control table, checked through its properties: count, order, ids,
// geometry (inside the client area, overlaps, permission columns), kinds, fonts, colours.
#include "ui/controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "project/project.h"
#include "project/value_lists.h"
#include "version.h"

namespace kerno {
namespace {

std::vector<ControlSpec> controls() {
    static const std::vector<std::string> names = make_permission_names();
    return main_window_controls(names);
}

TEST(ControlTable, HasFiftySevenControlsWithDistinctIdsInCreationOrder) {
    const std::vector<ControlSpec> c = controls();
    ASSERT_EQ(c.size(), CONTROL_COUNT);
    std::set<int> ids;
    for (const ControlSpec& s : c) EXPECT_TRUE(ids.insert(s.id).second) << "duplicate id " << s.id;
    // The folder button first, the permission boxes right after their frame in their order,
    // the console's caption and preview last.
    EXPECT_EQ(c.front().id, IDC_OPEN_PROJECT);
    const auto frame = std::find_if(c.begin(), c.end(), [](const ControlSpec& s) { return s.id == IDC_PERMISSIONS_FRAME; });
    ASSERT_LE(frame + PERMISSION_COUNT + 1, c.end());
    for (int i = 0; i < PERMISSION_COUNT; ++i) EXPECT_EQ((frame + 1 + i)->id, IDC_PERMISSION_FIRST + i) << i;
    EXPECT_EQ(c[c.size() - 2].id, IDC_CONSOLE_CAPTION);
    EXPECT_EQ(c.back().id, IDC_CONSOLE_PREVIEW);
}

TEST(ControlTable, InsideTheClientAreaWithAFlushRightColumn) {
    int right = 0, bottom = 0, flush = 0;
    for (const ControlSpec& s : controls()) {
        EXPECT_GE(s.x, 0) << s.id;
        EXPECT_GE(s.y, 0) << s.id;
        EXPECT_GT(s.w, 0) << s.id;
        EXPECT_GT(s.h, 0) << s.id;
        EXPECT_LE(s.x + s.w, CLIENT_WIDTH) << s.id;
        EXPECT_LE(s.y + s.h, CLIENT_HEIGHT) << s.id;
        right = std::max(right, s.x + s.w);
        bottom = std::max(bottom, s.y + s.h);
        // The right column is flush: whatever reaches past x = 600 ends at the same edge.
        if (s.x + s.w > 600) {
            EXPECT_EQ(s.x + s.w, 632) << s.id;
            ++flush;
        }
    }
    // An 8-pixel margin right and below.
    EXPECT_EQ(right, 632);
    EXPECT_EQ(bottom, 392);
    // The icon, six value labels, four check boxes and the console preview.
    EXPECT_EQ(flush, 12);
}

TEST(ControlTable, ControlsOverlapOnlyWhereTheyAreMeantTo) {
    // At 96 DPI: the permission frame around its boxes; the captions over the resource list
    // and the splash preview reach 2 pixels into them, and the list 6 pixels into the frame.
    const std::vector<ControlSpec> c = controls();
    std::set<std::pair<int, int>> overlapping;
    for (std::size_t i = 0; i < c.size(); ++i)
        for (std::size_t j = i + 1; j < c.size(); ++j)
            if (c[i].x < c[j].x + c[j].w && c[j].x < c[i].x + c[i].w && c[i].y < c[j].y + c[j].h &&
                c[j].y < c[i].y + c[i].h)
                overlapping.insert(std::minmax(c[i].id, c[j].id));
    std::set<std::pair<int, int>> meant = {{IDC_RESOURCES_CAPTION, IDC_RESOURCES},
                                           {IDC_RESOURCES, IDC_PERMISSIONS_FRAME},
                                           {IDC_SPLASH_PREVIEW, IDC_SPLASH_CAPTION}};
    for (int i = 0; i < PERMISSION_COUNT; ++i) meant.insert({IDC_PERMISSIONS_FRAME, IDC_PERMISSION_FIRST + i});
    EXPECT_EQ(overlapping, meant);
}

TEST(ControlTable, PermissionBoxesFillThreeColumnsOfSevenInsideTheirFrame) {
    const ControlRow* frame = find_fixed_control(IDC_PERMISSIONS_FRAME);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->y + frame->h, 390);
    const std::vector<std::string> names = make_permission_names();
    int bottom = 0;
    for (int i = 0; i < PERMISSION_COUNT; ++i) {
        SCOPED_TRACE("permission box " + std::to_string(i));
        const ControlSpec b = permission_box(names, i);
        EXPECT_EQ(b.id, IDC_PERMISSION_FIRST + i);
        EXPECT_EQ(b.kind, ControlKind::check_box);
        EXPECT_EQ(b.h, 13);
        EXPECT_GT(b.x, frame->x);
        EXPECT_GT(b.y, frame->y);
        EXPECT_LE(b.x + b.w, frame->x + frame->w);
        bottom = std::max(bottom, b.y + b.h);
        if (i == 0) continue;
        const ControlSpec above = permission_box(names, i - 1);
        if (i % 7 != 0) {
            // Down a column: the same left edge and width, rows 14 pixels apart.
            EXPECT_EQ(b.x, above.x);
            EXPECT_EQ(b.w, above.w);
            EXPECT_EQ(b.y, above.y + 14);
        } else {
            // A new column: at the first row's height, right of the column before.
            EXPECT_EQ(b.y, permission_box(names, 0).y);
            EXPECT_GE(b.x, above.x + above.w);
        }
    }
    EXPECT_EQ(bottom, 386);
}

TEST(ControlTable, PermissionBoxesTakeTheirCaptionsFromTheGivenNames) {
    // Box i shows the caption of name i, whatever the names are (the captions themselves
    // are checked with the permission table).
    std::vector<std::string> names = make_permission_names();
    names[3] = "SOME_OTHER_NAME";
    const std::vector<ControlSpec> c = main_window_controls(names);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(c[34 + static_cast<std::size_t>(i)].caption, permission_caption(names, i)) << i;
    EXPECT_EQ(c[34 + 3].caption, "Some other name");
}

TEST(ControlTable, KindsFontsAndColours) {
    std::vector<int> bold;
    for (const ControlSpec& s : controls()) {
        if (s.bold) bold.push_back(s.id);
        EXPECT_EQ(s.disabled, s.id == IDC_CONVERT) << s.id;
        const bool tab = s.kind == ControlKind::push_button || s.kind == ControlKind::image_button ||
                         s.kind == ControlKind::check_box || s.kind == ControlKind::list_box;
        EXPECT_EQ(s.tab_stop, tab) << s.id;
        EXPECT_EQ((s.style & STYLE_TABSTOP) != 0, tab) << s.id;
        // Value labels and the list box carry a background; nothing else does.
        const bool coloured = s.kind == ControlKind::value_label || s.kind == ControlKind::list_box;
        EXPECT_EQ(s.back_colour != DEFAULT_COLOUR, coloured) << s.id;
    }
    // Bold in creation order, each control once.
    EXPECT_EQ(bold, (std::vector<int>{IDC_APP_NAME_CAPTION, IDC_APP_NAME, IDC_VERSION_NAME_CAPTION, IDC_VERSION_NAME,
                                      IDC_ADVANCED, IDC_PACKAGE_NAME}));
    EXPECT_EQ(rgb(1, 2, 3), 0x030201u);
    EXPECT_EQ(main_window_title(), "Kerno APK Project Reader v" KERNO_VERSION);
    EXPECT_EQ(find_fixed_control(IDC_PERMISSION_FIRST), nullptr);
}

TEST(ControlTable, ScaledAsMulDivDoes) {
    // MulDiv(v, dpi, 96): the nearest pixel, halves away from zero (values worked by hand).
    const struct {
        int v, dpi, scaled;
    } cases[] = {{640, 96, 640}, {640, 120, 800}, {400, 144, 600}, {13, 120, 16},  // 16.25
                 {14, 144, 21},  {1, 144, 2},     {11, 120, 14},  {-1, 144, -2},   // 13.75, +-1.5
                 {3, 112, 4},    {76, 480, 380},  {0, 192, 0}};                    // 3.5
    for (const auto& k : cases) EXPECT_EQ(scale_to_dpi(k.v, k.dpi), k.scaled) << k.v << " at " << k.dpi;
    EXPECT_EQ(unscale_from_dpi(800, 120), 640);
    EXPECT_EQ(unscale_from_dpi(16, 144), 11);  // 10.67
    // Edges scaled, not sizes: left 19.5, right 40.5, top 433.5, bottom 453; the width is
    // 21 where 14 x 1.5 alone gives 21 too, the height 19 where 13 x 1.5 gives 20.
    EXPECT_EQ(scale_rect(13, 289, 14, 13, 144), (PixelRect{20, 434, 21, 19}));
}

// At any resolution from 96 to 480 DPI, controls that do not overlap at 96 DPI do not
// overlap, and every control stays inside the scaled client area.
TEST(ControlTable, NoOverlapAtAnyResolution) {
    const std::vector<ControlSpec> c = controls();
    const auto overlap = [](const PixelRect& a, const PixelRect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (int dpi = 96; dpi <= 480; ++dpi) {
        for (std::size_t i = 0; i < c.size(); ++i) {
            const PixelRect a = scale_rect(c[i].x, c[i].y, c[i].w, c[i].h, dpi);
            ASSERT_LE(a.x + a.w, scale_to_dpi(CLIENT_WIDTH, dpi)) << c[i].id << " at " << dpi;
            ASSERT_LE(a.y + a.h, scale_to_dpi(CLIENT_HEIGHT, dpi)) << c[i].id << " at " << dpi;
            for (std::size_t j = i + 1; j < c.size(); ++j) {
                const PixelRect b = scale_rect(c[j].x, c[j].y, c[j].w, c[j].h, dpi);
                const bool at_96 = overlap({c[i].x, c[i].y, c[i].w, c[i].h}, {c[j].x, c[j].y, c[j].w, c[j].h});
                if (!at_96) {
                    ASSERT_FALSE(overlap(a, b)) << c[i].id << " and " << c[j].id << " at " << dpi;
                }
            }
        }
    }
}

TEST(ControlTable, ControlRectOfEveryControl) {
    for (const ControlSpec& s : controls())
        EXPECT_EQ(control_rect(s.id), (PixelRect{s.x, s.y, s.w, s.h})) << s.id;
    EXPECT_FALSE(control_rect(IDM_REREAD_PROJECT).has_value());
    EXPECT_FALSE(control_rect(IDC_PERMISSION_FIRST + 21).has_value());
}

}  // namespace
}  // namespace kerno
