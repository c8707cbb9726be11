// Both programs' version resources and kerno-lum --version tell the same version.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win/win_support.h"
#include "version.h"

namespace {

using kerno::test::windows_path;

// The version strings and the fixed major and minor numbers; empty strings and zeros when the file
// has no readable version resource.
struct VersionInfo {
    std::string file_version, product_version, original_name;
    unsigned major = 0, minor = 0;
};

VersionInfo read_version(const std::string& exe) {
    VersionInfo v;
    DWORD ignored = 0;
    // A size of 0 gives an empty vector, and v comes back unchanged.
    std::vector<char> data(GetFileVersionInfoSizeA(exe.c_str(), &ignored));
    if (data.empty() || !GetFileVersionInfoA(exe.c_str(), 0, static_cast<DWORD>(data.size()), data.data())) return v;
    const auto text = [&](const char* name) {
        char* value = nullptr;
        UINT length = 0;
        // Strings are read from this one language and code-page block only; a value kept in
        // another block reads as empty.
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        // A missing key or a zero length gives an empty string.
        return VerQueryValueA(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) && length
                   ? std::string(value)
                   : std::string();
    };
    v.file_version = text("FileVersion");
    v.product_version = text("ProductVersion");
    v.original_name = text("OriginalFilename");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path returns the fixed VS_FIXEDFILEINFO part.
    if (VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
        // The high and low words of dwFileVersionMS are major and minor: 0x00020005 gives 2 and 5.
        v.major = HIWORD(fixed->dwFileVersionMS);
        v.minor = LOWORD(fixed->dwFileVersionMS);
    }
    return v;
}

}  // namespace

TEST(Version, ResourcesAndCommandLineAgree) {
    const std::string version = KERNO_VERSION;
    const std::string program = windows_path(KERNO_PROGRAM_EXE);
    const std::string lum = windows_path(KERNO_LUM_EXE);
    for (const std::string& exe : {program, lum}) {
        const VersionInfo v = read_version(exe);
        EXPECT_EQ(v.file_version, version) << exe;
        EXPECT_EQ(v.product_version, version) << exe;
        // Only major.minor is built, so this matches only when KERNO_VERSION has exactly two
        // parts.
        EXPECT_EQ(std::to_string(v.major) + "." + std::to_string(v.minor), version) << exe;
    }
    EXPECT_EQ(read_version(program).original_name, "kerno-apk-proj-reader.exe");
    EXPECT_EQ(read_version(lum).original_name, "kerno-lum.exe");
    // The command line program must print its name, one space, the version and one newline, and
    // exit with 0.
    const kerno::test::CliRun run = kerno::test::run_cli(L"--version");
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.out, "kerno-lum " + version + "\n");
}
