// What the portable text module asks of its platform half (text_win.cpp, text_posix.cpp).
#pragma once

#include <string>
#include <string_view>

namespace kerno {

// Code page 1252 by its own table (portable; the POSIX half falls back to it).
std::string cp1252_to_utf8(std::string_view text);

// Whether the platform converts this code page, and the conversion itself: bytes that the
// code page cannot convert become U+FFFD.
bool platform_codepage_supported(unsigned codepage);
std::string platform_to_utf8(std::string_view text, unsigned codepage);
// UTF-8 to the code page; false when the platform cannot convert it. The caller checks
// that the result converts back unchanged.
bool platform_from_utf8(std::string_view utf8, unsigned codepage, std::string& ansi);

}  // namespace kerno
