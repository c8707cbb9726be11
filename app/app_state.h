// Process-wide state of the desktop program: set at start-up or when a project is opened,
// read everywhere else on the window's one thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "project/project.h"

namespace kerno {

inline constexpr std::string_view PRODUCT_NAME = "Kerno APK Project Reader";
inline constexpr std::string_view APP_VERSION = "v" KERNO_VERSION;

namespace app {

// The packager's APK folder from the settings file (ANSI); empty when not set.
extern std::string apk_folder;
// Android permission names by permission-table position, index 0 to 20.
extern std::vector<std::string> permission_names;
// The loaded project (all zero until the first load).
extern Project project;
// The path chosen for the shown project (ANSI), and the file the reader actually opened
// (ANSI; ".lum" appended when the chosen name lacked it). Empty until a project is shown.
extern std::string project_path;
extern std::string project_file;

// The value lists, 1-based by index + 1, built when the window initialises.
extern std::vector<std::string> console_font_faces;
extern std::vector<std::string> font_type_names;
extern std::vector<std::string> font_size_names;
extern std::vector<std::string> orientation_names;

// Fills the four value lists from the record's enumerations.
void build_value_lists();

}  // namespace app
}  // namespace kerno
