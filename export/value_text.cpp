// Value formatting routines shared by the build script and the previews.
#include "export/value_text.h"

#include <cstdio>

namespace kerno {

std::string_view bool_text(std::int32_t flag) { return flag != 0 ? "true" : "false"; }

std::string replace_text(std::string_view text, std::string_view old, std::string_view replacement) {
    std::string out;
    replace_text_into(out, text, old, replacement);
    return out;
}

void replace_text_into(std::string& out, std::string_view text, std::string_view old, std::string_view replacement) {
    out.clear();
    if (old.empty() || old.size() > text.size()) {
        out.append(text);
        return;
    }
    std::size_t from = 0;
    for (std::size_t at = text.find(old); at != std::string_view::npos; at = text.find(old, from)) {
        out.append(text, from, at - from);
        out.append(replacement);
        from = at + old.size();
    }
    out.append(text, from);
}

std::uint32_t colour_to_colorref(std::string_view colour) {
    if (colour.empty()) return 0xFFFFFF;
    // Every "0xff" goes, not only the alpha prefix: kept on purpose, so colours show as they always have.
    const std::string t = replace_text(colour, "0xff", "");
    // Positions 5-6, 3-4, 1-2 (counted from 1): RRGGBB becomes BBGGRR.
    std::string swapped;
    for (std::size_t start : {4u, 2u, 0u})
        if (start < t.size()) swapped.append(t, start, 2);
    std::uint32_t value = 0;
    for (char c : swapped) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::string code_point_name(char32_t code) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

}  // namespace kerno
