// The previews' arithmetic and texts: picture fit, message wrap, loading indicator,
// timer text, console shape and font, and both summaries.
#include <gtest/gtest.h>

#include <climits>

#include "preview/preview_layout.h"
#include "tests/unit/fixture.h"

using namespace kerno;

namespace {

// A fixed-pitch font of 5 pixels a character: a line is narrow up to 14 characters.
int five_per_char(const std::string& t) { return static_cast<int>(t.size()) * 5; }

}  // namespace

TEST(PreviewLayout, FitPicture) {
    struct Case {
        int w, h, x, y, dw, dh;
    } cases[] = {
        {200, 100, 2, 61, 108, 54},   // wide: width bounded
        {100, 300, 27, 2, 57, 172},   // tall: height bounded
        {50, 40, 31, 68, 50, 40},     // small: never enlarged
        {171, 172, -29, 2, 171, 172}, // one pixel taller than wide: cut at both sides
        {300, 300, 2, 34, 108, 108},  // square counts as wide
        {108, 1, 2, 87, 108, 1},
        {1000, 3, 2, 88, 108, 0},     // height truncated to nothing
    };
    for (const Case& c : cases) {
        const Rect r = fit_picture(c.w, c.h);
        EXPECT_EQ(r.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.dw) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.dh) << c.w << "x" << c.h;
    }
    // Huge pictures do not overflow; empty ones give an empty rectangle.
    const Rect huge = fit_picture(4'000'000'000LL, 3'000'000'000LL);
    EXPECT_EQ(huge.width, 108);
    EXPECT_EQ(huge.height, 81);
    for (auto [w, h] : {std::pair{0, 0}, {0, 10}, {10, 0}}) EXPECT_EQ(fit_picture(w, h).width, 0);
}

TEST(PreviewLayout, WrapProgressMessage) {
    struct Case {
        const char *message, *first, *second;
    } cases[] = {
        {"Loading", "Loading", ""},
        {"Standby for initial file loading.", "Standby for", "initial file l"},
        // A word without a space before it is split by characters; its tail joins rest
        // without a space, and a narrow rest keeps the trailing space of moved words.
        {"Extraordinarily long", "Extraordinaril", "ylong "},
        {"Supercalifragilisticexpialidocious", "Supercalifragi", "listicexpialid"},
        {" abcdefghijklmnopqrstuvw", "", "abcdefghijklmn"},
        {"abcdefghijklmn", "abcdefghijklmn", ""},
        {"abcdefghijklmno", "abcdefghijklmn", "o"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const MessageLines lines = wrap_progress_message(c.message, five_per_char);
        EXPECT_EQ(lines.first, c.first) << c.message;
        EXPECT_EQ(lines.second, c.second) << c.message;
    }
    // A measurer that finds every text wide still ends.
    const MessageLines odd = wrap_progress_message("a b", [](const std::string&) { return 100; });
    EXPECT_EQ(odd.first, "");
    EXPECT_EQ(odd.second, "");
}

TEST(PreviewLayout, RepeatMarker) {
    EXPECT_EQ(repeat_marker(".", five_per_char), std::string(12, '.'));  // 12 x 5 = 60
    EXPECT_EQ(repeat_marker("abc", five_per_char), "abcabcabcabc");          // 4 x 15 = 60
    EXPECT_EQ(repeat_marker(std::string(13, 'x'), five_per_char), std::string(13, 'x'));
    EXPECT_EQ(repeat_marker("", five_per_char), "");
    // A text that measures nothing stops after 60 copies instead of looping forever.
    EXPECT_EQ(repeat_marker("\x01", [](const std::string&) { return 0; }).size(), 60u);
}

TEST(PreviewLayout, TimerText) {
    struct Case {
        std::int32_t ms;
        const char* text;
    } cases[] = {
        {1500, "1.5s"}, {500, "0.5s"}, {2000, "2s"}, {250, ".25s"}, {0, "0s"},
        {1, ".001s"}, {100, ".1s"}, {1234, "1.234s"}, {-500, "-.5s"}, {-1500, "-1.5s"},
        {INT_MAX, "2147483.647s"},
    };
    for (const Case& c : cases) EXPECT_EQ(timer_text(c.ms), c.text) << c.ms;
}

TEST(PreviewLayout, ConsoleShapeAndFont) {
    struct Shape {
        std::int32_t orientation;
        int w, h;
        bool turned;
    } shapes[] = {{1, 112, 176, false}, {2, 176, 112, false}, {3, 176, 112, true}, {4, 112, 176, false},
                  {5, 112, 176, true},  {0, 112, 176, false}, {6, 112, 176, false}, {INT_MIN, 112, 176, false}};
    for (const Shape& s : shapes) {
        const ConsoleShape c = console_shape(s.orientation);
        EXPECT_EQ(c.width, s.w) << s.orientation;
        EXPECT_EQ(c.height, s.h) << s.orientation;
        EXPECT_EQ(c.half_turn, s.turned) << s.orientation;
    }
    struct Font {
        std::int32_t value;
        int points;
        const char* face;
    } fonts[] = {{1, 6, "Courier New"}, {2, 9, "Arial"},       {3, 12, "Times New Roman"},
                 {0, 6, "Courier New"}, {4, 12, "Courier New"}, {INT_MAX, 12, "Courier New"},
                 {INT_MIN, 6, "Courier New"}};
    for (const Font& f : fonts) {
        EXPECT_EQ(console_font_points(f.value), f.points) << f.value;
        EXPECT_EQ(console_font_face(f.value), f.face) << f.value;
    }
}

TEST(PreviewLayout, SplashSummary) {
    EXPECT_EQ(splash_summary(fixture::minimal_project()),
              "Display splash screen ON\rSplah background color = 0xFFFFFF\rSplah image = <default>\r\r"
              "Display progress box OFF\r");
    EXPECT_EQ(splash_summary(fixture::full_project()),
              "Display splash screen ON\rSplah background color = 0x00A0FF\r"
              "Splah image = \"C:\\work\\trader\\splash.jpeg\"\r\rDisplay progress box ON\r"
              "Progress message = \"Loading the galaxy, please wait...\"\rLoading indicator = \"*\"");

    // Splash off: the image is "<default>" even when set; the colour is upper-cased.
    Project p = fixture::full_project();
    set_int(p, Field::splash_display, 0);
    set_int(p, Field::progress_display, 0);
    set_text(p, Field::splash_color, "a0b1c2");
    set_text(p, Field::progress_message, "");
    set_text(p, Field::progress_marker, "|");
    EXPECT_EQ(splash_summary(p),
              "Display splash screen OFF\rSplah background color = 0xA0B1C2\rSplah image = <default>\r\r"
              "Display progress box OFF\rProgress message = \"\"\rLoading indicator = \"|\"");
}

TEST(PreviewLayout, ConsoleSummary) {
    EXPECT_EQ(console_summary(fixture::minimal_project()),
              "Console screen orientation = Variable By Sensors\rConsole font color = 0xFF000000\r"
              "Console background color = 0xFFFFFFFF\rEmpty zone color = 0xFF006478\r"
              "Console font type = Monospace\rConsole font size = Medium\rConsole USES underlines");
    EXPECT_EQ(console_summary(fixture::full_project()),
              "Console screen orientation = Fixed Landscape\rConsole font color = 0xFF00FF00\r"
              "Console background color = 0xFF000000\rEmpty zone color = 0xFF202060\r"
              "Console font type = Sans Serif\rConsole font size = Small\rConsole DOES NOT use underlines");

    // Values outside the lists show their numbers; the first two characters of a colour
    // are dropped whatever they are; only exactly 1 counts as underlined.
    Project p = fixture::minimal_project();
    set_int(p, Field::screen_orientation, 9);
    set_int(p, Field::console_font_type, 0);
    set_int(p, Field::console_font_size, -1);
    set_int(p, Field::lined_console, 2);
    set_text(p, Field::console_font_color, "#!abc");
    set_text(p, Field::console_back_color, "0");
    set_text(p, Field::empty_zone_color, "");
    EXPECT_EQ(console_summary(p),
              "Console screen orientation = 9\rConsole font color = 0xABC\rConsole background color = 0x\r"
              "Empty zone color = 0x\rConsole font type = 0\rConsole font size = -1\r"
              "Console DOES NOT use underlines");
}
