// The build script, the resource copy list and the build-script path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "export/build_script.h"
#include "export/script_lines.h"
#include "project/lum_reader.h"
#include "project/value_lists.h"
#include "tests/unit/fixture.h"

using namespace kerno;
using namespace kerno::fixture;

namespace {

// Made once for the whole file; every ScriptContext built below is given this same list of
// permission names.
const std::vector<std::string> names = make_permission_names();

// Builds the script in memory with code page 1252; tests that need other folders pass them, as
// EmptyFolders does with two empty strings.
std::string script(const Project& p, std::string_view apk = "C:\\apk",
                   std::string_view program = "C:\\Program Files\\Kerno\\") {
    return build_script(p, ScriptContext{apk, names, program, 1252});
}

// Reads the expected script of that name from tests/golden in the source tree, which the generated
// text must match byte for byte.
std::string golden(const std::string& name) {
    return read_file_or_empty(std::string(KERNO_SOURCE_DIR) + "/tests/golden/" + name);
}

// Matches a whole line only: the text must sit between two CR LF pairs, so a line that is a prefix
// or suffix of a longer one does not count, and a line at the very start of the text, with no CR
// LF before it, cannot match.
bool has_line(const std::string& text, const std::string& line) {
    return text.find("\r\n" + line + "\r\n") != std::string::npos;
}

// With the advanced settings on, the script writes the optional rows that Lines looks for;
// minimal_project alone leaves them out, as NotAdvancedSkipsTheAdvancedRows shows.
Project advanced_project() {
    Project p = minimal_project();
    set_int(p, Field::advanced, 1);
    return p;
}

}  // namespace

TEST(BuildScript, GoldenExamples) {
    // The example projects' scripts are kept under version control; a change is reviewed.
    EXPECT_EQ(script(minimal_project()), golden("minimal.xml"));
    Project full = full_project();
    EXPECT_EQ(script(full), golden("full.xml"));
    EXPECT_EQ(resource_copy_list(full, 1252), golden("full.copy-list.txt"));
    // Filled from the revision-1 example on disk, the file make_examples writes as revision1.lum;
    // the display defaults are applied before the script is made, as for any record that was read.
    Project old;
    const std::string bytes = read_file_or_empty(std::string(KERNO_SOURCE_DIR) + "/examples/revision1.lum");
    // ASSERT stops the test here, so an example that cannot be parsed is not reported as a mere
    // script mismatch.
    ASSERT_TRUE(parse_project(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), old));
    apply_display_defaults(old);
    EXPECT_EQ(script(old), golden("revision1.xml"));
}

// Each case edits a fresh advanced project and names one whole line that must be in its script or,
// when present is false, must not be.
TEST(BuildScript, Lines) {
    struct Case {
        const char* what;
        void (*edit)(Project&);
        const char* line;  // a whole line (without CR LF) that must be there
        bool present;
    };
    // Worked values: the splash copy takes the last three characters of the extension (title.jpeg
    // gives splash.peg); the orientation is written minus one, so 4 gives 3 and INT32_MIN gives
    // -2147483649, which needs arithmetic wider than 32 bits; font sizes 7 and 0 both give Large;
    // a permission is listed only for flag 1; in attributes " & < are escaped but > and ' are not.
    const Case cases[] = {
        {"four-letter splash extension", [](Project& p) { set_text(p, Field::splash_image, "C:\\pics\\title.jpeg"); },
         "\t<copy_file source=\"C:\\pics\\title.jpeg\" target=\"res/drawable/splash.peg\" />", true},
        {"splash off uses the default picture",
         [](Project& p) {
             // With splash_display at 0 the chosen image is ignored and the default picture
             // lum-quill/data/splash.jpg is copied instead.
             set_text(p, Field::splash_image, "C:\\s.png");
             set_int(p, Field::splash_display, 0);
         },
         "\t<copy_file source=\"lum-quill/data/splash.jpg\" target=\"res/drawable/splash.jpg\" />", true},
        {"main program asset path and file name",
         [](Project& p) {
             // The source keeps its own path, while the target is built from assets/, the app
             // folder and the path from source/ on.
             set_text(p, Field::main_program, "lum-quill/source/prog.bas");
             set_text(p, Field::app_folder, "myapp");
         },
         "\t<copy_file source=\"lum-quill/source/prog.bas\" target=\"assets/myapp/source/prog.bas\" />", true},
        {"file name of a main program ending in /", [](Project& p) { set_text(p, Field::main_program, "a/b/"); },
         "\t\t<set_xml_value name=\"my_program\" value=\"\" />", true},
        {"file name without /", [](Project& p) { set_text(p, Field::main_program, "prog.bas"); },
         "\t\t<set_xml_value name=\"my_program\" value=\"prog.bas\" />", true},
        {"orientation 4 gives 3", [](Project& p) { set_int(p, Field::screen_orientation, 4); },
         "\t\t<set_attribute_value tag='android:key=\"so_pref\"' attribute=\"android:defaultValue\" value=\"3\" />",
         true},
        {"orientation below 1", [](Project& p) { set_int(p, Field::screen_orientation, -2147483647 - 1); },
         "\t\t<set_attribute_value tag='android:key=\"so_pref\"' attribute=\"android:defaultValue\" "
         "value=\"-2147483649\" />",
         true},
        {"font size 7 is Large", [](Project& p) { set_int(p, Field::console_font_size, 7); },
         "\t\t<set_attribute_value tag='android:key=\"font_pref\"' attribute=\"android:defaultValue\" value=\"Large\" />",
         true},
        {"font size 0 is Large", [](Project& p) { set_int(p, Field::console_font_size, 0); },
         "\t\t<set_attribute_value tag='android:key=\"font_pref\"' attribute=\"android:defaultValue\" value=\"Large\" />",
         true},
        {"font type 9 is S", [](Project& p) { set_int(p, Field::console_font_type, 9); },
         "\t\t<set_attribute_value tag='android:key=\"csf_pref\"' attribute=\"android:defaultValue\" value=\"S\" />",
         true},
        {"lined console 2 is on", [](Project& p) { set_int(p, Field::lined_console, 2); },
         "\t\t<set_attribute_value tag='android:key=\"lined_console\"' attribute=\"android:defaultValue\" "
         "value=\"true\" />",
         true},
        {"permission flag 2 is not listed", [](Project& p) { set_permission(p, 1, 2); },
         "\t\t<add_permission name=\"INTERNET\" />", false},
        {"permission flag -1 is not listed", [](Project& p) { set_permission(p, 1, -1); },
         "\t\t<add_permission name=\"INTERNET\" />", false},
        {"permission flag 1 is listed", [](Project& p) { set_permission(p, 20, 1); },
         "\t\t<add_permission name=\"CHANGE_WIFI_STATE\" />", true},
        {"start at boot 2: no boot permission", [](Project& p) { set_int(p, Field::start_at_boot, 2); },
         "\t\t<add_permission name=\"RECEIVE_BOOT_COMPLETED\" />", false},
        {"start at boot 2: receiver enabled", [](Project& p) { set_int(p, Field::start_at_boot, 2); },
         "\t\t<set_attribute_value tag='receiver android:name=\".BootUpReceiver\"' attribute=\"android:enabled\" "
         "value=\"true\" />",
         true},
        {"values are escaped in attributes",
         [](Project& p) { set_text(p, Field::app_name, "A \"&\" <B> 'c'"); },
         "\t\t<set_xml_value name=\"app_name\" value=\"A &quot;&amp;&quot; &lt;B> 'c'\" />", true},
        {"values are escaped in element text",
         [](Project& p) {
             // The progress message is written only with progress_display on, so both cases about
             // element text turn it on first.
             set_int(p, Field::progress_display, 1);
             set_text(p, Field::progress_message, "\"Wait\" & <see>");
         },
         "\t\t\t<item>\"Wait\" &amp; &lt;see></item>", true},
        {"the > of ]]> in element text is escaped, no other >",
         [](Project& p) {
             // Only the > that closes a "]]>" is escaped: "]>", "c>" and "]] >" keep theirs, so
             // the text can never end a CDATA section.
             set_int(p, Field::progress_display, 1);
             set_text(p, Field::progress_message, "a]]>b]>c>]] >");
         },
         "\t\t\t<item>a]]&gt;b]>c>]] ></item>", true},
        {"the > of ]]> in a load item is escaped",
         [](Project& p) { p.resources = {"1lum-quill/data/x]]]>.png"}; },
         "\t\t\t<item>x]]]&gt;.png</item>", true},
        {"]]> in an attribute value stays", [](Project& p) { set_text(p, Field::app_name, "x]]>y"); },
         "\t\t<set_xml_value name=\"app_name\" value=\"x]]>y\" />", true},
        {"ANSI text becomes UTF-8", [](Project& p) { set_text(p, Field::version_name, "\x80 1\xB2"); },
         "\t\t<set_xml_value name=\"version\" value=\"\xE2\x82\xAC 1\xC2\xB2\" />", true},
        {"splash colour in lower case", [](Project& p) { set_text(p, Field::splash_color, "00A0FF"); },
         "\t\t<set_xml_value name=\"splash_color\" value=\"#ff00a0ff\" />", true},
    };
    // Made once: every line that a case expects to be missing must be found in this script.
    const std::string full = script(full_project());
    for (const Case& c : cases) {
        Project p = advanced_project();
        c.edit(p);
        // On failure the case's description and the whole script are printed.
        EXPECT_EQ(has_line(script(p), c.line), c.present) << c.what << "\n" << script(p);
        // A line that must be missing is one the full example's script holds: spelled as the
        // generator spells it, so that its absence means something.
        if (!c.present) {
            // Without this, a misspelt expected line would pass every "must be missing" case.
            EXPECT_TRUE(has_line(full, c.line)) << c.what;
        }
    }
}

TEST(BuildScript, EscapingInOnePassEqualsConvertingThenEscaping) {
    // With a table the code page is converted while escaping; without one the text is
    // converted first. Both must give what escaping the converted text gives.
    const std::string texts[] = {"", "plain", "a&b<c\"d>e]]>f", "\xE9]]>\xC0&\x80<", "]]\xE9>", "\x82\xA0<\xC4", "\xFF"};
    // Six code pages, among them 932 with its two-byte characters and 65001; the texts put high
    // bytes beside ]]> and <, where converting and escaping in one pass could go wrong.
    for (unsigned cp : {1252u, 1251u, 1253u, 932u, 65001u, 1255u}) {
        // The decoder and scratch are reused for every text and both modes, so state left over
        // from an earlier call would show as a mismatch.
        const AnsiDecoder decoder = make_ansi_decoder(cp);
        std::string scratch;
        for (const std::string& text : texts)
            for (bool attribute : {true, false}) {
                // Both outputs start with "x", which shows append_escaped appends to what is there
                // rather than replacing it.
                std::string one_pass = "x", expected = "x";
                append_escaped(one_pass, text, attribute, decoder, scratch);
                // The reference: convert the whole text with ansi_to_utf8 first, then escape with
                // the overload that takes no decoder.
                append_escaped(expected, ansi_to_utf8(text, cp), attribute);
                EXPECT_EQ(one_pass, expected) << cp << " " << text << " " << attribute;
            }
    }
}

TEST(BuildScript, WrittenThroughASinkInPieces) {
    // A script much larger than the sink's buffer arrives in pieces of about its size, and
    // they add up to the script made in memory.
    const Project p = fixture::many_resources_project(40000);
    // Many resource entries make the script far larger than the sink's buffer.
    const ScriptContext ctx{"C:\\apk", names, "C:\\Kerno\\", 1252};
    std::string joined;
    std::size_t pieces = 0, largest = 0;
    // The callback collects each piece and counts them; it always returns true, and its second
    // parameter is not used here.
    Sink out([&](std::string_view bytes, std::string&) {
        joined.append(bytes);
        ++pieces;
        largest = std::max(largest, bytes.size());
        return true;
    });
    // Bytes still held in the sink's buffer reach the callback only on flush, so joined is
    // compared after it.
    write_build_script(out, p, ctx);
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(joined, build_script(p, ctx));
    // More than three pieces shows that the output was cut up; a piece may exceed CAPACITY, but by
    // less than 4096 bytes.
    EXPECT_GT(pieces, 3u);
    EXPECT_LT(largest, Sink::CAPACITY + 4096);
}

TEST(BuildScript, ResourcesAndLoadItems) {
    Project p = advanced_project();
    set_text(p, Field::app_folder, "app");
    // With encrypt_program on, each program source copied into the assets is also encrypted, with
    // the package name as its password.
    set_int(p, Field::encrypt_program, 1);
    // One file selected and unselected, a selected database, a selected folder, an unselected
    // source file and an empty entry.
    p.resources = {"1lum-quill/data/pic.png", "0lum-quill/data/pic.png", "1lum-quill/data/db/x.DB",
                   "1lum-quill/data/dir/", "0lum-quill/source/inc.txt", ""};
    const std::string s = script(p);
    const std::string copy = "\t<copy_file source=\"lum-quill/data/pic.png\" target=\"assets/app/data/pic.png\" />\r\n";
    // The selected and the unselected pic.png entry give two identical copy lines, one right after
    // the other.
    EXPECT_NE(s.find(copy + copy), std::string::npos) << "selected and unselected entries are both copied";
    EXPECT_TRUE(has_line(s, "\t<copy_file source=\"lum-quill/source/inc.txt\" target=\"assets/app/source/inc.txt\" />"));
    EXPECT_TRUE(has_line(s, "\t<encrypt_file source=\"assets/app/source/inc.txt\" password=\"com.example.hello\" />"));
    // An empty entry is taken as a file with an empty path, copied to "assets/".
    EXPECT_TRUE(has_line(s, "\t<copy_file source=\"\" target=\"assets/\" />")) << "an empty entry is a file";
    EXPECT_EQ(s.find("data/dir/\" target"), std::string::npos) << "folders are not copied";
    // Only selected entries become load items: pic.png loses its lum-quill/data/ prefix, x.DB
    // keeps its path behind ../, and the folder keeps its trailing /; the blank line before the
    // closing tag is part of the expected text.
    const std::string items = "\t\t<set_xml_value name=\"load_file_names\">\r\n"
                              "\t\t\t<item>pic.png</item>\r\n"
                              "\t\t\t<item>../data/db/x.DB</item>\r\n"
                              "\t\t\t<item>dir/</item>\r\n"
                              "\r\n"
                              "\t\t</set_xml_value>\r\n";
    EXPECT_NE(s.find(items), std::string::npos) << s;
}

TEST(BuildScript, LoadItemRules) {
    struct Case {
        const char* app_folder;
        const char* entry;
        const char* item;
    } cases[] = {
        {"app", "1lum-quill/data/pic.png", "pic.png"},
        {"app", "1lum-quill/databases/a.db", "a.db"},
        {"app", "1lum-quill/data/db/x.DB", "../data/db/x.DB"},
        {"app", "1lum-quill/app/data/a/data/b.txt", "a/b.txt"},
        {"app", "1lum-quill/other/c.txt", "../other/c.txt"},
        {"app", "1sdcard/databases/data.Db", "../sdcard/databases/data.Db"},
        // An empty app folder removes nothing (not every "/").
        {"", "1lum-quill/data/sub/pic.png", "sub/pic.png"},
        {"", "1lum-quill/x/y.txt", "../x/y.txt"},
    };
    // The cases show the rules by example: lum-quill/data/pic.png gives pic.png,
    // lum-quill/other/c.txt gives ../other/c.txt, and an entry outside lum-quill keeps its whole
    // path behind ../.
    for (const Case& c : cases) {
        Project p = minimal_project();
        set_text(p, Field::app_folder, c.app_folder);
        // The entry is given twice, selected and with its leading 1 turned to 0, so a single item
        // shows that the unselected copy gives none.
        p.resources = {c.entry, std::string("0") + (c.entry + 1)};
        const std::vector<std::string> items = load_items(p);
        ASSERT_EQ(items.size(), 1u) << c.entry;
        EXPECT_EQ(items[0], c.item) << c.entry;
    }
}

TEST(BuildScript, NotAdvancedSkipsTheAdvancedRows) {
    Project p = minimal_project();
    // Both turned on, yet without the advanced settings neither may show in the script.
    set_int(p, Field::progress_display, 1);
    set_int(p, Field::start_at_boot, 1);
    const std::string s = script(p);
    // Not advanced: the manifest section follows the end of modify_xml_values directly, with no
    // advanced rows between them.
    EXPECT_NE(s.find("\t</modify_xml_values>\r\n\t<!-- Modify AndroidManifest.xml -->\r\n"), std::string::npos);
    // With the advanced settings on, the same project writes every one of them.
    set_int(p, Field::advanced, 1);
    const std::string advanced = script(p);
    // Each string must be absent in the first script and present in the second, so its absence
    // comes from the advanced switch and not from the project lacking it.
    for (const char* absent : {"progress_marker", "splash_display", "type=\"color\"", "loading_msg",
                               "RECEIVE_BOOT_COMPLETED", "BootUpReceiver", "settings.xml"}) {
        EXPECT_EQ(s.find(absent), std::string::npos) << absent;
        EXPECT_NE(advanced.find(absent), std::string::npos) << absent;
    }
}

// The check learns which texts the script holds from the predicates the generator decides
// its optional lines by: every text and resource path they count as written is in the
// script, every other is not. Each text holds a marker of its own ("zq" and two digits,
// lower case as the splash colour is written, short enough for its 6-byte slot), on records
// that turn each optional part on and off, as they are and with the display defaults applied.
TEST(ScriptLines, WhatTheCheckCountsAsWrittenIsExactlyWhatTheScriptHolds) {
    std::set<std::pair<std::string, bool>> seen;  // (text, written) pairs that occurred
    // parts is a five-bit mask tried in all 32 ways: bit 0 advanced, bit 1 splash display, bit 2
    // progress display, bit 3 encryption, bit 4 empties the certificate file.
    for (int parts = 0; parts < 32; ++parts) {
        Project p = minimal_project();
        set_int(p, Field::advanced, parts & 1);
        set_int(p, Field::splash_display, parts >> 1 & 1);
        set_int(p, Field::progress_display, parts >> 2 & 1);
        set_int(p, Field::encrypt_program, parts >> 3 & 1);
        int n = 0;
        for (const FieldInfo& f : field_table) {
            if (f.kind != FieldKind::text) continue;
            char marker[8];
            // Gives zq00, zq01 and so on, in field-table order, one per text field.
            std::snprintf(marker, sizeof marker, "zq%02d", n++);
            set_text(p, f.field, marker);
        }
        if (parts >> 4 & 1) set_text(p, Field::certificate_file, "");
        // Selected or not: files, folders, a database, a program source; each with its marker.
        const std::vector<std::pair<std::string, std::string>> resources = {
            {"1lum-quill/data/rz01.png", "rz01"},     {"0lum-quill/data/rz02.png", "rz02"},
            {"1lum-quill/data/rz03/", "rz03"},        {"0lum-quill/data/rz04/", "rz04"},
            {"1lum-quill/databases/rz05.db", "rz05"}, {"0lum-quill/source/rz06.bas", "rz06"}};
        p.resources.clear();
        for (const auto& [entry, marker] : resources) p.resources.push_back(entry);
        // The same project is scripted first as set and then with the display defaults applied;
        // the defaults stay on p for the second pass.
        for (const bool defaults_applied : {false, true}) {
            if (defaults_applied) apply_display_defaults(p);
            const std::string s = script(p);
            const std::string what = "parts " + std::to_string(parts) + (defaults_applied ? " with defaults" : "");
            for (const FieldInfo& f : field_table) {
                const std::string text = f.kind == FieldKind::text ? get_text(p, f.field) : std::string();
                // rfind at position 0 is a starts-with test; a text the defaults replaced no
                // longer carries its marker and is skipped.
                if (text.rfind("zq", 0) != 0) continue;  // not a text, or reset to its default, or cleared
                const bool written = script_writes_text(p, f.field);
                // Both ways: a text counted as written must be in the script, and one not counted
                // must be absent from it.
                EXPECT_EQ(s.find(text) != std::string::npos, written) << f.name << ", " << what;
                seen.insert({std::string(f.name), written});
            }
            // Resources count as written by a rule that depends on whether the advanced settings
            // are written, asked once per pass.
            const bool advanced = writes_advanced_settings(p);
            for (const auto& [entry, marker] : resources) {
                const bool written = script_writes_resource(entry, advanced);
                EXPECT_EQ(s.find(marker) != std::string::npos, written) << entry << ", " << what;
                seen.insert({entry, written});
            }
        }
    }
    // Each optional text and the selected folder occurred both ways, so that neither answer is
    // the only one tried. (An icon or certificate file is left out only when empty: no marker.)
    for (const char* optional : {"certificate_password", "progress_message", "splash_image", "progress_marker",
                                 "splash_color", "console_font_color", "console_back_color", "empty_zone_color",
                                 "1lum-quill/data/rz03/"}) {
        // Each optional text and the selected folder must have been seen both written and left out
        // across the 64 scripts.
        EXPECT_TRUE(seen.contains({optional, true})) << optional;
        EXPECT_TRUE(seen.contains({optional, false})) << optional;
    }
}

TEST(BuildScript, EmptyFolders) {
    // Empty APK and program folders.
    const std::string s = script(minimal_project(), "", "");
    // The local folder is written empty, and the base APK path is left relative, starting at
    // tools\.
    EXPECT_TRUE(has_line(s, "<set_local_folder path=\"\" />"));
    EXPECT_TRUE(has_line(s, "<use_base_apk source=\"tools\\Quill.apk\" target=\"Hello.apk\">"));
}

TEST(CopyList, Lines) {
    Project p = minimal_project();
    set_text(p, Field::app_folder, "app");
    // The selected .db entry goes to databases and the unselected .DB one to data; the selected
    // folder gives no line, and the last entry shows that the source is escaped as an attribute.
    p.resources = {"1lum-quill/data/a.db", "0lum-quill/data/b.DB", "1lum-quill/data/", "0x&<\"y"};
    EXPECT_EQ(resource_copy_list(p, 1252),
              "<copy_file source=\"lum-quill/data/a.db\" target=\"assets/app/databases\" />\r\n"
              "<copy_file source=\"lum-quill/data/b.DB\" target=\"assets/app/data\" />\r\n"
              "<copy_file source=\"x&amp;&lt;&quot;y\" target=\"assets/app/data\" />\r\n");
    // With an empty app folder both slashes remain, giving "assets//databases".
    set_text(p, Field::app_folder, "");
    p.resources = {"1a.db", "1b"};
    EXPECT_EQ(resource_copy_list(p, 1252),
              "<copy_file source=\"a.db\" target=\"assets//databases\" />\r\n"
              "<copy_file source=\"b\" target=\"assets//data\" />\r\n");
    // No resources give an empty text, not an empty line.
    p.resources.clear();
    EXPECT_EQ(resource_copy_list(p, 1252), "");
}

TEST(BuildScriptPath, ReplacesTheLastThreeCharacters) {
    EXPECT_EQ(build_script_path("D:\\apps\\game.lum"), "D:\\apps\\game.xml");
    EXPECT_EQ(build_script_path("C:\\p\\demo.LUM"), "C:\\p\\demo.xml");
    // Only the final lum is replaced; an earlier ".xml" in the name stays.
    EXPECT_EQ(build_script_path("x.xml.lum"), "x.xml.xml");
    // A project read under a name without the extension: nothing of the name is cut.
    EXPECT_EQ(build_script_path("/dev/fd/0"), "/dev/fd/0.xml");
    // A name that ends in neither .lum nor .LUM keeps every character and gains ".xml".
    EXPECT_EQ(build_script_path("game.bak"), "game.bak.xml");
}
