// The packager's per-user settings file (read only) and the file-existence test.
#pragma once

#include <string>

namespace kerno {

// Folder holding the packager's settings file, without a trailing backslash (UTF-8).
std::string settings_folder();
// True when path (UTF-8) names an existing file or folder.
bool file_exists(const std::string& path);
// Key "apk_folder" of section "Config" of the settings file, spaces trimmed (tabs kept);
// empty when the file or the key is missing. UTF-8.
std::string read_apk_folder();

}  // namespace kerno
