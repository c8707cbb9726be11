// What tells that a file changed without reading it: its size, times and identity, and the
// watch state of the shown project file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace kerno {

// A file as the file system describes it. Two stamps of the same path differ when the file
// was written, replaced (renamed over: another identity, creation time) or removed.
struct FileStamp {
    bool exists = false;
    bool folder = false;
    std::uint64_t size = 0;
    std::uint64_t write_time = 0;
    std::uint64_t creation_time = 0;
    // The file's identity (volume serial number and file index); 0 in a quick stamp.
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileStamp&) const = default;
};

// From the file's attributes alone: no handle is opened, so a program writing the file
// with no sharing is never disturbed. Identity 0.
FileStamp quick_stamp(const std::string& path);
// The stamp as quick_stamp gives it: identity 0.
inline FileStamp quick_part(FileStamp stamp) {
    stamp.volume = 0;
    stamp.index = 0;
    return stamp;
}
// The quick stamp and the identity, through a handle that shares everything and reads
// nothing; a file that cannot be opened that way gives identity 0.
FileStamp full_stamp(const std::string& path);

// The window's watch on the shown project file: the quick stamp last seen and when it last
// changed. A change that then stays quiet for WATCH_SETTLE_MS is read.
struct FileWatch {
    FileStamp seen;
    DWORD changed_at = 0;
    bool settling = false;
};
inline constexpr UINT WATCH_PERIOD_MS = 100;
inline constexpr DWORD WATCH_SETTLE_MS = 300;

}  // namespace kerno
