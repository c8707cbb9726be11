// The main window's event handler and the actions it dispatches to: opening and showing a
// project, the two export commands, and copying texts to the clipboard. Each action works
// on the session the window holds.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <string_view>

#include "view/session.h"

namespace kerno {

// Creates the main window (hidden) with the event handler below, holding session, which
// must outlive the window. Run it with run_main_window.
HWND create_session_window(HWND parent, Session& session);

// The window's event handler (a dialog procedure): answers 1 when it handled the event.
// It keeps the session given as WM_INITDIALOG's lParam.
INT_PTR CALLBACK window_callback(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam);

// Asks for a project file, loads it and shows it; a refused file changes nothing.
void open_project(HWND dialog, Session& session);

// Why a project file is read: opened (file dialog, drop), read again on request (F5), or
// read again because it changed on disk. A refused file changes nothing in every case; the
// first two say so in the one message, the last silently keeps what is shown, and also keeps
// it for a file cut short (which the first two load, the missing bytes read as zeros). The last two
// keep the resource list's scroll position where the list still has that many entries.
enum class ReadReason { open, reread, changed };
// Loads the project file at path (UTF-8, as the file dialog gives it), applies the display
// defaults (as kerno-lum does at load), notes the file's stamp and shows it. True when the
// file was read and shown.
bool read_project_file(HWND dialog, Session& session, const std::string& path, ReadReason reason);
// read_project_file for a file chosen or dropped.
void open_project_file(HWND dialog, Session& session, const std::string& path);
// Reads the shown project's file again now (F5); nothing when no project is shown.
void reread_project(HWND dialog, Session& session);
// One look of the watch (every WATCH_PERIOD_MS): a change of the shown project's file
// that has stayed quiet for WATCH_SETTLE_MS is read (ReadReason::changed). Nothing while a
// modal dialog has the window disabled.
void watch_project_file(HWND dialog, Session& session);
// Opens the first file of a drop on the window, as the file dialog would, and releases
// the drop.
void open_dropped_files(HWND dialog, Session& session, HDROP drop);
// Fills every control from the session's project; reads the session only.
void show_project(HWND dialog, const Session& session);
// Fills the resource list: files only, SD-card entries selected; sets its text in tooltip.
void show_resources(HWND dialog, HWND tooltip, const Project& p);

// Writes the build script beside the project file and reports it in a message box. A
// project file that changed since it was read is read (and shown) again first, so the
// script is that of what the file holds now; one that can no longer be read is refused
// with a message, and nothing is written.
void convert_command(HWND dialog, Session& session);
// Puts the resource copy list on the clipboard.
void resource_list_command(HWND dialog, const Session& session);

// Opens and empties the clipboard and puts the text on it as CF_UNICODETEXT; failures are
// ignored. The text is ANSI of the system's code page, or UTF-8 for the _utf8 form.
void put_on_clipboard(HWND owner, std::string_view ansi);
void put_on_clipboard_utf8(HWND owner, std::string_view utf8);

}  // namespace kerno
