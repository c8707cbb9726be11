// The resolution a window is laid out for, the platform's per-DPI functions (found at run
// time, with what an older Windows gives in their place), work areas, and bitmaps scaled
// smoothly.
#pragma once

#include <windows.h>

namespace kerno {

// The message that tells a per-monitor aware window of a new resolution (absent from the
// headers of older Windows targets).
inline constexpr UINT MESSAGE_DPICHANGED = 0x02E0;

// The DPI the platform gives the window: GetDpiForWindow where the platform has it, else
// the screen's LOGPIXELSY (96 for a program the platform scales itself). The main window
// keeps the DPI it is laid out for in its own state (window_dpi in window_win.h reads it).
int platform_window_dpi(HWND window);
// GetSystemMetricsForDpi, or GetSystemMetrics where it is missing.
int system_metric_for_dpi(int index, int dpi);
// AdjustWindowRectExForDpi, or AdjustWindowRectEx where it is missing.
void adjust_window_rect_for_dpi(RECT& rect, DWORD style, DWORD ex_style, int dpi);
// The work area of the monitor that holds most of the window (the primary monitor's when
// it lies on none).
RECT work_area_of(HWND window);
// Moves a window that reaches past its monitor's work area back onto it; a window larger
// than the work area is put at its top left corner.
void keep_on_work_area(HWND window);
// A 32-bit copy of bitmap at width x height pixels, scaled smoothly (bilinear where it
// grows, averaged where it shrinks); nullptr when bitmap cannot be read.
HBITMAP scaled_bitmap(HBITMAP bitmap, int width, int height);

}  // namespace kerno
