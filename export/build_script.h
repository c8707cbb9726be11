// The build script for the plexapk build tool, the resource copy list, and their paths.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "project/project.h"

namespace kerno {

// Everything besides the record that the build script depends on. Texts here are UTF-8;
// the record's texts are ANSI of the given code page.
struct ScriptContext {
    std::string_view apk_folder;                  // the packager's APK folder
    std::span<const std::string> permission_names;  // 21 names, index = permission flag
    std::string_view program_folder;              // with its trailing separator
    unsigned codepage = 1252;                     // code page of the record's texts
};

// The paths of the load item lines: one per resource selected for the SD card, folders
// included, relative to the app's data or databases folder. Raw ANSI, not escaped.
std::vector<std::string> load_items(const Project& p);

// The whole build script, UTF-8, CR LF lines, inserted values XML-escaped.
std::string build_script(const Project& p, const ScriptContext& ctx);

// One copy_file line (CR LF) per resource file, targets the app's data or databases folder.
std::string resource_copy_list(const Project& p, unsigned codepage);

// The extension the splash image's copy gets: its last three characters (the extension
// when that has three letters; "peg" for ".jpeg").
std::string_view splash_extension(std::string_view image);

// The build script's path: the project file's path without its last three characters,
// followed by "xml". Given the file the reader opened, it never names that file.
std::string build_script_path(std::string_view project_file);

// XML escaping of an inserted value: & and < always, " in attribute values too.
void append_escaped(std::string& out, std::string_view text, bool attribute);
// The same for text known to be ASCII; returns false (appending nothing) when it is not.
bool append_escaped_ascii(std::string& out, std::string_view text, bool attribute);

}  // namespace kerno
