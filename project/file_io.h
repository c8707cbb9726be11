// Whole-file reading and atomic file replacement; paths are UTF-8 on every platform.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kerno {

// Reads the whole file, opened read-only and shared for reading; never creates it.
// Anything but a regular file (a device, a pipe, a folder) is refused before it is read,
// so a path to an endless or blocking source never hangs. What is read is what the file held
// at one moment: a file that changes while it is read (or was modified too recently to
// tell) is read again, and refused ("changed while being read") when it does not settle.
// On failure gives the reason. age_ns, when given, gets how long before the end of the read
// the file was last modified, in nanoseconds (0 for a time in the future).
bool read_file(const std::string& path, std::string& bytes, std::string& reason, std::int64_t* age_ns = nullptr);

// A file's identity: device and inode on POSIX, volume serial and file index on Windows.
struct FileId {
    std::uint64_t volume = 0, index = 0;
    bool operator==(const FileId&) const = default;
};

// What is known of the file a path names, links followed: found (id is its identity),
// missing (nothing by that name, or a link to nothing), or failed (reason given: which file
// it is cannot be told).
// folder, when given, tells whether a found file is a folder.
enum class Lookup { found, missing, failed };
Lookup look_up_file(const std::string& path, FileId& id, std::string& reason, bool* folder = nullptr);

// A project file, looked up when it is named, so that an output's target is compared with
// it by identity however either is spelled or linked (other names, links, hard links).
struct ProjectIdentity {
    std::string path;
    Lookup lookup = Lookup::missing;
    FileId id;
    std::string reason;   // why the lookup failed
    bool folder = false;  // found, and a folder
};
ProjectIdentity identify_project(const std::string& path);
// Standard input read as a project, named name: found when it is a file (so a target that
// is that file, or a link to it, is refused like a named project), missing when it is a
// pipe or a terminal, which no output replaces; failed when it cannot be told.
ProjectIdentity identify_standard_input(const std::string& name);

struct FileIdHash {
    std::size_t operator()(const FileId& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.index * 0x9E3779B97F4A7C15u ^ id.volume);
    }
};

// The projects of a call, looked up once, so that each target is told apart from all of them
// at the cost of one lookup (a hash set of identities, not a walk of the list).
struct ProjectGuard {
    std::vector<ProjectIdentity> projects;  // in the order given
    std::unordered_map<FileId, std::size_t, FileIdHash> first_with_id;
    std::size_t first_failed = SIZE_MAX;    // the first project whose lookup failed
};
ProjectGuard make_project_guard(std::vector<ProjectIdentity> projects);

// Whether writing target replaces none of the guarded projects. Fails closed: when target's
// file or a project's cannot be told, the answer is no. On no, gives the reason, for the
// first project in order that decides it: "it is the project file P", "cannot tell whether
// it is the project file P: R"; or target's own lookup failure.
bool target_spares_projects(const std::string& target, const ProjectGuard& guard, std::string& reason);
// The same for a target already looked up: id is its identity (links followed).
bool file_spares_projects(const FileId& id, const ProjectGuard& guard, std::string& reason);

// The folders whose new entries have yet to reach the disk, gathered from the outputs of a
// batch (on any thread), so that each folder is synced once, after all the renames into it,
// rather than once per output.
struct FolderSyncs {
    std::mutex mutex;
    std::set<std::string> folders;  // as the outputs' folders are spelled ("" the current one)
};
// Syncs each gathered folder once and empties the set; failed(folder, reason) for each that
// could not be synced (folder as shown: "." for the current one, no trailing separator).
// False when any failed: the outputs in it are in place, but may not survive a power cut.
bool sync_folders(FolderSyncs& syncs, const std::function<void(const std::string&, const std::string&)>& failed);

// An output file being written in pieces. The bytes go to a temporary file in the
// folder of the target's final file (symbolic links followed), which commit_output puts
// in that file's place, so a failed or abandoned write leaves any earlier file intact.
// Where the system can (Linux, O_TMPFILE), that file has no name until it is complete:
// commit_output names it just before the rename, so a process killed outright while
// writing leaves nothing behind; when nothing was at the target, it is given the target's
// own name (no temporary name, no rename). Elsewhere it is a named file from the start. The
// replaced file's owner, group and permissions are kept, or the write fails (where the
// platform keeps them); a new file gets the umask's. Hard links of the replaced file keep
// the earlier content: the rename that keeps a failed write harmless gives the name a new
// file. With sync (the default) the file's bytes reach the disk before it replaces the
// target, and the folder's new entry after, so a power cut leaves the old file or the new
// one, whole. A target that exists and is not a regular file (a device, a pipe) is written
// directly: no temporary file, nothing renamed, nothing synced. Destroying an OutputFile
// that was not committed abandons it.
struct OutputFile {
    bool sync = true;            // set before commit_output
    // Set before open_output: the projects that the output may not replace (see
    // target_spares_projects), told from open_output's own look at the target. When the
    // target is one of them, or cannot be told apart from them, open_output fails with
    // guarded set.
    const ProjectGuard* guard = nullptr;
    bool guarded = false;
    // Set before commit_output: with sync, the folder's sync after the rename is left to
    // sync_folders of this set (where the platform syncs folders), not made by the commit.
    FolderSyncs* folder_syncs = nullptr;
    std::string target;          // the path given to open_output
    std::string replaces;        // the file the commit replaces: target, links followed
    std::string temp;            // the temporary file while it has a name; else empty
    bool unnamed = false;        // the handle is a temporary file with no name yet
    bool new_target = false;     // nothing was at the target when it was opened
    std::intptr_t handle = -1;   // file descriptor or HANDLE; -1 when closed
    // The file the commit replaces, held open (where the platform can) until the rename is
    // done, so that the file system frees it after the rename rather than inside it, with
    // the folder locked; -1 when none is held.
    std::intptr_t held = -1;
    bool replaced = false;       // the commit put the file in place (even if it failed after)
    std::string stray;           // a temporary file that could not be removed, and why

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();
};

// Starts writing path. On failure gives the reason and file stays closed.
bool open_output(const std::string& path, OutputFile& file, std::string& reason);
// Appends bytes; on failure gives the reason (the caller then abandons the file).
bool write_output(OutputFile& file, std::string_view bytes, std::string& reason);
// Closes the file and puts it in the target's place. On failure the reason is given and,
// unless file.replaced (the file is in place: only the folder's sync after it failed, or
// the close of a new file whose name could not be taken back), the temporary
// file is removed and the target is as it was.
bool commit_output(OutputFile& file, std::string& reason);
// Closes the file and removes the temporary file; the target is as it was. A temporary file
// that cannot be removed is named in file.stray.
void abandon_output(OutputFile& file);

// The whole content at once, through the functions above.
bool write_file_atomic(const std::string& path, std::string_view content, std::string& reason);

// Appends bytes at the end of path (created when missing, never truncated), as a log that
// other writers append to as well; on failure gives the reason.
bool append_to_file(const std::string& path, std::string_view bytes, std::string& reason);

// Whether path names a file to copy, links followed: found (a file that is not a folder),
// missing (nothing by that name, a link to nothing, or a folder), or failed (the lookup
// itself failed, reason given: a folder of the path that cannot be searched, a file where a
// folder of the path should be, an I/O error).
Lookup look_up_non_folder(const std::string& path, std::string& reason);
// One folder's names as a listing gives them, each with what it is: a folder, a file (what
// a lookup calls a file: anything but a folder, no link), or a name whose answer only a
// lookup of the path gives (a symbolic link, a type the listing does not tell). Keyed as the
// platform matches names: the bytes on POSIX, upper-cased per UTF-16 unit on Windows.
enum class EntryKind : unsigned char { folder, file, look_up };
// Found by a string_view without a copy of it.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using FolderNames = std::unordered_map<std::string, EntryKind, NameHash, std::equal_to<>>;

// Lists folder (UTF-8, ending in a separator) once into names. False when it cannot be
// listed, or when the names in it cannot be looked up (no search permission): then only a
// lookup per path tells what each path gives.
bool list_folder(const std::string& folder, FolderNames& names);
// What the listing says of name, or null when the name is not in it.
const EntryKind* find_listed(const FolderNames& names, std::string_view name);
// Where the name of path starts (after its last separator) when a listing of the folder
// before it can stand in for a lookup of the path; npos for a path that is looked up on its
// own: no separator, an empty name, a "." or ".." step, a NUL, or over the system's limits.
std::size_t listed_name_start(std::string_view path);

// The folders listed during one check: look_up_listed answers a path from its folder's
// names, listing each folder the first time it is needed, with the same answer as the
// lookup it layers over (look_up, given each time). The lookup answers a path that is not
// listed as a file or a folder: one in a folder that cannot be listed, a link, a name not in
// the listing (another spelling of a name the file system takes: a short name, a trailing
// dot), and any path listed_name_start leaves out. Memory: the names of the listed folders.
struct FolderCache {
    // Each folder met, with its names; none for a folder whose listing failed.
    using Folders = std::unordered_map<std::string, std::optional<FolderNames>, NameHash, std::equal_to<>>;
    Folders folders;
    // The last few folders met (nodes stay put), tried before the map: resources in a row
    // mostly lie in a few folders.
    std::array<Folders::value_type*, 8> recent{};
    std::size_t next_recent = 0;  // the place the next folder met takes
};
using LookUp = std::function<Lookup(const std::string& path, std::string& reason)>;
Lookup look_up_listed(FolderCache& cache, const std::string& path, std::string& reason, const LookUp& look_up);

// What a path names, from one look at it.
enum class PathKind { missing, folder, other };
PathKind path_kind(const std::string& path);

// Reads all of standard input, in binary, until its end; on failure gives the reason.
bool read_standard_input(std::string& bytes, std::string& reason);

// For a command-line program: on SIGINT, SIGTERM and SIGHUP (Ctrl+C, Ctrl+Break and a
// closed console on Windows) the temporary files of the outputs being written are removed,
// however many there are and from whichever thread, then the program ends as the signal
// would have ended it.
void remove_temp_file_on_interrupt();

}  // namespace kerno
