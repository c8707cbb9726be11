// Reads apk_folder from the packager's settings file in the local application data folder.
#include "project/settings_win.h"

#include <windows.h>
#include <shlobj.h>

#include "project/text_win.h"

namespace kerno {
namespace {

// Removes leading and trailing spaces (code 32 only).
std::string trim_spaces(std::string s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string settings_folder() {
    // Wide: the profile's folder may hold any name (C:\Users\<name outside the code page>).
    wchar_t buffer[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, buffer);
    return trim_spaces(wide_to_utf8(buffer)) + "\\lum-quill-kerno-apk";
}

bool file_exists(const std::string& path) {
    const DWORD saved = GetLastError();
    const bool exists = GetFileAttributesW(utf8_to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    SetLastError(saved);
    return exists;
}

std::string read_apk_folder() {
    const std::string ini = settings_folder() + "\\lum-quill-kerno-apk.ini";
    if (!file_exists(ini)) return {};
    // The platform reads an ANSI file in the system's code page and a UTF-16 one as it is.
    wchar_t buffer[260] = {};
    GetPrivateProfileStringW(L"Config", L"apk_folder", L"", buffer, 260, utf8_to_wide(ini).c_str());
    return trim_spaces(wide_to_utf8(buffer));
}

}  // namespace kerno
