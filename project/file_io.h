// Whole-file reading and atomic file replacement; paths are UTF-8 on every platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kerno {

// Reads the whole file, opened read-only and shared for reading; never creates it.
// Anything but a regular file (a device, a pipe, a folder) is refused before it is read,
// so a path to an endless or blocking source never hangs. On failure gives the reason.
bool read_file(const std::string& path, std::string& bytes, std::string& reason);

// True when both paths name the same existing file, however spelled: through links,
// hard links, "." and ".." (device and inode; volume and file id on Windows).
bool same_file(const std::string& a, const std::string& b);

// An output file being written in pieces. The bytes go to a temporary file in the
// folder of the target's final file (symbolic links followed), which commit_output puts
// in that file's place, so a failed or abandoned write leaves any earlier file intact; the
// replaced file's permissions are kept, a new file gets the umask's. Hard links of the
// replaced file keep the earlier content: the rename that keeps a failed write harmless
// gives the name a new file. A target that exists and is not a regular file (a device, a
// pipe) is written directly: no temporary file, nothing renamed. Destroying an OutputFile
// that was not committed abandons it.
struct OutputFile {
    std::string target;          // the path given to open_output
    std::string replaces;        // the file the commit replaces: target, links followed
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
// What a path names, from one look at it.
enum class PathKind { missing, folder, other };
PathKind path_kind(const std::string& path);

// Reads all of standard input, in binary, until its end; on failure gives the reason.
bool read_standard_input(std::string& bytes, std::string& reason);

// For a command-line program: on SIGINT, SIGTERM and SIGHUP (Ctrl+C, Ctrl+Break and a
// closed console on Windows) the temporary files of the outputs being written (from any
// thread; on POSIX up to 64 at once) are removed, then the program ends as the signal
// would have ended it.
void remove_temp_file_on_interrupt();

}  // namespace kerno
