// Windows half of the text module: every MultiByteToWideChar and WideCharToMultiByte call.
#include "project/text_win.h"

#include <windows.h>

#include "project/text.h"
#include "project/text_platform.h"

namespace kerno {

// The conversion runs in two passes: the first call, with no buffer, returns the UTF-16 length,
// and the second fills a string of that size. Empty input returns early because the call rejects a
// zero length, and a failed sizing call gives an empty string.
std::wstring ansi_to_wide(std::string_view ansi, unsigned codepage) {
    if (ansi.empty()) return {};
    const int n = MultiByteToWideChar(codepage, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codepage, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
    return wide;
}

// This uses the same two passes; because no default character is given, characters the code page
// lacks become its own default character.
std::string wide_to_ansi(std::wstring_view wide, unsigned codepage) {
    if (wide.empty()) return {};
    const int m = WideCharToMultiByte(codepage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    if (m <= 0) return {};
    std::string out(static_cast<std::size_t>(m), '\0');
    WideCharToMultiByte(codepage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), m, nullptr, nullptr);
    return out;
}

std::wstring utf8_to_wide(std::string_view utf8) { return ansi_to_wide(utf8, CP_UTF8); }

std::string wide_to_utf8(std::wstring_view wide) { return wide_to_ansi(wide, CP_UTF8); }

// GetACP gives the active ANSI code page, for example 1252 on Western European systems.
unsigned system_codepage() { return GetACP(); }

bool platform_codepage_supported(unsigned codepage) { return IsValidCodePage(codepage) != 0; }

std::string platform_to_utf8(std::string_view text, unsigned codepage) {
    const int n = MultiByteToWideChar(codepage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // If the platform cannot decode the text, each byte becomes '?', so the result still has one
    // character per input byte.
    if (n <= 0) return std::string(text.size(), '?');
    return wide_to_utf8(ansi_to_wide(text, codepage));
}

bool platform_from_utf8(std::string_view utf8, unsigned codepage, std::string& ansi) {
    const std::wstring wide = utf8_to_wide(utf8);
    // No flags and no default-character query: some code pages (UTF-7, the ISO-2022 ones)
    // accept neither. A character replaced or approximated fails the caller's round trip.
    const int n = WideCharToMultiByte(codepage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    // Zero means the code page cannot take this text; the second call succeeds only when it writes
    // exactly n bytes.
    if (n <= 0) return false;
    ansi.assign(static_cast<std::size_t>(n), '\0');
    return WideCharToMultiByte(codepage, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), n, nullptr,
                               nullptr) == n;
}

}  // namespace kerno
