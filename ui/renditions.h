// The program's pictures and the scales they are drawn at (resources/make_resources draws
// every picture at every scale; app.rc names them). A window at any resolution shows the
// rendition whose scale is nearest its own, scaled to the exact size it needs.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kerno {

// How a rendition is brought to a size that none of them has: smoothly for drawn pictures,
// pixel for pixel (nearest, no blended edges) for pixel art.
enum class PictureScaling : unsigned char { smooth, pixels };

struct Picture {
    std::string_view name;  // the 100 % rendition's resource name
    int width, height;      // its size in pixels (at 96 DPI)
    PictureScaling scaling;
};

inline constexpr std::array<Picture, 3> PICTURES = {{
    {"FOLDER", 60, 60, PictureScaling::smooth},  // the folder button
    {"ICO72", 72, 72, PictureScaling::smooth},   // the built-in app icon
    {"TMR", 9, 14, PictureScaling::pixels},      // the splash timer's hourglass
}};

// The scales every picture is drawn at, in per cent of 96 DPI. The 100 % rendition has the
// picture's own name, the others the name with _PERCENT appended (FOLDER_125).
inline constexpr std::array<int, 4> RENDITION_PERCENTS = {100, 125, 150, 200};

// The sizes of the window icon's images (AICO), in pixels, each drawn at its size.
inline constexpr std::array<int, 9> ICON_SIZES = {16, 20, 24, 32, 40, 48, 64, 128, 256};

// The rendition for a resolution: the one whose scale is nearest dpi / 96, measured as a
// ratio (so 175 % takes 200 %, scaled down by 0.875, before 150 % scaled up by 1.167); of
// two equally near, the larger, as shrinking keeps edges sharper than growing. Outside the
// table's range the nearest end: 100 % below it, 200 % above.
constexpr int rendition_percent(int dpi) {
    const long long want = static_cast<long long>(dpi) * 100;  // scale x 9600
    int best = RENDITION_PERCENTS.front();
    long long best_num = 0, best_den = 1;  // best's ratio to want (>= 1) as a fraction
    for (const int percent : RENDITION_PERCENTS) {
        const long long have = static_cast<long long>(percent) * 96;
        const long long num = have > want ? have : want, den = have > want ? want : have;
        if (best_num == 0 || num * best_den <= best_num * den) {
            best = percent;
            best_num = num;
            best_den = den;
        }
    }
    return best;
}

// The resource name of a picture's rendition.
inline std::string rendition_name(std::string_view picture, int percent) {
    std::string name(picture);
    if (percent != 100) name += "_" + std::to_string(percent);
    return name;
}

// The picture of that resource name, or nullptr for a bitmap without renditions.
constexpr const Picture* find_picture(std::string_view name) {
    for (const Picture& p : PICTURES)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace kerno
