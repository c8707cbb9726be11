// The program's one tooltip control and the routine that gives a control its hover text.
#pragma once

#include <windows.h>

#include <string>

namespace kerno {

// The shared tooltip control, created on first use and owned by owner (or the active window).
HWND get_tooltip_window(HWND owner);
// Gives control the tooltip text (ANSI; "|" starts a new line), replacing any earlier one.
bool set_control_tooltip(HWND control, const std::string& text);
// The same for a UTF-8 text (a path).
bool set_control_tooltip_utf8(HWND control, const std::string& text);

}  // namespace kerno
