// ASCII classes and case: the program's one classification and case mapping. Bytes other
// than A-Z and a-z (ANSI letters included) are no letters and stay as they are, whatever the
// locale.
#pragma once

#include <cstdint>
#include <cstring>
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

// Eight bytes at a time (a word read from the text): whether any of them is b, is below n
// (n at most 0x80), or is above 0x7F. Each test tells only that there is one, which is all a
// scan needs; the bytes' order does not matter.
inline constexpr std::uint64_t WORD_ONES = 0x0101010101010101u, WORD_HIGHS = 0x8080808080808080u;
constexpr bool word_has_byte_below(std::uint64_t w, unsigned char n) {
    return ((w - WORD_ONES * n) & ~w & WORD_HIGHS) != 0;
}
constexpr bool word_has_byte(std::uint64_t w, unsigned char b) { return word_has_byte_below(w ^ (WORD_ONES * b), 1); }
constexpr bool word_has_high_byte(std::uint64_t w) { return (w & WORD_HIGHS) != 0; }
inline std::uint64_t load_word(const char* at) {
    std::uint64_t w;
    std::memcpy(&w, at, sizeof w);
    return w;
}

// True when every byte of s is printable ASCII or DEL (0x20 to 0x7F).
inline bool printable_ascii(std::string_view s) {
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        const std::uint64_t w = load_word(s.data() + i);
        if (word_has_high_byte(w) || word_has_byte_below(w, 0x20)) return false;
    }
    unsigned other = 0;
    for (; i < s.size(); ++i) other |= static_cast<unsigned char>(static_cast<unsigned char>(s[i]) - 0x20) >= 0x60;
    return other == 0;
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
