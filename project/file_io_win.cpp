// Windows half of the file module: wide-path CreateFileW reads, temp file + MoveFileExW writes.
#include <windows.h>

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

}  // namespace

bool read_file(const std::string& path, std::string& bytes, std::string& reason) {
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        reason = error_text(GetLastError());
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
    CloseHandle(h);
    return true;
}

OutputFile::~OutputFile() { abandon_output(*this); }

bool open_output(const std::string& path, OutputFile& file, std::string& reason) {
    abandon_output(file);
    const std::wstring target = widen(path);
    const std::size_t sep = target.find_last_of(L"\\/");
    std::wstring folder = sep == std::wstring::npos ? std::wstring(L".") : target.substr(0, sep + 1);
    wchar_t temp[MAX_PATH + 16];
    if (!GetTempFileNameW(folder.c_str(), L"kls", 0, temp)) {
        reason = error_text(GetLastError());
        return false;
    }
    HANDLE h = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        reason = error_text(GetLastError());
        DeleteFileW(temp);
        return false;
    }
    file.target = path;
    file.temp = wide_to_utf8(temp);
    file.handle = reinterpret_cast<std::intptr_t>(h);
    return true;
}

bool write_output(OutputFile& file, std::string_view bytes, std::string& reason) {
    if (file.handle == -1) {
        reason = error_text(ERROR_INVALID_HANDLE);
        return false;
    }
    HANDLE h = reinterpret_cast<HANDLE>(file.handle);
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

bool commit_output(OutputFile& file, std::string& reason) {
    if (file.handle == -1) {
        reason = error_text(ERROR_INVALID_HANDLE);
        return false;
    }
    HANDLE h = reinterpret_cast<HANDLE>(file.handle);
    file.handle = -1;
    if (!CloseHandle(h) ||
        !MoveFileExW(widen(file.temp).c_str(), widen(file.target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        reason = error_text(GetLastError());
        abandon_output(file);
        return false;
    }
    file.temp.clear();
    return true;
}

void abandon_output(OutputFile& file) {
    if (file.handle != -1) CloseHandle(reinterpret_cast<HANDLE>(file.handle));
    file.handle = -1;
    if (!file.temp.empty()) DeleteFileW(widen(file.temp).c_str());
    file.temp.clear();
}

bool write_file_atomic(const std::string& path, std::string_view content, std::string& reason) {
    OutputFile file;
    return open_output(path, file, reason) && write_output(file, content, reason) && commit_output(file, reason);
}

bool is_file(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace kerno
