// The main window against the control table: frame, controls, fonts, colours, icon, keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/value_lists.h"
#include "tests/win/win_support.h"
#include "ui/controls.h"
#include "ui/window_win.h"

namespace kerno {
namespace {

using test::under_wine;
using test::window_text;

std::string class_of(HWND w) {
    char buf[64] = {};
    GetClassNameA(w, buf, sizeof buf);
    return buf;
}

bool same_class(const std::string& a, std::string_view b) {
    return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1,
                                                  std::string(b).c_str(), -1) == CSTR_EQUAL;
}

RECT client_rect_of(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LOGFONTA font_of(HWND control) {
    LOGFONTA lf{};
    HFONT f = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    if (f) GetObjectA(f, sizeof lf, &lf);
    return lf;
}

const std::vector<std::string> permission_names = make_permission_names();

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window = create_main_window(nullptr, permission_names, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
    }
    HWND window = nullptr;
};

TEST_F(MainWindow, FrameTitleAndPlacement) {
    EXPECT_EQ(window_text(window), "Kerno APK Project Reader v" KERNO_VERSION);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 400);

    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
    const DWORD wanted = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME;
    EXPECT_EQ(style & wanted, wanted) << std::hex << style;
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD), 0u) << std::hex << style;
    EXPECT_FALSE(IsWindowVisible(window)) << "shown before the modal loop";
    EXPECT_EQ(GetParent(window), nullptr);

    RECT outer{}, work{};
    GetWindowRect(window, &outer);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int w = outer.right - outer.left, h = outer.bottom - outer.top;
    EXPECT_EQ(outer.left, work.left + (work.right - work.left - w) / 2);
    EXPECT_EQ(outer.top, work.top + (work.bottom - work.top - h) / 2);
}

TEST_F(MainWindow, ControlsMatchTheTableInCreationOrder) {
    const std::vector<ControlSpec> table = main_window_controls(permission_names);
    std::vector<HWND> children;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    ASSERT_EQ(children.size(), table.size());

    for (std::size_t i = 0; i < table.size(); ++i) {
        const ControlSpec& spec = table[i];
        HWND c = children[i];
        SCOPED_TRACE("control " + std::to_string(spec.id) + " at position " + std::to_string(i));
        EXPECT_EQ(GetDlgCtrlID(c), spec.id);
        EXPECT_TRUE(same_class(class_of(c), spec.class_name)) << class_of(c);
        EXPECT_EQ(window_text(c), spec.caption);
        EXPECT_EQ(IsWindowEnabled(c) != FALSE, !spec.disabled);
        EXPECT_TRUE(IsWindowVisible(c) || !IsWindowVisible(window));

        DWORD style = static_cast<DWORD>(GetWindowLongPtrA(c, GWL_STYLE));
        DWORD expected = WS_CHILD | WS_VISIBLE | spec.style | (spec.disabled ? WS_DISABLED : 0);
        DWORD ex_style = static_cast<DWORD>(GetWindowLongPtrA(c, GWL_EXSTYLE));
        DWORD expected_ex = spec.ex_style;
        if (spec.kind == ControlKind::list_box) {
            // Without LBS_NOINTEGRALHEIGHT the list box hides its scroll bar (and clears
            // WS_VSCROLL) while its items fit: an empty list has none.
            style |= WS_VSCROLL;
        }
        if (spec.kind == ControlKind::value_label) {
            // A sunken static control gives itself the static edge.
            expected_ex |= WS_EX_STATICEDGE;
        }
        EXPECT_EQ(style, expected) << std::hex << style << " wanted " << expected;
        EXPECT_EQ(ex_style & ~static_cast<DWORD>(WS_EX_NOPARENTNOTIFY), expected_ex)
            << std::hex << ex_style << " wanted " << expected_ex;

        const RECT r = client_rect_of(c);
        EXPECT_EQ(r.left, spec.x);
        EXPECT_EQ(r.top, spec.y);
        EXPECT_EQ(r.right - r.left, spec.w);
        if (spec.kind == ControlKind::list_box) {
            // Integral height: trimmed to whole items, never taller than asked.
            const int item = static_cast<int>(SendMessageA(c, LB_GETITEMHEIGHT, 0, 0));
            EXPECT_LE(r.bottom - r.top, spec.h);
            EXPECT_GT(r.bottom - r.top, spec.h - item);
        } else {
            EXPECT_EQ(r.bottom - r.top, spec.h);
        }
    }
}

TEST_F(MainWindow, DefaultFontEverywhereBoldOnSix) {
    const int dpi = test::screen_dpi();
    const std::optional<LONG> height = test::known_char_height(DEFAULT_FONT_POINTS, dpi);
    ASSERT_TRUE(height) << "no known 8-point height at " << dpi << " dots per inch";

    std::vector<int> bold;
    for (const ControlSpec& spec : main_window_controls(permission_names)) {
        SCOPED_TRACE("control " + std::to_string(spec.id));
        HWND control = GetDlgItem(window, spec.id);
        const bool has_font = SendMessageA(control, WM_GETFONT, 0, 0) != 0;
        // Known Wine difference: Wine's owner-drawn static (a canvas draws no text of its
        // own) keeps no font; Windows keeps the one it was given.
        const bool wine_canvas = under_wine() && spec.kind == ControlKind::preview_canvas;
        EXPECT_TRUE(has_font || wine_canvas);
        if (!has_font) continue;
        const LOGFONTA lf = font_of(control);
        EXPECT_STREQ(lf.lfFaceName, std::string(DEFAULT_FONT_FACE).c_str());
        EXPECT_EQ(lf.lfHeight, *height);
        EXPECT_FALSE(lf.lfItalic);
        EXPECT_FALSE(lf.lfUnderline);
        EXPECT_EQ(lf.lfCharSet, 0);
        if (lf.lfWeight == 700) {
            bold.push_back(spec.id);
        } else {
            EXPECT_EQ(lf.lfWeight, 400);
        }
        EXPECT_EQ(lf.lfWeight == 700, spec.bold);
    }
    EXPECT_EQ(bold.size(), 6u);
}

struct Painted {
    COLORREF text, back, brush;
    bool answered;
};

Painted ask_colours(HWND window, int id, UINT msg) {
    HDC dc = CreateCompatibleDC(nullptr);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    const INT_PTR brush = SendMessageA(window, msg, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    Painted p{GetTextColor(dc), GetBkColor(dc), CLR_INVALID, brush != 0};
    LOGBRUSH lb{};
    if (brush && GetObjectA(reinterpret_cast<HBRUSH>(brush), sizeof lb, &lb)) p.brush = lb.lbColor;
    DeleteDC(dc);
    return p;
}

TEST_F(MainWindow, ColourPairs) {
    // Every control paints with the colours of its table row; a default text colour leaves
    // the DC's colour alone.
    int coloured = 0;
    for (const ControlSpec& spec : main_window_controls(permission_names)) {
        if (spec.text_colour == DEFAULT_COLOUR && spec.back_colour == DEFAULT_COLOUR) continue;
        SCOPED_TRACE("control " + std::to_string(spec.id));
        ++coloured;
        const Painted p = ask_colours(window, spec.id,
                                      spec.kind == ControlKind::list_box ? WM_CTLCOLORLISTBOX : WM_CTLCOLORSTATIC);
        ASSERT_TRUE(p.answered);
        EXPECT_EQ(p.text, spec.text_colour != DEFAULT_COLOUR ? spec.text_colour : RGB(1, 2, 3));
        EXPECT_EQ(p.back, spec.back_colour);
        EXPECT_EQ(p.brush, spec.back_colour);
    }
    EXPECT_EQ(coloured, 12);
    // A plain label has no pair: the window's default answer.
    const Painted plain = ask_colours(window, IDC_APP_FOLDER_CAPTION, WM_CTLCOLORSTATIC);
    EXPECT_NE(plain.back, RIGHT_COLUMN_BACKGROUND);

    // A changed pair is what the label paints with afterwards.
    set_label_colours(window, IDC_PROJECT_PATH, RGB(0, 100, 0), RGB(237, 255, 240));
    EXPECT_EQ(ask_colours(window, IDC_PROJECT_PATH, WM_CTLCOLORSTATIC).text, RGB(0, 100, 0));
}

TEST_F(MainWindow, IconsAndFolderBitmap) {
    const struct {
        WPARAM which;
        LONG size;
    } icons[] = {{ICON_BIG, 32}, {ICON_SMALL, 16}};
    for (const auto& k : icons) {
        HICON icon = reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, k.which, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, k.size);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    HBITMAP folder = reinterpret_cast<HBITMAP>(
        SendDlgItemMessageA(window, IDC_OPEN_PROJECT, BM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(folder, nullptr);
    BITMAP bm{};
    GetObjectA(folder, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 60);
    EXPECT_EQ(bm.bmHeight, 60);
}

// What reaches the handler of a window while it runs modally. The window hands it to the
// handler as its creation parameter (WM_INITDIALOG's lParam); the handler keeps it in the
// window's DWLP_USER.
struct Recorded {
    bool saw_init = false;
    int controls_at_init = 0;
    bool visible_at_init = true;
    std::vector<int> commands;
    std::vector<std::string> properties_left;  // the program's properties at WM_NCDESTROY
};

Recorded* recorded(HWND dialog) { return reinterpret_cast<Recorded*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// Notes a property of the program's own: every one it sets is named "Kerno...".
BOOL CALLBACK note_property(HWND, LPSTR name, HANDLE, ULONG_PTR into) {
    const bool atom = HIWORD(reinterpret_cast<ULONG_PTR>(name)) == 0;  // no string to read
    if (!atom && std::string_view(name).starts_with("Kerno"))
        reinterpret_cast<Recorded*>(into)->properties_left.push_back(name);
    return TRUE;
}

INT_PTR CALLBACK recording_handler(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        Recorded& r = *recorded(dialog);
        r.saw_init = true;
        r.visible_at_init = IsWindowVisible(dialog);
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++r.controls_at_init;
        return 0;
    }
    Recorded* r = recorded(dialog);
    if (!r) return 0;
    if (msg == WM_COMMAND) r->commands.push_back(LOWORD(wparam));
    if (msg == WM_APP) PostMessageA(dialog, WM_CLOSE, 0, 0);
    if (msg == WM_NCDESTROY) EnumPropsExA(dialog, note_property, reinterpret_cast<LPARAM>(r));
    return 0;
}

TEST(MainWindowModal, EnterAndEscapeDoNotCloseTheWindowCloseDoesAndLeavesNoProperty) {
    Recorded seen;
    HWND window = create_main_window(nullptr, permission_names, recording_handler, reinterpret_cast<LPARAM>(&seen));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(seen.saw_init);
    EXPECT_EQ(seen.controls_at_init, 57) << "initialisation before every control existed";
    EXPECT_FALSE(seen.visible_at_init);
    // Queued before the loop runs: the dialog keyboard handling turns the keys into commands
    // 2 and 1; WM_APP then asks the handler to close the window.
    PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(window, WM_APP, 0, 0);
    // The work left until after the first paint runs once, painted, before any key.
    std::vector<std::size_t> commands_when_shown;
    bool painted_when_shown = false;
    EXPECT_EQ(run_main_window(window,
                              [&] {
                                  commands_when_shown.push_back(seen.commands.size());
                                  painted_when_shown = IsWindowVisible(window) && !GetUpdateRect(window, nullptr, FALSE);
                              }),
              0);
    EXPECT_EQ(commands_when_shown, std::vector<std::size_t>{0});
    EXPECT_TRUE(painted_when_shown);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(seen.commands, (std::vector<int>{IDCANCEL, IDOK}));
    // Every property the window's code gave it is gone by its last message (the platform
    // keeps theme and display-driver data of its own there).
    EXPECT_EQ(seen.properties_left, std::vector<std::string>{});
    test::pump_messages();
}

}  // namespace
}  // namespace kerno
