// The Windows half of the text module: UTF-16 for the wide Win32 calls.
#pragma once

#include <string>
#include <string_view>

namespace kerno {

std::wstring utf8_to_wide(std::string_view utf8);
std::string wide_to_utf8(std::wstring_view wide);

// Text of a code page (CP_ACP for the system's) to UTF-16 and back; characters that the
// code page lacks become its default character.
std::wstring ansi_to_wide(std::string_view ansi, unsigned codepage);
std::string wide_to_ansi(std::wstring_view wide, unsigned codepage);

}  // namespace kerno
