// The platform's file-open dialog and message boxes.
#include "view/dialogs_win.h"

#include <commdlg.h>

#include "project/text_win.h"
#include "ui/controls.h"
#include "ui/dpi_win.h"
#include "ui/window_win.h"

namespace kerno {
namespace {

// Moves the explorer-style dialog (the hook's parent) once it is laid out: its top-left
// corner offset_x pixels (at 96 DPI, scaled to the owner's resolution) right of the owner's
// top-left corner, kept on the monitor's work area.
UINT_PTR CALLBACK place_dialog(HWND hook_dialog, UINT msg, WPARAM, LPARAM lparam) {
    if (msg == WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lparam);
        SetWindowLongPtrA(hook_dialog, DWLP_USER, static_cast<LONG_PTR>(ofn->lCustData));
    } else if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lparam)->code == CDN_INITDONE) {
        const HWND dialog = GetParent(hook_dialog);
        const HWND owner = GetWindow(dialog, GW_OWNER);
        RECT r{};
        if (owner && GetWindowRect(owner, &r)) {
            const int offset_x =
                scale_to_dpi(static_cast<int>(GetWindowLongPtrA(hook_dialog, DWLP_USER)), window_dpi(owner));
            SetWindowPos(dialog, nullptr, r.left + offset_x, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        keep_on_work_area(dialog);
    }
    return 0;
}

}  // namespace

std::optional<std::string> platform_open_file(const OpenFileRequest& request) {
    // "name\0pattern\0\0"
    std::wstring filter = utf8_to_wide(request.filter_name);
    filter += L'\0';
    filter += utf8_to_wide(request.filter_pattern);
    filter += L'\0';
    filter += L'\0';
    const std::wstring initial_folder = utf8_to_wide(request.initial_folder);
    const std::wstring title = utf8_to_wide(request.title);
    // Room for the longest path the file system takes, not MAX_PATH.
    std::wstring file(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = request.owner;
    ofn.hInstance = GetModuleHandleW(nullptr);
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = initial_folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = request.flags | OFN_ENABLEHOOK;
    ofn.lCustData = request.offset_x;
    ofn.lpfnHook = place_dialog;
    if (!GetOpenFileNameW(&ofn)) return std::nullopt;
    file.resize(file.find(L'\0'));
    return wide_to_utf8(file);
}

namespace {

// Sees the message box as it is activated, laid out and placed, and keeps it on the work
// area of its monitor (the platform centres it on its owner, which may reach past the edge).
LRESULT CALLBACK place_message_box(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE) {
        char name[16] = {};
        GetClassNameA(reinterpret_cast<HWND>(wparam), name, sizeof name);
        if (lstrcmpA(name, "#32770") == 0) keep_on_work_area(reinterpret_cast<HWND>(wparam));
    }
    // The hook handle is ignored by the platform here.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

int platform_message(const MessageRequest& request) {
    // Only this thread's windows, only while the box is up.
    const HHOOK hook = SetWindowsHookExW(WH_CBT, place_message_box, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(request.owner, utf8_to_wide(request.text).c_str(),
                                   utf8_to_wide(request.caption).c_str(), request.style);
    if (hook) UnhookWindowsHookEx(hook);
    // Where the box lay, its owner is painted again.
    repaint_whole_window(request.owner);
    return answer;
}

}  // namespace kerno
