// The project file reader: fills a project record from a ".lum" file of revision 1, 2 or 3.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "project/project.h"

namespace kerno {

// The file the reader opens for a given path: the path itself when it ends in ".lum"
// (any case), otherwise the path with ".lum" appended.
std::string lum_file_name(std::string_view path);

// Parses a whole project file held in memory into out (reset first). Returns false, with
// the reason, when the data is shorter than the sizes its header and revision call for.
// Never allocates more than the data can back.
bool parse_project(const unsigned char* data, std::size_t size, Project& out, std::string* reason = nullptr);

struct LoadResult {
    bool ok = false;
    std::string opened_path;  // the file actually opened (see lum_file_name)
    std::string reason;       // why the file was refused; empty on success
};

// Loads the project file named by path (UTF-8) into a fresh record and hands it over to
// record only on success: a refused file leaves record untouched. The file is opened
// read-only and never created.
LoadResult load_project(std::string_view path, Project& record);
// The same for bytes read elsewhere (standard input); name is what opened_path reports.
LoadResult load_project_bytes(std::string bytes, std::string name, Project& record);

}  // namespace kerno
