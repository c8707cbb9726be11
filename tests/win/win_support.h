// Helpers shared by the Windows tests: window texts, build-tree paths as Wine names them,
// runs of kerno-lum.exe, the one message pump (until a condition, within a time limit),
// tooltip texts read without creating anything, scratch folders, and a record of the files
// in the folders where a stray write would land.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kerno::test {

// True in a process that runs under Wine (its ntdll exports wine_get_version).
bool under_wine();

// The window's whole text, in the ANSI code page or in UTF-16.
std::string window_text(HWND window);
std::wstring window_text_wide(HWND window);

// A path of the build tree (as CMake gives it) as Wine names it: the Unix root is drive Z:.
std::string windows_path(std::string path);
// The build tree's kerno-lum.exe.
std::wstring cli_exe();

// What a run of kerno-lum.exe (or another program) gave: its exit status (999 when it did
// not start or end) and its standard output and error together.
struct CliRun {
    DWORD status = 999;
    std::string out;
};
// Starts the program with the arguments (wide), its standard output and error on output,
// with the process creation flags; gives the process (nullptr when it did not start).
HANDLE start_program(const std::wstring& program, const std::wstring& arguments, HANDLE output, DWORD flags);
// The same for kerno-lum.exe.
HANDLE start_cli(const std::wstring& arguments, HANDLE output, DWORD flags);
// Waits for the process to end (at most 30 s) and closes it; gives its exit status.
DWORD wait_for(HANDLE process);
// Runs the program with the arguments, its output read through a pipe.
CliRun run_program(const std::wstring& program, const std::wstring& arguments);
// The same for kerno-lum.exe.
CliRun run_cli(const std::wstring& arguments);

// A console of this process's own for one test (any earlier one is left), and its screen
// buffer, inheritable, cleared, the cursor at the top left; freed with the object.
struct TestConsole {
    HANDLE output = INVALID_HANDLE_VALUE;
    TestConsole();
    ~TestConsole();
    TestConsole(const TestConsole&) = delete;
    TestConsole& operator=(const TestConsole&) = delete;
    // The characters of the screen buffer from (x, y) on, count of them (rows run on).
    std::wstring read(int x, int y, std::size_t count) const;
};

// Dispatches this thread's messages until done() holds, checked after every batch, or
// until limit_ms have passed; waits for messages in between instead of sleeping (as Wine's
// own tests do). Returns whether done() held.
bool pump_messages_until(const std::function<bool()>& done, DWORD limit_ms = 5000);
// Lets the pending messages run: pumps until the queue is empty, at most 200 ms.
void pump_messages();

// The text that the tooltip control holds for control, in UTF-16 (read in full: the ANSI
// message stops at 80 characters) or in the ANSI code page. Empty when tooltip is none or
// holds no tool for control. Only reads: no tooltip control is made.
std::wstring tooltip_text_wide(HWND tooltip, HWND control);
std::string tooltip_text(HWND tooltip, HWND control);

// The windows of this thread of the class (case ignored), of any owner (owner nullptr) or
// owned by owner, in the order the system lists them.
std::vector<HWND> thread_windows(std::string_view class_name, HWND owner = nullptr);
// The visible dialog box (#32770: the file dialog, a message box) that owner owns on this
// thread, or nullptr.
HWND owned_dialog(HWND owner);
// Runs open (which shows a modal dialog owned by owner: the file dialog, a message box) and
// meanwhile looks for that dialog every 100 ms; the first time it is there, answer gets it
// (to read it, fill it, close it). True when the dialog was seen. A timer of a window of its
// own carries the look, so no state outlives the call.
bool answer_owned_dialog(HWND owner, const std::function<void(HWND dialog)>& answer,
                         const std::function<void()>& open);

// The pixels of the screen where window lies (frame included), row by row, as the display
// shows them now (0x00RRGGBB): what a person sees, not what the window would paint.
struct ScreenShot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const ScreenShot&) const = default;
};
ScreenShot screen_shot(HWND window);

// The resolution of the screen this process was started with (LOGPIXELSY).
int screen_dpi();
// The character height (LOGFONT's lfHeight: negative, without internal leading) of a font
// of the given points at dpi, from a table worked by hand (points x dpi / 72, to the nearest
// pixel); nothing for a pair the table lacks.
std::optional<LONG> known_char_height(int points, int dpi);

// A new empty folder below TEMP for one test's files.
std::string scratch_folder(const std::string& name);

// Every file of the folders where a program could leave a stray file: TEMP and the
// profile's local application data (each with everything below it), the program's own
// folder and the current folder; with each file's size and last write time. (The
// profile's other folders are not walked: under Wine some of them link to the whole home
// folder.)
struct FileRecord {
    using Stamp = std::pair<std::uintmax_t, std::filesystem::file_time_type>;
    std::vector<std::map<std::wstring, Stamp>> folders;
};
FileRecord record_files();
// The files (UTF-8 paths) that are new or changed since before, except the paths in
// expected (UTF-8).
std::vector<std::string> files_written_since(const FileRecord& before, const std::vector<std::string>& expected = {});

}  // namespace kerno::test
