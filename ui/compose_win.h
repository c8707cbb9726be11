// A window's paint that draws its controls in the same pass.
#pragma once

#include <windows.h>

namespace kerno {

// When the whole client area of window awaits its paint: paints the window (frame and
// background, as BeginPaint does), then each of its controls that has no frame of its own
// beyond a static or client edge and does not draw its frame itself (draws_own_frame
// answers for a control's id), through WM_PRINTCLIENT into one bitmap in the order the
// system paints them, copies the bitmap to the screen once, and validates those controls
// (the others paint themselves afterwards). Returns false, having done nothing, when only
// part of the window awaits its paint.
bool paint_with_controls(HWND window, bool (*draws_own_frame)(int id));

}  // namespace kerno
