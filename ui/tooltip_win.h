// Tooltip controls: a window's balloon tooltip, made with its owner, and the routines that
// give a control its hover text in it.
#pragma once

#include <windows.h>

#include <string>

namespace kerno {

// Makes a balloon tooltip control owned by owner, which destroys it when it goes. nullptr
// when there is no owner or the control cannot be made.
HWND create_tooltip(HWND owner);
// Gives control the text (ANSI; "|" starts a new line) in tooltip, replacing any earlier
// one. False when there is no tooltip.
bool set_control_tooltip(HWND tooltip, HWND control, const std::string& text);
// The same for a UTF-8 text (a path).
bool set_control_tooltip_utf8(HWND tooltip, HWND control, const std::string& text);

}  // namespace kerno
