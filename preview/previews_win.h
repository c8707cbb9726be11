// The three drawn areas of the main window: icon, splash screen and console previews.
#pragma once

#include <windows.h>

#include "project/project.h"

namespace kerno {

// Starts GDI+ once for the life of the process.
void gdiplus_start();

// Draws the app icon (or the built-in icon) on IDC_ICON_PREVIEW; sets its tooltip when
// the icon file was drawn.
void show_icon(HWND dialog, const Project& p);
// Draws IDC_SPLASH_PREVIEW and sets its summary tooltip.
void draw_splash_preview(HWND dialog, const Project& p);
// Shapes and draws IDC_CONSOLE_PREVIEW and sets its summary tooltip.
void draw_console_preview(HWND dialog, const Project& p);

}  // namespace kerno
