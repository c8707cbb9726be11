// Entry point of the desktop program: the session with its settings and permission
// names, the permission table check, the window.
#include <windows.h>

#include <string>

#include "project/program_win.h"
#include "project/settings_win.h"
#include "project/value_lists.h"
#include "ui/controls.h"
#include "ui/window_win.h"
#include "view/dialogs_win.h"
#include "view/session.h"
#include "view/view_win.h"

// The command line is ignored.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace kerno;
    Session session;  // starts GDI+ when it first shows a project
    if (permission_table.size() != PERMISSION_COUNT) {
        session.dialogs.message({nullptr, "Fatal error in number of permissions!",
                                 program_name() + " " + std::string(APP_VERSION), MB_ICONERROR | MB_OK});
        return 0;
    }
    session.permission_names = make_permission_names();
    // The settings file is read once the window is painted: its folder lookup loads the
    // shell's libraries, which the first paint does not need. No command runs before it.
    run_main_window(create_session_window(nullptr, session),
                    [&session] { session.apk_folder = read_apk_folder(); });
    return 0;
}
