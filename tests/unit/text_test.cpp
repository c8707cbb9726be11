// The text module: ANSI of a code page to UTF-8 (text by text and through a decoder made
// once) and UTF-8 back to a code page.
#include <gtest/gtest.h>

#include <string>

#include "project/text.h"

using namespace kerno;

TEST(Codepage, Cp1252ToUtf8) {
    EXPECT_EQ(ansi_to_utf8("plain", 1252), "plain");
    EXPECT_EQ(ansi_to_utf8("caf\xE9", 1252), "caf\xC3\xA9");
    EXPECT_EQ(ansi_to_utf8("\x80", 1252), "\xE2\x82\xAC");
    EXPECT_EQ(ansi_to_utf8("\x9F\xFF", 1252), "\xC5\xB8\xC3\xBF");
    // The five undefined bytes become the C1 controls of the same value.
    EXPECT_EQ(ansi_to_utf8("\x81\x8D\x8F\x90\x9D", 1252), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    EXPECT_EQ(ansi_to_utf8(std::string("a\0b", 3), 1252), std::string("a\0b", 3));
}

TEST(Codepage, OtherCodePages) {
    ASSERT_TRUE(codepage_supported(1251));
    EXPECT_EQ(ansi_to_utf8("\xC0\xE1", 1251), "\xD0\x90\xD0\xB1");  // Cyrillic A, be
    EXPECT_FALSE(codepage_supported(4242));
}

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

TEST(Codepage, EveryCodePageKeepsTheLastCharacter) {
    // Texts end in a character outside ASCII: code pages whose characters may combine with a
    // following mark must still let the last one out at the end of the text.
    const struct {
        unsigned codepage;
        const char *in, *out;
    } cases[] = {
        {874, "\xA1", "\xE0\xB8\x81"},           {932, "\x82\xA0", "\xE3\x81\x82"},
        {936, "\xC4\xE3", "\xE4\xBD\xA0"},       {949, "\xB0\xA1", "\xEA\xB0\x80"},
        {950, "\xA4\x40", "\xE4\xB8\x80"},       {1250, "\x8A", "\xC5\xA0"},
        {1251, "\xC0", "\xD0\x90"},              {1252, "\xE9", "\xC3\xA9"},
        {1253, "\xC1", "\xCE\x91"},              {1254, "\xD0", "\xC4\x9E"},
        {1255, "\xF9\xEC\xE5\xED", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {1256, "\xC7", "\xD8\xA7"},              {1257, "\xC0", "\xC4\x84"},
        {1258, "\xC3", "\xC4\x82"},              {65001, "\xC3\xA9", "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(codepage_supported(c.codepage)) << c.codepage;
        const std::string in = std::string("a ") + c.in, out = std::string("a ") + c.out;
        EXPECT_EQ(ansi_to_utf8(in, c.codepage), out) << c.codepage;
        std::string appended = "x";
        append_utf8(appended, in, make_ansi_decoder(c.codepage));
        EXPECT_EQ(appended, "x" + out) << c.codepage;
    }
}

TEST(Codepage, DecoderGivesWhatTheTextByTextConversionGives) {
    // Every byte, ASCII and not, in one text and one at a time: the table (or the way the
    // decoder takes) must agree with ansi_to_utf8 byte for byte.
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const struct {
        unsigned codepage;
        AnsiDecoder::Mode mode;
    } cases[] = {
        {1252, AnsiDecoder::Mode::table},    {1250, AnsiDecoder::Mode::table},    {1251, AnsiDecoder::Mode::table},
        {1253, AnsiDecoder::Mode::table},    {1254, AnsiDecoder::Mode::table},    {1256, AnsiDecoder::Mode::table},
        {1257, AnsiDecoder::Mode::table},    {874, AnsiDecoder::Mode::table},     {1255, AnsiDecoder::Mode::platform},
        {1258, AnsiDecoder::Mode::platform}, {932, AnsiDecoder::Mode::platform},  {936, AnsiDecoder::Mode::platform},
        {949, AnsiDecoder::Mode::platform},  {950, AnsiDecoder::Mode::platform},  {65001, AnsiDecoder::Mode::utf8},
    };
    for (const auto& c : cases) {
        const AnsiDecoder decoder = make_ansi_decoder(c.codepage);
        EXPECT_EQ(decoder.mode, c.mode) << c.codepage;
        std::string whole;
        append_utf8(whole, all, decoder);
        EXPECT_EQ(whole, ansi_to_utf8(all, c.codepage)) << c.codepage;
        if (c.mode != AnsiDecoder::Mode::table) continue;
        for (char b : all) {
            std::string one;
            append_utf8(one, std::string(1, b), decoder);
            EXPECT_EQ(one, ansi_to_utf8(std::string(1, b), c.codepage)) << c.codepage << " " << int(b);
        }
    }
}

TEST(Codepage, Utf8ToAnsi) {
    const struct {
        std::string utf8;
        unsigned codepage;
        bool ok;
        std::string ansi;
    } cases[] = {
        {"plain", 1252, true, "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC", 1252, true, "caf\xE9 \x80"},
        {"\xC5\xB8\xC3\xBF", 1252, true, "\x9F\xFF"},
        {"\xC2\x81\xC2\x9D", 1252, true, "\x81\x9D"},          // the C1 controls it maps to itself
        {"\xC2\x80", 1252, false, ""},                         // U+0080: 0x80 is the euro sign
        {"\xD0\x96", 1252, false, ""},                         // Cyrillic Zhe
        {"\xC4\x80", 1252, false, ""},                         // A with macron: no "A" by best fit
        {"\xD0\x96\xD1\x83\xD0\xBA", 1251, true, "\xC6\xF3\xEA"},
        {"\xC3\xA9", 1251, false, ""},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 932, true, "\x93\xFA\x96\x7B"},  // two double-byte characters
        {"\xF0\x9F\x98\x80", 65001, true, "\xF0\x9F\x98\x80"},
        {"\xC3", 1252, false, ""},                             // not UTF-8
        {"\xED\xA0\x80", 65001, false, ""},                    // a surrogate
        {"", 1251, true, ""},
    };
    for (const auto& c : cases) {
        std::string ansi;
        EXPECT_EQ(utf8_to_ansi(c.utf8, c.codepage, ansi), c.ok) << c.utf8 << " in " << c.codepage;
        if (c.ok) {
            EXPECT_EQ(ansi, c.ansi) << c.utf8 << " in " << c.codepage;
        }
    }
}
