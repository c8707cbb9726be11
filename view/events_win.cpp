// The window's event handler: dispatch of initialisation, cursor and command events, and
// the clipboard.
#include "view/view_win.h"

#include <string>

#include "project/project.h"
#include "project/text_win.h"
#include "preview/previews_win.h"
#include "ui/control_ids.h"
#include "ui/dpi_win.h"
#include "ui/window_win.h"

namespace kerno {
namespace {

void put_wide_on_clipboard(HWND owner, const std::wstring& text) {
    if (!OpenClipboard(owner)) return;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* p = GlobalLock(memory)) {
            memcpy(p, text.c_str(), bytes);
            GlobalUnlock(memory);
            if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

// The control's text as shown, wide: the path label holds characters no code page has.
std::wstring control_text(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

constexpr UINT_PTR WATCH_TIMER = 1;

// The session the window holds (see window_callback); nullptr before WM_INITDIALOG.
Session* session_of(HWND dialog) { return reinterpret_cast<Session*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

void on_command(HWND dialog, Session& session, int id, int code) {
    switch (id) {
    case IDC_OPEN_PROJECT:
        if (code == 0 || code == 1) open_project(dialog, session);
        return;
    case IDC_CONVERT:
        convert_command(dialog, session);
        return;
    case IDM_REREAD_PROJECT:
        reread_project(dialog, session);
        return;
    case IDC_RESOURCES:
        // Focus moving into or out of the list (Tab, a click elsewhere, the window
        // activated again) is no request for the copy list: the clipboard stays the user's.
        if (code != LBN_SETFOCUS && code != LBN_KILLFOCUS) resource_list_command(dialog, session);
        return;
    case IDC_ICON_PREVIEW:
        put_on_clipboard(dialog, get_text(session.project, Field::icon_file));
        return;
    }
    // Any other control gives its text. Enter (1) and Escape (2) name no control: they leave
    // the clipboard as it is.
    if (HWND control = GetDlgItem(dialog, id)) put_wide_on_clipboard(dialog, control_text(control));
}

}  // namespace

void put_on_clipboard(HWND owner, std::string_view ansi) { put_wide_on_clipboard(owner, ansi_to_wide(ansi, CP_ACP)); }

void put_on_clipboard_utf8(HWND owner, std::string_view utf8) {
    put_wide_on_clipboard(owner, utf8_to_wide(utf8));
}

HWND create_session_window(HWND parent, Session& session) {
    return create_main_window(parent, session.permission_names, window_callback, reinterpret_cast<LPARAM>(&session));
}

INT_PTR CALLBACK window_callback(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        // A project file dropped on the window opens it. The style is all that accepting
        // dropped files sets; the shell's library is loaded only when a file is dropped.
        SetWindowLongPtrA(dialog, GWL_EXSTYLE, GetWindowLongPtrA(dialog, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
        // The watch's look at the shown file: its attributes, a few times a second.
        SetTimer(dialog, WATCH_TIMER, WATCH_PERIOD_MS, nullptr);
        return 0;
    }
    Session* session = session_of(dialog);
    if (!session) return 0;
    switch (msg) {
    case WM_DROPFILES:
        open_dropped_files(dialog, *session, reinterpret_cast<HDROP>(wparam));
        return 1;
    case WM_SETCURSOR:
        if (GetDlgCtrlID(reinterpret_cast<HWND>(wparam)) == IDC_OPEN_PROJECT) {
            SetCursor(LoadCursor(nullptr, IDC_HAND));
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
            return 1;
        }
        return 0;
    case WM_COMMAND:
        on_command(dialog, *session, LOWORD(wparam), HIWORD(wparam));
        return 0;
    case WM_TIMER:
        if (wparam != WATCH_TIMER) return 0;
        watch_project_file(dialog, *session);
        return 1;
    case WM_DESTROY:
        KillTimer(dialog, WATCH_TIMER);
        return 0;
    case MESSAGE_DPICHANGED:
        // The window has laid its controls out again; the previews are drawn at the new
        // resolution from their lists.
        if (!session->project_file.empty()) {
            const HWND tooltip = window_tooltip(dialog);
            show_icon(dialog, tooltip, session->project);
            draw_splash_preview(dialog, tooltip, session->project);
            draw_console_preview(dialog, tooltip, session->project);
        }
        return 1;
    }
    return 0;
}

}  // namespace kerno
