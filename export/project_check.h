// Checks a project for what would make the build fail or the built app wrong.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export/check_rules.h"
#include "project/file_io.h"
#include "project/project.h"

namespace kerno {

// What a finding is about: a settings field, a resource entry, the revision byte, or the
// whole file.
struct Subject {
    enum class Kind : unsigned char { field, resource, revision, file };
    Kind kind = Kind::file;
    Field field = Field::app_name;  // Kind::field
    std::size_t resource = 0;       // Kind::resource: the entry's index, from 0
};

// The subject as findings name it: the field's name, "resources[N]" (N from 1), "revision"
// or "file".
void append_subject_name(std::string& out, const Subject& subject);
std::string subject_name(const Subject& subject);

// One finding, of its rule's level; message is UTF-8.
struct Finding {
    Rule rule;
    Level level;
    Subject subject;
    std::string message;
};

// The finding for a project file that cannot be read: "PATH: REASON" about the whole file
// (a path that is not UTF-8 is made so).
Finding unreadable_project(std::string_view path, std::string_view reason);

struct CheckContext {
    std::string_view apk_folder;  // UTF-8; relative sources are resolved against it
    unsigned codepage = 1252;     // code page of the record's texts
    // What the UTF-8 path names: a file (found), nothing or a folder (missing), or a lookup
    // that failed, with the reason; look_up_non_folder on the disk.
    std::function<Lookup(const std::string& path, std::string& reason)> look_up;
    // How many bytes the project's file lacks against the layout it names (FileLayout::missing).
    std::uint64_t missing_bytes = 0;
};

// The findings for a record as the build script sees it (display defaults applied), in
// field order, resources last: each handed to report as it is found (the record is walked
// once and nothing of it is copied), or all of them returned.
void check_project(const Project& p, const CheckContext& ctx, const std::function<void(const Finding&)>& report);
std::vector<Finding> check_project(const Project& p, const CheckContext& ctx);

// Calls report for each text that the build script writes and XML 1.0 cannot carry (it
// holds a C0 control character other than tab, LF and CR), in field order, resources last
// as "resources[i]"; the message names the first such character (but for the certificate
// password, whose characters are never told). p as the script sees it.
void report_xml_controls(const Project& p, unsigned codepage,
                         const std::function<void(std::string_view field, std::string_view message)>& report);

// The path the build tool copies a source from: an absolute path as it is, otherwise the
// path inside apk_folder; with a folder that uses "\", "/" becomes "\" in the path too.
std::string source_path(std::string_view apk_folder, std::string_view path);

// Two or more dot-separated segments, each a letter followed by letters, digits or "_".
bool valid_application_id(std::string_view id);

// A whole number from 1 to 2100000000, digits only.
bool valid_version_code(std::string_view code);

}  // namespace kerno
