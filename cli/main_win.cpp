// kerno-lum entry point on Windows: UTF-16 arguments, the exe's folder, apk_folder from settings,
// output as UTF-8 bytes or, to a console, as UTF-16.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/kerno_lum.h"
#include "project/file_io.h"
#include "project/program_win.h"
#include "project/settings_win.h"
#include "project/text.h"
#include "project/text_win.h"

namespace {

// Writes UTF-8 text to a standard stream: to a console as UTF-16 (WriteConsoleW shows every
// character whatever the console's code page), to a pipe or a file as the UTF-8 bytes, in
// binary mode so that the script's CR LF does not become CR CR LF.
void write_std(FILE* stream, DWORD which, const std::string& utf8) {
    if (utf8.empty()) return;
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        const std::wstring wide = kerno::utf8_to_wide(utf8);
        std::size_t done = 0;
        while (done < wide.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
            DWORD put = 0;
            if (!WriteConsoleW(handle, wide.data() + done, chunk, &put, nullptr) || put == 0) break;
            done += put;
        }
        return;
    }
    _setmode(_fileno(stream), _O_BINARY);
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    kerno::remove_temp_file_on_interrupt();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(kerno::wide_to_utf8(argv[i]));
    kerno::CliEnv env;
    env.codepage = kerno::system_codepage();
    env.program_folder = kerno::program_folder_utf8();
    env.default_apk_folder = kerno::read_apk_folder();
    std::string out, err;
    const int status = kerno::run_kerno_lum(args, env, out, err);
    write_std(stdout, STD_OUTPUT_HANDLE, out);
    write_std(stderr, STD_ERROR_HANDLE, err);
    return status;
}
