// The main window: creation of the dialog and its 57 controls from the control table, the
// label colours, and the modal show.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kerno {

// Creates the main window, hidden, with all its controls, fonts, colours and icon; the
// handler sees WM_INITDIALOG once everything exists. The handler gets every message after
// the window's own processing (colours, close). Returns nullptr when creation fails.
HWND create_main_window(HWND parent, DLGPROC handler);

// Makes the window the foreground window, shows it and runs a message loop with dialog
// keyboard handling until the window is destroyed. Returns the window's end result (0).
int run_main_window(HWND window);

// create_main_window, then run_main_window: returns after the user has closed the window.
int build_main_window(HWND parent, DLGPROC handler);

// Sets the text and background colour (COLORREF, or DEFAULT_COLOUR) that a label or the
// list box of the main window paints with, and redraws it.
void set_label_colours(HWND window, int id, std::uint32_t text, std::uint32_t back);

}  // namespace kerno
