// POSIX half of the text module: code pages through iconv; the system's code page is 1252.
#include <iconv.h>

#include <cerrno>

#include "project/text.h"
#include "project/text_platform.h"

namespace kerno {

unsigned system_codepage() { return 1252; }

bool platform_codepage_supported(unsigned codepage) {
    const std::string name = "CP" + std::to_string(codepage);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

std::string platform_to_utf8(std::string_view text, unsigned codepage) {
    const std::string name = "CP" + std::to_string(codepage);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return cp1252_to_utf8(text);
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* dst = out.data();
    std::size_t out_left = out.size();
    while (in_left > 0) {
        if (iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) break;  // cannot happen: 4 output bytes per input byte suffice
        // An unconvertible or incomplete byte: U+FFFD in its place, then go on behind it.
        if (out_left < 3) break;
        *dst++ = '\xEF';
        *dst++ = '\xBF';
        *dst++ = '\xBD';
        out_left -= 3;
        ++in;
        --in_left;
    }
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

bool platform_from_utf8(std::string_view utf8, unsigned codepage, std::string& ansi) {
    const std::string name = "CP" + std::to_string(codepage);
    iconv_t cd = iconv_open(name.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // At most 4 bytes per character in any code page that iconv knows, plus a shift back.
    ansi.assign(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char* dst = ansi.data();
    std::size_t out_left = ansi.size();
    // No transliteration: a character the code page lacks stops the conversion (EILSEQ).
    bool ok = iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<std::size_t>(-1) && in_left == 0;
    // Flush what a stateful converter still holds back.
    ok = ok && iconv(cd, nullptr, nullptr, &dst, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    ansi.resize(ansi.size() - out_left);
    return ok;
}

}  // namespace kerno
