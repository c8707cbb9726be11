// The session: the shown project and what goes with it, in one object that the main window
// holds for its life and hands to every command; a test makes its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "preview/previews_win.h"
#include "project/project.h"
#include "view/dialogs_win.h"
#include "view/file_stamp_win.h"

namespace kerno {

struct Session {
    // The shown project (all zero until the first load).
    Project project;
    // The path chosen for the shown project (UTF-8), and the file the reader actually opened
    // (UTF-8; ".lum" appended when the chosen name lacked it). Empty until a project is shown.
    std::string project_path;
    std::string project_file;
    // project_file as it was when the shown project was read from it; a stamp of nothing
    // when the file changed while it was read (Convert then reads it again).
    FileStamp project_stamp;
    // The watch on project_file that reads it again when it has changed.
    FileWatch watch;
    // The packager's APK folder from the settings file (UTF-8); empty when not set.
    std::string apk_folder;
    // Android permission names by permission-table position, index 0 to 20.
    std::vector<std::string> permission_names;
    // The file-open dialog and the message boxes: the platform's, or a test's answers.
    Dialogs dialogs;
    // GDI+, started when the first project is shown (nothing before the first paint needs
    // it) and shut down with the session, after the window and its pictures are gone.
    std::optional<GdiplusScope> gdiplus;
};

}  // namespace kerno
