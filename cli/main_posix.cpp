// kerno-lum entry point on POSIX systems: UTF-8 arguments, folder of /proc/self/exe, the
// temporary file removed on an interrupt.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/kerno_lum.h"
#include "project/file_io.h"
#include "project/text.h"

namespace {

std::string program_folder() {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0) return "./";
    path.resize(static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

int main(int argc, char** argv) {
    kerno::remove_temp_file_on_interrupt();
    std::vector<std::string> args(argv + 1, argv + argc);
    kerno::CliEnv env;
    env.program_folder = program_folder();
    env.codepage = kerno::system_codepage();
    std::string out, err;
    const int status = kerno::run_kerno_lum(args, env, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return status;
}
