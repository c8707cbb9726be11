// kerno-lum entry point on Windows: UTF-16 arguments, the exe's folder, apk_folder from settings.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/settings_win.h"
#include "cli/kerno_lum.h"
#include "export/codepage.h"

namespace {

std::string utf8_of(const wchar_t* w, int n) {
    if (n <= 0) return {};
    const int m = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(m), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, n, s.data(), m, nullptr, nullptr);
    return s;
}

std::string program_folder() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    return utf8_of(path.data(), static_cast<int>(path.find_last_of(L"\\/") + 1));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(utf8_of(argv[i], static_cast<int>(wcslen(argv[i]))));
    kerno::CliEnv env;
    env.codepage = kerno::system_codepage();
    env.program_folder = program_folder();
    env.default_apk_folder = kerno::ansi_to_utf8(kerno::read_apk_folder(), env.codepage);
    std::string out, err;
    const int status = kerno::run_kerno_lum(args, env, out, err);
    // Binary mode: the script's CR LF must not become CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return status;
}
