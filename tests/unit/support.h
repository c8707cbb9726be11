// What the unit tests share beside the project builder (fixture.h): a temporary folder of
// their own, and the one way to run kerno-lum, in process or as the built program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/kerno_lum.h"
#include "project/project.h"

namespace kerno::fixture {

// A test with a folder of its own under the system's temporary folder, named after the test
// ("kerno_SUITE_NAME"): made empty before the test, removed after it. A suite that needs
// one takes it under its own name (`using Cli = TempFolder;`).
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The path of name inside the folder ("/" joins them; Windows takes it too).
    std::string path(std::string_view name) const;
    // Writes the project file of p there; its path.
    std::string write_project(std::string_view name, const Project& p) const;
    // Empties the folder, for a table whose rows each need a fresh one.
    void clear() const;
    // Every name in the folder and below it, sorted, "/" between folders, links not followed.
    std::vector<std::string> names() const;

    std::string dir;
};

// What kerno-lum did: its exit status and what it wrote to standard output and error.
struct CliResult {
    int status = -1;
    std::string out, err;
};

// The environment the tests run kerno-lum in: the packager's APK folder and kerno-lum's own
// folder as on Windows (neither exists here), code page 1252.
CliEnv test_env();

// Runs kerno-lum in process (run_kerno_lum).
CliResult run_cli(const std::vector<std::string>& args, const CliEnv& env = test_env());
// The same with standard output going to the given sink (a failing one, say): out stays
// empty.
CliResult run_cli(const std::vector<std::string>& args, Sink& out, const CliEnv& env = test_env());

#ifndef _WIN32
// Runs a bash command line in which $KERNO_LUM names the built kerno-lum program, as in
// run_program("\"$KERNO_LUM\" show " + shell_quoted(project) + " >/dev/full"). Its exit
// status, or 128 + the number of the signal that ended it.
int run_program(const std::string& command_line);
// text in single quotes for the shell.
std::string shell_quoted(std::string_view text);
#endif

}  // namespace kerno::fixture
