// Values as text: flags as "true"/"false", text replacement, code point names, colour texts to COLORREF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "project/ascii.h"  // upper_ascii and lower_ascii, used with the formatting here

namespace kerno {

std::string_view bool_text(std::int32_t flag);

// Every non-overlapping occurrence of old, found from the left, replaced by replacement.
// An empty old leaves text unchanged.
std::string replace_text(std::string_view text, std::string_view old, std::string_view replacement);
// The same into out (replacing its content), for loops that reuse one string.
void replace_text_into(std::string& out, std::string_view text, std::string_view old, std::string_view replacement);

// A character's name in messages: "U+" and at least four upper-case hexadecimal digits.
std::string code_point_name(char32_t code);

// Colour text ("0xffRRGGBB" or "RRGGBB") to the Windows colour value 0x00BBGGRR.
std::uint32_t colour_to_colorref(std::string_view colour);

}  // namespace kerno
