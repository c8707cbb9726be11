// Whole-file reading and atomic file replacement; paths are UTF-8 on every platform.
#pragma once

#include <string>
#include <string_view>

namespace kerno {

// Reads the whole file, opened read-only and shared for reading; never creates it.
// On failure gives the system's reason.
bool read_file(const std::string& path, std::string& bytes, std::string& reason);

// Writes content to a temporary file in the target's folder and then replaces the target
// with it, so a failed write leaves any earlier file intact. On failure gives the reason.
bool write_file_atomic(const std::string& path, std::string_view content, std::string& reason);

// True when path names an existing file that is not a folder.
bool is_file(const std::string& path);

}  // namespace kerno
