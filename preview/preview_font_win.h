// The one font that the splash and console previews share.
#pragma once

#include <windows.h>

#include "ui/canvas_win.h"

namespace kerno {

// The font made last by either preview; nullptr until the first one.
extern HFONT preview_font;

// Releases preview_font, makes a new one (face, points, regular) and selects it on the
// canvas. Returns it.
HFONT new_preview_font(Canvas& canvas, const char* face, int points);

}  // namespace kerno
