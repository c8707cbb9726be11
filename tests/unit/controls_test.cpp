// The main window's control table: count, order, ids, geometry, permission boxes, fonts, colours.
#include "ui/controls.h"

#include <gtest/gtest.h>

#include <set>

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
    // Head, the permission block right after its frame, and the tail.
    EXPECT_EQ(c.front().id, IDC_OPEN_PROJECT);
    EXPECT_EQ(c[33].id, IDC_PERMISSIONS_FRAME);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(c[34 + static_cast<std::size_t>(i)].id, IDC_PERMISSION_FIRST + i);
    EXPECT_EQ(c[55].id, IDC_CONSOLE_CAPTION);
    EXPECT_EQ(c[56].id, IDC_CONSOLE_PREVIEW);
}

TEST(ControlTable, RightAndBottomEdges) {
    int right = 0, bottom = 0;
    for (const ControlSpec& s : controls()) {
        right = std::max(right, s.x + s.w);
        bottom = std::max(bottom, s.y + s.h);
        EXPECT_LE(s.x + s.w, CLIENT_WIDTH) << s.id;
        EXPECT_LE(s.y + s.h, CLIENT_HEIGHT) << s.id;
    }
    EXPECT_EQ(right, 632);
    EXPECT_EQ(bottom, 392);
    for (int id : {IDC_ICON_PREVIEW, IDC_APP_FOLDER, IDC_PACKAGE_NAME, IDC_VERSION_CODE, IDC_CONSOLE_TITLE,
                   IDC_INPUT_PROMPT, IDC_CERTIFICATE, IDC_CONSOLE_PREVIEW}) {
        const ControlRow* row = find_fixed_control(id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->x + row->w, 632) << id;
    }
}

TEST(ControlTable, PermissionBoxesLieInsideTheirFrame) {
    const ControlRow* frame = find_fixed_control(IDC_PERMISSIONS_FRAME);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->y + frame->h, 390);
    int bottom = 0;
    const std::vector<std::string> names = make_permission_names();
    for (int i = 0; i < 21; ++i) {
        const ControlSpec b = permission_box(names, i);
        bottom = std::max(bottom, b.y + b.h);
        EXPECT_GT(b.x, frame->x);
        EXPECT_LE(b.x + b.w, frame->x + frame->w) << i;
        EXPECT_EQ(b.h, 13);
        EXPECT_EQ(b.kind, ControlKind::check_box);
    }
    EXPECT_EQ(bottom, 386);
    // Column starts and row pitch.
    const struct {
        int i, x, y, w;
    } cases[] = {{0, 12, 289, 135}, {6, 12, 373, 135}, {7, 147, 289, 105}, {13, 147, 373, 105},
                 {14, 254, 289, 125}, {20, 254, 373, 125}};
    for (const auto& k : cases) {
        const ControlSpec b = permission_box(names, k.i);
        EXPECT_EQ(b.x, k.x) << k.i;
        EXPECT_EQ(b.y, k.y) << k.i;
        EXPECT_EQ(b.w, k.w) << k.i;
    }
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
