// The kerno-lum command line: convert, show, copy-list, check and diff over the portable core.
#pragma once

#include <string>
#include <vector>

namespace kerno {

// What the platform's entry point supplies.
struct CliEnv {
    std::string default_apk_folder;  // UTF-8; the settings file's value on Windows
    std::string program_folder;      // UTF-8, with its trailing separator
    unsigned codepage = 1252;        // the system's ANSI code page
};

// Runs one command. args are UTF-8 and exclude the program name. Standard output and
// error are returned in out and err (UTF-8); the result is the exit status:
// 0 success, 1 refused project, failed write or a check that found an error, 2 usage error
// (with several projects the worst of them); diff: 0 the same, 1 different, 2 trouble.
int run_kerno_lum(const std::vector<std::string>& args, const CliEnv& env, std::string& out, std::string& err);

}  // namespace kerno
