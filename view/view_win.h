// The main window's event handler and the actions it dispatches to: opening and showing a
// project, the two export commands, and copying texts to the clipboard.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <string_view>

namespace kerno {

// The window's event handler (a dialog procedure): answers 1 when it handled the event.
INT_PTR CALLBACK window_callback(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam);

// Asks for a project file, loads it and shows it; a refused file changes nothing.
void open_project(HWND dialog);
// Loads the project file at path (ANSI, as the file dialog gives it) and shows it; a
// refused file shows the one message and changes nothing.
void open_project_file(HWND dialog, const std::string& path);
// Opens the first file of a drop on the window, as the file dialog would, and releases
// the drop.
void open_dropped_files(HWND dialog, HDROP drop);
// Fills every control from the loaded project (app::project).
void show_project(HWND dialog);
// Fills the resource list: files only, SD-card entries selected; sets its tooltip.
void show_resources(HWND dialog);

// Writes the build script beside the project file and reports it in a message box.
void convert_command(HWND dialog);
// Puts the resource copy list on the clipboard.
void resource_list_command(HWND dialog);

// Opens and empties the clipboard and puts the text on it as CF_UNICODETEXT; failures are
// ignored. The text is ANSI of the system's code page, or UTF-8 for the _utf8 form.
void put_on_clipboard(HWND owner, std::string_view ansi);
void put_on_clipboard_utf8(HWND owner, std::string_view utf8);

// The folder of the running program, UTF-8, with its trailing backslash.
std::string program_folder_utf8();

}  // namespace kerno
