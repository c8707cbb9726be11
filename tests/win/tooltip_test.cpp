// A window's tooltip control: made when first asked for and owned by the main window, balloon style,
// 300-pixel width, one tool per control whose text a new one replaces; reading a text makes
// no tooltip control.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "project/value_lists.h"
#include "tests/win/win_support.h"
#include "ui/control_ids.h"
#include "ui/tooltip_win.h"
#include "ui/window_win.h"

namespace kerno {
namespace {

using test::tooltip_text;

// How the tool of control is identified and watched (TTF_IDISHWND, TTF_SUBCLASS); 0 when the
// tooltip has no such tool.
UINT tool_flags(HWND tip, HWND window, HWND control) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = window;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    if (!SendMessageA(tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&ti))) return 0;
    return ti.uFlags & (TTF_IDISHWND | TTF_SUBCLASS);
}

// The tooltip controls of this thread, of any owner (owner nullptr) or of owner.
int tooltip_controls(HWND owner = nullptr) {
    return static_cast<int>(test::thread_windows(TOOLTIPS_CLASSA, owner).size());
}

LRESULT tool_count(HWND tip) { return SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0); }

class Tooltips : public ::testing::Test {
protected:
    void SetUp() override {
        window = create_main_window(nullptr, names, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(tooltip_controls(window), 0) << "none before a text is to be set";
        tip = window_tooltip(window);
        ASSERT_NE(tip, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }
    HWND item(int id) const { return GetDlgItem(window, id); }
    const std::vector<std::string> names = make_permission_names();
    HWND window = nullptr;
    HWND tip = nullptr;
};

TEST_F(Tooltips, OneBalloonControlOwnedByTheWindow) {
    EXPECT_EQ(GetWindow(tip, GW_OWNER), window);
    EXPECT_EQ(tooltip_controls(window), 1);
    EXPECT_EQ(GetWindowLongPtrA(tip, GWL_STYLE) & 0xFF, TTS_ALWAYSTIP | TTS_BALLOON);
    EXPECT_EQ(SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), 300);
    EXPECT_EQ(tool_count(tip), 0) << "no text before one is set";
    EXPECT_EQ(window_tooltip(window), tip) << "asked again, the same control";
}

TEST_F(Tooltips, ASecondTextReplacesTheTool) {
    HWND path = item(IDC_PROJECT_PATH), program = item(IDC_MAIN_PROGRAM);
    EXPECT_TRUE(set_control_tooltip(tip, path, "first"));
    EXPECT_TRUE(set_control_tooltip(tip, program, "two|lines"));
    EXPECT_TRUE(set_control_tooltip(tip, path, "second"));

    EXPECT_EQ(tooltip_controls(window), 1);
    EXPECT_EQ(tool_count(tip), 2) << "a second text must replace the tool";
    EXPECT_EQ(tooltip_text(tip, path), "second");
    EXPECT_EQ(tooltip_text(tip, program), "two\rlines");

    EXPECT_EQ(tool_flags(tip, window, program), static_cast<UINT>(TTF_IDISHWND | TTF_SUBCLASS));
}

TEST_F(Tooltips, ARelayedToolLeavesTheControlAloneAndShowsFromRelayedMoves) {
    // A subclassing tool replaces the control's window procedure, and under Wine it stays
    // replaced after the tool is gone; a relayed one never touches it.
    HWND list = item(IDC_RESOURCES);
    const LONG_PTR procedure = GetWindowLongPtrW(list, GWLP_WNDPROC);
    EXPECT_TRUE(set_control_tooltip(tip, list, "first", TipWatch::relayed));
    EXPECT_TRUE(set_control_tooltip(tip, list, "7 resource files", TipWatch::relayed));
    EXPECT_EQ(GetWindowLongPtrW(list, GWLP_WNDPROC), procedure);
    EXPECT_EQ(tool_count(tip), 1);
    EXPECT_EQ(tooltip_text(tip, list), "7 resource files");
    EXPECT_EQ(tool_flags(tip, window, list), static_cast<UINT>(TTF_IDISHWND));

    // The mouse resting on the list, its move relayed as the window's message loop does:
    // the tip shows.
    ShowWindow(window, SW_SHOW);
    RECT r{};
    GetWindowRect(list, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const MSG move{list, WM_MOUSEMOVE, 0, MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2), GetTickCount(), {}};
    relay_mouse_message(tip, move);
    EXPECT_TRUE(test::pump_messages_until([&] { return IsWindowVisible(tip) != FALSE; }, 3000))
        << "the relayed tool's tip did not show";
}

TEST_F(Tooltips, EmptyTextAddsATool) {
    EXPECT_TRUE(set_control_tooltip(tip, item(IDC_CERTIFICATE), ""));
    EXPECT_TRUE(set_control_tooltip(tip, item(IDC_RESOURCES), "3 resource files (1 to be copied to SD-Card)"));
    EXPECT_TRUE(set_control_tooltip_utf8(tip, item(IDC_ICON_PREVIEW), "C:\\ic\xC3\xB4ne.png"));
    EXPECT_EQ(tool_count(tip), 3);
    EXPECT_EQ(tooltip_text(tip, item(IDC_CERTIFICATE)), "");
    EXPECT_EQ(test::tooltip_text_wide(tip, item(IDC_ICON_PREVIEW)), L"C:\\ic\u00F4ne.png");
    EXPECT_EQ(tooltip_controls(window), 1);
}

TEST_F(Tooltips, EachWindowHasItsOwnWhichGoesWithIt) {
    HWND other = create_main_window(nullptr, names, nullptr);
    ASSERT_NE(other, nullptr);
    HWND other_tip = window_tooltip(other);
    ASSERT_NE(other_tip, nullptr);
    EXPECT_NE(other_tip, tip);
    EXPECT_EQ(GetWindow(other_tip, GW_OWNER), other);
    EXPECT_TRUE(set_control_tooltip(other_tip, GetDlgItem(other, IDC_MAIN_PROGRAM), "other"));
    EXPECT_EQ(tool_count(other_tip), 1);
    EXPECT_EQ(tool_count(tip), 0) << "the first window's tooltip got the other window's text";

    DestroyWindow(other);
    EXPECT_FALSE(IsWindow(other_tip)) << "the tooltip control outlived its window";
    EXPECT_TRUE(IsWindow(tip));
    EXPECT_EQ(tooltip_controls(window), 1);
}

TEST(TooltipsWithoutOwner, NoOwnerNoTooltipAndReadingMakesNone) {
    const int before = tooltip_controls();
    EXPECT_EQ(create_tooltip(nullptr), nullptr);
    EXPECT_FALSE(set_control_tooltip(nullptr, nullptr, "text"));

    // An active window that create_main_window did not make: it has no tooltip, and
    // reading a text makes none for it (an earlier version made one on a read).
    HWND plain = CreateWindowExA(0, "STATIC", "plain", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(plain, nullptr);
    SetActiveWindow(plain);
    HWND label = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, plain, nullptr, nullptr, nullptr);
    EXPECT_EQ(window_tooltip(plain), nullptr);
    EXPECT_FALSE(set_control_tooltip(window_tooltip(plain), label, "text"));
    EXPECT_EQ(tooltip_text(window_tooltip(plain), label), "");
    EXPECT_EQ(test::tooltip_text_wide(nullptr, label), L"");
    EXPECT_EQ(tooltip_controls(), before);
    DestroyWindow(plain);
}

}  // namespace
}  // namespace kerno
