// kerno-lum entry point on Windows: UTF-16 arguments, the exe's folder, apk_folder from settings,
// output as UTF-8 bytes or, to a console, as UTF-16.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/kerno_lum.h"
#include "project/file_io.h"
#include "project/program_win.h"
#include "project/settings_win.h"
#include "project/text.h"
#include "project/text_win.h"

namespace {

// The bytes at the end of utf8 that begin a character the text does not finish.
std::size_t unfinished_tail(std::string_view utf8) {
    for (std::size_t i = 1; i <= std::min<std::size_t>(3, utf8.size()); ++i) {
        const auto b = static_cast<unsigned char>(utf8[utf8.size() - i]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > i ? i : 0;
    }
    return 0;
}

// Where a standard stream's sink drains: to a console as UTF-16 (WriteConsoleW shows every
// character whatever the console's code page), to a pipe or a file as the UTF-8 bytes, in
// binary mode so that the script's CR LF does not become CR CR LF. Every write is checked.
kerno::Sink::Drain std_drain(FILE* stream, DWORD which) {
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (!handle || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        _setmode(_fileno(stream), _O_BINARY);
        return kerno::stream_drain(stream);
    }
    // A piece of output may end inside a character; its first bytes wait for the next piece.
    auto held = std::make_shared<std::string>();
    return [handle, held](std::string_view bytes, std::string& reason) {
        held->append(bytes);
        const std::size_t tail = unfinished_tail(*held);
        const std::wstring wide = kerno::utf8_to_wide(std::string_view(*held).substr(0, held->size() - tail));
        held->erase(0, held->size() - tail);
        std::size_t done = 0;
        while (done < wide.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
            DWORD put = 0;
            if (!WriteConsoleW(handle, wide.data() + done, chunk, &put, nullptr) || put == 0) {
                reason = "the console refused the text (error " + std::to_string(GetLastError()) + ")";
                return false;
            }
            done += put;
        }
        return true;
    };
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    kerno::remove_temp_file_on_interrupt();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(kerno::wide_to_utf8(argv[i]));
    kerno::CliEnv env;
    env.codepage = kerno::system_codepage();
    env.program_folder = kerno::program_folder_utf8();
    if (env.program_folder.empty()) env.program_folder_problem = "the system gives no path of the program";
    env.default_apk_folder = kerno::read_apk_folder();
    kerno::Sink out(std_drain(stdout, STD_OUTPUT_HANDLE)), err(std_drain(stderr, STD_ERROR_HANDLE));
    return kerno::run_kerno_lum(args, env, out, err);
}
