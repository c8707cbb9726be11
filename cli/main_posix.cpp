// kerno-lum entry point on POSIX systems: UTF-8 arguments, folder of /proc/self/exe, the
// temporary file removed on an interrupt, a write over the file-size limit reported,
// terminals, NO_COLOR and TERM for colour, GitHub's step summary file, an Azure Pipelines build.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/kerno_lum.h"
#include "project/file_io.h"
#include "project/text.h"

namespace {

// The folder of the running program, with its trailing '/'; empty, with the reason, when
// the system cannot say.
std::string program_folder(std::string& problem) {
    for (std::size_t size = 4096;; size *= 2) {
        std::string path(size, '\0');
        const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n <= 0) {
            problem = n < 0 ? std::strerror(errno) : "/proc/self/exe is empty";
            return {};
        }
        if (static_cast<std::size_t>(n) == size) continue;  // perhaps cut short: a larger buffer
        path.resize(static_cast<std::size_t>(n));
        return path.substr(0, path.rfind('/') + 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    kerno::remove_temp_file_on_interrupt();
    // Over the file-size limit (ulimit -f) a write then fails with EFBIG, which is reported
    // and the output abandoned, instead of SIGXFSZ ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    kerno::CliEnv env;
    env.program_folder = program_folder(env.program_folder_problem);
    // The build tool runs on Windows: this machine's folder is only a guess at its folder.
    env.program_folder_guessed = true;
    env.codepage = kerno::system_codepage();
    env.read_stdin = kerno::read_standard_input;
    env.identify_stdin = kerno::identify_standard_input;
    env.stdin_is_terminal = ::isatty(STDIN_FILENO) == 1;
    env.stdout_is_terminal = ::isatty(STDOUT_FILENO) == 1;
    env.stderr_is_terminal = ::isatty(STDERR_FILENO) == 1;
    const char* no_color = std::getenv("NO_COLOR");
    env.no_color = no_color && *no_color;
    const char* term = std::getenv("TERM");
    env.dumb_terminal = term && std::strcmp(term, "dumb") == 0;
    if (const char* summary = std::getenv("GITHUB_STEP_SUMMARY")) env.step_summary = summary;
    env.azure_pipeline = kerno::azure_pipeline([](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    // The sinks buffer: each of their pieces goes out in one write, with no copy in stdio.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    kerno::Sink out(kerno::stream_drain(stdout)), err(kerno::stream_drain(stderr));
    return kerno::run_kerno_lum(args, env, out, err);
}
