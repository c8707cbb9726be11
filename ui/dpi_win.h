// The resolution a window is laid out for, the platform's per-DPI functions (found at run
// time, with what an older Windows gives in their place), work areas, bitmaps scaled
// smoothly, and the pictures' renditions for a resolution.
#pragma once

#include <windows.h>

#include <string_view>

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
// A 32-bit copy of bitmap at width x height, each pixel the source pixel under its place
// (no blending, so the hard edges of pixel art stay hard); nullptr when it cannot be made.
HBITMAP pixel_scaled_bitmap(HBITMAP bitmap, int width, int height);
// The bitmap resource name at width x height for a window at dpi: of a picture with
// renditions (ui/renditions.h) the one for dpi, of any other bitmap the bitmap itself,
// loaded with load_flags (LoadImage's); at any other size than the loaded one, a copy
// scaled as the picture is (smoothly, or pixel for pixel for pixel art). nullptr when it
// cannot be loaded.
HBITMAP load_picture(std::string_view name, int dpi, int width, int height, UINT load_flags);

}  // namespace kerno
