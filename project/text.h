// Text conversions between the project's ANSI code page, UTF-8 and (in text_win.h) UTF-16:
// the one place that converts text. Portable here, with a Windows and a POSIX half.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kerno {

// The ANSI code page of this system: the platform's on Windows, 1252 elsewhere.
unsigned system_codepage();

// True when ansi_to_utf8 can convert text of this code page.
bool codepage_supported(unsigned codepage);

// Converts single-byte (or, on Windows, double-byte) ANSI text of the code page to UTF-8.
// Code page 1252 is converted by its own table: its five undefined bytes become the C1
// controls of the same value, as Windows converts them. Bytes that the code page cannot
// convert become U+FFFD.
std::string ansi_to_utf8(std::string_view text, unsigned codepage);

// Converts UTF-8 to text of the code page, exactly: false when the text is not well-formed
// UTF-8 or holds a character that the code page cannot hold (nothing is approximated; the
// result converts back to the given text).
bool utf8_to_ansi(std::string_view utf8, unsigned codepage, std::string& ansi);

// The first character of well-formed UTF-8 text, and its length in bytes.
char32_t first_code_point(std::string_view utf8, std::size_t& length);

// True when text is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view text);

}  // namespace kerno
