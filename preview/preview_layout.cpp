// Layout arithmetic and summaries of the splash and console previews.
#include "preview/preview_layout.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "export/value_text.h"
#include "project/value_lists.h"

namespace kerno {

Rect fit_picture(std::int64_t w, std::int64_t h) {
    if (w <= 0 || h <= 0) return {};
    std::int64_t dw, dh;
    if (h > w) {
        dh = std::min<std::int64_t>(h, SPLASH_MAX_PICTURE_HEIGHT);
        dw = w * dh / h;
    } else {
        dw = std::min<std::int64_t>(w, SPLASH_MAX_PICTURE_WIDTH);
        dh = h * dw / w;
    }
    // The quotients are bounded by the limits above, so they fit an int. C++ division
    // truncates toward zero, as the centring requires for the negative offset of a cut picture.
    Rect r;
    r.width = static_cast<int>(dw);
    r.height = static_cast<int>(dh);
    r.x = (SPLASH_WIDTH - r.width) / 2;
    r.y = (SPLASH_HEIGHT - r.height) / 2;
    return r;
}

MessageLines wrap_progress_message(std::string m, const MeasureWidth& width) {
    auto narrow = [&](const std::string& t) { return t.empty() || width(t) < PROGRESS_LINE_LIMIT; };
    std::string rest;
    while (!narrow(m)) {
        const std::size_t space = m.rfind(' ');
        if (space == std::string::npos) {
            // No space to break at: the tail of the word goes to the front of rest,
            // joined without a space.
            while (!narrow(m)) {
                rest.insert(rest.begin(), m.back());
                m.pop_back();
            }
        } else {
            rest = m.substr(space + 1) + " " + rest;
            m.erase(space);
        }
    }
    // Moving words leaves a trailing space on rest; it is the first thing cut here.
    while (!narrow(rest)) rest.pop_back();
    return {std::move(m), std::move(rest)};
}

std::string repeat_marker(const std::string& marker, const MeasureWidth& width) {
    if (marker.empty()) return {};
    // A copy is at least one pixel wide in any real font, so PROGRESS_MARKER_WIDTH copies
    // always reach the width; the bound only keeps a zero-width text from looping forever.
    std::string text = marker;
    for (int copies = 1; copies < PROGRESS_MARKER_WIDTH && width(text) < PROGRESS_MARKER_WIDTH; ++copies)
        text += marker;
    return text;
}

std::string timer_text(std::int32_t ms) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", static_cast<double>(ms) / 1000.0);
    std::string t = buffer;
    // No zero before the point of a value below 1: "0.25" is ".25", "-0.25" is "-.25".
    if (t.starts_with("0.")) t.erase(0, 1);
    else if (t.starts_with("-0.")) t.erase(1, 1);
    t += 's';
    if (t == ".5s") t = "0.5s";  // the one value that keeps its zero: kept on purpose, as users know it
    return t;
}

namespace {

std::string on_off(std::int32_t flag) { return flag != 0 ? "ON" : "OFF"; }

}  // namespace

std::string splash_summary(const Project& p) {
    const bool display = get_int(p, Field::splash_display) != 0;
    const std::string image = get_text(p, Field::splash_image);
    std::string s;
    s += "Display splash screen " + on_off(get_int(p, Field::splash_display)) + "\r";
    // "Splah" is the tooltip's spelling that users know: kept on purpose.
    s += "Splah background color = 0x" + upper_ascii(get_text(p, Field::splash_color)) + "\r";
    s += "Splah image = " + (display && !image.empty() ? "\"" + image + "\"" : std::string("<default>")) + "\r\r";
    s += "Display progress box " + on_off(get_int(p, Field::progress_display)) + "\r";
    if (get_int(p, Field::advanced) != 0) {
        s += "Progress message = \"" + get_text(p, Field::progress_message) + "\"\r";
        s += "Loading indicator = \"" + get_text(p, Field::progress_marker) + "\"";
    }
    return s;
}

namespace {

// Indexed by screen_orientation - 1, in the order of orientation_names.
constexpr std::array<ConsoleShape, 5> console_shapes = {{
    {112, 176, false},  // Variable By Sensors
    {176, 112, false},  // Fixed Landscape
    {176, 112, true},   // Fixed Reverse Landscape
    {112, 176, false},  // Fixed Portrait
    {112, 176, true},   // Fixed Reverse Portrait
}};
static_assert(console_shapes.size() == orientation_names.size());

// The colour text without its first two characters (the "0x"), in upper case.
std::string colour_digits(const std::string& colour) { return upper_ascii(colour.size() > 2 ? colour.substr(2) : ""); }

}  // namespace

ConsoleShape console_shape(std::int32_t orientation) {
    if (!in_list(orientation, console_shapes.size())) return console_shapes[0];
    return console_shapes[static_cast<std::size_t>(orientation) - 1];
}

std::string_view console_font_face(std::int32_t font_type) {
    if (!in_list(font_type, console_font_faces.size())) return console_font_faces[0];
    return console_font_faces[static_cast<std::size_t>(font_type) - 1];
}

int console_font_points(std::int32_t font_size) {
    const std::int32_t size = std::clamp<std::int32_t>(font_size, 1, static_cast<std::int32_t>(font_size_names.size()));
    return (size + 1) * 3;
}

std::string console_summary(const Project& p) {
    std::string s;
    s += "Console screen orientation = " + list_name(orientation_names, get_int(p, Field::screen_orientation)) + "\r";
    s += "Console font color = 0x" + colour_digits(get_text(p, Field::console_font_color)) + "\r";
    s += "Console background color = 0x" + colour_digits(get_text(p, Field::console_back_color)) + "\r";
    s += "Empty zone color = 0x" + colour_digits(get_text(p, Field::empty_zone_color)) + "\r";
    s += "Console font type = " + list_name(font_type_names, get_int(p, Field::console_font_type)) + "\r";
    s += "Console font size = " + list_name(font_size_names, get_int(p, Field::console_font_size)) + "\r";
    s += std::string("Console ") + (console_lined(p) ? "USES" : "DOES NOT use") + " underlines";
    return s;
}

}  // namespace kerno
