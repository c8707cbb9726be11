// Per-DPI layout support: the window's DPI, the platform's per-DPI functions looked up at
// run time, work areas, smooth bitmap scaling and the pictures' renditions.
#include "ui/dpi_win.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/canvas_win.h"
#include "ui/renditions.h"

namespace kerno {
namespace {

// A function of user32 that older Windows lacks, or nullptr.
template <typename F>
F user32_function(const char* name) {
    // The lookup by name at run time lets the program start on Windows versions that lack the
    // function; user32 is already loaded, as this file calls it directly.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

int screen_dpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A zero or negative answer falls back to 96.
    return dpi > 0 ? dpi : 96;
}

// One axis of a smooth scale: for each target pixel, the source pixels and their weights
// (summing to 1).
struct Tap {
    int first;
    std::vector<double> weights;
};

// Growing 2 to 4 (ratio 0.5): centres clamp to 0, 0.25, 0.75 and 1, giving weights {1,0},
// {0.75,0.25} and {0.25,0.75} from pixel 0, then {1} from pixel 1. Shrinking 3 to 2 (ratio 1.5):
// pixel 0 covers 0 to 1.5, weights {0.667,0.333}; pixel 1 covers 1.5 to 3, weights {0.333,0.667}
// from pixel 1.
std::vector<Tap> taps(int from, int to) {
    std::vector<Tap> out(static_cast<std::size_t>(to));
    const double ratio = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        Tap& t = out[static_cast<std::size_t>(i)];
        if (to >= from) {
            // Growing: between the two nearest source pixel centres.
            const double centre = std::clamp((i + 0.5) * ratio - 0.5, 0.0, from - 1.0);
            t.first = static_cast<int>(centre);
            const double f = centre - t.first;
            t.weights = {1 - f};
            // At the last source pixel the clamp makes f zero, so one weight suffices.
            if (t.first + 1 < from) t.weights.push_back(f);
        } else {
            // Shrinking: the average of the source span the pixel covers.
            const double start = i * ratio, end = (i + 1) * ratio;
            t.first = static_cast<int>(start);
            for (int s = t.first; s < from && s < end; ++s)
                t.weights.push_back((std::min<double>(s + 1, end) - std::max<double>(s, start)) / ratio);
        }
    }
    return out;
}

}  // namespace

int platform_window_dpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Static, so the lookup runs once, on the first call.
    static const auto get_dpi_for_window = user32_function<GetDpiForWindowFn>("GetDpiForWindow");
    if (get_dpi_for_window && window)
        if (const UINT dpi = get_dpi_for_window(window)) return static_cast<int>(dpi);
    return screen_dpi();
}

int system_metric_for_dpi(int index, int dpi) {
    using Fn = int(WINAPI*)(int, UINT);
    static const auto for_dpi = user32_function<Fn>("GetSystemMetricsForDpi");
    // GetSystemMetrics ignores dpi and answers for the system's DPI.
    return for_dpi ? for_dpi(index, static_cast<UINT>(dpi)) : GetSystemMetrics(index);
}

void adjust_window_rect_for_dpi(RECT& rect, DWORD style, DWORD ex_style, int dpi) {
    using Fn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto for_dpi = user32_function<Fn>("AdjustWindowRectExForDpi");
    // The older call is also used when the per-DPI one fails; neither counts a menu (FALSE).
    if (!for_dpi || !for_dpi(&rect, style, FALSE, ex_style, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&rect, style, FALSE, ex_style);
}

RECT work_area_of(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // If the monitor cannot be queried, the primary monitor's work area from SPI_GETWORKAREA
    // stands in.
    if (GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info)) return info.rcWork;
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

void keep_on_work_area(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return;
    const RECT work = work_area_of(window);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // The min keeps the right edge inside, then the max the left edge, which wins when the window
    // is wider than the work area. Work 0 to 1920, width 800, left 1500: min(1500, 1120) = 1120.
    const int x = std::max<int>(work.left, std::min<int>(r.left, work.right - width));
    const int y = std::max<int>(work.top, std::min<int>(r.top, work.bottom - height));
    // Moves only when needed, keeping size, z-order and activation.
    if (x != r.left || y != r.top) SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HBITMAP scaled_bitmap(HBITMAP bitmap, int width, int height) {
    BITMAP info{};
    if (!bitmap || width <= 0 || height <= 0 || !GetObjectA(bitmap, sizeof info, &info)) return nullptr;
    const int sw = info.bmWidth, sh = std::abs(info.bmHeight);
    if (sw <= 0 || sh <= 0) return nullptr;
    BITMAPINFO bi = top_down_dib(sw, sh);
    std::vector<std::uint8_t> source(static_cast<std::size_t>(sw) * sh * 4);
    HDC screen = GetDC(nullptr);
    // GetDIBits copies the bitmap into source in the layout top_down_dib describes, read below as
    // 4 bytes a pixel; a short read gives up.
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(sh), source.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != sh) return nullptr;

    bi = top_down_dib(width, height);
    void* bits = nullptr;
    // The caller owns the new bitmap; bits points at its pixels, written directly below.
    HBITMAP scaled = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!scaled) return nullptr;
    // The scale is separable: each target row first sums weighted source rows into row, then each
    // target pixel sums weighted pixels of that row, all 4 bytes alike.
    const std::vector<Tap> across = taps(sw, width), down = taps(sh, height);
    auto* target = static_cast<std::uint8_t*>(bits);
    std::vector<double> row(static_cast<std::size_t>(sw) * 4);
    for (int y = 0; y < height; ++y) {
        // The source rows of this target row, weighted into one.
        std::fill(row.begin(), row.end(), 0.0);
        const Tap& v = down[static_cast<std::size_t>(y)];
        for (std::size_t k = 0; k < v.weights.size(); ++k) {
            const std::uint8_t* from = source.data() + (static_cast<std::size_t>(v.first) + k) * sw * 4;
            for (std::size_t i = 0; i < row.size(); ++i) row[i] += v.weights[k] * from[i];
        }
        for (int x = 0; x < width; ++x) {
            const Tap& h = across[static_cast<std::size_t>(x)];
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (std::size_t k = 0; k < h.weights.size(); ++k)
                    sum += h.weights[k] * row[(static_cast<std::size_t>(h.first) + k) * 4 + static_cast<std::size_t>(c)];
                target[(static_cast<std::size_t>(y) * width + x) * 4 + static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
            }
        }
    }
    return scaled;
}

HBITMAP pixel_scaled_bitmap(HBITMAP bitmap, int width, int height) {
    BITMAP info{};
    if (!GetObjectA(bitmap, sizeof info, &info)) return nullptr;
    const BITMAPINFO bi = top_down_dib(width, height);
    void* bits = nullptr;
    HBITMAP scaled = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!scaled) return nullptr;
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    HGDIOBJ old_from = SelectObject(from, bitmap), old_to = SelectObject(to, scaled);
    // COLORONCOLOR drops or repeats whole pixels instead of blending them.
    SetStretchBltMode(to, COLORONCOLOR);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, info.bmWidth, std::abs(info.bmHeight), SRCCOPY);
    // The original objects go back in before the DCs are deleted; the source bitmap stays the
    // caller's, and the scaled one is returned to it.
    SelectObject(from, old_from);
    SelectObject(to, old_to);
    DeleteDC(from);
    DeleteDC(to);
    return scaled;
}

HBITMAP load_picture(std::string_view name, int dpi, int width, int height, UINT load_flags) {
    const Picture* picture = find_picture(name);
    // FOLDER at 120 DPI takes rendition_percent(120) = 125, resource FOLDER_125; a name without
    // renditions is loaded as given.
    const std::string resource = picture ? rendition_name(name, rendition_percent(dpi)) : std::string(name);
    HBITMAP loaded =
        static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), resource.c_str(), IMAGE_BITMAP, 0, 0, load_flags));
    BITMAP info{};
    // A failed load returns nullptr; an unreadable size returns the bitmap unscaled.
    if (!loaded || !GetObjectA(loaded, sizeof info, &info)) return loaded;
    if (info.bmWidth == width && std::abs(info.bmHeight) == height) return loaded;
    // Pixel art keeps hard edges; anything else, bitmaps without renditions included, is scaled
    // smoothly.
    HBITMAP scaled = picture && picture->scaling == PictureScaling::pixels ? pixel_scaled_bitmap(loaded, width, height)
                                                                           : scaled_bitmap(loaded, width, height);
    // When scaling fails the loaded bitmap is kept at its own size; otherwise it is freed and the
    // caller owns the copy.
    if (!scaled) return loaded;
    DeleteObject(loaded);
    return scaled;
}

}  // namespace kerno
