// The temporary folder of a test and the kerno-lum runner.
#include "tests/unit/support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "tests/unit/fixture.h"

namespace kerno::fixture {

namespace fs = std::filesystem;

void TempFolder::SetUp() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after both the suite and the test, so different tests get different
    // folders.
    dir = (fs::temp_directory_path() / (std::string("kerno_") + test->test_suite_name() + "_" + test->name())).string();
    // A folder left over from an earlier run that stopped before TearDown is emptied here; unlike
    // TearDown, clear throws if it cannot remove or create the folder.
    clear();
}

void TempFolder::TearDown() {
    std::error_code ignored;
    // The error code keeps a failure to remove the folder from throwing out of TearDown.
    fs::remove_all(dir, ignored);
}

std::string TempFolder::path(std::string_view name) const { return dir + "/" + std::string(name); }

std::string TempFolder::write_project(std::string_view name, const Project& p) const {
    const std::string at = path(name);
    write_file(at, lum_bytes(p));
    return at;
}

void TempFolder::clear() const {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

std::vector<std::string> TempFolder::names() const {
    std::vector<std::string> out;
    // Each entry is made relative to the folder and written with "/" separators, so the result is
    // the same on Windows.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out.push_back(e.path().lexically_relative(dir).generic_string());
    // Sorting makes the result independent of the order the file system lists entries in.
    std::sort(out.begin(), out.end());
    return out;
}

CliEnv test_env() {
    CliEnv env;
    env.default_apk_folder = "C:\\default apk";
    env.program_folder = "C:\\Program Files\\Kerno\\";
    env.codepage = 1252;
    return env;
}

CliResult run_cli(const std::vector<std::string>& args, const CliEnv& env) {
    Sink out;
    // Standard output goes to a local sink here, and its text is copied into the result only
    // afterwards.
    CliResult r = run_cli(args, out, env);
    r.out = out.text();
    return r;
}

// Only standard error is captured here, so the result's out field stays empty.
CliResult run_cli(const std::vector<std::string>& args, Sink& out, const CliEnv& env) {
    Sink err;
    CliResult r;
    r.status = run_kerno_lum(args, env, out, err);
    r.err = err.text();
    return r;
}

#ifndef _WIN32

std::string shell_quoted(std::string_view text) {
    std::string out = "'";
    // Each single quote closes the quoted text, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int run_program(const std::string& command_line) {
    const std::string command =
        "KERNO_LUM=" + shell_quoted(KERNO_LUM_PATH) + " /bin/bash -c " + shell_quoted(command_line);
    const int status = std::system(command.c_str());
    // A status of -1 means std::system could not start the command at all.
    if (status == -1) return -1;
    // A child killed by a signal is reported the way shells report it, e.g. signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

#endif

}  // namespace kerno::fixture
