// The three drawn areas of the main window: icon, splash screen and console previews.
#pragma once

#include <windows.h>

#include "project/project.h"

namespace kerno {

// GDI+ for the life of this object: started when it is made, shut down when it goes. The
// program's session holds one from the first project it shows to its end; every GDI+ object
// must be gone before it goes.
class GdiplusScope {
public:
    GdiplusScope();
    ~GdiplusScope();
    // A moved scope hands its start over; the one moved from shuts nothing down.
    GdiplusScope(GdiplusScope&& other) noexcept;
    GdiplusScope& operator=(GdiplusScope&& other) noexcept;

private:
    ULONG_PTR token_ = 0;
    bool started_ = false;
};

// Each draws on the dialog's canvas and gives it its text in tooltip, the dialog's tooltip
// control (none when nullptr).
// The app icon (or the built-in icon) on IDC_ICON_PREVIEW; its tooltip is set only when the
// icon file was drawn.
void show_icon(HWND dialog, HWND tooltip, const Project& p);
// IDC_SPLASH_PREVIEW, with its summary tooltip.
void draw_splash_preview(HWND dialog, HWND tooltip, const Project& p);
// IDC_CONSOLE_PREVIEW, shaped for the orientation, with its summary tooltip.
void draw_console_preview(HWND dialog, HWND tooltip, const Project& p);

}  // namespace kerno
