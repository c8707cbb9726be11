// Window texts, build-tree paths, kerno-lum.exe runs, the message pump, tooltip texts,
// scratch folders and the record of written files, shared by the Windows tests.
#include "tests/win/win_support.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <iterator>

#include "project/program_win.h"
#include "project/text_win.h"
#include "ui/canvas_win.h"

namespace kerno::test {

// Only Wine's ntdll exports this name, so a non-null address from GetProcAddress turns into true
// and a real Windows ntdll gives false.
bool under_wine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::string window_text(HWND window) {
    // The extra element leaves room for the terminator. GetWindowTextA returns the count it copied
    // without the terminator, so the resize drops it. An empty window text gives a one-element
    // buffer and then an empty string.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring window_text_wide(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string windows_path(std::string path) {
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::wstring cli_exe() { return utf8_to_wide(windows_path(KERNO_LUM_EXE)); }

HANDLE start_program(const std::wstring& program, const std::wstring& arguments, HANDLE output, DWORD flags) {
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = output;
    start.hStdError = output;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // The program is quoted so that a path with spaces stays one token, and the arguments follow
    // unquoted. CreateProcessW may write into the command line, so it gets this modifiable copy
    // and not a literal.
    std::wstring line = L"\"" + program + L"\" " + arguments;
    // Inheritance is TRUE so that the output handle reaches the child. Standard input is this
    // process's own.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &start, &process))
        return nullptr;
    // The thread handle is not needed and is closed at once. The caller owns the process handle it
    // gets back and must close it; wait_for does that.
    CloseHandle(process.hThread);
    return process.hProcess;
}

HANDLE start_cli(const std::wstring& arguments, HANDLE output, DWORD flags) {
    return start_program(cli_exe(), arguments, output, flags);
}

DWORD wait_for(HANDLE process) {
    DWORD status = 999;
    // The wait ends at 30 s either way, and the process is never ended here. The handle is closed
    // below, so the caller must not use it after this call.
    WaitForSingleObject(process, 30000);
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    return status;
}

CliRun run_program(const std::wstring& program, const std::wstring& arguments) {
    CliRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) return run;
    // Only the write end may be inherited, so the child holds no read end of its own.
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    HANDLE process = start_program(program, arguments, write, CREATE_NO_WINDOW);
    // This process's copy of the write end must be closed, or ReadFile would never see the pipe's
    // end and the loop below would block after the child exits.
    CloseHandle(write);
    if (process) {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n) run.out.append(buffer, n);
        run.status = wait_for(process);
    }
    CloseHandle(read);
    return run;
}

CliRun run_cli(const std::wstring& arguments) { return run_program(cli_exe(), arguments); }

TestConsole::TestConsole() {
    // Any console that is already attached is dropped first, since AllocConsole fails while one is
    // attached. On a failure output stays INVALID_HANDLE_VALUE.
    FreeConsole();
    if (!AllocConsole()) return;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // The handle is opened inheritable, so it can be passed as the output of start_program.
    output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output, &info);
    DWORD cleared = 0;
    // The width is cast to DWORD before it is multiplied, so the count of cells is computed in 32
    // bits. An 80 × 300 buffer, for example, clears 24000 cells.
    FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y, {0, 0}, &cleared);
    SetConsoleCursorPosition(output, {0, 0});
}

TestConsole::~TestConsole() {
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    FreeConsole();
}

std::wstring TestConsole::read(int x, int y, std::size_t count) const {
    std::wstring text(count, L'\0');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(output, text.data(), static_cast<DWORD>(count),
                                {static_cast<SHORT>(x), static_cast<SHORT>(y)}, &got);
    // Near the end of the buffer got can be less than count. With no console got stays 0 and the
    // text is empty.
    text.resize(got);
    return text;
}

bool pump_messages_until(const std::function<bool()>& done, DWORD limit_ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done()) return true;
        // The unsigned subtraction stays correct when GetTickCount wraps. The queue is drained and
        // done() is checked before the limit, so even a limit of 0 makes one full pass.
        const DWORD spent = GetTickCount() - start;
        if (spent >= limit_ms) return false;
        // Wakes for the next message (or at the limit) rather than after a fixed sleep.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, limit_ms - spent, QS_ALLINPUT);
    }
}

void pump_messages() {
    // The high word of GetQueueStatus lists the kinds of messages now in the queue, and zero means
    // it is empty.
    pump_messages_until([] { return HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0; }, 200);
}

std::wstring tooltip_text_wide(HWND tooltip, HWND control) {
    if (!tooltip || !control) return L"";
    // The buffer starts as all zeros, so when no tool matches, find gives 0 and the result is
    // empty.
    std::wstring text(32768, L'\0');  // as long as any path
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // A tool is found by the pair of its window and its id. This asks for the tool whose id is the
    // control's handle, on the control's parent.
    ti.hwnd = GetParent(control);
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.lpszText = text.data();
    SendMessageW(tooltip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&ti));
    text.resize(text.find(L'\0'));
    return text;
}

std::string tooltip_text(HWND tooltip, HWND control) {
    return wide_to_ansi(tooltip_text_wide(tooltip, control), CP_ACP);
}

std::vector<HWND> thread_windows(std::string_view class_name, HWND owner) {
    struct Search {
        std::string class_name;
        HWND owner;
        std::vector<HWND> found;
    } search{std::string(class_name), owner, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM into) -> BOOL {
            auto* s = reinterpret_cast<Search*>(into);
            // Class names of 64 characters or more are cut short, so they never equal a longer
            // class_name.
            char cls[64] = {};
            GetClassNameA(w, cls, sizeof cls);
            if (lstrcmpiA(cls, s->class_name.c_str()) == 0 && (!s->owner || GetWindow(w, GW_OWNER) == s->owner))
                s->found.push_back(w);
            // Returning TRUE keeps the enumeration going to collect every match.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND owned_dialog(HWND owner) {
    // Only the first visible match, in enumeration order, is returned.
    for (HWND w : thread_windows("#32770", owner))
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

namespace {

struct DialogWatch {
    HWND owner;
    // The answer is held by reference, so it is valid only during answer_owned_dialog. The timer
    // window is destroyed before that function returns.
    const std::function<void(HWND)>& answer;
    bool seen = false;
};

void CALLBACK look_for_dialog(HWND timer_window, UINT, UINT_PTR timer, DWORD) {
    auto* watch = reinterpret_cast<DialogWatch*>(GetWindowLongPtrA(timer_window, GWLP_USERDATA));
    const HWND dialog = watch ? owned_dialog(watch->owner) : nullptr;
    if (!dialog) return;
    // The timer is killed before answer runs, so a message loop that answer pumps while it closes
    // the dialog cannot start a second look.
    KillTimer(timer_window, timer);
    watch->seen = true;
    watch->answer(dialog);
}

}  // namespace

bool answer_owned_dialog(HWND owner, const std::function<void(HWND)>& answer, const std::function<void()>& open) {
    DialogWatch watch{owner, answer};
    // A message-only window: the dialog's own message loop dispatches its timer.
    const HWND timer_window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                              GetModuleHandleA(nullptr), nullptr);
    // The pointer is stored before the timer starts, so the first tick finds the watch.
    SetWindowLongPtrA(timer_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&watch));
    SetTimer(timer_window, 1, 100, look_for_dialog);
    // open blocks in the dialog's modal loop, and that loop dispatches the ticks to
    // look_for_dialog. If the dialog never appears, seen stays false.
    open();
    DestroyWindow(timer_window);  // and its timer
    return watch.seen;
}

ScreenShot screen_shot(HWND window) {
    ScreenShot shot;
    RECT r{};
    if (!GetWindowRect(window, &r)) return shot;
    shot.width = r.right - r.left;
    shot.height = r.bottom - r.top;
    const BITMAPINFO bi = top_down_dib(shot.width, shot.height);
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        // The copy is taken from the screen's DC, so whatever covers the window is captured too.
        BitBlt(memory, 0, 0, shot.width, shot.height, screen, r.left, r.top, SRCCOPY);
        SelectObject(memory, old);
        const auto* p = static_cast<const std::uint32_t*>(bits);
        shot.pixels.assign(p, p + static_cast<std::size_t>(shot.width) * shot.height);
        // The top byte is cleared so that two shots compare by colour alone. A 100 × 50 window
        // gives 5000 such values.
        for (std::uint32_t& px : shot.pixels) px &= 0xFFFFFF;
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

int screen_dpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

std::optional<LONG> known_char_height(int points, int dpi) {
    static constexpr int POINTS[] = {6, 7, 8, 9, 12};
    static constexpr struct {
        int dpi;
        LONG heights[5];
    } KNOWN[] = {
        {96, {-8, -9, -11, -12, -16}},     // 8 points: 10.67
        {120, {-10, -12, -13, -15, -20}},  // 7 points: 11.67, 8 points: 13.33
        {144, {-12, -14, -16, -18, -24}},
        {168, {-14, -16, -19, -21, -28}},  // 7 points: 16.33, 8 points: 18.67
        {192, {-16, -19, -21, -24, -32}},  // 7 points: 18.67, 8 points: 21.33
        {480, {-40, -47, -53, -60, -80}},  // 7 points: 46.67, 8 points: 53.33
    };
    for (const auto& row : KNOWN)
        for (std::size_t i = 0; i < std::size(POINTS); ++i)
            if (row.dpi == dpi && POINTS[i] == points) return row.heights[i];
    return std::nullopt;
}

std::string scratch_folder(const std::string& name) {
    char temp[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("TEMP", temp, sizeof temp);
    // GetEnvironmentVariableA returns 0 when TEMP is unset and the needed size when the buffer is
    // too small, so either case falls back to the fixed folder.
    std::string folder = (n > 0 && n < sizeof temp ? std::string(temp, n) : std::string("C:\\windows\\temp")) +
                         "\\kerno-preview-tests";
    // A failure such as an existing folder is ignored, and an existing folder is used as it is.
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

namespace {

namespace fs = std::filesystem;

struct Watched {
    std::wstring folder;
    bool deep;
};

std::wstring known_folder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    // If the call fails the zeroed buffer stays, and the result is an empty path.
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

std::vector<Watched> watched_folders() {
    wchar_t temp[MAX_PATH] = {};
    GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
    // The order of this list matters, because files_written_since pairs each folder with the
    // record's map at the same index. An unset TEMP gives an empty folder name.
    return {{temp, true},
            {known_folder(CSIDL_LOCAL_APPDATA), true},
            {utf8_to_wide(program_folder_utf8()), false},
            {fs::current_path().wstring(), false}};
}

std::map<std::wstring, FileRecord::Stamp> list_files(const Watched& w) {
    std::map<std::wstring, FileRecord::Stamp> files;
    // The error_code overloads keep a file that vanishes mid-walk from throwing.
    const auto add = [&files](const fs::directory_entry& entry) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored))
            files[entry.path().wstring()] = {entry.file_size(ignored), entry.last_write_time(ignored)};
    };
    std::error_code e;
    // Any error from the iterator ends the walk, and the files collected so far are kept.
    if (w.deep) {
        for (fs::recursive_directory_iterator it(w.folder, fs::directory_options::skip_permission_denied, e), end;
             !e && it != end; it.increment(e))
            add(*it);
    } else {
        for (fs::directory_iterator it(w.folder, e), end; !e && it != end; it.increment(e)) add(*it);
    }
    return files;
}

}  // namespace

FileRecord record_files() {
    FileRecord record;
    for (const Watched& w : watched_folders()) record.folders.push_back(list_files(w));
    Sleep(20);  // a file rewritten from now on gets a later time than the record holds
    return record;
}

std::vector<std::string> files_written_since(const FileRecord& before, const std::vector<std::string>& expected) {
    std::vector<std::wstring> allowed;
    for (const std::string& path : expected) allowed.push_back(utf8_to_wide(path));
    std::vector<std::string> written;
    const std::vector<Watched> watched = watched_folders();
    for (std::size_t i = 0; i < watched.size() && i < before.folders.size(); ++i)
        for (const auto& [name, stamp] : list_files(watched[i])) {
            // Expected paths match only when they are spelled exactly as the walk gives them.
            if (std::find(allowed.begin(), allowed.end(), name) != allowed.end()) continue;
            const auto was = before.folders[i].find(name);
            // A file that is new, or whose size or write time changed, is reported. A deleted file
            // is not.
            if (was == before.folders[i].end() || was->second != stamp) written.push_back(wide_to_utf8(name));
        }
    return written;
}

}  // namespace kerno::test
