// The previews' drawing lists, made with a fake text measurer over a table of projects:
// every operation, its place, size, colours and font, in drawing order.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "preview/preview_ops.h"
#include "tests/unit/fixture.h"

using namespace kerno;

namespace {

// A fixed-pitch font whose size follows its points: a character is points - 2 pixels wide
// (5 at 7 points: a message line is narrow up to 14 characters), a text's cell points + 5
// high, a line points + 7. Records every font it is asked about.
class FakeMeasurer final : public TextMeasurer {
public:
    std::vector<std::string> asked;
    TextSize text_size(const Font& font, const std::string& text) override {
        asked.push_back(font.face + " " + std::to_string(font.points));
        return {static_cast<int>(text.size()) * (font.points - 2), font.points + 5};
    }
    int line_height(const Font& font) override {
        asked.push_back(font.face + " " + std::to_string(font.points));
        return font.points + 7;
    }
};

std::string hex(Colour c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%06X", static_cast<unsigned>(c));
    return buffer;
}

std::string rect(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// One line per operation, so that a failing table row shows the whole list.
struct Describe {
    std::string operator()(const draw::Clear& o) const { return "clear " + hex(o.ink) + " on " + hex(o.paper); }
    std::string operator()(const draw::Box& o) const {
        return "box " + rect(o.rect) + " outline " + hex(o.outline) + " fill " + hex(o.fill);
    }
    std::string operator()(const draw::Bitmap& o) const { return "bitmap " + o.resource + " " + rect(o.rect); }
    std::string operator()(const draw::Picture& o) const { return "picture " + rect(o.rect); }
    std::string operator()(const draw::Text& o) const {
        return "text " + std::to_string(o.x) + "," + std::to_string(o.y) + " \"" + o.text + "\" " + o.font.face +
               " " + std::to_string(o.font.points) + " " + hex(o.ink) + " on " + hex(o.paper);
    }
    std::string operator()(const draw::Line& o) const {
        return "line " + std::to_string(o.x1) + "," + std::to_string(o.y1) + " " + std::to_string(o.x2) + "," +
               std::to_string(o.y2) + " " + hex(o.colour);
    }
    std::string operator()(const draw::HalfTurn&) const { return "half turn"; }
};

std::vector<std::string> describe(const DrawList& list) {
    std::vector<std::string> lines;
    for (const DrawOp& op : list) lines.push_back(std::visit(Describe{}, op));
    return lines;
}

Project with_int(Project p, Field f, std::int32_t v) {
    set_int(p, f, v);
    return p;
}

Project with_text(Project p, Field f, const std::string& v) {
    set_text(p, f, v);
    return p;
}

// The full project's progress box with the given message lines and indicator.
std::vector<std::string> progress_box(const std::vector<std::string>& texts) {
    std::vector<std::string> ops = {"box 7,69 98x38 outline 292929 fill 292929", "bitmap ICO72 11,71 17x17"};
    ops.insert(ops.end(), texts.begin(), texts.end());
    ops.push_back("line 7,91 105,91 FFC964");
    return ops;
}

std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The timer of 1.5 s and of 2.5 s: 4 characters of 7 pixels centred on 112, the cell 14
// high with its bottom at 176 - 7; the hourglass 6 pixels left of the centred place.
const std::vector<std::string> minimal_timer = {"bitmap TMR 36,155 11x15",
                                                "text 48,155 \"1.5s\" Courier New 9 000000 on FFFFFF"};
const std::vector<std::string> full_timer = {"bitmap TMR 36,155 11x15",
                                             "text 48,155 \"2.5s\" Courier New 9 000000 on FFA000"};

}  // namespace

TEST(PreviewOps, Splash) {
    const Project minimal = fixture::minimal_project();
    const Project full = fixture::full_project();
    const std::string message = "text 30,69 \"Loading the\" Courier New 7 FFC964 on 292929";
    const std::string message2 = "text 30,79 \"galaxy, please\" Courier New 7 FFC964 on 292929";
    const std::string stars = "text 8,90 \"************\" Courier New 7 FFFFFF on 292929";  // 12 x 5 = 60
    struct Case {
        const char* name;
        Project project;
        PictureSize picture;
        std::vector<std::string> ops;
    } cases[] = {
        // The built-in 112 x 112 picture, drawn 108 x 108; no progress box.
        {"minimal", minimal, {112, 112}, join({{"clear 000000 on FFFFFF", "picture 2,34 108x108"}, minimal_timer})},
        {"minimal, no picture loaded", minimal, {}, join({{"clear 000000 on FFFFFF"}, minimal_timer})},
        {"minimal, empty picture", minimal, {0, 50}, join({{"clear 000000 on FFFFFF"}, minimal_timer})},
        {"splash off", with_int(minimal, Field::splash_display, 0), {112, 112},
         join({{"clear 000000 on FFFFFF"}, minimal_timer})},
        // Colour text "00A0FF" (RGB) is 0xFFA000 in the Windows layout.
        {"full", full, {200, 100},
         join({{"clear 000000 on FFA000", "picture 2,61 108x54"}, progress_box({message, message2, stars}),
               full_timer})},
        {"no progress box", with_int(full, Field::progress_display, 0), {200, 100},
         join({{"clear 000000 on FFA000", "picture 2,61 108x54"}, full_timer})},
        {"picture cut at both sides", with_int(full, Field::progress_display, 0), {171, 172},
         join({{"clear 000000 on FFA000", "picture -29,2 171x172"}, full_timer})},
        // A word longer than a line is split by characters; the second line is cut.
        {"long message", with_text(full, Field::progress_message, "Supercalifragilisticexpialidocious"), {},
         join({{"clear 000000 on FFA000"},
               progress_box({"text 30,69 \"Supercalifragi\" Courier New 7 FFC964 on 292929",
                             "text 30,79 \"listicexpialid\" Courier New 7 FFC964 on 292929", stars}),
               full_timer})},
        // A short message: its second line is still drawn, as a text of nothing.
        {"short message", with_text(full, Field::progress_message, "Wait"), {},
         join({{"clear 000000 on FFA000"},
               progress_box({"text 30,69 \"Wait\" Courier New 7 FFC964 on 292929",
                             "text 30,79 \"\" Courier New 7 FFC964 on 292929", stars}),
               full_timer})},
        {"no message", with_text(full, Field::progress_message, ""), {},
         join({{"clear 000000 on FFA000"}, progress_box({stars}), full_timer})},
        // No indicator, but the separator.
        {"no indicator", with_text(full, Field::progress_marker, ""), {},
         join({{"clear 000000 on FFA000"}, progress_box({message, message2}), full_timer})},
        {"indicator of three", with_text(full, Field::progress_marker, "abc"), {},
         join({{"clear 000000 on FFA000"},
               progress_box({message, message2, "text 8,90 \"abcabcabcabc\" Courier New 7 FFFFFF on 292929"}),
               full_timer})},
        // A longer timer text moves both the hourglass and the text left: 12 x 7 = 84 wide.
        {"long timer", with_int(minimal, Field::splash_time_ms, 2147483647), {},
         {"clear 000000 on FFFFFF", "bitmap TMR 8,155 11x15",
          "text 20,155 \"2147483.647s\" Courier New 9 000000 on FFFFFF"}},
    };
    for (const Case& c : cases) {
        FakeMeasurer measure;
        EXPECT_EQ(describe(splash_ops(c.project, measure, c.picture)), c.ops) << c.name;
    }
}

TEST(PreviewOps, SplashMeasuresInItsFonts) {
    FakeMeasurer measure;
    splash_ops(with_int(fixture::minimal_project(), Field::progress_display, 0), measure, {});
    EXPECT_EQ(measure.asked, std::vector<std::string>{"Courier New 9"});
    measure.asked.clear();
    splash_ops(fixture::full_project(), measure, {});
    ASSERT_FALSE(measure.asked.empty());
    EXPECT_EQ(measure.asked.back(), "Courier New 9");  // the timer, last
    for (std::size_t i = 0; i + 1 < measure.asked.size(); ++i) EXPECT_EQ(measure.asked[i], "Courier New 7") << i;
}

TEST(PreviewOps, SplashPicture) {
    const Project minimal = fixture::minimal_project();
    const SplashPicture builtin = splash_picture(minimal);
    EXPECT_TRUE(builtin.shown);
    EXPECT_EQ(builtin.file, "");
    EXPECT_EQ(builtin.builtin, "POW");
    const SplashPicture file = splash_picture(fixture::full_project());
    EXPECT_TRUE(file.shown);
    EXPECT_EQ(file.file, "C:\\work\\trader\\splash.jpeg");
    EXPECT_EQ(file.builtin, "POW");
    EXPECT_FALSE(splash_picture(with_int(minimal, Field::splash_display, 0)).shown);
    EXPECT_TRUE(splash_picture(with_int(minimal, Field::splash_display, -1)).shown);  // any value but 0
}

TEST(PreviewOps, Console) {
    const Project minimal = fixture::minimal_project();
    const Project full = fixture::full_project();
    // Minimal: Courier New 9 (lines 16 high), black on white, zone 0x786400 from 3 x 16 + 1,
    // underlined in the ink colour.
    const std::vector<std::string> minimal_upright = {
        "clear 000000 on FFFFFF",
        "box 0,49 106x121 outline 786400 fill 786400",
        "text 0,0 \"Hello, world!\" Courier New 9 000000 on FFFFFF",
        "text 0,16 \"Hello, world!\" Courier New 9 000000 on FFFFFF",
        "text 0,32 \"Hello, world!\" Courier New 9 000000 on FFFFFF",
        "line 0,16 106,16 000000",
        "line 0,32 106,32 000000",
        "line 0,48 106,48 000000",
    };
    const std::vector<std::string> minimal_unlined(minimal_upright.begin(), minimal_upright.begin() + 5);
    // Full: Arial 6 (lines 13 high), green on black, zone 0x602020, landscape, not lined.
    const std::vector<std::string> full_landscape = {
        "clear 00FF00 on 000000",
        "box 0,40 170x66 outline 602020 fill 602020",
        "text 0,0 \"Hello, world!\" Arial 6 00FF00 on 000000",
        "text 0,13 \"Hello, world!\" Arial 6 00FF00 on 000000",
        "text 0,26 \"Hello, world!\" Arial 6 00FF00 on 000000",
    };
    const SurfaceSize portrait{106, 170}, landscape{170, 106};
    struct Case {
        const char* name;
        Project project;
        SurfaceSize surface;
        std::vector<std::string> ops;
    } cases[] = {
        {"minimal", minimal, portrait, minimal_upright},
        {"variable by sensors", with_int(minimal, Field::screen_orientation, 1), portrait, minimal_upright},
        {"fixed portrait", with_int(minimal, Field::screen_orientation, 4), portrait, minimal_upright},
        {"reverse portrait", with_int(minimal, Field::screen_orientation, 5), portrait,
         join({minimal_upright, {"half turn"}})},
        {"outside the list", with_int(minimal, Field::screen_orientation, 0), portrait, minimal_upright},
        {"full (fixed landscape)", full, landscape, full_landscape},
        {"reverse landscape", with_int(full, Field::screen_orientation, 3), landscape,
         join({full_landscape, {"half turn"}})},
        {"lined 2 is not lined", with_int(minimal, Field::lined_console, 2), portrait, minimal_unlined},
        {"lined 0", with_int(minimal, Field::lined_console, 0), portrait, minimal_unlined},
        {"lined full", with_int(with_int(full, Field::lined_console, 1), Field::screen_orientation, 2), landscape,
         join({full_landscape,
               {"line 0,13 170,13 00FF00", "line 0,26 170,26 00FF00", "line 0,39 170,39 00FF00"}})},
        // Times New Roman 12 (size clamped to Large): lines 19 high, the zone from 58.
        {"large serif", with_int(with_int(minimal, Field::console_font_type, 3), Field::console_font_size, 9),
         portrait,
         {"clear 000000 on FFFFFF", "box 0,58 106x112 outline 786400 fill 786400",
          "text 0,0 \"Hello, world!\" Times New Roman 12 000000 on FFFFFF",
          "text 0,19 \"Hello, world!\" Times New Roman 12 000000 on FFFFFF",
          "text 0,38 \"Hello, world!\" Times New Roman 12 000000 on FFFFFF", "line 0,19 106,19 000000",
          "line 0,38 106,38 000000", "line 0,57 106,57 000000"}},
        // A surface lower than the text: the zone's height goes negative, as the canvas
        // is asked today (from 49 to 40).
        {"low surface", with_int(minimal, Field::lined_console, 0), {106, 40},
         {"clear 000000 on FFFFFF", "box 0,49 106x-9 outline 786400 fill 786400",
          "text 0,0 \"Hello, world!\" Courier New 9 000000 on FFFFFF",
          "text 0,16 \"Hello, world!\" Courier New 9 000000 on FFFFFF",
          "text 0,32 \"Hello, world!\" Courier New 9 000000 on FFFFFF"}},
    };
    for (const Case& c : cases) {
        FakeMeasurer measure;
        EXPECT_EQ(describe(console_ops(c.project, measure, c.surface)), c.ops) << c.name;
        EXPECT_EQ(measure.asked.size(), 1u) << c.name << ": one line height";
    }
}

TEST(PreviewOps, OperationsCompareByValue) {
    FakeMeasurer a, b;
    const Project full = fixture::full_project();
    EXPECT_EQ(splash_ops(full, a, {200, 100}), splash_ops(full, b, {200, 100}));
    EXPECT_NE(splash_ops(full, a, {200, 100}), splash_ops(full, b, {100, 200}));
    EXPECT_EQ(console_ops(full, a, {170, 106}), console_ops(full, b, {170, 106}));
}
