// Windows half of the file module: wide-path CreateFileW reads, temp file + ReplaceFileW or
// MoveFileExW writes.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "project/file_io.h"
#include "project/text_win.h"

namespace kerno {
namespace {

std::wstring widen(const std::string& utf8) { return utf8_to_wide(utf8); }

// The system's message for an error code, in UTF-8, with the code kept beside it.
std::string error_text(DWORD err) {
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, err, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::wstring w = n ? std::wstring(buf, n) : std::wstring();
    if (buf) LocalFree(buf);
    while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ' || w.back() == L'.'))
        w.pop_back();
    const std::string text = w.empty() ? std::string("system error") : wide_to_utf8(w);
    return text + " (error " + std::to_string(err) + ")";
}

// Only files on a disk are read: a device may never end and a pipe may wait.
bool on_disk(HANDLE h, std::string& reason) {
    if (GetFileType(h) == FILE_TYPE_DISK) return true;
    reason = "not a regular file";
    return false;
}

// Opened for its identity and type only: no access to the content asked for, and folders
// allowed (FILE_FLAG_BACKUP_SEMANTICS).
HANDLE open_for_identity(const std::wstring& path) {
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The path of an open file with every link resolved, without the "\\?\" prefix that
// GetTempFileNameW does not take; empty when the system cannot say.
std::wstring final_path(HANDLE h) {
    std::wstring path(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (n == 0 || n >= path.size()) return {};
    path.resize(n);
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + path.substr(7);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// Process-wide on purpose: a console control handler gets no context to find a list through.
// The temporary files of the outputs being written (several at once with kerno-lum
// --jobs), for the console control handler, which runs on a thread of its own: one list,
// guarded by a lock that the handler takes and keeps until the process ends, so no rename
// follows its removal of the files.
SRWLOCK live_lock = SRWLOCK_INIT;
std::vector<std::wstring> live_temps;

struct LiveLock {
    LiveLock() { AcquireSRWLockExclusive(&live_lock); }
    ~LiveLock() { ReleaseSRWLockExclusive(&live_lock); }
    LiveLock(const LiveLock&) = delete;
    LiveLock& operator=(const LiveLock&) = delete;
};

void forget_live_temp(const std::wstring& temp) {
    const auto found = std::find(live_temps.begin(), live_temps.end(), temp);
    if (found != live_temps.end()) live_temps.erase(found);
}

// Which file a handle's information names: its volume and file index.
FileId file_id_of(const BY_HANDLE_FILE_INFORMATION& info) {
    return FileId{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

BOOL WINAPI remove_temp_and_end(DWORD) {
    AcquireSRWLockExclusive(&live_lock);
    // Opened with FILE_SHARE_DELETE: the name goes now, the file when the process ends.
    for (const std::wstring& temp : live_temps) DeleteFileW(temp.c_str());
    return FALSE;  // the default handler ends the process with the usual status
}

}  // namespace

bool read_file(const std::string& path, std::string& bytes, std::string& reason, std::int64_t* age_ns) {
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        reason = error_text(GetLastError());
        return false;
    }
    if (!on_disk(h, reason)) {
        CloseHandle(h);
        return false;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) {
        reason = error_text(GetLastError());
        CloseHandle(h);
        return false;
    }
    bytes.clear();
    // One byte over the size, so that the read that meets the end does not double the buffer.
    bytes.resize(size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) + 1 : 4096);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const std::size_t want = bytes.size() - used;
        DWORD got = 0;
        if (!ReadFile(h, bytes.data() + used, want > 0x40000000 ? 0x40000000 : static_cast<DWORD>(want), &got,
                      nullptr)) {
            reason = error_text(GetLastError());
            CloseHandle(h);
            return false;
        }
        if (got == 0) break;
        used += got;
    }
    bytes.resize(used);
    if (age_ns) {
        // No one wrote the file while it was read (no write sharing); its age tells whether a
        // save may have been under way just before.
        FILETIME written{}, now{};
        GetSystemTimeAsFileTime(&now);
        const auto ticks = [](const FILETIME& t) {
            return static_cast<std::int64_t>((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
        };
        *age_ns = GetFileTime(h, nullptr, nullptr, &written) ? std::max<std::int64_t>(ticks(now) - ticks(written), 0) * 100
                                                             : 0;
    }
    CloseHandle(h);
    return true;
}

Lookup look_up_file(const std::string& path, FileId& id, std::string& reason, bool* folder) {
    HANDLE h = open_for_identity(widen(path));
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return Lookup::missing;
        reason = error_text(err);
        return Lookup::failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL ok = GetFileInformationByHandle(h, &info);
    const DWORD err = GetLastError();
    CloseHandle(h);
    if (!ok) {
        reason = error_text(err);
        return Lookup::failed;
    }
    id = file_id_of(info);
    if (folder) *folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return Lookup::found;
}

ProjectIdentity identify_standard_input(const std::string& name) {
    ProjectIdentity p;
    p.path = name;
    HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    // No handle, a console or a pipe: nothing that an output could replace.
    if (h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK) return p;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) {
        p.lookup = Lookup::failed;
        p.reason = error_text(GetLastError());
        return p;
    }
    p.lookup = Lookup::found;
    p.id = file_id_of(info);
    return p;
}

OutputFile::~OutputFile() { abandon_output(*this); }

bool open_output(const std::string& path, OutputFile& file, std::string& reason) {
    abandon_output(file);
    file.replaced = false;
    file.guarded = false;
    file.stray.clear();
    if (file.guard && !target_spares_projects(path, *file.guard, reason)) {
        file.guarded = true;
        return false;
    }
    const std::wstring target = widen(path);
    std::wstring replaces = target;
    HANDLE probe = open_for_identity(target);
    // Anything but "no such file" leaves unknown what would be replaced: no write then.
    if (probe == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) {
            reason = error_text(err);
            return false;
        }
    } else {
        const DWORD type = GetFileType(probe);
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = type != FILE_TYPE_DISK || GetFileInformationByHandle(probe, &info);
        // The file a link leads to; not knowing it, the link itself would be replaced.
        const std::wstring resolved = known && type == FILE_TYPE_DISK ? final_path(probe) : std::wstring();
        const DWORD err = GetLastError();
        CloseHandle(probe);
        if (!known || (type == FILE_TYPE_DISK && resolved.empty())) {
            reason = error_text(err);
            return false;
        }
        // A folder is never replaced by the script (Wine's ReplaceFileW would move it aside).
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            reason = "is a folder";
            return false;
        }
        if (type != FILE_TYPE_DISK) {
            // A device (NUL, CON) or a pipe is written as it is; it cannot be replaced.
            HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h == INVALID_HANDLE_VALUE) {
                reason = error_text(GetLastError());
                return false;
            }
            file.target = file.replaces = path;
            file.handle = reinterpret_cast<std::intptr_t>(h);
            return true;
        }
        // Through a link: the temporary file goes beside the file it points to.
        replaces = resolved;
    }
    const std::size_t sep = replaces.find_last_of(L"\\/");
    std::wstring folder = sep == std::wstring::npos ? std::wstring(L".") : replaces.substr(0, sep + 1);
    wchar_t temp[MAX_PATH + 16];
    const LiveLock locked;
    if (!GetTempFileNameW(folder.c_str(), L"kls", 0, temp)) {
        reason = error_text(GetLastError());
        return false;
    }
    // FILE_SHARE_DELETE lets the console control handler remove it while it is open.
    HANDLE h = CreateFileW(temp, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        reason = error_text(GetLastError());
        DeleteFileW(temp);
        return false;
    }
    live_temps.emplace_back(temp);
    file.target = path;
    file.replaces = wide_to_utf8(replaces);
    file.temp = wide_to_utf8(temp);
    file.handle = reinterpret_cast<std::intptr_t>(h);
    return true;
}

namespace {

bool write_handle(HANDLE h, std::string_view bytes, std::string& reason) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD put = 0;
        if (!WriteFile(h, bytes.data(), chunk, &put, nullptr)) {
            reason = error_text(GetLastError());
            return false;
        }
        bytes.remove_prefix(put);
    }
    return true;
}

}  // namespace

bool write_output(OutputFile& file, std::string_view bytes, std::string& reason) {
    if (file.handle == -1) {
        reason = error_text(ERROR_INVALID_HANDLE);
        return false;
    }
    return write_handle(reinterpret_cast<HANDLE>(file.handle), bytes, reason);
}

bool append_to_file(const std::string& path, std::string_view bytes, std::string& reason) {
    HANDLE h = CreateFileW(widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        reason = error_text(GetLastError());
        return false;
    }
    const bool written = write_handle(h, bytes, reason);
    if (!CloseHandle(h) && written) {
        reason = error_text(GetLastError());
        return false;
    }
    return written;
}

bool commit_output(OutputFile& file, std::string& reason) {
    if (file.handle == -1) {
        reason = error_text(ERROR_INVALID_HANDLE);
        return false;
    }
    HANDLE h = reinterpret_cast<HANDLE>(file.handle);
    if (file.sync && !file.temp.empty() && !FlushFileBuffers(h)) {
        reason = error_text(GetLastError());
        abandon_output(file);
        return false;
    }
    file.handle = -1;
    if (!CloseHandle(h)) {
        reason = error_text(GetLastError());
        abandon_output(file);
        return false;
    }
    if (file.temp.empty()) return true;  // written directly
    const std::wstring temp = widen(file.temp), replaces = widen(file.replaces);
    DWORD err = 0;
    {
        const LiveLock locked;
        // ReplaceFileW keeps the replaced file's security (a private script stays
        // private); its attributes are set here as well, as not every ReplaceFileW carries
        // them over. A new file is moved into place, with sync through to the disk.
        const DWORD attributes = GetFileAttributesW(replaces.c_str());
        const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
        constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (existed && (attributes & kept)) SetFileAttributesW(temp.c_str(), attributes & kept);
        const BOOL moved =
            existed ? ReplaceFileW(replaces.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                   nullptr)
                    : MoveFileExW(temp.c_str(), replaces.c_str(), file.sync ? MOVEFILE_WRITE_THROUGH : 0);
        if (moved) forget_live_temp(temp);
        else err = GetLastError();
    }
    if (err != 0) {
        reason = error_text(err);
        abandon_output(file);
        return false;
    }
    file.temp.clear();
    file.replaced = true;
    return true;
}

// The renames here are written through (or replace a file, which keeps its entry): no
// folder is gathered.
bool sync_folders(FolderSyncs& syncs, const std::function<void(const std::string&, const std::string&)>&) {
    const std::lock_guard lock(syncs.mutex);
    syncs.folders.clear();
    return true;
}

void abandon_output(OutputFile& file) {
    if (file.handle != -1) CloseHandle(reinterpret_cast<HANDLE>(file.handle));
    file.handle = -1;
    if (!file.temp.empty()) {
        const std::wstring temp = widen(file.temp);
        const LiveLock locked;
        if (!DeleteFileW(temp.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
            file.stray = file.temp + ": " + error_text(GetLastError());
        forget_live_temp(temp);
    }
    file.temp.clear();
}

Lookup look_up_non_folder(const std::string& path, std::string& reason) {
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return Lookup::missing;
        reason = error_text(err);
        return Lookup::failed;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Lookup::missing : Lookup::found;
}

namespace {

// A name as the listing keys it: ASCII letters upper-cased, every other UTF-16 unit kept
// (in UTF-8 the same thing: its ASCII bytes are ASCII characters). The file system's own
// case mapping covers more, so two names equal here are equal to it too; a name that
// differs from a listed one in other letters' case is not found here and goes to the lookup
// of its path, which answers it as the file system does.
std::string name_key(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

// A link or other reparse point is followed by the lookup: its answer is the lookup's.
EntryKind entry_kind(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::look_up;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::folder : EntryKind::file;
}

}  // namespace

bool list_folder(const std::string& folder, FolderNames& names) {
    WIN32_FIND_DATAW data;
    // The basic information (no short names) in large fetches: the fewest round trips.
    const HANDLE find = FindFirstFileExW((widen(folder) + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        // Two names that differ only in case (a case-sensitive folder): the lookup tells.
        const auto [it, fresh] = names.emplace(name_key(wide_to_utf8(name)), entry_kind(data.dwFileAttributes));
        if (!fresh) it->second = EntryKind::look_up;
    } while (FindNextFileW(find, &data));
    const bool ok = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(find);
    if (!ok) names.clear();
    return ok;
}

const EntryKind* find_listed(const FolderNames& names, std::string_view name) {
    const auto it = names.find(name_key(name));
    return it == names.end() ? nullptr : &it->second;
}

PathKind path_kind(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::folder : PathKind::other;
}

bool read_standard_input(std::string& bytes, std::string& reason) {
    bytes.clear();
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (!input || input == INVALID_HANDLE_VALUE) {
        reason = "no standard input";
        return false;
    }
    char piece[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(input, piece, sizeof piece, &got, nullptr)) {
            // The writing end of a pipe closed: that is the end of the input.
            if (GetLastError() == ERROR_BROKEN_PIPE) return true;
            reason = error_text(GetLastError());
            return false;
        }
        if (got == 0) return true;
        bytes.append(piece, got);
    }
}

void remove_temp_file_on_interrupt() { SetConsoleCtrlHandler(remove_temp_and_end, TRUE); }

}  // namespace kerno
