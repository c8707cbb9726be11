// kerno-lum.exe on paths outside the ANSI code page (wide arguments, wide file calls, UTF-8
// on a pipe, UTF-16 on a console), and interrupted by a console Ctrl+C while converting.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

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

// This process's answer to the console Ctrl+C that a test sends to kerno-lum.exe: handled
// here (TRUE), so that only the child ends; the event comes on a thread of its own.
std::atomic<bool> ctrl_c_here{false};
BOOL WINAPI survive_ctrl_c(DWORD) {
    ctrl_c_here = true;
    return TRUE;
}

// The temporary files (kls*.tmp) in folder.
std::vector<std::string> temp_files_in(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + "\\kls*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

TEST(KernoLumExe, CtrlCWhileConvertingRemovesTheTemporaryFile) {
    const std::string folder = test::scratch_folder("cli-interrupt");
    for (const std::string& name : temp_files_in(folder)) DeleteFileA((folder + "\\" + name).c_str());
    const std::string project = folder + "\\big.lum", script = folder + "\\big.xml";
    DeleteFileA(script.c_str());
    // A million resources: about 150 MB of script, long enough to be caught while writing.
    fixture::write_file(project, fixture::lum_bytes(fixture::many_resources_project(1000000)));

    // kerno-lum.exe shares this process's console, which the Ctrl+C goes to.
    const test::TestConsole console;
    ASSERT_NE(console.output, INVALID_HANDLE_VALUE) << GetLastError();
    ASSERT_TRUE(SetConsoleCtrlHandler(survive_ctrl_c, TRUE));
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
    HANDLE process = start_cli(L"convert \"" + utf8_to_wide(project) + L"\"", nul, 0);
    CloseHandle(nul);
    ASSERT_NE(process, nullptr);

    // Ctrl+C to every process of the console once the temporary file exists.
    bool writing = false;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 30000;) {
        if ((writing = !temp_files_in(folder).empty())) break;
        if (WaitForSingleObject(process, 1) != WAIT_TIMEOUT) break;  // ended already
    }
    EXPECT_TRUE(writing) << "kerno-lum.exe ended before its temporary file was seen";
    ctrl_c_here = false;
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    const DWORD status = wait_for(process);
    // This process's own handler stays until its event has come (within a time limit).
    for (const DWORD start = GetTickCount(); !ctrl_c_here && GetTickCount() - start < 5000;) Sleep(1);
    EXPECT_TRUE(ctrl_c_here) << "the console's Ctrl+C never reached this process";
    SetConsoleCtrlHandler(survive_ctrl_c, FALSE);

    // Ended as Ctrl+C ends a program, its temporary file gone, no script written. Known Wine
    // difference: Wine 8's default console control handler ends the process with status 0
    // where Windows (and later Wine) gives STATUS_CONTROL_C_EXIT; the missing script tells
    // that end from a finished conversion.
    const bool wine_status = test::under_wine() && status == 0;
    EXPECT_TRUE(status == static_cast<DWORD>(STATUS_CONTROL_C_EXIT) || wine_status) << std::hex << status;
    EXPECT_EQ(temp_files_in(folder), std::vector<std::string>{});
    EXPECT_EQ(GetFileAttributesA(script.c_str()), INVALID_FILE_ATTRIBUTES) << "the conversion finished first";
    DeleteFileA(project.c_str());
}

}  // namespace
}  // namespace kerno
