// Tooltip controls: a window's balloon tooltip, made with its owner, and the routines that
// give a control its hover text in it.
#pragma once

#include <windows.h>

#include <string>

namespace kerno {

// The widest a tip's text runs before it wraps, in pixels at 96 DPI.
inline constexpr int TOOLTIP_MAX_WIDTH = 300;

// Makes a balloon tooltip control owned by owner, which destroys it when it goes, its width
// scaled to the owner's resolution. nullptr when there is no owner or the control cannot be
// made.
HWND create_tooltip(HWND owner);
// How the tooltip control learns where the mouse is over a control: it subclasses the
// control, or the window's message loop relays the control's mouse messages to it
// (relay_mouse_message). A subclass stays in the path of every message to the control, even
// after its tool is gone (under Wine the control is slower from then on), so a control that
// takes many messages (the resource list: one per entry) is relayed.
enum class TipWatch { subclass, relayed };

// Gives control the text (ANSI; "|" starts a new line) in tooltip, replacing any earlier
// one. False when there is no tooltip.
bool set_control_tooltip(HWND tooltip, HWND control, const std::string& text, TipWatch watch = TipWatch::subclass);
// The same for a UTF-8 text (a path).
bool set_control_tooltip_utf8(HWND tooltip, HWND control, const std::string& text);
// Hands a mouse message of a control with a relayed tool to tooltip (TTM_RELAYEVENT); any
// other message is left alone. For the message loop, before the message is dispatched.
void relay_mouse_message(HWND tooltip, const MSG& msg);

}  // namespace kerno
