// The main window: creation of the dialog and its 57 controls from the control table, its
// tooltip control, the label colours, and the modal show.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kerno {

// Creates the main window, hidden, with all its controls (permission boxes captioned from
// permission_names, which must outlive the window's creation), fonts, colours, icon and
// tooltip control; the handler sees WM_INITDIALOG, with init_param as its lParam, once
// everything exists. The handler gets every message after the window's own processing
// (colours, close). Returns nullptr when creation fails.
HWND create_main_window(HWND parent, std::span<const std::string> permission_names, DLGPROC handler,
                        LPARAM init_param = 0);

// Makes the window the foreground window, shows and paints it, and runs a message loop with
// dialog keyboard handling until the window is destroyed; when_shown (work that the first
// paint does not need) is called once the first paint is on the screen, before the loop
// handles any message but the paint's own. Returns the window's end result (0).
int run_main_window(HWND window, const std::function<void()>& when_shown = {});

// The loop's step before dialog keyboard handling: relays the message's mouse movement to
// the tooltip control and turns a key of window_keys into its command (sent to the window
// at once). True when the message was a key of the table and needs no more handling.
bool translate_window_message(HWND window, MSG& msg);

// The main window's one tooltip control, made at the first call (it goes with the window;
// should its creation fail, the next call tries again); nullptr for a window that
// create_main_window did not make.
HWND window_tooltip(HWND window);

// The DPI that window's top-level window (the window, or the window of a control) is laid
// out for: for the main window the one it was made for or last moved to
// (MESSAGE_DPICHANGED), held in its state; for any other window platform_window_dpi.
int window_dpi(HWND window);

// Paints the whole window again at once, every control included. For after a modal dialog
// that lay over it (the file dialog, a message box) and after the project is shown again:
// no part of the window is left as the screen had it meanwhile.
void repaint_whole_window(HWND window);

// Sets the text and background colour (COLORREF, or DEFAULT_COLOUR) that a label or the
// list box of the main window paints with, and redraws it.
void set_label_colours(HWND window, int id, std::uint32_t text, std::uint32_t back);

}  // namespace kerno
