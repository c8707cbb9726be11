// The build script for the plexapk build tool, the resource copy list, and their paths.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "project/file_io.h"
#include "project/project.h"
#include "project/sink.h"
#include "project/text.h"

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
// for_each_load_item hands them over one at a time (each valid during its call).
void for_each_load_item(const Project& p, const std::function<void(std::string_view)>& item);
std::vector<std::string> load_items(const Project& p);

// The whole build script, UTF-8, CR LF lines, inserted values XML-escaped; written into a
// sink as it is made, or returned whole.
void write_build_script(Sink& out, const Project& p, const ScriptContext& ctx);
std::string build_script(const Project& p, const ScriptContext& ctx);
// The same written to target through file (a temporary file that replaces it at the end,
// synced as file.sync says), so a failed write leaves an earlier script intact; on failure
// gives the reason, and file tells whether the script is in place all the same
// (file.replaced) and names a temporary file it could not remove (file.stray).
bool write_build_script_file(OutputFile& file, const std::string& target, const Project& p, const ScriptContext& ctx,
                             std::string& reason);

// One copy_file line (CR LF) per resource file, targets the app's data or databases folder.
void write_resource_copy_list(Sink& out, const Project& p, unsigned codepage);
std::string resource_copy_list(const Project& p, unsigned codepage);

// The extension the splash image's copy gets: its last three characters (the extension
// when that has three letters; "peg" for ".jpeg").
std::string_view splash_extension(std::string_view image);

// The build script's path: the project file's path without its last three characters,
// followed by "xml"; a path that does not end in ".lum" (any case) gets ".xml" appended.
// Given the file the reader opened, it never names that file.
std::string build_script_path(std::string_view project_file);

// XML escaping of an inserted UTF-8 value: & and < always, " in attribute values, and in
// element text the > of "]]>" (which would end a CDATA section that was never opened).
void append_escaped(std::string& out, std::string_view utf8, bool attribute);
// The same for a value of the decoder's code page, converted to UTF-8 in the same pass
// where the decoder has a table; scratch is working space, kept to be reused.
void append_escaped(std::string& out, std::string_view ansi, bool attribute, const AnsiDecoder& decoder,
                    std::string& scratch);

}  // namespace kerno
