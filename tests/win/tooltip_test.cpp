// The shared tooltip control: one control, balloon style, 300-pixel width, text replacement.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "project/value_lists.h"
#include "ui/control_ids.h"
#include "ui/tooltip_win.h"
#include "ui/window_win.h"

namespace kerno {
namespace {

std::string tip_text(HWND tip, HWND control) {
    char buf[1024] = {};
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = GetParent(control);
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.lpszText = buf;
    SendMessageA(tip, TTM_GETTEXTA, sizeof buf, reinterpret_cast<LPARAM>(&ti));
    return buf;
}

int tooltip_controls_owned_by(HWND owner) {
    struct Count {
        HWND owner;
        int n;
    } count{owner, 0};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
            auto* c = reinterpret_cast<Count*>(lp);
            char cls[64] = {};
            GetClassNameA(w, cls, sizeof cls);
            if (lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0 && GetWindow(w, GW_OWNER) == c->owner) ++c->n;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count.n;
}

class Tooltips : public ::testing::Test {
protected:
    void SetUp() override {
        window = create_main_window(nullptr, names, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }
    HWND item(int id) const { return GetDlgItem(window, id); }
    const std::vector<std::string> names = make_permission_names();
    HWND window = nullptr;
};

TEST_F(Tooltips, OneSharedBalloonControlWithReplacedTexts) {
    HWND path = item(IDC_PROJECT_PATH), program = item(IDC_MAIN_PROGRAM);
    EXPECT_TRUE(set_control_tooltip(path, "first"));
    EXPECT_TRUE(set_control_tooltip(program, "two|lines"));
    EXPECT_TRUE(set_control_tooltip(path, "second"));

    HWND tip = get_tooltip_window(nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(get_tooltip_window(window), tip);
    EXPECT_EQ(tooltip_controls_owned_by(window), 1);
    EXPECT_EQ(GetWindow(tip, GW_OWNER), window);
    EXPECT_EQ(GetWindowLongPtrA(tip, GWL_STYLE) & 0xFF, 0x41);
    EXPECT_EQ(SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), 300);

    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 2) << "a second text must replace the tool";
    EXPECT_EQ(tip_text(tip, path), "second");
    EXPECT_EQ(tip_text(tip, program), "two\rlines");

    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = window;
    ti.uId = reinterpret_cast<UINT_PTR>(program);
    ASSERT_TRUE(SendMessageA(tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(ti.uFlags & (TTF_IDISHWND | TTF_SUBCLASS), static_cast<UINT>(TTF_IDISHWND | TTF_SUBCLASS));
}

TEST_F(Tooltips, EmptyTextAddsAToolAndAllControlsShareOneTooltip) {
    EXPECT_TRUE(set_control_tooltip(item(IDC_CERTIFICATE), ""));
    EXPECT_TRUE(set_control_tooltip(item(IDC_RESOURCES), "3 resource files (1 to be copied to SD-Card)"));
    EXPECT_TRUE(set_control_tooltip(item(IDC_ICON_PREVIEW), "C:\\icon.png"));
    HWND tip = get_tooltip_window(nullptr);
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 3);
    EXPECT_EQ(tip_text(tip, item(IDC_CERTIFICATE)), "");
    EXPECT_EQ(tooltip_controls_owned_by(window), 1);
}

TEST(TooltipsWithoutOwner, NoWindowNoTooltip) {
    // No active window on this thread and no owner given: nothing is created, and a tooltip
    // control that died with an earlier window does not count.
    ASSERT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(get_tooltip_window(nullptr), nullptr);
    EXPECT_FALSE(set_control_tooltip(nullptr, "text"));
}

}  // namespace
}  // namespace kerno
