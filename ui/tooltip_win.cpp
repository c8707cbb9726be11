// Balloon tooltip controls, each made with the window that owns it, and the routine that
// gives a control its text.
#include "ui/tooltip_win.h"

#include <commctrl.h>

#include "project/text_win.h"
#include "ui/controls.h"
#include "ui/window_win.h"

namespace kerno {
namespace {

// TTS_ALWAYSTIP | TTS_BALLOON: balloon tips that also show while the window is inactive.
constexpr DWORD TOOLTIP_STYLE = 0x41;
static_assert(TOOLTIP_STYLE == (TTS_ALWAYSTIP | TTS_BALLOON));

// The tool of a control: identified by its window handle; with TipWatch::subclass the
// tooltip control subclasses the control to watch its mouse movements itself
// (TTF_IDISHWND | TTF_SUBCLASS = 0x11). cbSize is the platform's own: 48 bytes on 32-bit
// Windows, more on 64-bit.
TOOLINFOW tool_of(HWND control, TipWatch watch = TipWatch::subclass) {
    TOOLINFOW ti{};
    ti.cbSize = sizeof(TOOLINFOW);
    ti.uFlags = TTF_IDISHWND | (watch == TipWatch::subclass ? TTF_SUBCLASS : 0);
    ti.hwnd = GetParent(control);
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    return ti;
}

// Gives control the text (UTF-16; "|" starts a new line) as its one tool in tip.
bool set_tool_text(HWND tip, HWND control, std::wstring lines, TipWatch watch) {
    if (!tip) return false;
    for (wchar_t& c : lines)
        if (c == L'|') c = L'\r';
    TOOLINFOW ti = tool_of(control);
    if (SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti))) {
        // The earlier tool's own flags: a subclass goes only with a tool that has one.
        const UINT flags = ti.uFlags;
        ti = tool_of(control);
        ti.uFlags = flags;
        SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    ti = tool_of(control, watch);
    ti.lpszText = lines.data();
    return SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
}

}  // namespace

HWND create_tooltip(HWND owner) {
    if (!owner) return nullptr;
    // The class comes from the common controls library, which registers it on initialisation.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    const HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", TOOLTIP_STYLE, 0, 0, 0, 0, owner, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
    if (tip) SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, scale_to_dpi(TOOLTIP_MAX_WIDTH, window_dpi(owner)));
    return tip;
}

bool set_control_tooltip(HWND tooltip, HWND control, const std::string& text, TipWatch watch) {
    return set_tool_text(tooltip, control, ansi_to_wide(text, CP_ACP), watch);
}

bool set_control_tooltip_utf8(HWND tooltip, HWND control, const std::string& text) {
    return set_tool_text(tooltip, control, utf8_to_wide(text), TipWatch::subclass);
}

void relay_mouse_message(HWND tooltip, const MSG& msg) {
    if (!tooltip || !msg.hwnd || msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) return;
    TOOLINFOW ti = tool_of(msg.hwnd);
    if (!SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti))) return;
    if (ti.uFlags & TTF_SUBCLASS) return;  // the tooltip control watches that one itself
    MSG relayed = msg;
    SendMessageW(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

}  // namespace kerno
