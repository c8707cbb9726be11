// ASCII classes and case: the program's one classification and case mapping. Bytes other
// than A-Z and a-z (ANSI letters included) are no letters and stay as they are, whatever the
// locale.
#pragma once

#include <string>
#include <string_view>

namespace kerno {

constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_hex(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr bool is_ascii_alnum(char c) { return is_ascii_letter(c) || is_ascii_digit(c); }

constexpr char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string lower_ascii(std::string text) {
    for (char& c : text) c = lower_ascii(c);
    return text;
}
inline std::string upper_ascii(std::string text) {
    for (char& c : text) c = upper_ascii(c);
    return text;
}

// True when s ends with lower_tail (given in lower case), ASCII case ignored.
constexpr bool ends_with_nocase(std::string_view s, std::string_view lower_tail) {
    if (s.size() < lower_tail.size()) return false;
    s.remove_prefix(s.size() - lower_tail.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        if (lower_ascii(s[i]) != lower_tail[i]) return false;
    return true;
}

}  // namespace kerno
