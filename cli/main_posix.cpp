// kerno-lum entry point on POSIX systems: UTF-8 arguments, folder of /proc/self/exe, the
// temporary file removed on an interrupt.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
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
    std::vector<std::string> args(argv + 1, argv + argc);
    kerno::CliEnv env;
    env.program_folder = program_folder(env.program_folder_problem);
    env.codepage = kerno::system_codepage();
    kerno::Sink out(kerno::stream_drain(stdout)), err(kerno::stream_drain(stderr));
    return kerno::run_kerno_lum(args, env, out, err);
}
