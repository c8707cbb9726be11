// The running program's folder and name, from its module file name.
#include "project/program_win.h"

#include <windows.h>

#include "project/text_win.h"

namespace kerno {
namespace {

// The full path of the running program (any length).
std::wstring program_path() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    return path;
}

}  // namespace

std::string program_folder_utf8() {
    std::wstring path = program_path();
    path.resize(path.find_last_of(L"\\/") + 1);
    return wide_to_utf8(path);
}

std::string program_name() {
    std::wstring name = program_path();
    name.erase(0, name.find_last_of(L"\\/") + 1);
    if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.erase(dot);
    return wide_to_utf8(name);
}

}  // namespace kerno
