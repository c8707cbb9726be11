// kerno-lum entry point on Windows: UTF-16 arguments, the exe's folder, apk_folder from settings.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/settings_win.h"
#include "cli/kerno_lum.h"
#include "project/file_io.h"
#include "project/text.h"
#include "project/text_win.h"

namespace {

using kerno::wide_to_utf8;

std::string program_folder() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    return wide_to_utf8(std::wstring_view(path).substr(0, path.find_last_of(L"\\/") + 1));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    kerno::remove_temp_file_on_interrupt();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(kerno::wide_to_utf8(argv[i]));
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
