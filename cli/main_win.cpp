// kerno-lum entry point on Windows: UTF-16 arguments, the exe's folder, apk_folder from settings.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/kerno_lum.h"
#include "project/file_io.h"
#include "project/program_win.h"
#include "project/settings_win.h"
#include "project/text.h"
#include "project/text_win.h"

int wmain(int argc, wchar_t** argv) {
    kerno::remove_temp_file_on_interrupt();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(kerno::wide_to_utf8(argv[i]));
    kerno::CliEnv env;
    env.codepage = kerno::system_codepage();
    env.program_folder = kerno::program_folder_utf8();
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
