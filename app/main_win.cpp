// Entry point of the desktop program: GDI+, settings, the permission table check, the window.
#include <windows.h>

#include <string>

#include "app/app_state.h"
#include "project/settings_win.h"
#include "ui/window_win.h"
#include "preview/previews_win.h"
#include "project/value_lists.h"
#include "view/dialogs_win.h"
#include "view/view_win.h"

namespace {

// The executable's file name without folder and extension.
std::string program_name() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string name(path);
    name.erase(0, name.find_last_of("\\/") + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

}  // namespace

// The command line is ignored.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace kerno;
    gdiplus_start();
    app::apk_folder = read_apk_folder();
    if (permission_table.size() != PERMISSION_COUNT) {
        show_message({nullptr, "Fatal error in number of permissions!", program_name() + " " + std::string(APP_VERSION),
                      MB_ICONERROR | MB_OK});
        return 0;
    }
    app::permission_names = make_permission_names();
    build_main_window(nullptr, window_callback);
    return 0;
}
