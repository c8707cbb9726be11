// kerno-lum entry point on Windows: UTF-16 arguments, the exe's folder, apk_folder from settings,
// output as UTF-8 bytes or, to a console, as UTF-16.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/kerno_lum.h"
#include "project/console_drain_win.h"
#include "project/file_io.h"
#include "project/program_win.h"
#include "project/settings_win.h"
#include "project/text.h"
#include "project/text_win.h"

namespace {

bool is_console(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// A console that shows colour: virtual-terminal processing switched on where the console
// has it (Windows 10 and later); false for a pipe, a file or an older console.
bool colour_console(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (!handle || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
           SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

// Where a standard stream's sink drains: to a console as UTF-16 (WriteConsoleW shows every
// character whatever the console's code page), to a pipe or a file as the UTF-8 bytes, in
// binary mode so that the script's CR LF does not become CR CR LF. Every write is checked.
kerno::Sink::Drain std_drain(FILE* stream, DWORD which) {
    if (!is_console(which)) {
        _setmode(_fileno(stream), _O_BINARY);
        return kerno::stream_drain(stream);
    }
    return kerno::console_drain(GetStdHandle(which));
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
    env.read_stdin = [](std::string& bytes, std::string& reason) {
        _setmode(_fileno(stdin), _O_BINARY);
        return kerno::read_standard_input(bytes, reason);
    };
    env.identify_stdin = kerno::identify_standard_input;
    env.stdin_is_terminal = is_console(STD_INPUT_HANDLE);
    env.stdout_is_terminal = colour_console(STD_OUTPUT_HANDLE);
    env.stderr_is_terminal = colour_console(STD_ERROR_HANDLE);
    const wchar_t* no_color = _wgetenv(L"NO_COLOR");
    env.no_color = no_color && *no_color;
    const wchar_t* term = _wgetenv(L"TERM");
    env.dumb_terminal = term && std::wstring_view(term) == L"dumb";
    if (const wchar_t* summary = _wgetenv(L"GITHUB_STEP_SUMMARY")) env.step_summary = kerno::wide_to_utf8(summary);
    env.azure_pipeline = kerno::azure_pipeline([](std::string_view name) -> std::optional<std::string> {
        const wchar_t* value = _wgetenv(kerno::utf8_to_wide(name).c_str());
        return value ? std::optional<std::string>(kerno::wide_to_utf8(value)) : std::nullopt;
    });
    kerno::Sink out(std_drain(stdout, STD_OUTPUT_HANDLE)), err(std_drain(stderr, STD_ERROR_HANDLE));
    return kerno::run_kerno_lum(args, env, out, err);
}
