// Whole-file reading and atomic file replacement; paths are UTF-8 on every platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kerno {

// Reads the whole file, opened read-only and shared for reading; never creates it.
// On failure gives the system's reason.
bool read_file(const std::string& path, std::string& bytes, std::string& reason);

// An output file being written in pieces. The bytes go to a temporary file in the
// target's folder, which commit_output puts in the target's place, so a failed or
// abandoned write leaves any earlier file intact. Destroying an OutputFile that was not
// committed abandons it.
struct OutputFile {
    std::string target;          // the path given to open_output
    std::string temp;            // the temporary file; empty when none is in use
    std::intptr_t handle = -1;   // file descriptor or HANDLE; -1 when closed

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();
};

// Starts writing path. On failure gives the reason and file stays closed.
bool open_output(const std::string& path, OutputFile& file, std::string& reason);
// Appends bytes; on failure gives the reason (the caller then abandons the file).
bool write_output(OutputFile& file, std::string_view bytes, std::string& reason);
// Closes the file and puts it in the target's place. On failure the temporary file is
// removed, the target is as it was, and the reason is given.
bool commit_output(OutputFile& file, std::string& reason);
// Closes the file and removes the temporary file; the target is as it was.
void abandon_output(OutputFile& file);

// The whole content at once, through the functions above.
bool write_file_atomic(const std::string& path, std::string_view content, std::string& reason);

// True when path names an existing file that is not a folder.
bool is_file(const std::string& path);

}  // namespace kerno
