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

}  // namespace
}  // namespace kerno
