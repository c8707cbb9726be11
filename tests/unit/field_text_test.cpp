// Field values as shown text and back (--set), and the project diff.
#include <gtest/gtest.h>

#include "cli/options.h"
#include "export/field_text.h"
#include "export/project_diff.h"
#include "tests/unit/fixture.h"

using namespace kerno;
using namespace kerno::fixture;

// Each assignment is parsed under its code page and must fail with exactly the listed message: no
// '=' at all, an unknown or empty field name, read-only fields including indexed resource entries,
// byte limits counted after conversion (the three-byte UTF-8 character after "ABCDEF" counts as
// one byte in 1252, giving 7; six two-byte characters in 65001 give 12), characters outside the
// code page, invalid UTF-8, numbers with a sign '+', a leading space, a fraction or outside int32,
// and permission lists with other than 21 space-separated entries.
TEST(FieldText, SettingsThatCannotBeMade) {
    const struct {
        const char* assignment;
        unsigned codepage;
        const char* message;
    } cases[] = {
        {"app_name", 1252, "--set needs FIELD=VALUE, not app_name"},
        {"app_nam=x", 1252, "--set: unknown field: app_nam"},
        {"=x", 1252, "--set: unknown field: "},
        {"file_tag=1", 1252, "--set: file_tag cannot be set"},
        {"revision=3", 1252, "--set: revision cannot be set"},
        {"resources=0", 1252, "--set: resources cannot be set"},
        {"resources[1]=1a", 1252, "--set: resources[1] cannot be set"},
        {"version_name=12345678901", 1252, "--set version_name: at most 10 bytes in code page 1252, the value has 11"},
        {"splash_color=ABCDEF\xE2\x82\xAC", 1252, "--set splash_color: at most 6 bytes in code page 1252, the value has 7"},
        {"version_code=\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 65001,
         "--set version_code: at most 10 bytes in code page 65001, the value has 12"},
        {"app_name=Zoe \xD0\x96", 1252, "--set app_name: code page 1252 cannot hold the character U+0416"},
        {"app_name=\xF0\x9F\x98\x80", 1251, "--set app_name: code page 1251 cannot hold the character U+1F600"},
        {"app_name=\xC3(", 1252, "--set app_name: the value is not UTF-8"},
        {"splash_time_ms=", 1252, "--set splash_time_ms: a whole number from -2147483648 to 2147483647, not "},
        {"splash_time_ms=1.5", 1252, "--set splash_time_ms: a whole number from -2147483648 to 2147483647, not 1.5"},
        {"advanced=2147483648", 1252, "--set advanced: a whole number from -2147483648 to 2147483647, not 2147483648"},
        {"lined_console=+1", 1252, "--set lined_console: a whole number from -2147483648 to 2147483647, not +1"},
        {"lined_console= 1", 1252, "--set lined_console: a whole number from -2147483648 to 2147483647, not  1"},
        {"permissions=0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", 1252,
         "--set permissions: 21 whole numbers from -2147483648 to 2147483647, separated by spaces"},
        {"permissions=0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", 1252,
         "--set permissions: 21 whole numbers from -2147483648 to 2147483647, separated by spaces"},
        {"permissions=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", 1252,
         "--set permissions: 21 whole numbers from -2147483648 to 2147483647, separated by spaces"},
    };
    for (const auto& c : cases) {
        FieldSetting s;
        EXPECT_EQ(setting_message(parse_field_setting(c.assignment, c.codepage, s)), c.message) << c.assignment;
    }
    // The explicit length 12 keeps the embedded '\0', which a plain C string literal would end at,
    // so the parser sees it and rejects it as U+0000.
    FieldSetting s;
    EXPECT_EQ(setting_message(parse_field_setting(std::string("app_name=a\0b", 12), 1252, s)),
              "--set app_name: a text cannot hold U+0000");
}

// Each accepted setting is applied and read back through field_text in the same code page. The
// cases sit at the edges: exactly 10 bytes, an empty text, a second '=' kept in the value, the
// int32 minimum, leading zeros dropped ("007" shows as "7"), and outer spaces around the
// permission list trimmed.
TEST(FieldText, ValuesAtTheirLimitsGoIntoTheRecord) {
    Project p = defaults();
    const struct {
        const char* assignment;
        unsigned codepage;
        Field field;
        std::string shown;
    } cases[] = {
        {"version_name=1234567890", 1252, Field::version_name, "1234567890"},
        {"splash_color=\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 1252,
         Field::splash_color, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
        {"app_name=", 1252, Field::app_name, ""},
        {"input_prompt=a=b", 1252, Field::input_prompt, "a=b"},
        {"console_title=\xD0\x96", 1251, Field::console_title, "\xD0\x96"},
        {"splash_time_ms=-2147483648", 1252, Field::splash_time_ms, "-2147483648"},
        {"start_at_boot=007", 1252, Field::start_at_boot, "7"},
        {"permissions=  1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 -21 ", 1252, Field::permissions,
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 -21"},
    };
    // One record p takes every setting in turn, and ASSERT_FALSE stops the test before a failed
    // parse could be applied.
    for (const auto& c : cases) {
        FieldSetting s;
        ASSERT_FALSE(parse_field_setting(c.assignment, c.codepage, s)) << c.assignment;
        apply_field_setting(p, s);
        EXPECT_EQ(field_text(p, c.field, c.codepage), c.shown) << c.assignment;
    }
    // get_text gives the stored bytes rather than the shown text: six characters that each took
    // three UTF-8 bytes are held as six single bytes in code page 1252.
    EXPECT_EQ(get_text(p, Field::splash_color), "\x80\x80\x80\x80\x80\x80");
}

TEST(ProjectDiff, IdenticalChangedGrownAndShrunk) {
    const Project a = full_project();
    // A project compared with itself yields no changes.
    EXPECT_TRUE(diff_projects(a, a, 1252).empty());

    Project b = a;
    set_text(b, Field::console_title, "K\xE4" "fer");
    set_int(b, Field::splash_time_ms, 100);
    set_permission(b, 20, 1);
    b.revision = 2;
    // set takes a 0-based index, while the diff labels entries from 1, so this change is reported
    // as resources[2].
    b.resources.set(1, "1lum-quill/data/music/theme.mp3");  // only the SD-card flag changed
    b.resources.push_back("0lum-quill/data/new.png");
    b.resources.push_back("1lum-quill/data/newer.png");
    using C = FieldChange;
    // same compares in order, so this also fixes the order diff_projects reports in: revision,
    // permissions, splash_time_ms, console_title, then resources by index. The console title
    // stored as code page 1252 bytes is reported in UTF-8.
    const std::vector<C> expected = {
        {"revision", "3", "2"},
        {"permissions", "1 1 0 0 0 0 1 1 2 0 0 0 0 0 0 0 0 1 0 1 0", "1 1 0 0 0 0 1 1 2 0 0 0 0 0 0 0 0 1 0 1 1"},
        {"splash_time_ms", "2500", "100"},
        {"console_title", "H\xC3\xA4ndler console", "K\xC3\xA4" "fer"},
        {"resources[2]", "0lum-quill/data/music/theme.mp3", "1lum-quill/data/music/theme.mp3"},
        {"resources[10]", std::nullopt, "0lum-quill/data/new.png"},
        {"resources[11]", std::nullopt, "1lum-quill/data/newer.png"},
    };
    // Compares all three members of each entry; an absent old or new value matches only another
    // absent one.
    const auto same = [](const std::vector<C>& x, const std::vector<C>& y) {
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i].field != y[i].field || x[i].old_value != y[i].old_value || x[i].new_value != y[i].new_value)
                return false;
        return true;
    };
    const std::vector<C> grown = diff_projects(a, b, 1252);
    EXPECT_TRUE(same(grown, expected)) << grown.size();
    // The other way round: old and new swap, the extra entries are only in A.
    std::vector<C> shrunk = expected;
    // Diffing B against A swaps each pair, so the two added resources become removals with no new
    // value.
    for (C& c : shrunk) std::swap(c.old_value, c.new_value);
    EXPECT_TRUE(same(diff_projects(b, a, 1252), shrunk));
    // Everything goes: every entry of A is removed.
    Project empty = a;
    empty.resources.clear();
    const std::vector<C> cleared = diff_projects(a, empty, 1252);
    ASSERT_EQ(cleared.size(), a.resources.size());
    EXPECT_EQ(cleared.back().field, "resources[9]");
    EXPECT_EQ(cleared.back().old_value, "1lum-quill/extra/readme.txt");
    EXPECT_FALSE(cleared.back().new_value);
}
