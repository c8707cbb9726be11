// ANSI to UTF-8: code pages 1252 and 65001 here, others through the platform half; the
// converter for many texts with its table of single-byte code pages.
#include "project/text.h"

#include <cstring>

#include "project/text_platform.h"

namespace kerno {
namespace {

// Code points of bytes 0x80 to 0x9F in code page 1252; 0xA0 to 0xFF equal their byte.
constexpr std::uint16_t cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// UTF-8 of a code point of the Basic Multilingual Plane.
AnsiDecoder::Bytes utf8_of(std::uint32_t cp) {
    AnsiDecoder::Bytes b{};
    if (cp < 0x80) {
        b.size = 1;
        b.utf8[0] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        b.size = 2;
        b.utf8[0] = static_cast<char>(0xC0 | cp >> 6);
        b.utf8[1] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        b.size = 3;
        b.utf8[0] = static_cast<char>(0xE0 | cp >> 12);
        b.utf8[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        b.utf8[2] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return b;
}

// The number of bytes below 0x80 at the start of s, eight at a time.
std::size_t ascii_prefix(const char* s, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s + i, 8);
        if (word & 0x8080808080808080u) break;
    }
    while (i < n && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i;
}

// Length of the well-formed UTF-8 sequence at the start of s, or 0 when there is none:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto tail = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    const unsigned lead = b(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!tail(1) || !tail(2)) return 0;
        if ((lead == 0xE0 && b(1) < 0xA0) || (lead == 0xED && b(1) >= 0xA0)) return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!tail(1) || !tail(2) || !tail(3)) return 0;
        if ((lead == 0xF0 && b(1) < 0x90) || (lead == 0xF4 && b(1) >= 0x90)) return 0;
        return 4;
    }
    return 0;
}

// Text of code page 65001 is UTF-8 already; each byte that starts no well-formed sequence
// becomes U+FFFD, so the result is always valid UTF-8.
void append_checked_utf8(std::string& out, std::string_view text) {
    while (!text.empty()) {
        const std::size_t ascii = ascii_prefix(text.data(), text.size());
        out.append(text.data(), ascii);
        text.remove_prefix(ascii);
        if (text.empty()) break;
        const std::size_t n = utf8_sequence(text);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
        }
    }
}

void append_by_table(std::string& out, std::string_view text, const AnsiDecoder& decoder) {
    const char* s = text.data();
    std::size_t n = text.size();
    while (n > 0) {
        const std::size_t ascii = ascii_prefix(s, n);
        out.append(s, ascii);
        s += ascii;
        n -= ascii;
        if (n == 0) break;
        const AnsiDecoder::Bytes& b = decoder.upper[static_cast<unsigned char>(*s) - 0x80];
        out.append(b.utf8, b.size);
        ++s;
        --n;
    }
}

AnsiDecoder cp1252_decoder() {
    AnsiDecoder d;
    d.codepage = 1252;
    for (unsigned b = 0x80; b <= 0xFF; ++b) d.upper[b - 0x80] = utf8_of(b < 0xA0 ? cp1252_high[b - 0x80] : b);
    return d;
}

// A constant table, made on first use.
const AnsiDecoder& cp1252() {
    static const AnsiDecoder table = cp1252_decoder();
    return table;
}

// Code pages whose letters combine with a following mark: the platform may merge the two,
// which a table of single bytes cannot do.
bool combining(unsigned codepage) { return codepage == 1255 || codepage == 1258; }

}  // namespace

std::string cp1252_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    append_by_table(out, text, cp1252());
    return out;
}

bool is_utf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t n = utf8_sequence(text);
        if (n == 0) return false;
        text.remove_prefix(n);
    }
    return true;
}

bool codepage_supported(unsigned codepage) {
    return codepage == 1252 || codepage == 65001 || platform_codepage_supported(codepage);
}

std::string ansi_to_utf8(std::string_view text, unsigned codepage) {
    if (ascii_prefix(text.data(), text.size()) == text.size()) return std::string(text);
    std::string out;
    if (codepage == 65001) append_checked_utf8(out, text);
    else if (codepage == 1252) out = cp1252_to_utf8(text);
    else out = platform_to_utf8(text, codepage);
    return out;
}

AnsiDecoder make_ansi_decoder(unsigned codepage) {
    if (codepage == 1252) return cp1252();
    AnsiDecoder d;
    d.codepage = codepage;
    d.mode = AnsiDecoder::Mode::platform;
    if (codepage == 65001) {
        d.mode = AnsiDecoder::Mode::utf8;
        return d;
    }
    if (combining(codepage) || !platform_single_byte(codepage)) return d;
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
        const std::string utf8 = platform_to_utf8(std::string(1, static_cast<char>(b)), codepage);
        // The table holds characters outside ASCII only, so that its bytes never need the
        // escaping that ASCII may need; anything else stays with the platform.
        if (utf8.empty() || utf8.size() > sizeof d.upper[0].utf8) return d;
        for (char c : utf8)
            if (static_cast<unsigned char>(c) < 0x80) return d;
        AnsiDecoder::Bytes& entry = d.upper[b - 0x80];
        entry.size = static_cast<unsigned char>(utf8.size());
        std::memcpy(entry.utf8, utf8.data(), utf8.size());
    }
    d.mode = AnsiDecoder::Mode::table;
    return d;
}

void append_utf8(std::string& out, std::string_view text, const AnsiDecoder& decoder) {
    switch (decoder.mode) {
        case AnsiDecoder::Mode::table: append_by_table(out, text, decoder); break;
        case AnsiDecoder::Mode::utf8: append_checked_utf8(out, text); break;
        case AnsiDecoder::Mode::platform:
            if (ascii_prefix(text.data(), text.size()) == text.size()) out.append(text);
            else out += platform_to_utf8(text, decoder.codepage);
            break;
    }
}

// ---- UTF-8 to the code page ---------------------------------------------------------

char32_t first_code_point(std::string_view utf8, std::size_t& length) {
    length = utf8.empty() ? 0 : utf8_sequence(utf8);
    if (length == 0) return 0;
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i])); };
    if (length == 1) return b(0);
    if (length == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    if (length == 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

namespace {

// Code page 1252 by the table above, backwards.
bool utf8_to_cp1252(std::string_view utf8, std::string& ansi) {
    ansi.clear();
    while (!utf8.empty()) {
        std::size_t n = 0;
        const char32_t cp = first_code_point(utf8, n);
        utf8.remove_prefix(n);
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            ansi += static_cast<char>(cp);
            continue;
        }
        int byte = -1;
        for (int i = 0; i < 32 && byte < 0; ++i)
            if (cp1252_high[i] == cp) byte = 0x80 + i;
        if (byte < 0) return false;
        ansi += static_cast<char>(byte);
    }
    return true;
}

}  // namespace

bool utf8_to_ansi(std::string_view utf8, unsigned codepage, std::string& ansi) {
    if (!is_utf8(utf8)) return false;
    if (ascii_prefix(utf8.data(), utf8.size()) == utf8.size() || codepage == 65001) {
        ansi.assign(utf8);
        return true;
    }
    const bool converted =
        codepage == 1252 ? utf8_to_cp1252(utf8, ansi) : platform_from_utf8(utf8, codepage, ansi);
    return converted && ansi_to_utf8(ansi, codepage) == utf8;
}

}  // namespace kerno
