// The process-wide state of the desktop program and the building of its value lists.
#include "app/app_state.h"

#include <span>

#include "project/value_lists.h"

namespace kerno::app {

std::string apk_folder;
std::vector<std::string> permission_names;
Project project;
std::string project_path;
std::string project_file;
std::vector<std::string> console_font_faces;
std::vector<std::string> font_type_names;
std::vector<std::string> font_size_names;
std::vector<std::string> orientation_names;

namespace {

std::vector<std::string> list_of(std::span<const std::string_view> names) {
    return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace

void build_value_lists() {
    console_font_faces = list_of(kerno::console_font_faces);
    font_type_names = list_of(kerno::font_type_names);
    font_size_names = list_of(kerno::font_size_names);
    orientation_names = list_of(kerno::orientation_names);
}

}  // namespace kerno::app
