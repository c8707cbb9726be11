// File stamps: size, times and identity of a file, read without reading the file.
#include "view/file_stamp_win.h"

#include "project/text_win.h"

namespace kerno {
namespace {

std::uint64_t join(DWORD high, DWORD low) { return static_cast<std::uint64_t>(high) << 32 | low; }
std::uint64_t ticks(const FILETIME& t) { return join(t.dwHighDateTime, t.dwLowDateTime); }

}  // namespace

FileStamp quick_stamp(const std::string& path) {
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(utf8_to_wide(path).c_str(), GetFileExInfoStandard, &data)) return stamp;
    stamp.exists = true;
    stamp.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    stamp.size = join(data.nFileSizeHigh, data.nFileSizeLow);
    stamp.write_time = ticks(data.ftLastWriteTime);
    stamp.creation_time = ticks(data.ftCreationTime);
    return stamp;
}

FileStamp full_stamp(const std::string& path) {
    FileStamp stamp = quick_stamp(path);
    if (!stamp.exists) return stamp;
    // No access asked for, every sharing allowed: a writer or a rename over the file is not
    // held up by this look.
    HANDLE file = CreateFileW(utf8_to_wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return stamp;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info)) {
        stamp.volume = info.dwVolumeSerialNumber;
        stamp.index = join(info.nFileIndexHigh, info.nFileIndexLow);
        // The handle's view, so size and times belong to the file whose identity this is.
        stamp.size = join(info.nFileSizeHigh, info.nFileSizeLow);
        stamp.write_time = ticks(info.ftLastWriteTime);
        stamp.creation_time = ticks(info.ftCreationTime);
    }
    CloseHandle(file);
    return stamp;
}

}  // namespace kerno
