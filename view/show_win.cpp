// Opening a project file and filling every control of the main window from the record.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <string>

#include "preview/previews_win.h"
#include "project/lum_reader.h"
#include "project/text_win.h"
#include "ui/control_ids.h"
#include "ui/controls.h"
#include "ui/tooltip_win.h"
#include "ui/window_win.h"
#include "view/dialogs_win.h"
#include "view/file_stamp_win.h"
#include "view/view_win.h"

namespace kerno {
namespace {

void set_text(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

void set_check(HWND dialog, int id, std::int32_t flag) {
    // The flag goes to the platform unchanged: 0 clears, 1 marks, others are its business.
    SendDlgItemMessageA(dialog, id, BM_SETCHECK, static_cast<WPARAM>(flag), 0);
}

void set_tooltip(HWND dialog, HWND tooltip, int id, const std::string& text) {
    set_control_tooltip(tooltip, GetDlgItem(dialog, id), text);
}

// The current folder, UTF-8, any length.
std::string current_folder() {
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return wide_to_utf8(folder);
}

}  // namespace

void open_project(HWND dialog, Session& session) {
    OpenFileRequest request;
    request.owner = dialog;
    request.title = "Open QUILL! project";
    request.initial_folder = session.apk_folder.empty() ? current_folder() : session.apk_folder;
    request.filter_name = "LUM-QUILL! Project";
    request.filter_pattern = "*.lum";
    request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    request.offset_x = 40;
    const std::optional<std::string> chosen = session.dialogs.open_file(request);
    if (chosen) open_project_file(dialog, session, *chosen);
    // Where the dialog lay, the window is painted again, whatever was chosen.
    repaint_whole_window(dialog);
}

bool read_project_file(HWND dialog, Session& session, const std::string& path, ReadReason reason) {
    // The file expected to be read, stamped before and after the read: a file that changed
    // in between may have been read half old, half new.
    const std::string expected = reason == ReadReason::open ? lum_file_name(path) : session.project_file;
    const FileStamp before = full_stamp(expected);
    // The record is taken only on success, so a refused file leaves the shown project, its
    // path and the window as they were. A file read because it changed is refused too when
    // it is cut short (as one being saved is for a moment): what is shown stays until it
    // changes again. Opened or read on request, it loads as the reader says.
    Project fresh;
    const LoadResult loaded = load_project(path, fresh);
    if (!loaded.ok || (reason == ReadReason::changed && loaded.layout.missing > 0)) {
        // A file read because it changed may be half-way through being written: the next
        // change reads it again, and until then the window keeps what it shows.
        if (reason != ReadReason::changed)
            session.dialogs.message({dialog, "Illegal .lum file!\r\rNot a Kerno APK project...",
                                     std::string(PRODUCT_NAME), MB_ICONERROR | MB_OK});
        return false;
    }
    session.project = std::move(fresh);
    // As kerno-lum does at load: what Convert writes never depends on what was shown.
    apply_display_defaults(session.project);
    const FileStamp after = full_stamp(loaded.opened_path);
    const bool steady = loaded.opened_path == expected && before == after;
    // A file that changed during the read gets a stamp of nothing, which no file on disk
    // matches: Convert reads it again. The watch has seen it before the read, so its next
    // look sees the change and reads it again too.
    session.project_stamp = steady || loaded.opened_path != expected ? after : FileStamp{};
    session.watch = FileWatch{quick_part(loaded.opened_path == expected ? before : after)};
    const bool keep_scroll = reason != ReadReason::open && loaded.opened_path == session.project_file;
    HWND list = GetDlgItem(dialog, IDC_RESOURCES);
    const LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
    session.project_path = path;
    session.project_file = loaded.opened_path;
    if (!session.gdiplus) session.gdiplus.emplace();
    show_project(dialog, session);
    if (keep_scroll && top > 0 && top < SendMessageA(list, LB_GETCOUNT, 0, 0))
        SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    return true;
}

void open_project_file(HWND dialog, Session& session, const std::string& path) {
    read_project_file(dialog, session, path, ReadReason::open);
}

void reread_project(HWND dialog, Session& session) {
    if (session.project_path.empty()) return;
    read_project_file(dialog, session, session.project_path, ReadReason::reread);
    repaint_whole_window(dialog);
}

void watch_project_file(HWND dialog, Session& session) {
    // A modal dialog of the window (the file dialog, a message box) disables it: no project
    // changes under a dialog that is about it.
    if (session.project_file.empty() || !IsWindowEnabled(dialog)) return;
    FileWatch& watch = session.watch;
    const FileStamp now = quick_stamp(session.project_file);
    const DWORD tick = GetTickCount();
    if (now != watch.seen) {
        watch.seen = now;
        watch.changed_at = tick;
        watch.settling = true;
        return;
    }
    if (!watch.settling || tick - watch.changed_at < WATCH_SETTLE_MS) return;
    watch.settling = false;
    read_project_file(dialog, session, session.project_path, ReadReason::changed);
}

void open_dropped_files(HWND dialog, Session& session, HDROP drop) {
    // Wide, as the file dialog gives it, so a dropped file and a chosen one load alike.
    std::wstring path;
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
        path.resize(DragQueryFileW(drop, 0, nullptr, 0) + 1);
        path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
    }
    DragFinish(drop);
    if (!path.empty()) open_project_file(dialog, session, wide_to_utf8(path));
}

void show_project(HWND dialog, const Session& session) {
    const Project& p = session.project;
    // The window's own tooltip control, made with it.
    const HWND tooltip = window_tooltip(dialog);
    EnableWindow(GetDlgItem(dialog, IDC_CONVERT), TRUE);

    // The path is no project text: UTF-8, shown whole through the wide calls.
    SetDlgItemTextW(dialog, IDC_PROJECT_PATH, utf8_to_wide(session.project_path).c_str());
    set_label_colours(dialog, IDC_PROJECT_PATH, COLOUR_OPEN_PATH, HEADER_BACKGROUND);
    set_control_tooltip_utf8(tooltip, GetDlgItem(dialog, IDC_PROJECT_PATH), session.project_path);
    UpdateWindow(GetDlgItem(dialog, IDC_PROJECT_PATH));

    set_text(dialog, IDC_PROJECT_REVISION, "Project format rev." + std::to_string(p.revision));
    set_text(dialog, IDC_APP_NAME, get_text(p, Field::app_name));
    set_text(dialog, IDC_VERSION_NAME, get_text(p, Field::version_name));
    set_text(dialog, IDC_MAIN_PROGRAM, get_text(p, Field::main_program));
    set_tooltip(dialog, tooltip, IDC_MAIN_PROGRAM, get_text(p, Field::main_program));

    show_icon(dialog, tooltip, p);
    show_resources(dialog, tooltip, p);

    set_check(dialog, IDC_ADVANCED, get_int(p, Field::advanced));
    set_text(dialog, IDC_APP_FOLDER, get_text(p, Field::app_folder));
    set_text(dialog, IDC_PACKAGE_NAME, get_text(p, Field::package_name));
    set_text(dialog, IDC_VERSION_CODE, get_text(p, Field::version_code));
    set_text(dialog, IDC_CONSOLE_TITLE, get_text(p, Field::console_title));
    set_text(dialog, IDC_INPUT_PROMPT, get_text(p, Field::input_prompt));

    const std::string certificate = get_text(p, Field::certificate_file);
    set_tooltip(dialog, tooltip, IDC_CERTIFICATE, certificate);
    set_text(dialog, IDC_CERTIFICATE, certificate.empty() ? "<the one by default>" : certificate);

    set_check(dialog, IDC_HARDWARE_ACCELERATION, get_int(p, Field::hardware_acceleration));
    set_check(dialog, IDC_CREATE_DATA_DIR, get_int(p, Field::create_data_dir));
    set_check(dialog, IDC_CREATE_DATABASES_DIR, get_int(p, Field::create_databases_dir));
    set_check(dialog, IDC_START_AT_BOOT, get_int(p, Field::start_at_boot));
    set_check(dialog, IDC_ENCRYPT_PROGRAM, get_int(p, Field::encrypt_program));
    for (int i = 0; i < PERMISSION_COUNT; ++i) set_check(dialog, IDC_PERMISSION_FIRST + i, get_permission(p, i));

    draw_splash_preview(dialog, tooltip, p);
    draw_console_preview(dialog, tooltip, p);
}

void show_resources(HWND dialog, HWND tooltip, const Project& p) {
    HWND list = GetDlgItem(dialog, IDC_RESOURCES);
    const ResourceList& resources = p.resources;
    // Filled without drawing each item: a project may list thousands of files.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    std::size_t bytes = 0;
    for (std::string_view e : resources) bytes += e.size();
    SendMessageA(list, LB_INITSTORAGE, resources.size(), static_cast<LPARAM>(bytes));
    int files = 0, copied = 0;
    LRESULT run_first = -1, run_last = -1;  // a run of consecutive selected items
    const auto select_run = [&] {
        // LB_SETSEL would also move the caret and scroll to each item, which costs a
        // scroll per item; a range selects without either.
        if (run_first >= 0) SendMessageA(list, LB_SELITEMRANGEEX, run_first, run_last);
        run_first = run_last = -1;
    };
    for (std::string_view e : resources) {
        if (resource_is_folder(e)) continue;
        ++files;
        const std::string item(resource_path(e));
        const LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        if (!resource_is_selected(e) || index < 0) continue;
        ++copied;
        if (run_first >= 0 && index != run_last + 1) select_run();
        if (run_first < 0) run_first = index;
        run_last = index;
    }
    select_run();
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    // Relayed by the message loop, not subclassed: a subclass would stay in the path of every
    // LB_ADDSTRING of the next fill (ten times slower under Wine).
    set_control_tooltip(tooltip, list,
                        std::to_string(files) + " resource files (" + std::to_string(copied) + " to be copied to SD-Card)",
                        TipWatch::relayed);
}

}  // namespace kerno
