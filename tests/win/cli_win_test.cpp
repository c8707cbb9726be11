// kerno-lum.exe on paths outside the ANSI code page: wide arguments, wide file calls, UTF-8
// on a pipe, UTF-16 on a console.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "project/file_io.h"
#include "project/text_win.h"
#include "tests/unit/fixture.h"
#include "tests/win/win_support.h"

namespace kerno {
namespace {

using test::CliRun;
using test::run_cli;
using test::start_cli;
using test::wait_for;

// "Проекты 游戏" and "игра 游戏": Cyrillic and CJK, in no ANSI code page together.
const std::string FOREIGN_FOLDER = "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\xD1\x8B \xE6\xB8\xB8\xE6\x88\x8F";
const std::string FOREIGN_STEM = "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0 \xE6\xB8\xB8\xE6\x88\x8F";

TEST(KernoLumExe, ConvertsAProjectNamedOutsideTheCodePage) {
    const std::string folder = test::scratch_folder("cli-foreign") + "\\" + FOREIGN_FOLDER;
    CreateDirectoryW(utf8_to_wide(folder).c_str(), nullptr);
    const std::string project = folder + "\\" + FOREIGN_STEM + ".lum";
    const std::string script = folder + "\\" + FOREIGN_STEM + ".xml";
    std::string reason;
    ASSERT_TRUE(write_file_atomic(project, fixture::lum_bytes(fixture::full_project()), reason)) << reason;

    // The path it wrote, in UTF-8 on the pipe; the script beside the project.
    const CliRun convert = run_cli(L"convert \"" + utf8_to_wide(project) + L"\"");
    EXPECT_EQ(convert.status, 0u) << convert.out;
    EXPECT_EQ(convert.out, script + "\n");
    std::string bytes;
    EXPECT_TRUE(read_file(script, bytes, reason)) << reason;
    EXPECT_NE(bytes.find("<?xml"), std::string::npos);

    // A name without the extension reads the .lum file beside it.
    const CliRun show = run_cli(L"show \"" + utf8_to_wide(folder + "\\" + FOREIGN_STEM) + L"\"");
    EXPECT_EQ(show.status, 0u) << show.out;
    EXPECT_NE(show.out.find("app_name: Space Trader"), std::string::npos) << show.out;

    // On a console the same path shows as it is, whatever the console's code page.
    {
        const test::TestConsole console;
        ASSERT_NE(console.output, INVALID_HANDLE_VALUE) << GetLastError();
        HANDLE process = start_cli(L"convert \"" + utf8_to_wide(project) + L"\"", console.output, 0);
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(wait_for(process), 0u);
        EXPECT_EQ(wide_to_utf8(console.read(0, 0, utf8_to_wide(script).size())), script);
    }

    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(utf8_to_wide(folder)).parent_path(), ignored);
}

}  // namespace
}  // namespace kerno
