// Reads apk_folder from the packager's settings file in the local application data folder.
#include "project/settings_win.h"

#include <windows.h>
#include <shlobj.h>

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
    char buffer[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, buffer);
    return trim_spaces(buffer) + "\\lum-quill-kerno-apk";
}

bool file_exists(const std::string& path) {
    const DWORD saved = GetLastError();
    const bool exists = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    SetLastError(saved);
    return exists;
}

std::string read_apk_folder() {
    const std::string ini = settings_folder() + "\\lum-quill-kerno-apk.ini";
    if (!file_exists(ini)) return {};
    char buffer[260] = {};
    GetPrivateProfileStringA("Config", "apk_folder", "", buffer, sizeof buffer, ini.c_str());
    return trim_spaces(buffer);
}

}  // namespace kerno
