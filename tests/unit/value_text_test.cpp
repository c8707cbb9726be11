// Value formatting: booleans, text replacement, colours.
#include <gtest/gtest.h>

#include "export/value_text.h"

using namespace kerno;

TEST(ValueText, BoolText) {
    // Any nonzero value counts as true, including negative values and the largest int.
    for (int v : {1, -1, 2, 2147483647}) EXPECT_EQ(bool_text(v), "true") << v;
    EXPECT_EQ(bool_text(0), "false");
}

// Replacements run left to right without overlapping: in "aaa" the first "aa" becomes "b" and the
// last "a" stays, giving "ba". Matching is case-sensitive, and an empty old text leaves the text
// unchanged.
TEST(ValueText, ReplaceText) {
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

// An empty colour gives white. Alpha-first "0xAARRGGBB" text is reordered into 0x00BBGGRR, so
// 0xff006478 becomes 0x786400. Six-digit "RRGGBB" text is reordered the same way, so "00A0FF"
// becomes 0xFFA000.
TEST(ValueText, ColourToColorref) {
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
