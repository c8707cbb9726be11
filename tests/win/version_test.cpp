// Both programs' version resources and kerno-lum --version tell the same version.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win/win_support.h"

namespace {

using kerno::test::windows_path;

struct VersionInfo {
    std::string file_version, product_version, original_name;
    unsigned major = 0, minor = 0;
};

VersionInfo read_version(const std::string& exe) {
    VersionInfo v;
    DWORD ignored = 0;
    std::vector<char> data(GetFileVersionInfoSizeA(exe.c_str(), &ignored));
    if (data.empty() || !GetFileVersionInfoA(exe.c_str(), 0, static_cast<DWORD>(data.size()), data.data())) return v;
    const auto text = [&](const char* name) {
        char* value = nullptr;
        UINT length = 0;
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        return VerQueryValueA(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) && length
                   ? std::string(value)
                   : std::string();
    };
    v.file_version = text("FileVersion");
    v.product_version = text("ProductVersion");
    v.original_name = text("OriginalFilename");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
        v.major = HIWORD(fixed->dwFileVersionMS);
        v.minor = LOWORD(fixed->dwFileVersionMS);
    }
    return v;
}

// Runs the command and gives what it wrote to standard output.
std::string output_of(const std::string& command) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) return {};
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = write;
    start.hStdError = write;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::string line = command;
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &start, &process);
    CloseHandle(write);
    std::string out;
    if (started) {
        char buffer[256];
        DWORD n = 0;
        while (ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n) out.append(buffer, n);
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(read);
    return out;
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
        EXPECT_EQ(std::to_string(v.major) + "." + std::to_string(v.minor), version) << exe;
    }
    EXPECT_EQ(read_version(program).original_name, "kerno-apk-proj-reader.exe");
    EXPECT_EQ(read_version(lum).original_name, "kerno-lum.exe");
    EXPECT_EQ(output_of("\"" + lum + "\" --version"), "kerno-lum " + version + "\n");
}
