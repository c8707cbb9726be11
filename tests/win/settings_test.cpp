// The packager's settings file in the real local application data folder of the prefix.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "project/settings_win.h"

namespace kerno {
namespace {

// The tests use the real settings location: SetUp moves an existing file aside and TearDown puts
// it back, so settings already there survive the run.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = settings_folder();
        ini = folder + "\\lum-quill-kerno-apk.ini";
        backup = ini + ".test-backup";
        // Keep a settings file that is already there and put it back afterwards.
        had_file = MoveFileExA(ini.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
        // CreateDirectoryA fails when the folder exists, so created_folder is true only for a
        // folder this fixture made, and only that one is removed.
        created_folder = CreateDirectoryA(folder.c_str(), nullptr) != 0;
    }
    void TearDown() override {
        // The test's file is deleted first, freeing the name for the backup and leaving the folder
        // empty for RemoveDirectoryA.
        DeleteFileA(ini.c_str());
        if (had_file) MoveFileExA(backup.c_str(), ini.c_str(), MOVEFILE_REPLACE_EXISTING);
        if (created_folder) RemoveDirectoryA(folder.c_str());
    }
    void write(const std::string& content) {
        // CREATE_ALWAYS truncates, so each write replaces the whole file; ASSERT_NE here returns
        // from write only, not from the test.
        HANDLE h = CreateFileA(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD put = 0;
        WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &put, nullptr);
        CloseHandle(h);
    }
    std::string folder, ini, backup;
    bool had_file = false, created_folder = false;
};

TEST_F(SettingsFile, FolderIsBelowLocalAppData) {
    char local[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local);
    EXPECT_EQ(folder, std::string(local) + "\\lum-quill-kerno-apk");
}

TEST_F(SettingsFile, ApkFolderValues) {
    // The case expects only the first 259 characters of this value back.
    const std::string long_value(300, 'x');
    const struct {
        const char* name;
        std::string content;
        std::string expected;
    } cases[] = {
        {"padded", "[Config]\r\napk_folder=   C:\\Kerno APK\\apk   \r\n", "C:\\Kerno APK\\apk"},
        {"300 characters", "[Config]\r\napk_folder=" + long_value + "\r\n", long_value.substr(0, 259)},
        {"no section", "apk_folder=C:\\apk\r\n[Other]\r\napk_folder=C:\\other\r\n", ""},
        {"no key", "[Config]\r\nlumka_folder=C:\\lumka\r\n", ""},
        {"other keys around", "[Config]\r\nlumka_folder=C:\\l\r\napk_folder=D:\\a\r\n", "D:\\a"},
    };
    // Each case rewrites the same file; SCOPED_TRACE labels any failure with the case name.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        write(k.content);
        EXPECT_EQ(read_apk_folder(), k.expected);
    }
}

TEST_F(SettingsFile, ApkFolderOutsideTheCodePage) {
    // A settings file in UTF-16 holds any folder name; it comes back as UTF-8.
    const std::wstring text = L"\xFEFF[Config]\r\napk_folder=C:\\\x041F\x0440\x043E\x0435\x043A\x0442\x044B \x6E38\x620F\r\n";
    // The wide string's raw bytes, starting with the 0xFEFF byte-order mark, are written as the
    // file, so it is UTF-16 (wchar_t is two bytes on Windows).
    write(std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
    EXPECT_EQ(read_apk_folder(), "C:\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\xD1\x8B \xE6\xB8\xB8\xE6\x88\x8F");
}

TEST_F(SettingsFile, NoFileGivesEmptyFolder) {
    // Makes sure no settings file exists at the path before reading.
    DeleteFileA(ini.c_str());
    EXPECT_EQ(read_apk_folder(), "");
}

TEST(FileExists, FilesFoldersAndNothing) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    // A known last-error value set before the calls lets the final check tell whether file_exists
    // changed it.
    SetLastError(1234);
    EXPECT_TRUE(file_exists(windows));  // a folder counts
    EXPECT_TRUE(file_exists(std::string(windows) + "\\system32\\kernel32.dll"));
    EXPECT_FALSE(file_exists(""));
    EXPECT_FALSE(file_exists("Q:\\no\\such\\drive.lum"));
    EXPECT_FALSE(file_exists(std::string(windows) + "\\no-such-file.lum"));
    EXPECT_EQ(GetLastError(), 1234u) << "file_exists left an error state behind";
}

}  // namespace
}  // namespace kerno
