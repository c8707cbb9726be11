// Text conversions between the project's ANSI code page, UTF-8 and (in text_win.h) UTF-16:
// the one place that converts text. Portable here, with a Windows and a POSIX half.
#pragma once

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

// True when text is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view text);

}  // namespace kerno
