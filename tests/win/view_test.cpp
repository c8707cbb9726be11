// The working window in process: opening, showing, converting and the clipboard, with the
// file dialog and message boxes answered through the test session's own dialogs.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/build_script.h"
#include "project/file_io.h"
#include "project/program_win.h"
#include "project/text.h"
#include "project/text_win.h"
#include "project/value_lists.h"
#include "tests/unit/fixture.h"
#include "tests/win/preview_support.h"
#include "ui/canvas_win.h"
#include "ui/controls.h"
#include "ui/tooltip_win.h"
#include "ui/window_win.h"
#include "view/dialogs_win.h"
#include "view/session.h"
#include "view/view_win.h"

namespace kerno {
namespace {

using fixture::lum_bytes;
using fixture::read_file_or_empty;
using fixture::write_file;
using test::canvas_pixel;
using test::window_text;
using test::window_text_wide;

std::optional<std::wstring> clipboard_text() {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

std::wstring wide(std::string_view utf8) { return utf8_to_wide(utf8); }

// A name no ANSI code page holds: Cyrillic and CJK.
constexpr const char* FOREIGN_FOLDER = "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\xD1\x8B \xE6\xB8\xB8\xE6\x88\x8F";  // "Проекты 游戏"
constexpr const char* FOREIGN_STEM = "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0 \xE6\xB8\xB8\xE6\x88\x8F";  // "игра 游戏"

// Writes bytes at a UTF-8 path (the fixture's writer takes ANSI paths only).
void write_utf8_path(const std::string& path, const std::string& bytes) {
    std::string reason;
    ASSERT_TRUE(write_file_atomic(path, bytes, reason)) << path << ": " << reason;
}
std::string read_utf8_path(const std::string& path) {
    std::string bytes, reason;
    return read_file(path, bytes, reason) ? bytes : std::string();
}

// The drop the shell hands over: a DROPFILES header and a double-NUL-ended list of wide paths.
HDROP make_drop(const std::vector<std::string>& paths) {
    std::wstring list;
    for (const std::string& p : paths) list += wide(p) + L'\0';
    list += L'\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    memcpy(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// The main window with the real handler, on a session of the test's own whose dialogs the
// test answers: the file dialog with `answer`, message boxes recorded in `messages`.
class View : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::scratch_folder(std::string("view-") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        start_session();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        DestroyWindow(window);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A new session, its dialogs answered by the test, in a new window.
    void start_session() {
        session = Session{};
        session.permission_names = make_permission_names();
        session.dialogs.open_file = [this](const OpenFileRequest& r) {
            requests.push_back(r);
            return answer;
        };
        session.dialogs.message = [this](const MessageRequest& m) {
            messages.push_back(m);
            return IDOK;
        };
        window = create_session_window(nullptr, session);
    }

    HWND item(int id) const { return GetDlgItem(window, id); }
    // The tooltip text of the control id, as the window's own tooltip control holds it.
    std::string tip(int id) const { return test::tooltip_text(window_tooltip(window), item(id)); }
    void command(int id, int code = 0) {
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(item(id)));
    }
    // Writes a project file and opens it through the folder button.
    std::string open(const Project& p, const std::string& name = "project.lum", std::uint8_t revision = 3) {
        const std::string path = folder + "\\" + name;
        write_file(path, lum_bytes(p, revision));
        return open_path(path);
    }
    std::string open_path(const std::string& path) {
        answer = path;
        command(IDC_OPEN_PROJECT, BN_CLICKED);
        return path;
    }
    // Drops the files on the window as the shell does (a posted WM_DROPFILES) and pumps
    // until the window has taken the drop.
    void drop(const std::vector<std::string>& paths) {
        PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(make_drop(paths)), 0);
        MSG queued;
        EXPECT_TRUE(test::pump_messages_until(
            [&] { return !PeekMessageA(&queued, window, WM_DROPFILES, WM_DROPFILES, PM_NOREMOVE); }))
            << "the drop was never taken";
    }
    bool checked(int id) const { return SendMessageA(item(id), BM_GETCHECK, 0, 0) != BST_UNCHECKED; }
    std::vector<std::string> window_texts() const {
        std::vector<std::string> texts;
        for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) texts.push_back(window_text(c));
        return texts;
    }
    std::string expected_script() const {
        const std::string program = program_folder_utf8();
        return build_script(session.project, {session.apk_folder, session.permission_names, program, system_codepage()});
    }

    Session session;
    HWND window = nullptr;
    std::string folder;
    std::optional<std::string> answer;
    std::vector<OpenFileRequest> requests;
    std::vector<MessageRequest> messages;
};

TEST_F(View, OpenDialogRequest) {
    answer.reset();
    command(IDC_OPEN_PROJECT, BN_CLICKED);
    session.apk_folder = "C:\\Kerno\\apk";
    command(IDC_OPEN_PROJECT, 1);  // a double click opens too
    command(IDC_OPEN_PROJECT, 5);  // other notifications do not
    ASSERT_EQ(requests.size(), 2u);
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    const OpenFileRequest& r = requests[0];
    EXPECT_EQ(r.owner, window);
    EXPECT_EQ(r.title, "Open QUILL! project");
    EXPECT_EQ(r.initial_folder, current);
    EXPECT_EQ(r.filter_name, "LUM-QUILL! Project");
    EXPECT_EQ(r.filter_pattern, "*.lum");
    EXPECT_EQ(r.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER));
    EXPECT_EQ(r.offset_x, 40);
    EXPECT_EQ(requests[1].initial_folder, "C:\\Kerno\\apk");
    // Cancelled: nothing shown, nothing asked.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window_text(item(IDC_PROJECT_PATH)), "<no project open>");
    EXPECT_FALSE(IsWindowEnabled(item(IDC_CONVERT)));
}

TEST_F(View, FullProjectShowsEverySetting) {
    Project p = fixture::full_project();
    const std::string icon = folder + "\\icon.bmp";
    test::write_solid_bmp(icon, 8, 8, RGB(200, 30, 30));
    set_text(p, Field::icon_file, icon);
    const std::string path = open(p);
    ASSERT_TRUE(messages.empty());

    // Every control's text: the creation captions except the ones the project fills.
    std::map<int, std::string> expected;
    for (const ControlSpec& c : main_window_controls(session.permission_names)) expected[c.id] = c.caption;
    expected[IDC_PROJECT_PATH] = path;
    expected[IDC_PROJECT_REVISION] = "Project format rev.3";
    const struct {
        int id;
        Field field;
    } values[] = {{IDC_APP_NAME, Field::app_name},         {IDC_VERSION_NAME, Field::version_name},
                  {IDC_MAIN_PROGRAM, Field::main_program}, {IDC_APP_FOLDER, Field::app_folder},
                  {IDC_PACKAGE_NAME, Field::package_name}, {IDC_VERSION_CODE, Field::version_code},
                  {IDC_CONSOLE_TITLE, Field::console_title}, {IDC_INPUT_PROMPT, Field::input_prompt},
                  {IDC_CERTIFICATE, Field::certificate_file}};
    for (const auto& v : values) {
        expected[v.id] = get_text(p, v.field);
        EXPECT_FALSE(expected[v.id].empty()) << "the example leaves " << v.id << " empty";
    }
    for (const auto& [id, text] : expected) EXPECT_EQ(window_text(item(id)), text) << "control " << id;
    EXPECT_TRUE(IsWindowEnabled(item(IDC_CONVERT)));

    for (int id : {IDC_ADVANCED, IDC_ENCRYPT_PROGRAM, IDC_HARDWARE_ACCELERATION, IDC_CREATE_DATA_DIR,
                   IDC_CREATE_DATABASES_DIR, IDC_START_AT_BOOT})
        EXPECT_TRUE(checked(id)) << id;
    for (int i = 0; i < 21; ++i) {
        // Flag 8 holds 2: passed on as it is, so the box is not clear.
        const bool on = i == 0 || i == 1 || i == 6 || i == 7 || i == 8 || i == 17 || i == 19;
        EXPECT_EQ(checked(IDC_PERMISSION_FIRST + i), on) << "permission " << i;
    }

    const struct {
        const char* text;
        bool selected;
    } items[] = {{"lum-quill/data/ships.png", true},           {"lum-quill/data/music/theme.mp3", false},
                 {"lum-quill/databases/prices.db", true},      {"lum-quill/data/save.DB", false},
                 {"lum-quill/source/market.bas", false},       {"lum-quill/trader/data/config.txt", true},
                 {"lum-quill/extra/readme.txt", true}};
    HWND list = item(IDC_RESOURCES);
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 7);
    for (int i = 0; i < 7; ++i) {
        char text[256] = {};
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, items[i].text);
        EXPECT_EQ(SendMessageA(list, LB_GETSEL, i, 0) > 0, items[i].selected) << i;
    }

    EXPECT_EQ(tip(IDC_PROJECT_PATH), path);
    EXPECT_EQ(tip(IDC_MAIN_PROGRAM), get_text(p, Field::main_program));
    EXPECT_EQ(tip(IDC_RESOURCES), "7 resource files (4 to be copied to SD-Card)");
    EXPECT_EQ(tip(IDC_CERTIFICATE), get_text(p, Field::certificate_file));
    EXPECT_EQ(tip(IDC_ICON_PREVIEW), icon);

    // The path turns dark green once a project is shown.
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageA(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(item(IDC_PROJECT_PATH)));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 100, 0));
    EXPECT_EQ(GetBkColor(dc), RGB(237, 255, 240));
    DeleteDC(dc);

    // The icon file is drawn (red), not the built-in picture.
    EXPECT_EQ(canvas_pixel(item(IDC_ICON_PREVIEW), 30, 30), RGB(200, 30, 30));

    // A missing icon afterwards shows the built-in one and keeps the earlier tooltip.
    set_text(p, Field::icon_file, folder + "\\missing.png");
    set_text(p, Field::certificate_file, "");
    open(p, "second.lum");
    EXPECT_EQ(tip(IDC_ICON_PREVIEW), icon);
    EXPECT_NE(canvas_pixel(item(IDC_ICON_PREVIEW), 30, 30), RGB(200, 30, 30));
    EXPECT_EQ(window_text(item(IDC_CERTIFICATE)), "<the one by default>");
    EXPECT_EQ(tip(IDC_CERTIFICATE), "");
    EXPECT_EQ(get_text(session.project, Field::certificate_file), "");
}

TEST_F(View, NonAdvancedProjectGetsDefaultLookAndFeel) {
    Project p = fixture::minimal_project();
    set_int(p, Field::console_font_size, 3);
    set_text(p, Field::splash_color, "000000");
    set_text(p, Field::console_back_color, "0xff112233");
    set_int(p, Field::splash_time_ms, 4000);
    p.resources = {"1lum-quill/data/a.png", "0lum-quill/data/", "0lum-quill/data/b.db", "", "/"};
    open(p);
    EXPECT_EQ(get_int(session.project, Field::console_font_size), 2);
    EXPECT_EQ(get_text(session.project, Field::splash_color), "FFFFFF");
    EXPECT_EQ(get_text(session.project, Field::console_back_color), "0xffffffff");
    EXPECT_EQ(get_int(session.project, Field::splash_time_ms), 4000);
    EXPECT_FALSE(checked(IDC_ADVANCED));
    // Folders are skipped; an empty entry is a file with an empty name, not selected.
    HWND list = item(IDC_RESOURCES);
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_GT(SendMessageA(list, LB_GETSEL, 0, 0), 0);
    EXPECT_EQ(tip(IDC_RESOURCES), "3 resource files (1 to be copied to SD-Card)");
}

TEST_F(View, RevisionTwoAndSeven) {
    Project p = fixture::full_project();
    set_int(p, Field::encrypt_program, 1);
    open(p, "rev2.lum", 2);
    EXPECT_EQ(window_text(item(IDC_PROJECT_REVISION)), "Project format rev.2");
    EXPECT_TRUE(checked(IDC_ENCRYPT_PROGRAM));
    EXPECT_EQ(get_int(session.project, Field::splash_time_ms), 1500);

    open(p, "rev7.lum", 7);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window_text(item(IDC_PROJECT_REVISION)), "Project format rev.7");
    EXPECT_EQ(window_text(item(IDC_APP_NAME)), "");
    EXPECT_EQ(window_text(item(IDC_CERTIFICATE)), "<the one by default>");
    EXPECT_FALSE(checked(IDC_ENCRYPT_PROGRAM));
    EXPECT_FALSE(checked(IDC_PERMISSION_FIRST));
    EXPECT_EQ(SendMessageA(item(IDC_RESOURCES), LB_GETCOUNT, 0, 0), 7) << "entries are read before the revision";
}

TEST_F(View, CancelledOrRefusedFileChangesNothing) {
    const std::string good = open(fixture::full_project());
    const std::vector<std::string> shown = window_texts();
    const Project before = session.project;

    answer.reset();
    command(IDC_OPEN_PROJECT);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window_texts(), shown);

    const std::string bad = folder + "\\bad.lum";
    write_file(bad, "KLUM\x05");
    open_path(bad);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Illegal .lum file!\r\rNot a Kerno APK project...");
    EXPECT_EQ(messages[0].caption, "Kerno APK Project Reader");
    EXPECT_EQ(messages[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
    EXPECT_EQ(messages[0].owner, window);
    EXPECT_EQ(window_texts(), shown);
    EXPECT_EQ(session.project_path, good);
    EXPECT_EQ(session.project.main.bytes, before.main.bytes);
    EXPECT_EQ(session.project.resources, before.resources);
    EXPECT_TRUE(IsWindowEnabled(item(IDC_CONVERT)));

    // Converting now writes the shown project's script beside it, nothing beside the bad one.
    command(IDC_CONVERT);
    EXPECT_EQ(read_file_or_empty(folder + "\\project.xml"), expected_script());
    EXPECT_FALSE(std::filesystem::exists(folder + "\\bad.xml"));

    // A refused file before any project leaves the creation state.
    DestroyWindow(window);
    start_session();
    open_path(bad);
    EXPECT_EQ(window_text(item(IDC_PROJECT_PATH)), "<no project open>");
    EXPECT_FALSE(IsWindowEnabled(item(IDC_CONVERT)));
}

TEST_F(View, DroppedFileOpensAsTheDialogWouldAndSeveralOpenTheFirst) {
    EXPECT_TRUE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    const std::string full = open(fixture::full_project(), "full.lum");
    const std::vector<std::string> shown_by_dialog = window_texts();
    const std::string minimal = open(fixture::minimal_project(), "minimal.lum");
    const std::size_t asked = requests.size();

    drop({full, minimal});
    EXPECT_EQ(requests.size(), asked);  // no file dialog
    EXPECT_EQ(session.project_path, full);
    EXPECT_EQ(session.project_file, full);
    EXPECT_EQ(window_texts(), shown_by_dialog);
    EXPECT_TRUE(messages.empty());

    // A refused file: the dialog's one message, and nothing changes.
    const std::string bad = folder + "\\bad.lum";
    write_file(bad, "KLUM");
    drop({bad});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Illegal .lum file!\r\rNot a Kerno APK project...");
    EXPECT_EQ(messages[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
    EXPECT_EQ(session.project_path, full);
    EXPECT_EQ(window_texts(), shown_by_dialog);

    // A name without the extension reads the .lum file beside it, as a typed name would.
    drop({folder + "\\minimal"});
    EXPECT_EQ(session.project_path, folder + "\\minimal");
    EXPECT_EQ(session.project_file, minimal);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(View, ConvertWritesTheScriptAndSaysSo) {
    session.apk_folder = "C:\\Kerno APK\\apk";
    open(fixture::full_project(), "game.lum");
    command(IDC_CONVERT);
    const std::string script_path = folder + "\\game.xml";
    const std::string script = read_file_or_empty(script_path);
    EXPECT_EQ(script, expected_script());
    EXPECT_NE(script.find("<set_local_folder path=\"C:\\Kerno APK\\apk\" />\r\n"), std::string::npos);
    EXPECT_NE(script.find(program_folder_utf8() + "tools\\Quill.apk"), std::string::npos);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "plexapk XML correctly produced:\r\r" + script_path);
    EXPECT_EQ(messages[0].caption, "kerno-apk-proj-reader");
    // The success box, bit group by bit group (8256 = 0x2040): an OK button alone
    // (MB_OK, 0x0), the information icon (MB_ICONINFORMATION, 0x40), modal to the whole
    // task (MB_TASKMODAL, 0x2000), and no other bit (default button, options).
    const UINT style = messages[0].style;
    EXPECT_EQ(style & MB_TYPEMASK, 0x0u) << std::hex << style;
    EXPECT_EQ(style & MB_ICONMASK, 0x40u) << std::hex << style;
    EXPECT_EQ(style & MB_MODEMASK, 0x2000u) << std::hex << style;
    EXPECT_EQ(style & ~static_cast<UINT>(MB_TYPEMASK | MB_ICONMASK | MB_MODEMASK), 0u) << std::hex << style;
    EXPECT_EQ(messages[0].owner, window);

    // The same again overwrites it with the same bytes.
    command(IDC_CONVERT);
    EXPECT_EQ(read_file_or_empty(script_path), script);
}

TEST_F(View, ConvertWritesWhatKernoLumWritesWhateverWasShown) {
    // Not advanced, with look-and-feel values the display defaults replace: the splash off
    // and a splash picture. With the defaults applied at load, as kerno-lum applies them,
    // the splash is on and its picture is copied; showing the project changes nothing.
    session.apk_folder = "C:\\Kerno APK\\apk";
    Project p = fixture::minimal_project();
    set_int(p, Field::advanced, 0);
    set_int(p, Field::splash_display, 0);
    set_text(p, Field::splash_image, "lum-quill/data/splash.png");
    set_int(p, Field::console_font_size, 4);
    const std::string project = open(p, "look.lum");
    ASSERT_TRUE(messages.empty());
    EXPECT_EQ(get_int(session.project, Field::splash_display), 1) << "defaults not applied at load";
    const Project loaded = session.project;
    show_project(window, std::as_const(session));  // takes the session read-only
    EXPECT_EQ(session.project.main.bytes, loaded.main.bytes);
    command(IDC_CONVERT);
    const std::string script = read_file_or_empty(folder + "\\look.xml");
    EXPECT_NE(script.find("splash.png"), std::string::npos) << "the display defaults did not reach the script";

    std::string program_folder = program_folder_utf8();
    program_folder.pop_back();  // a backslash before the closing quote would escape it
    const std::string cli_script = folder + "\\cli.xml";
    const test::CliRun cli = test::run_cli(wide("convert \"" + project + "\" --apk-folder \"" + session.apk_folder +
                                                "\" --program-folder \"" + program_folder + "\" --output \"" +
                                                cli_script + "\""));
    ASSERT_EQ(cli.status, 0u) << cli.out;
    EXPECT_EQ(read_file_or_empty(cli_script), script);
}

TEST_F(View, ScriptPathFollowsTheFileActuallyRead) {
    // Choosing "x.xml" reads "x.xml.lum"; the script goes to "x.xml.xml", never over "x.xml".
    const std::string chosen = folder + "\\x.xml";
    write_file(chosen, "keep me");
    write_file(chosen + ".lum", lum_bytes(fixture::minimal_project()));
    open_path(chosen);
    ASSERT_TRUE(messages.empty());
    EXPECT_EQ(window_text(item(IDC_PROJECT_PATH)), chosen);
    command(IDC_CONVERT);
    EXPECT_EQ(read_file_or_empty(chosen), "keep me");
    EXPECT_EQ(read_file_or_empty(chosen + ".xml"), expected_script());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "plexapk XML correctly produced:\r\r" + chosen + ".xml");
}

TEST_F(View, UnwritableScriptIsAnErrorAndTheOldOneStays) {
    const std::string project = open(fixture::minimal_project(), "locked.lum");
    const std::string script_path = folder + "\\locked.xml";
    write_file(script_path, "old script");
    // Another program holds the old script open without sharing it.
    HANDLE lock = CreateFileA(script_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    command(IDC_CONVERT);
    CloseHandle(lock);
    EXPECT_EQ(read_file_or_empty(script_path), "old script");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Kerno APK Project Reader");
    EXPECT_EQ(messages[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
    EXPECT_EQ(messages[0].text.find("plexapk XML correctly produced"), std::string::npos);
    EXPECT_NE(messages[0].text.find(script_path), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find("(error "), std::string::npos) << "no reason given: " << messages[0].text;

    // The project's folder gone: an error again, and no stray file.
    messages.clear();
    std::filesystem::remove_all(folder);
    command(IDC_CONVERT);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(View, ClicksPutTextsOnTheClipboard) {
    Project p = fixture::full_project();
    set_text(p, Field::app_name, "Caf\xE9 \x80");  // code page 1252: e acute, euro sign
    const std::string path = open(p);

    const struct {
        int id;
        int code;
        std::wstring expected;
    } clicks[] = {
        {IDC_APP_NAME, STN_CLICKED, L"Caf\u00E9 \u20AC"},
        {IDC_PROJECT_PATH, STN_CLICKED, wide(ansi_to_utf8(path, 1252))},
        {IDC_PACKAGE_NAME, STN_DBLCLK, L"com.example.trader"},
        {IDC_ADVANCED, BN_CLICKED, L"Advanced:"},
        {IDC_PERMISSION_FIRST + 5, BN_CLICKED, L"Access location extra "},
        {IDC_APP_NAME_CAPTION, 0, L"Name"},
        {IDC_ICON_PREVIEW, STN_CLICKED, L"C:\\work\\trader\\icon.png"},
        {IDC_SPLASH_PREVIEW, STN_CLICKED, L""},
        {IDC_RESOURCES, LBN_SELCHANGE, wide(resource_copy_list(session.project, 1252))},
        {IDC_RESOURCES, LBN_DBLCLK, wide(resource_copy_list(session.project, 1252))},
    };
    for (const auto& k : clicks) {
        put_on_clipboard(window, "marker");
        command(k.id, k.code);
        EXPECT_EQ(clipboard_text(), k.expected) << "control " << k.id;
    }
    EXPECT_NE(clipboard_text()->find(L"<copy_file source=\"lum-quill/databases/prices.db\" target=\"assets/trader/databases\" />\r\n"),
              std::wstring::npos);
    // A click copies, it does not change the record.
    EXPECT_EQ(get_int(session.project, Field::advanced), 1);

    // Enter and Escape name no control, and focus moving into or out of the list asks for
    // nothing: the clipboard keeps its content.
    const struct {
        int id;
        int code;
    } keeps[] = {{IDOK, BN_CLICKED}, {IDCANCEL, BN_CLICKED}, {IDC_RESOURCES, LBN_SETFOCUS},
                 {IDC_RESOURCES, LBN_KILLFOCUS}};
    for (const auto& k : keeps) {
        put_on_clipboard(window, "marker");
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(k.id, k.code), k.id == IDC_RESOURCES ? reinterpret_cast<LPARAM>(item(k.id)) : 0);
        EXPECT_EQ(clipboard_text(), L"marker") << "command " << k.id << ", notification " << k.code;
    }
    // The same through the real focus moving: into the list and out of it again.
    put_on_clipboard(window, "marker");
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(item(IDC_RESOURCES));
    SetFocus(item(IDC_CONVERT));
    test::pump_messages();
    EXPECT_EQ(clipboard_text(), L"marker") << "focus moving through the list replaced the clipboard";
    EXPECT_TRUE(messages.empty());
}

TEST_F(View, HandCursorOverTheFolderButtonOnly) {
    SetWindowLongPtrA(window, DWLP_MSGRESULT, 0);
    EXPECT_EQ(window_callback(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(item(IDC_OPEN_PROJECT)),
                              MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              1);
    EXPECT_EQ(GetWindowLongPtrA(window, DWLP_MSGRESULT), 1);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    for (int id : {IDC_CONVERT, IDC_PROJECT_PATH, IDC_RESOURCES}) {
        SetWindowLongPtrA(window, DWLP_MSGRESULT, 0);
        EXPECT_EQ(window_callback(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(item(id)),
                                  MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                  0);
        EXPECT_EQ(GetWindowLongPtrA(window, DWLP_MSGRESULT), 0);
    }
}

TEST_F(View, TenThousandResourcesShowQuickly) {
    ShowWindow(window, SW_SHOW);
    test::pump_messages();
    const std::string path = folder + "\\many.lum";
    write_file(path, lum_bytes(fixture::many_resources_project(10000)));
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    open_path(path);
    UpdateWindow(window);
    QueryPerformanceCounter(&end);
    const double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    // Printed, not asserted: a wall-clock limit under Wine on a shared machine tells nothing
    // (the goal is a benchmark).
    std::printf("opening and showing 10000 resources took %.3f s\n", seconds);
    EXPECT_EQ(SendMessageA(item(IDC_RESOURCES), LB_GETCOUNT, 0, 0), 10000);
    EXPECT_EQ(SendMessageA(item(IDC_RESOURCES), LB_GETSELCOUNT, 0, 0), 5000);
}

// How another program changes a project file: writes a new file and renames it over the
// old one (a new identity), or rewrites the same file in place.
enum class Change { rename_over, rewrite_in_place };

void change_file(Change how, const std::string& path, const std::string& bytes) {
    if (how == Change::rewrite_in_place) {
        write_file(path, bytes);
        return;
    }
    const std::string written = path + ".new";
    write_file(written, bytes);
    ASSERT_TRUE(MoveFileExA(written.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) << GetLastError();
}

// A key pressed on the list as the window's message loop gets it; Ctrl held down or not.
// Types the path into the platform's file dialog, as a person would, and confirms it.
void choose_in_file_dialog(HWND dialog, const std::string& path) {
    // The file name box: edt1 in Wine's dialog, the edit of combo box cmb13 in Windows'.
    SetDlgItemTextW(dialog, edt1, wide(path).c_str());
    SetDlgItemTextW(dialog, cmb13, wide(path).c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

bool press(HWND window, HWND focus, WPARAM key, bool control) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE was = keys[VK_CONTROL];
    keys[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys);
    MSG msg{focus, WM_KEYDOWN, key, 1, GetTickCount(), {}};
    const bool taken = translate_window_message(window, msg);
    keys[VK_CONTROL] = was;
    SetKeyboardState(keys);
    return taken;
}

TEST_F(View, CtrlOOpensTheDialogF5ReadsTheFileAgainAtOnce) {
    Project p = fixture::full_project();
    const std::string path = open(p, "keys.lum");
    const std::size_t asked = requests.size();
    answer.reset();
    // O alone, Enter and Escape are no keys of the window: they go on to the dialog handling.
    EXPECT_FALSE(press(window, item(IDC_RESOURCES), 'O', false));
    EXPECT_FALSE(press(window, item(IDC_RESOURCES), VK_RETURN, false));
    EXPECT_FALSE(press(window, item(IDC_RESOURCES), VK_ESCAPE, false));
    EXPECT_EQ(requests.size(), asked);
    EXPECT_TRUE(press(window, item(IDC_RESOURCES), 'O', true));
    ASSERT_EQ(requests.size(), asked + 1);
    EXPECT_EQ(requests.back().title, "Open QUILL! project");

    // F5 reads the changed file at once, without waiting for the watch.
    set_text(p, Field::app_name, "Read again");
    write_file(path, lum_bytes(p));
    EXPECT_TRUE(press(window, item(IDC_CONVERT), VK_F5, false));
    EXPECT_EQ(window_text(item(IDC_APP_NAME)), "Read again");
    EXPECT_EQ(session.project_path, path);
    // Asked for, a file cut short loads, the missing bytes read as zeros.
    set_text(p, Field::app_name, "Cut short");
    const std::string cut = lum_bytes(p);
    write_file(path, cut.substr(0, cut.size() - 92));
    EXPECT_TRUE(press(window, item(IDC_CONVERT), VK_F5, false));
    EXPECT_EQ(window_text(item(IDC_APP_NAME)), "Cut short");
    EXPECT_TRUE(messages.empty());
    // Asked for, a file that cannot be read says so, as opening it would; the view stays.
    write_file(path, "KLUM\x05");
    EXPECT_TRUE(press(window, item(IDC_CONVERT), VK_F5, false));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Illegal .lum file!\r\rNot a Kerno APK project...");
    EXPECT_EQ(window_text(item(IDC_APP_NAME)), "Cut short");
}

// What the screen shows of the window once its paints have run.
test::ScreenShot settled_shot(HWND window) {
    test::pump_messages();
    return test::screen_shot(window);
}

TEST_F(View, TheWholeWindowIsPaintedAfterTheFileDialogAMessageBoxAndF5) {
    const std::string path = folder + "\\full.lum";
    write_file(path, lum_bytes(fixture::full_project()));
    const auto show = [&] {
        SetWindowPos(window, nullptr, 30, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(window, SW_SHOW);
        test::pump_messages();
    };
    // The reference: a fresh window that opens the project without a dialog.
    show();
    open_project_file(window, session, path);
    const test::ScreenShot fresh = settled_shot(window);
    ASSERT_GT(fresh.pixels.size(), 0u);
    DestroyWindow(window);

    // Another window, over which the platform's file dialog (beside its corner, across the
    // fields) and then a message box come and go.
    start_session();
    show();
    session.dialogs.open_file = platform_open_file;
    session.dialogs.message = platform_message;
    const bool typed = test::answer_owned_dialog(
        window,
        [&](HWND dialog) { choose_in_file_dialog(dialog, path); },
        [&] { EXPECT_TRUE(press(window, item(IDC_OPEN_PROJECT), 'O', true)); });
    ASSERT_TRUE(typed);
    ASSERT_EQ(session.project_path, path);
    EXPECT_TRUE(settled_shot(window) == fresh) << "after the file dialog";

    const bool answered = test::answer_owned_dialog(
        window, [](HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); }, [&] { command(IDC_CONVERT); });
    ASSERT_TRUE(answered);
    EXPECT_TRUE(settled_shot(window) == fresh) << "after the message box";

    EXPECT_TRUE(press(window, item(IDC_OPEN_PROJECT), VK_F5, false));
    EXPECT_TRUE(settled_shot(window) == fresh) << "after F5";
}

// The first paint draws the controls with the window in one pass; every later one leaves
// each control to paint itself. Both give the same pixels: without a project, and with one
// opened before the window is first shown (as on a start with a file to open).
TEST_F(View, TheFirstPaintShowsWhatTheControlsPaintThemselves) {
    const std::string path = folder + "\\full.lum";
    write_file(path, lum_bytes(fixture::full_project()));
    for (const bool with_project : {false, true}) {
        SCOPED_TRACE(with_project ? "a project open" : "no project");
        DestroyWindow(window);
        start_session();
        if (with_project) open_project_file(window, session, path);
        SetWindowPos(window, nullptr, 30, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        const test::ScreenShot first = settled_shot(window);
        ASSERT_GT(first.pixels.size(), 0u);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const test::ScreenShot again = settled_shot(window);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < first.pixels.size() && i < again.pixels.size(); ++i)
            differing += first.pixels[i] != again.pixels[i];
        EXPECT_TRUE(first == again) << differing << " pixels differ";
    }
}

TEST_F(View, AChangedFileIsShownWhenItSettlesKeepingTheListScrolled) {
    for (const Change how : {Change::rename_over, Change::rewrite_in_place}) {
        SCOPED_TRACE(how == Change::rename_over ? "renamed over" : "rewritten in place");
        Project p = fixture::many_resources_project(300);
        set_text(p, Field::app_name, "Before");
        const std::string path = open(p, "watched.lum");
        HWND list = item(IDC_RESOURCES);
        SendMessageA(list, LB_SETTOPINDEX, 120, 0);
        ASSERT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 120);
        set_text(p, Field::app_name, "After");
        change_file(how, path, lum_bytes(p));
        EXPECT_TRUE(test::pump_messages_until([&] { return window_text(item(IDC_APP_NAME)) == "After"; }, 2000))
            << "not shown within 2 s: " << window_text(item(IDC_APP_NAME));
        EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 120);
        EXPECT_EQ(session.project_path, path);
        EXPECT_TRUE(messages.empty());
    }
    // A list now shorter than the scroll position shows from its top.
    Project shorter = fixture::many_resources_project(20);
    set_text(shorter, Field::app_name, "Short");
    change_file(Change::rewrite_in_place, session.project_file, lum_bytes(shorter));
    EXPECT_TRUE(test::pump_messages_until([&] { return window_text(item(IDC_APP_NAME)) == "Short"; }, 2000));
    EXPECT_EQ(SendMessageA(item(IDC_RESOURCES), LB_GETCOUNT, 0, 0), 20);
    EXPECT_EQ(SendMessageA(item(IDC_RESOURCES), LB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(View, AFileThatCannotBeReadNowKeepsTheViewAndConvertWritesNothing) {
    const std::string path = open(fixture::full_project(), "busy.lum");
    const std::vector<std::string> shown = window_texts();
    const std::string script_path = folder + "\\busy.xml";
    // Half-way through being written (5 bytes), empty, gone, a folder in its place.
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
    } states[] = {
        {"too short", [&] { write_file(path, "KLUM\x05"); }, [] {}},
        {"cut short (loads when asked for)",
         [&] {
             const std::string whole = lum_bytes(fixture::full_project());
             write_file(path, whole.substr(0, whole.size() - 92));
         },
         [] {}},
        {"empty", [&] { write_file(path, ""); }, [] {}},
        {"gone", [&] { DeleteFileA(path.c_str()); }, [] {}},
        {"a folder", [&] { DeleteFileA(path.c_str()); CreateDirectoryA(path.c_str(), nullptr); },
         [&] { RemoveDirectoryA(path.c_str()); }},
    };
    Project next = fixture::minimal_project();
    for (const auto& state : states) {
        SCOPED_TRACE(state.what);
        state.make();
        // Longer than the watch takes to settle and read: nothing changes, nothing is asked.
        test::pump_messages_until([] { return false; }, 1000);
        EXPECT_EQ(window_texts(), shown);
        EXPECT_TRUE(messages.empty());
        // Convert refuses, names the project file, writes nothing.
        command(IDC_CONVERT);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
        EXPECT_EQ(messages[0].text,
                  "The plexapk XML was not written:\r\r" + path +
                      "\r\rThe project file has changed since it was read and cannot be read now.");
        EXPECT_FALSE(std::filesystem::exists(script_path));
        EXPECT_EQ(window_texts(), shown);
        messages.clear();
        // The next change is read again.
        state.undo();
        set_text(next, Field::app_name, std::string("After ") + state.what);
        write_file(path, lum_bytes(next));
        EXPECT_TRUE(test::pump_messages_until(
            [&] { return window_text(item(IDC_APP_NAME)) == get_text(next, Field::app_name); }, 2000));
        EXPECT_TRUE(messages.empty());
        // The original project back, for the next state.
        write_file(path, lum_bytes(fixture::full_project()));
        EXPECT_TRUE(test::pump_messages_until([&] { return window_texts() == shown; }, 2000));
    }
}

TEST_F(View, ConvertRightAfterAChangeWritesTheScriptOfTheNewFile) {
    for (const Change how : {Change::rename_over, Change::rewrite_in_place}) {
        SCOPED_TRACE(how == Change::rename_over ? "renamed over" : "rewritten in place");
        messages.clear();
        const std::string path = open(fixture::full_project(), "game.lum");
        // Saved by the packager; Convert comes before the watch has looked.
        Project saved = fixture::full_project();
        set_text(saved, Field::app_name, how == Change::rename_over ? "Renamed" : "Rewritten");
        set_text(saved, Field::package_name, "com.example.saved");
        change_file(how, path, lum_bytes(saved));
        command(IDC_CONVERT);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "plexapk XML correctly produced:\r\r" + folder + "\\game.xml");
        EXPECT_EQ(window_text(item(IDC_APP_NAME)), get_text(saved, Field::app_name)) << "not shown again";
        const std::string script = read_file_or_empty(folder + "\\game.xml");
        EXPECT_EQ(script, expected_script());
        EXPECT_NE(script.find("com.example.saved"), std::string::npos);
    }
}

TEST_F(View, PlatformOpenDialogIsPlacedBesideTheWindow) {
    // The platform dialog itself: placed 40 pixels right of the window's corner; cancelled here.
    session.dialogs.open_file = platform_open_file;
    ShowWindow(window, SW_SHOW);
    RECT dialog_rect{};
    std::string title;
    const bool seen = test::answer_owned_dialog(
        window,
        [&](HWND dialog) {
            GetWindowRect(dialog, &dialog_rect);
            title = window_text(dialog);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        },
        [&] { command(IDC_OPEN_PROJECT, BN_CLICKED); });
    ASSERT_TRUE(seen);
    RECT main{};
    GetWindowRect(window, &main);
    EXPECT_EQ(title, "Open QUILL! project");
    EXPECT_EQ(dialog_rect.left, main.left + 40);
    EXPECT_EQ(dialog_rect.top, main.top);
    EXPECT_EQ(window_text(item(IDC_PROJECT_PATH)), "<no project open>");
    EXPECT_TRUE(messages.empty());
}

TEST_F(View, ProjectNamedOutsideTheCodePageOpensShowsAndConverts) {
    const std::string dir = folder + "\\" + FOREIGN_FOLDER;
    ASSERT_TRUE(CreateDirectoryW(wide(dir).c_str(), nullptr));
    const std::string path = dir + "\\" + FOREIGN_STEM + ".lum";
    const std::string script_path = dir + "\\" + FOREIGN_STEM + ".xml";
    write_utf8_path(path, lum_bytes(fixture::full_project()));

    // Dropped on the window.
    drop({path});
    ASSERT_TRUE(messages.empty()) << messages[0].text;
    EXPECT_EQ(session.project_path, path);
    EXPECT_EQ(session.project_file, path);
    EXPECT_EQ(window_text_wide(item(IDC_PROJECT_PATH)), wide(path));

    // Another project, then the same one again through the platform's dialog.
    open(fixture::minimal_project(), "other.lum");
    ASSERT_EQ(session.project_path, folder + "\\other.lum");
    // The file name typed into the platform's dialog, as a person would.
    session.dialogs.open_file = platform_open_file;
    ShowWindow(window, SW_SHOW);
    const bool typed = test::answer_owned_dialog(
        window,
        [&](HWND dialog) { choose_in_file_dialog(dialog, path); },
        [&] { command(IDC_OPEN_PROJECT, BN_CLICKED); });
    ASSERT_TRUE(typed);
    ASSERT_TRUE(messages.empty()) << messages[0].text;
    EXPECT_EQ(session.project_path, path);

    // The label shows the whole path as chosen, its tooltip too, and a click copies it.
    EXPECT_EQ(window_text_wide(item(IDC_PROJECT_PATH)), wide(path));
    EXPECT_EQ(test::tooltip_text_wide(window_tooltip(window), item(IDC_PROJECT_PATH)), wide(path));
    put_on_clipboard(window, "marker");
    command(IDC_PROJECT_PATH, STN_CLICKED);
    EXPECT_EQ(clipboard_text(), wide(path));

    // Converted beside itself, and the message names the script.
    command(IDC_CONVERT);
    EXPECT_EQ(read_utf8_path(script_path), expected_script());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "plexapk XML correctly produced:\r\r" + script_path);
}

TEST_F(View, ScriptNeverReplacesTheProjectThroughALink) {
    // x.xml is another name of x.lum: writing the script there would replace the project. (A
    // hard link here; a symbolic link is the same case on Windows, but Wine 8 does not follow
    // the symbolic links it makes.)
    const std::string project = open(fixture::minimal_project(), "x.lum");
    const std::string bytes = read_utf8_path(project);
    const std::string link = folder + "\\x.xml";
    ASSERT_TRUE(CreateHardLinkW(wide(link).c_str(), wide(project).c_str(), nullptr)) << GetLastError();
    FileId link_id, project_id;
    std::string why;
    ASSERT_EQ(look_up_file(link, link_id, why), Lookup::found) << why;
    ASSERT_EQ(look_up_file(project, project_id, why), Lookup::found) << why;
    ASSERT_TRUE(link_id == project_id);
    command(IDC_CONVERT);
    EXPECT_EQ(read_utf8_path(project), bytes);
    EXPECT_EQ(read_utf8_path(link), bytes);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
    EXPECT_EQ(messages[0].text.find("correctly produced"), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find(link), std::string::npos) << messages[0].text;
}

// What the process holds; counters the platform does not keep read 0 (under Wine: GDI and
// USER objects, handles and private bytes).
struct Held {
    LRESULT tools = 0;
    DWORD gdi = 0, user = 0, handles = 0;
    SIZE_T private_bytes = 0, working_set = 0;
};

Held held_now(HWND tooltip) {
    Held h;
    h.tools = SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0);
    h.gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    h.user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    GetProcessHandleCount(GetCurrentProcess(), &h.handles);
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc)) {
        h.private_bytes = pmc.PrivateUsage;
        h.working_set = pmc.WorkingSetSize;
    }
    return h;
}

void print_held(const char* when, const Held& h) {
    std::printf("%s: %ld tools, %lu GDI objects, %lu USER objects, %lu handles, %llu private bytes, %llu working set\n",
                when, static_cast<long>(h.tools), h.gdi, h.user, h.handles,
                static_cast<unsigned long long>(h.private_bytes), static_cast<unsigned long long>(h.working_set));
}

TEST_F(View, FiftyOpensHoldNoMoreThanTwo) {
    ShowWindow(window, SW_SHOW);
    // Two projects in turn, the console preview changing shape between them.
    Project landscape = fixture::full_project();
    Project portrait = fixture::full_project();
    set_int(landscape, Field::screen_orientation, 2);  // fixed landscape
    set_int(portrait, Field::screen_orientation, 4);  // fixed portrait
    const std::string paths[] = {folder + "\\landscape.lum", folder + "\\portrait.lum"};
    write_file(paths[0], lum_bytes(landscape));
    write_file(paths[1], lum_bytes(portrait));
    Held second;
    const HWND console = item(IDC_CONSOLE_PREVIEW);
    for (int i = 1; i <= 50; ++i) {
        open_path(paths[i % 2]);
        test::pump_messages();
        if (i == 2) second = held_now(window_tooltip(window));
        // The one console canvas, in the shape of the project shown, its surface as large
        // as its client area.
        ASSERT_EQ(item(IDC_CONSOLE_PREVIEW), console) << "open " << i;
        RECT client{};
        GetClientRect(console, &client);
        EXPECT_EQ(client.right > client.bottom, i % 2 == 0) << "open " << i;
        BITMAP surface{};
        GetObjectA(canvas_bitmap(console), sizeof surface, &surface);
        EXPECT_EQ(surface.bmWidth, client.right) << "open " << i;
        EXPECT_EQ(surface.bmHeight, client.bottom) << "open " << i;
    }
    const Held fiftieth = held_now(window_tooltip(window));
    print_held("after the 2nd open", second);
    print_held("after the 50th open", fiftieth);
    ASSERT_TRUE(messages.empty());
    EXPECT_GT(second.tools, 0);
    EXPECT_EQ(fiftieth.tools, second.tools);
    EXPECT_EQ(fiftieth.gdi, second.gdi);
    EXPECT_EQ(fiftieth.user, second.user);
    EXPECT_EQ(fiftieth.handles, second.handles);
    constexpr SIZE_T MB = 1 << 20;
    EXPECT_LE(fiftieth.private_bytes, second.private_bytes + MB);
    EXPECT_LE(fiftieth.working_set, second.working_set + MB);
}

TEST_F(View, ASessionWritesNoFileButTheScript) {
    const test::FileRecord before = test::record_files();

    // Everything the window draws and does: the built-in splash picture (the project's is
    // missing), both previews, clicks, a drop, a conversion.
    ShowWindow(window, SW_SHOW);
    Project p = fixture::full_project();
    set_int(p, Field::advanced, 1);
    set_int(p, Field::splash_display, 1);
    set_text(p, Field::splash_image, folder + "\\no-such-picture.jpg");
    const std::string path = open(p, "session.lum");
    test::pump_messages();
    command(IDC_APP_NAME, STN_CLICKED);
    command(IDC_RESOURCES, LBN_SELCHANGE);
    drop({path});
    command(IDC_CONVERT);
    ASSERT_EQ(messages.size(), 1u);
    for (const std::string& file : test::files_written_since(before, {folder + "\\session.xml", path}))
        ADD_FAILURE() << "written during the session: " << file;
}

}  // namespace
}  // namespace kerno
