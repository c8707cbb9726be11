// Text conversions between the project's ANSI code page, UTF-8 and (in text_win.h) UTF-16:
// the one place that converts text. Portable here, with a Windows and a POSIX half.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kerno {

// The ANSI code page of this system: the platform's on Windows, 1252 elsewhere.
unsigned system_codepage();

// True when ansi_to_utf8 can convert text of this code page.
bool codepage_supported(unsigned codepage);
// The ANSI code pages that project texts are usually in, and UTF-8 (65001).
inline constexpr unsigned KNOWN_CODEPAGES[] = {874,  932,  936,  949,  950,  1250, 1251, 1252,
                                               1253, 1254, 1255, 1256, 1257, 1258, 65001};

// Converts single-byte (or double-byte) ANSI text of the code page to UTF-8. Bytes below
// 0x80 are ASCII in every code page. Code page 1252 is converted by its own table: its five
// undefined bytes become the C1 controls of the same value, as Windows converts them.
// Bytes that the code page cannot convert become U+FFFD; text of code page 65001 comes out
// as well-formed UTF-8.
std::string ansi_to_utf8(std::string_view text, unsigned codepage);

// A converter for many texts of one code page, made once. A code page of one byte per
// character converts through a table of its 128 upper bytes taken from the platform's
// converter (1252 from its own table); UTF-8 is checked; double-byte code pages and those
// whose characters combine with the marks that follow them go to the platform text by
// text. Every way gives the bytes ansi_to_utf8 gives.
struct AnsiDecoder {
    enum class Mode : unsigned char { table, utf8, platform };
    struct Bytes {
        unsigned char size;
        char utf8[7];
    };
    unsigned codepage = 1252;
    Mode mode = Mode::table;
    std::array<Bytes, 128> upper{};  // UTF-8 of bytes 0x80 to 0xFF (Mode::table)
};
AnsiDecoder make_ansi_decoder(unsigned codepage);

// Appends text converted to UTF-8; ASCII runs are copied in one piece.
void append_utf8(std::string& out, std::string_view text, const AnsiDecoder& decoder);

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
