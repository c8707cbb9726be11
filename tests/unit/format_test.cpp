// Value formatting and the ANSI to UTF-8 conversion.
#include <gtest/gtest.h>

#include "project/text.h"
#include "export/format.h"

using namespace kerno;

// Any nonzero value counts as true, negative or at the int maximum alike; only 0 is false.
TEST(Format, BoolText) {
    for (int v : {1, -1, 2, 2147483647}) EXPECT_EQ(bool_text(v), "true") << v;
    EXPECT_EQ(bool_text(0), "false");
}

// Replacement runs left to right without overlaps ("aaa" with "aa" gives "ba") and is
// case-sensitive. An empty pattern or one longer than the text leaves the text as it is.
TEST(Format, ReplaceText) {
    struct Case {
        const char *text, *old, *replacement, *expected;
    } cases[] = {
        {"lum-quill/source/lum-quill.bas", "lum-quill", "app", "app/source/app.bas"},
        {"lum-quill/source/lum-quill.bas", "lum-quill", "", "/source/.bas"},
        {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},
        {"ab", "abc", "x", "ab"},
        {"Lum-Quill/x", "lum-quill", "a", "Lum-Quill/x"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(replace_text(c.text, c.old, c.replacement), c.expected) << c.text;
}

// The six-digit form and the lowercase 0xff form both end as 0x00BBGGRR. For example, "0xff006478"
// has red 00, green 64 and blue 78 and gives 0x786400, while an empty text gives white.
TEST(Format, ColourToColorref) {
    struct Case {
        const char* colour;
        std::uint32_t expected;
    } cases[] = {
        {"", 0xFFFFFF},          {"0xff006478", 0x786400}, {"FFFFFF", 0xFFFFFF},
        {"0xff000000", 0},       {"00A0FF", 0xFFA000},     {"0x80FF0000", 0xFF800},
        {"0xFF006478", 0xFF0}, {"00000G", 0},            {"12Z456", 0x56},
        {"0xffffffff", 0xFFFFFF}, {"0xff00ff00", 0x00FF00},
    };
    for (const Case& c : cases) EXPECT_EQ(colour_to_colorref(c.colour), c.expected) << c.colour;
}

// Each cp1252 byte maps to one character, so plain ASCII passes through unchanged. A NUL inside a
// string given with an explicit length of 3 passes through as well.
TEST(Codepage, Cp1252ToUtf8) {
    EXPECT_EQ(ansi_to_utf8("plain", 1252), "plain");
    EXPECT_EQ(ansi_to_utf8("caf\xE9", 1252), "caf\xC3\xA9");
    EXPECT_EQ(ansi_to_utf8("\x80", 1252), "\xE2\x82\xAC");
    EXPECT_EQ(ansi_to_utf8("\x9F\xFF", 1252), "\xC5\xB8\xC3\xBF");
    // The five undefined bytes become the C1 controls of the same value.
    EXPECT_EQ(ansi_to_utf8("\x81\x8D\x8F\x90\x9D", 1252), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    EXPECT_EQ(ansi_to_utf8(std::string("a\0b", 3), 1252), std::string("a\0b", 3));
}

// codepage_supported tells which pages ansi_to_utf8 can convert, and 4242 is not one of them.
TEST(Codepage, OtherCodePages) {
    ASSERT_TRUE(codepage_supported(1251));
    EXPECT_EQ(ansi_to_utf8("\xC0\xE1", 1251), "\xD0\x90\xD0\xB1");  // Cyrillic A, be
    EXPECT_FALSE(codepage_supported(4242));
}

// In code page 65001 well-formed UTF-8 is kept, and each byte of an ill-formed sequence becomes
// its own U+FFFD (EF BF BD). So the two-byte overlong gives two, the surrogate three, and the four
// bytes above U+10FFFF four.
TEST(Codepage, Utf8TextStaysWellFormed) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // as it is
        {"\xE9t\xE9", "\xEF\xBF\xBDt\xEF\xBF\xBD"},          // lone cp1252 bytes
        {"a\xC3", "a\xEF\xBF\xBD"},                            // cut off at the end
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                // overlong "/"
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(ansi_to_utf8(c.in, 65001), c.out);
}
