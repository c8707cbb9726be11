// The two export commands of the window: the build script beside the project file, and the
// resource copy list on the clipboard.
#include <string>

#include "app/app_state.h"
#include "export/build_script.h"
#include "export/codepage.h"
#include "project/file_io.h"
#include "view/dialogs_win.h"
#include "view/view_win.h"

namespace kerno {
namespace {

// UTF-8 to the ANSI code page, for texts shown in ANSI message boxes.
std::string ansi_from_utf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    const int m = WideCharToMultiByte(CP_ACP, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(m), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), n, ansi.data(), m, nullptr, nullptr);
    return ansi;
}

}  // namespace

std::string program_folder_utf8() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    path.resize(path.find_last_of(L"\\/") + 1);
    if (path.empty()) return {};
    const int m = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string folder(static_cast<std::size_t>(m), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), folder.data(), m, nullptr, nullptr);
    return folder;
}

void convert_command(HWND dialog) {
    if (app::project_file.empty()) return;  // nothing loaded (the button is disabled then)
    const unsigned codepage = system_codepage();
    // Derived from the file the reader opened, so the script never replaces the chosen file.
    const std::string script_path = build_script_path(app::project_file);
    const std::string apk_folder = ansi_to_utf8(app::apk_folder, codepage);
    const std::string program_folder = program_folder_utf8();
    const ScriptContext context{apk_folder, app::permission_names, program_folder, codepage};
    const std::string script = build_script(app::project, context);

    std::string reason;
    if (write_file_atomic(ansi_to_utf8(script_path, codepage), script, reason)) {
        show_message({dialog, "plexapk XML correctly produced:\r\r" + script_path, "kerno-apk-proj-reader",
                      MB_OK | MB_ICONINFORMATION | MB_TASKMODAL});
    } else {
        // Never reported as success; an earlier script at that path is left intact.
        show_message({dialog, "The plexapk XML could not be written:\r\r" + script_path + "\r\r" + ansi_from_utf8(reason),
                      std::string(PRODUCT_NAME), MB_ICONERROR | MB_OK});
    }
}

void resource_list_command(HWND dialog) {
    put_on_clipboard_utf8(dialog, resource_copy_list(app::project, system_codepage()));
}

}  // namespace kerno
