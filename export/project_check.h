// Checks a project for what would make the build fail or the built app wrong.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "project/project.h"

namespace kerno {

enum class Level { warning, error };

// One finding. field is a field name, or "resources[i]" (1-based) for a resource entry;
// message is UTF-8.
struct Finding {
    Level level;
    std::string field;
    std::string message;
};

struct CheckContext {
    std::string_view apk_folder;  // UTF-8; relative sources are resolved against it
    unsigned codepage = 1252;     // code page of the record's texts
    // True when the UTF-8 path names an existing file (not a folder).
    std::function<bool(const std::string&)> is_file;
};

// The findings for a record as the build script sees it (display defaults applied), in
// field order, resources last.
std::vector<Finding> check_project(const Project& p, const CheckContext& ctx);

// Calls report for each text that the build script writes and XML 1.0 cannot carry (it
// holds a C0 control character other than tab, LF and CR), in field order, resources last
// as "resources[i]"; the message names the first such character. p as the script sees it.
void report_xml_controls(const Project& p, unsigned codepage,
                         const std::function<void(std::string_view field, std::string_view message)>& report);

// The path the build tool copies a source from: an absolute path as it is, otherwise the
// path inside apk_folder; with a folder that uses "\", "/" becomes "\" in the path too.
std::string source_path(std::string_view apk_folder, std::string_view path);

// Two or more dot-separated segments, each a letter followed by letters, digits or "_".
bool valid_application_id(std::string_view id);

// A whole number from 1 to 2100000000, digits only.
bool valid_version_code(std::string_view code);

std::string_view level_name(Level level);

}  // namespace kerno
