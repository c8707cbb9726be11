// The project check: one row per rule, field order, source resolution, and the command.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>

#include "export/build_script.h"
#include "export/project_check.h"
#include "project/value_lists.h"
#include "tests/unit/fixture.h"
#include "tests/unit/support.h"

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace kerno;
using namespace kerno::fixture;

namespace {

// The APK folder that relative sources are resolved against; the expected paths join it with a
// backslash.
constexpr const char* APK = "C:\\apk";

// The full example with a three-letter splash extension and its CAMERA flag 1: nothing to
// report when every file exists.
Project clean_project() {
    Project p = full_project();
    set_text(p, Field::splash_image, "C:\\work\\trader\\splash.png");
    // Permission index 8 is the one reported as CAMERA (flag 9 of 21); at 1 the script writes it,
    // so no flag finding.
    set_permission(p, 8, 1);
    return p;
}

// A disk on which the paths of missing are not there, those of failed cannot be looked up
// ("Permission denied") and every other path is a file.
CheckContext context(std::set<std::string> missing, std::set<std::string> failed = {}) {
    // The closure owns both sets, moved in; a path in failed sets the reason and wins over one
    // also in missing.
    return {APK, 1252, [missing = std::move(missing), failed = std::move(failed)](const std::string& path,
                                                                                  std::string& reason) {
                if (failed.contains(path)) {
                    reason = "Permission denied";
                    return Lookup::failed;
                }
                return missing.contains(path) ? Lookup::missing : Lookup::found;
            }};
}

// Findings become "level: subject: message" strings in the order check_project returns them, after
// the display defaults are applied to a copy of the record.
std::vector<std::string> lines(const Project& record, const std::set<std::string>& missing = {},
                               const std::set<std::string>& failed = {}) {
    Project p = record;
    apply_display_defaults(p);
    std::vector<std::string> out;
    for (const Finding& f : check_project(p, context(missing, failed)))
        out.push_back(std::string(level_name(f.level)) + ": " + subject_name(f.subject) + ": " + f.message);
    return out;
}

// One rule's case: the change to the clean project, the files missing, the finding lines.
struct Row {
    const char* rule;  // what the row shows, a name of its own
    // A null change leaves the clean project as it is; missing holds the paths the fake disk
    // reports absent.
    std::function<void(Project&)> change;
    std::set<std::string> missing;
    std::vector<std::string> expected;
};

// Row names must be unique, and each row starts from a fresh clean project, so the changes never
// add up.
void check_rows(const std::vector<Row>& rows) {
    std::set<std::string> rules;
    for (const Row& row : rows) {
        // insert reports false for a name already used.
        EXPECT_TRUE(rules.insert(row.rule).second) << "two rows named " << row.rule;
        Project p = clean_project();
        if (row.change) row.change(p);
        EXPECT_EQ(lines(p, row.missing), row.expected) << row.rule;
    }
}

}  // namespace

// The baseline every row builds on: any finding here would also show in every row.
TEST(Check, CleanProjectHasNoFindings) { EXPECT_EQ(lines(clean_project()), std::vector<std::string>{}); }

TEST(Check, EachRuleReportsItsFinding) {
    // Relative paths are joined to C:\apk with their slashes turned to backslashes; absolute ones
    // are looked up as they are; resources[N] counts from 1 and the full example has nine entries,
    // so a pushed entry becomes resources[10].
    const std::vector<Row> rows = {
        {"main program missing, resolved inside the APK folder", nullptr, {"C:\\apk\\lum-quill\\source\\trader.bas"},
         {"error: main_program: file not found: C:\\apk\\lum-quill\\source\\trader.bas"}},
        // An empty path would resolve to the APK folder itself: missing, yet not looked for.
        {"main program empty", [](Project& p) { set_text(p, Field::main_program, ""); }, {"C:\\apk\\"},
         {"error: main_program: is empty"}},
        {"resource file missing; folders are never sources", [](Project& p) { p.resources.push_back("0lum-quill/gone/"); },
         {"C:\\apk\\lum-quill\\data\\save.DB", "C:\\apk\\lum-quill\\gone\\"},
         {"error: resources[4]: file not found: C:\\apk\\lum-quill\\data\\save.DB"}},
        {"icon missing, absolute path as it is", nullptr, {"C:\\work\\trader\\icon.png"},
         {"error: icon_file: file not found: C:\\work\\trader\\icon.png"}},
        {"icon not set: nothing to copy", [](Project& p) { set_text(p, Field::icon_file, ""); }, {"C:\\apk\\"}, {}},
        {"certificate missing", nullptr, {"C:\\work\\keys\\release.keystore"},
         {"error: certificate_file: file not found: C:\\work\\keys\\release.keystore"}},
        {"certificate without a password", [](Project& p) { set_text(p, Field::certificate_password, ""); }, {},
         {"warning: certificate_password: is empty, but a certificate is set"}},
        {"splash image missing while displayed", nullptr, {"C:\\work\\trader\\splash.png"},
         {"error: splash_image: file not found: C:\\work\\trader\\splash.png"}},
        {"splash image not displayed: not copied", [](Project& p) { set_int(p, Field::splash_display, 0); },
         {"C:\\work\\trader\\splash.png"}, {}},
        {"splash extension of four letters",
         [](Project& p) { set_text(p, Field::splash_image, "C:\\work\\trader\\splash.jpeg"); }, {},
         {"warning: splash_image: the extension is not three letters; the copy would be named \"splash.peg\""}},
        {"splash image without extension",
         [](Project& p) { set_text(p, Field::splash_image, "C:\\work\\v1.2\\splash"); }, {},
         {"warning: splash_image: the extension is not three letters; the copy would be named \"splash.ash\""}},
        {"package name not an application id", [](Project& p) { set_text(p, Field::package_name, "trader"); }, {},
         {"error: package_name: \"trader\" is not a valid Android application id (two or more dot-separated "
          "segments, each a letter followed by letters, digits or _)"}},
        {"version code out of range", [](Project& p) { set_text(p, Field::version_code, "2100000001"); }, {},
         {"error: version_code: \"2100000001\" is not a whole number from 1 to 2100000000"}},
        {"app name empty", [](Project& p) { set_text(p, Field::app_name, ""); }, {}, {"error: app_name: is empty"}},
        {"version name empty", [](Project& p) { set_text(p, Field::version_name, ""); }, {},
         {"error: version_name: is empty"}},
        {"app folder empty", [](Project& p) { set_text(p, Field::app_folder, ""); }, {},
         {"warning: app_folder: is empty; asset paths would start at the assets folder's root"}},
        {"enumerations outside their lists",
         [](Project& p) {
             // Each value lies just outside its list: font size and type take 1 to 3, orientation
             // 1 to 5.
             set_int(p, Field::console_font_size, 0);
             set_int(p, Field::console_font_type, 4);
             set_int(p, Field::screen_orientation, -1);
         },
         {},
         {"warning: console_font_size: 0 is outside the list of values 1 to 3",
          "warning: console_font_type: 4 is outside the list of values 1 to 3",
          "warning: screen_orientation: -1 is outside the list of values 1 to 5"}},
        {"colours not in their form",
         [](Project& p) {
             // The splash colour needs six hex digits and is given five; the empty zone colour
             // needs 0x before its eight digits and lacks it.
             set_text(p, Field::splash_color, "#00A0F");
             set_text(p, Field::empty_zone_color, "ff202060");
         },
         {},
         {"warning: splash_color: \"#00A0F\" is not a colour of the form RRGGBB",
          "warning: empty_zone_color: \"ff202060\" is not a colour of the form 0xAARRGGBB"}},
        {"look and feel not advanced: defaults apply, nothing to report",
         [](Project& p) {
             // With the advanced settings off, the display defaults that lines applies replace
             // both bad values, so neither is reported.
             set_int(p, Field::advanced, 0);
             set_int(p, Field::console_font_size, 9);
             set_text(p, Field::splash_color, "bad");
         },
         {}, {}},
        {"empty entries (a cut file leaves them so) are empty, not a missing APK folder",
         [](Project& p) {
             // "" and "1" are both empty: the leading selection character is not part of the path,
             // and an empty path is never looked up.
             p.resources.push_back("");
             p.resources.push_back("1");
         },
         {}, {"error: resources[10]: is empty", "error: resources[11]: is empty"}},
        {"revision not known: the settings are the defaults", [](Project& p) { p.revision = 4; }, {},
         {"warning: revision: settings not in the file; defaults used"}},
        {"revision 0, as a file cut before its settings reads", [](Project& p) { p.revision = 0; }, {},
         {"warning: revision: settings not in the file; defaults used"}},
        {"revision 1 is known", [](Project& p) { p.revision = 1; }, {}, {}},
        {"revision 2 is known", [](Project& p) { p.revision = 2; }, {}, {}},
    };
    // The splash case without an extension shows the copy's name comes from the last three
    // characters of the file name: "splash" gives splash.ash, the dot in v1.2 playing no part.
    check_rows(rows);
}

// A source whose lookup fails is not reported as missing: each kind of source names the
// system's reason, beside one that is missing.
TEST(Check, SourcesThatCannotBeLookedUpNameTheReason) {
    // Four single sources and one resource fail; save.DB is also listed as missing, to set the two
    // kinds of message side by side.
    const std::set<std::string> failed = {
        "C:\\apk\\lum-quill\\source\\trader.bas", "C:\\work\\trader\\icon.png", "C:\\work\\keys\\release.keystore",
        "C:\\work\\trader\\splash.png", "C:\\apk\\lum-quill\\data\\ships.png"};
    // Single sources come first in field order, then resources in their own order, whichever kind
    // of failure each one has.
    const std::vector<std::string> expected = {
        "error: main_program: cannot look up C:\\apk\\lum-quill\\source\\trader.bas: Permission denied",
        "error: icon_file: cannot look up C:\\work\\trader\\icon.png: Permission denied",
        "error: certificate_file: cannot look up C:\\work\\keys\\release.keystore: Permission denied",
        "error: splash_image: cannot look up C:\\work\\trader\\splash.png: Permission denied",
        "error: resources[1]: cannot look up C:\\apk\\lum-quill\\data\\ships.png: Permission denied",
        "error: resources[4]: file not found: C:\\apk\\lum-quill\\data\\save.DB",
    };
    EXPECT_EQ(lines(clean_project(), {"C:\\apk\\lum-quill\\data\\save.DB"}, failed), expected);
}

// The window ticks a box for any flag but 0; the script writes a permission, and with the
// advanced settings the start at boot, only for exactly 1.
TEST(Check, FlagsTickedInTheWindowButLeftOutOfTheScript) {
    // Builds the shared middle of both messages from the flag's value as written.
    const auto left_out = [](const std::string& flag) {
        return "is " + flag + ": the window shows it ticked, the build script leaves ";
    };
    const auto boot = [&](const std::string& flag) {
        return "warning: start_at_boot: " + left_out(flag) +
               "out its permission RECEIVE_BOOT_COMPLETED, which starting at boot needs (only 1 is written)";
    };
    // INTERNET is permission index 1, reported as flag 2 of 21.
    const auto internet = [&](const std::string& flag) {
        return "warning: permissions: INTERNET (flag 2 of 21) " + left_out(flag) + "it out (only 1 is written)";
    };
    // 0 and 1 give no finding; 2 and -1 are ticked in the window but not written, so both flags
    // are reported; without the advanced settings start at boot is not written at all.
    const struct {
        int advanced;
        std::int32_t value;
        std::vector<std::string> expected;
    } cases[] = {
        {1, 0, {}},
        {1, 1, {}},
        {1, 2, {boot("2"), internet("2")}},
        {1, -1, {boot("-1"), internet("-1")}},
        {0, 2, {internet("2")}},  // start at boot is not written without the advanced settings
    };
    for (const auto& c : cases) {
        Project p = clean_project();
        set_int(p, Field::advanced, c.advanced);
        set_int(p, Field::start_at_boot, c.value);
        set_permission(p, 1, c.value);
        EXPECT_EQ(lines(p), c.expected) << "advanced " << c.advanced << ", value " << c.value;
    }

    // Against the generator: every flag of either kind is reported exactly when it is ticked
    // and the script leaves out what it writes for the flag at 1.
    const std::vector<std::string> names = make_permission_names();
    // Takes the project by value, so the defaults are applied to a copy.
    const auto script = [&](Project p) {
        apply_display_defaults(p);
        return build_script(p, ScriptContext{APK, names, "C:\\Kerno\\", 1252});
    };
    int reported = 0;
    for (const int advanced : {0, 1}) {
        // k at -1 stands for start_at_boot; 0 up to PERMISSION_COUNT - 1 stand for the
        // permissions.
        for (int k = -1; k < PERMISSION_COUNT; ++k) {
            const std::string line =
                "<add_permission name=\"" + (k < 0 ? std::string("RECEIVE_BOOT_COMPLETED") : names[k]) + "\" />";
            const std::string field = k < 0 ? "start_at_boot" : "permissions";
            // INT32_MIN tries the far end of the range.
            for (const std::int32_t value : {0, 1, 2, -1, INT32_MIN}) {
                Project p = clean_project();
                set_int(p, Field::advanced, advanced);
                set_int(p, Field::start_at_boot, 0);
                // Every flag is cleared first, so only the one under test can give a line or a
                // warning.
                for (int i = 0; i < PERMISSION_COUNT; ++i) set_permission(p, i, 0);
                if (k < 0) set_int(p, Field::start_at_boot, value);
                else set_permission(p, k, value);
                // The same project with the flag at 1 shows which line the generator writes for
                // it.
                Project at_one = p;
                if (k < 0) set_int(at_one, Field::start_at_boot, 1);
                else set_permission(at_one, k, 1);
                // Dropped means ticked, written at 1 and missing at this value; without the
                // advanced settings the boot permission is not written even at 1, so start_at_boot
                // is then never expected.
                const bool dropped =
                    value != 0 && script(at_one).find(line) != std::string::npos && script(p).find(line) == std::string::npos;
                std::size_t found = 0;
                // A bool adds as 0 or 1, counting this field's warnings.
                for (const std::string& l : lines(p)) found += l.starts_with("warning: " + field + ": ");
                EXPECT_EQ(found, dropped ? 1u : 0u) << line << " " << value << (advanced ? " (advanced)" : "");
                reported += dropped;
            }
        }
    }
    // Ensures some case was dropped, so the loop does not pass by finding nothing.
    EXPECT_GT(reported, 0);
}

TEST(Check, BrokenProjectReportsEveryFindingInFieldOrder) {
    Project p = full_project();  // splash.jpeg
    set_text(p, Field::package_name, "com.1trader");
    set_text(p, Field::certificate_password, "");
    set_text(p, Field::version_code, "");
    set_text(p, Field::version_name, "");
    set_int(p, Field::screen_orientation, 6);
    // A valid Windows-1252 character: converted, not reported.
    set_text(p, Field::console_title, "H\xE4ndler");  // texts are converted from the code page
    set_text(p, Field::app_name, "");
    // Reported by its code, U+001B.
    set_text(p, Field::input_prompt, "\x1B[31mOrder?");  // a terminal escape
    // The path is converted from the code page before lookup, so the missing set and the finding
    // hold its UTF-8 form.
    p.resources.push_back("1lum-quill/data/\xE9t\xE9.png");
    // Revision 0 gives the first finding, ahead of every field.
    p.revision = 0;
    // The version code is empty, yet it reports as "not a whole number" rather than "is empty";
    // the resource findings come last.
    const std::vector<std::string> expected = {
        "warning: revision: settings not in the file; defaults used",
        "error: app_name: is empty",
        "error: package_name: \"com.1trader\" is not a valid Android application id (two or more dot-separated "
        "segments, each a letter followed by letters, digits or _)",
        "error: icon_file: file not found: C:\\work\\trader\\icon.png",
        "warning: certificate_password: is empty, but a certificate is set",
        "warning: splash_image: the extension is not three letters; the copy would be named \"splash.peg\"",
        "error: version_name: is empty",
        "error: version_code: \"\" is not a whole number from 1 to 2100000000",
        "warning: permissions: CAMERA (flag 9 of 21) is 2: the window shows it ticked, the build script leaves it "
        "out (only 1 is written)",
        "error: input_prompt: control character U+001B cannot be written in XML",
        "warning: screen_orientation: 6 is outside the list of values 1 to 5",
        "error: resources[1]: file not found: C:\\apk\\lum-quill\\data\\ships.png",
        "error: resources[10]: file not found: C:\\apk\\lum-quill\\data\\\xC3\xA9t\xC3\xA9.png",
    };
    EXPECT_EQ(lines(p, {"C:\\work\\trader\\icon.png", "C:\\apk\\lum-quill\\data\\ships.png",
                        "C:\\apk\\lum-quill\\data\\\xC3\xA9t\xC3\xA9.png"}),
              expected);
}

// Each kind of finding carries its rule, at the rule's level, and every rule of the table
// but the reader's is reached by the check.
TEST(Check, FindingsNameTheirRules) {
    const struct {
        std::function<void(Project&)> change;
        std::set<std::string> missing, failed;
        Rule rule;
        // Bytes the file lacks; 92 is the cut make_examples uses for cut-settings.lum.
        std::uint64_t cut = 0;  // bytes the file lacks
    } cases[] = {
        {[](Project& p) { p.revision = 0; }, {}, {}, Rule::unknown_revision},
        {[](Project& p) { set_text(p, Field::app_name, "\x01"); }, {}, {}, Rule::xml_control_character},
        {[](Project& p) { p.resources.set(0, "0a\x02.png"); }, {}, {}, Rule::xml_control_character},
        {[](Project& p) { set_text(p, Field::version_name, ""); }, {}, {}, Rule::empty_required_text},
        {[](Project& p) { set_text(p, Field::app_folder, ""); }, {}, {}, Rule::empty_app_folder},
        {[](Project& p) { set_text(p, Field::package_name, "x"); }, {}, {}, Rule::invalid_package_name},
        {nullptr, {"C:\\work\\trader\\icon.png"}, {}, Rule::missing_source},
        {nullptr, {}, {"C:\\work\\trader\\icon.png"}, Rule::unreadable_source},
        {[](Project& p) { p.resources.push_back(""); }, {}, {}, Rule::empty_resource},
        {[](Project& p) { set_text(p, Field::certificate_password, ""); }, {}, {}, Rule::certificate_without_password},
        {[](Project& p) { set_text(p, Field::splash_image, "s.jpeg"); }, {}, {}, Rule::splash_image_extension},
        {[](Project& p) { set_text(p, Field::version_code, "0"); }, {}, {}, Rule::invalid_version_code},
        {[](Project& p) { set_text(p, Field::console_back_color, "white"); }, {}, {}, Rule::invalid_colour},
        {[](Project& p) { set_int(p, Field::console_font_type, 9); }, {}, {}, Rule::value_outside_list},
        {[](Project& p) { set_permission(p, 0, -1); }, {}, {}, Rule::flag_not_one},
        {nullptr, {}, {}, Rule::truncated_project, 92},
    };
    std::set<Rule> reached;
    for (const auto& c : cases) {
        Project p = clean_project();
        if (c.change) c.change(p);
        apply_display_defaults(p);
        CheckContext ctx = context(c.missing, c.failed);
        // The truncation is told to the check through the context, not through the record.
        ctx.missing_bytes = c.cut;
        const std::vector<Finding> found = check_project(p, ctx);
        std::set<Rule> rules;
        for (const Finding& f : found) {
            rules.insert(f.rule);
            // Each finding's level is the one its rule's table row gives.
            EXPECT_EQ(f.level, rule_info(f.rule).level) << rule_info(f.rule).id;
        }
        // Exactly one rule per case, so each change triggers its own rule and no other.
        EXPECT_EQ(rules, std::set<Rule>{c.rule}) << rule_info(c.rule).id;
        reached.insert(c.rule);
    }
    // check_project cannot refuse a file, so the reader's rule is added by hand.
    reached.insert(Rule::unreadable_project);  // the reader's refusal, made by the command
    // Together with the added rule, the cases must reach every row of the table.
    EXPECT_EQ(reached.size(), rule_table.size());
    // The byte \xFF is not UTF-8; the message holds U+FFFD (EF BF BD) in its place.
    const Finding refused = unreadable_project("dir/p\xFF.lum", "No such file or directory");
    EXPECT_EQ(refused.rule, Rule::unreadable_project);
    EXPECT_EQ(subject_name(refused.subject), "file");
    EXPECT_EQ(refused.message, "dir/p\xEF\xBF\xBD.lum: No such file or directory");
}

// The ids are what pipelines match on: lower-case words joined by "-", each once; the texts
// fit where they go (a title on one line, sentences that end).
TEST(CheckRules, IdsAndTextsAreWellFormed) {
    std::set<std::string_view> ids;
    for (const RuleInfo& r : rule_table) {
        EXPECT_TRUE(ids.insert(r.id).second) << r.id;
        // A digit or "-" may not start a word, which rules out a leading "-", "--" and a digit
        // right after "-".
        bool word_start = true;
        for (const char c : r.id) {
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9' && !word_start) || (c == '-' && !word_start)) << r.id;
            word_start = c == '-';
        }
        // An empty id or one ending in "-" leaves word_start true and fails here.
        EXPECT_FALSE(word_start) << r.id;
        EXPECT_FALSE(r.title.empty() || r.title.find('\n') != std::string_view::npos || r.title.ends_with(".")) << r.id;
        EXPECT_TRUE(r.why.ends_with(".") && r.fix.ends_with(".")) << r.id;
    }
    // certificate-without-password gives CertificateWithoutPassword.
    EXPECT_EQ(rule_name(rule_info(Rule::certificate_without_password)), "CertificateWithoutPassword");
}

// docs/checks.md, the README's list and the JSON Schema are made from, or checked against,
// the one rule table.
TEST(CheckRules, DocumentsAgreeWithTheTable) {
    const auto source = [](const char* name) { return read_file_or_empty(std::string(KERNO_SOURCE_DIR) + "/" + name); };
    EXPECT_EQ(source("docs/checks.md"), rules_markdown_document())
        << "docs/checks.md is out of date: build/native/make_checks_doc docs/checks.md writes it";
    EXPECT_NE(source("README.md").find(rules_markdown_table()), std::string::npos)
        << "the README's list of rules differs from:\n" << rules_markdown_table();
    std::string rule_enum = "\"rule\": {\"enum\": [";
    // The entry for Rule{} is written without a leading comma and every other with one, in table
    // order, so the schema must list the ids in that order.
    for (const RuleInfo& r : rule_table) rule_enum.append(r.rule == Rule{} ? "\"" : ", \"").append(r.id).append("\"");
    rule_enum += "]}";
    EXPECT_NE(source("docs/schema/check.schema.json").find(rule_enum), std::string::npos) << rule_enum;
}

TEST(Check, ControlCharactersInTheScriptsTexts) {
    const auto control = [](const char* field, const char* code) {
        return std::string("error: ") + field + ": control character U+" + code + " cannot be written in XML";
    };
    const std::vector<Row> rows = {
        {"the first one is named; tab, LF and CR are allowed",
         [](Project& p) {
             // Tab, CR and LF are allowed.
             set_text(p, Field::console_title, "a\tb\r\nc");
             // Only the first control character of a field is named: U+001F, not the later U+0001.
             set_text(p, Field::input_prompt, "\t\x1F\x01");
         },
         {}, {control("input_prompt", "001F")}},
        {"beside the field's other findings, in field order",
         [](Project& p) {
             // version_code gets both findings, the control character first; across fields the
             // findings keep field order.
             set_text(p, Field::version_code, "2\x03");
             set_text(p, Field::app_name, "\x02");
             set_text(p, Field::progress_message, "Wait\x07");
         },
         {},
         {control("app_name", "0002"), control("progress_message", "0007"), control("version_code", "0003"),
          "error: version_code: \"2\x03\" is not a whole number from 1 to 2100000000"}},
        {"texts the script does not write",
         [](Project& p) {
             // Each text here is one the script leaves out: the reserved text, a password with no
             // certificate, a progress message with progress off, and a splash image with the
             // splash off.
             set_text(p, Field::reserved_text, "\x01");
             set_text(p, Field::certificate_file, "");
             set_text(p, Field::certificate_password, "\x01");
             set_int(p, Field::progress_display, 0);
             set_text(p, Field::progress_message, "\x01");
             set_int(p, Field::splash_display, 0);
             set_text(p, Field::splash_image, "\x01.png");
         },
         {}, {}},
        {"not advanced: look and feel reset, advanced texts not written",
         [](Project& p) {
             // The defaults reset the colours, the progress marker is not written, and a selected
             // folder is no load item when not advanced.
             set_int(p, Field::advanced, 0);
             set_text(p, Field::splash_color, "\x01");
             set_text(p, Field::empty_zone_color, "\x01");
             set_text(p, Field::progress_marker, "\x01");
             p.resources.set(4, "1lum-quill/data/\x01/");
         },
         {}, {}},
        {"advanced: a selected folder is a load item",
         [](Project& p) {
             // Index 4, a selected folder, is reported as resources[5]; index 5, an unselected
             // folder, is never written; index 6, a source, is resources[7].
             p.resources.set(4, "1lum-quill/data/\x01/");
             p.resources.set(5, "0lum-quill/\x01/");
             p.resources.set(6, "0lum-quill/source/\x1A.bas");
         },
         {}, {control("resources[5]", "0001"), control("resources[7]", "001A")}},
        {"a resource entry may hold a NUL", [](Project& p) { p.resources.set(0, std::string("1lum-quill/data/a\0.png", 22)); },
         {}, {control("resources[1]", "0000")}},
    };
    check_rows(rows);
}

// The rule follows the generator: a text is reported, by the check and for convert, exactly
// when the build script would hold its control character.
TEST(Check, ControlCharactersAreReportedExactlyWhenTheScriptHoldsThem) {
    const std::vector<std::string> names = make_permission_names();
    // Counts the cases whose script holds the character and those whose script does not.
    int held = 0, left_out = 0;  // cases whose script holds the character, and the others
    const auto compare = [&](const Project& record, const std::string& field, const std::string& what) {
        Project p = record;
        apply_display_defaults(p);
        const std::string script = build_script(p, ScriptContext{APK, names, "C:\\Kerno\\", 1252});
        std::vector<std::string> expected;
        // The password's characters are never told, not even which control character it holds.
        if (script.find('\x01') != std::string::npos)
            expected.push_back(field + (field == "certificate_password" ? ": a control character"
                                                                        : ": control character U+0001") +
                               " cannot be written in XML");
        // Adds one to whichever counter fits this case.
        ++(expected.empty() ? left_out : held);
        std::vector<std::string> reported, checked;
        // The same rule as convert applies it, through a callback per finding.
        report_xml_controls(p, 1252, [&](std::string_view f, std::string_view message) {
            reported.push_back(std::string(f) + ": " + std::string(message));
        });
        for (const Finding& f : check_project(p, context({})))
            if (f.rule == Rule::xml_control_character) checked.push_back(subject_name(f.subject) + ": " + f.message);
        EXPECT_EQ(reported, expected) << what;
        EXPECT_EQ(checked, expected) << what;
    };
    for (const int advanced : {0, 1}) {
        const std::string mode = advanced ? " (advanced)" : " (not advanced)";
        Project base = clean_project();
        set_int(base, Field::advanced, advanced);
        for (const FieldInfo& f : field_table) {
            if (f.kind != FieldKind::text) continue;
            Project p = base;
            // The character goes in front of each text's clean value, so nothing else about the
            // text changes.
            set_text(p, f.field, "\x01" + get_text(p, f.field));
            compare(p, std::string(f.name), std::string(f.name) + mode);
        }
        for (std::size_t i = 0; i < base.resources.size(); ++i) {
            Project p = base;
            std::string entry(base.resources[i]);
            // Inserted after the selection character, so the entry keeps its flag.
            p.resources.set(i, entry.insert(1, "\x01"));
            const std::string field = "resources[" + std::to_string(i + 1) + "]";
            compare(p, field, field + " " + std::string(base.resources[i]) + mode);
        }
    }
    // Both kinds of case occur, so that the agreement above is not that of two empty lists.
    EXPECT_GT(held, 0);
    // Both counters above zero show that both answers occurred.
    EXPECT_GT(left_out, 0);
}

TEST(Check, ApplicationIdsAndVersionCodes) {
    // Upper case, digits and _ are allowed after each segment's first letter.
    for (const char* id : {"com.example.trader", "a.b", "A1.b_2.C3_"}) EXPECT_TRUE(valid_application_id(id)) << id;
    // Empty segments, a segment starting with a digit or _, a hyphen, a space, a lone segment and
    // non-ASCII letters all fail.
    for (const char* id : {"", "trader", "com..x", ".com.x", "com.x.", "com.1x", "com._x", "com.ex-ample", "com.ex ample",
                           "com.\xE9t\xE9"})
        EXPECT_FALSE(valid_application_id(id)) << id;
    // Leading zeros are accepted.
    for (const char* code : {"1", "210", "007", "2100000000"}) EXPECT_TRUE(valid_version_code(code)) << code;
    // Zero, signs, spaces, a decimal point, one past 2100000000 and a number too large even for 64
    // bits all fail.
    for (const char* code : {"", "0", "000", "-1", "+5", " 5", "5 ", "1.0", "2100000001", "99999999999999999999"})
        EXPECT_FALSE(valid_version_code(code)) << code;
}

TEST(Check, SourcePathsResolveAsTheBuildToolDoes) {
    const struct {
        const char *folder, *path, *expected;
    } cases[] = {
        {"C:\\apk", "lum-quill/data/a.png", "C:\\apk\\lum-quill\\data\\a.png"},
        {"C:\\apk\\", "lum-quill/a.bas", "C:\\apk\\lum-quill\\a.bas"},
        {"/home/me/apk", "lum-quill/a.bas", "/home/me/apk/lum-quill/a.bas"},
        {"/home/me/apk/", "lum-quill/a.bas", "/home/me/apk/lum-quill/a.bas"},
        {"", "lum-quill/a.bas", "lum-quill/a.bas"},
        {"C:\\apk", "D:\\art\\icon.png", "D:\\art\\icon.png"},
        {"C:\\apk", "/abs/icon.png", "/abs/icon.png"},
        {"C:\\apk", "\\\\server\\share\\icon.png", "\\\\server\\share\\icon.png"},
    };
    // The separator follows the folder's style, a trailing one is not doubled, an empty folder
    // leaves the path as it is, and drive, / and UNC paths are absolute.
    for (const auto& c : cases) EXPECT_EQ(source_path(c.folder, c.path), c.expected) << c.folder << " + " << c.path;
}

using CheckCommand = TempFolder;

TEST_F(CheckCommand, ReportsFindingsAsLinesOrJsonAndExitsOneOnAnError) {
    std::filesystem::create_directories(path("lum-quill/source"));
    const std::string program = path("lum-quill/source/main.bas");
    write_file(program, "PRINT 1");
    Project p = minimal_project();
    set_text(p, Field::main_program, "lum-quill/source/main.bas");
    // Any existing file does as the certificate; without a password it gives the one warning.
    set_text(p, Field::certificate_file, program);
    const std::string project = write_project("p.lum", p);

    // A warning alone leaves status 0; each line ends with its rule id in brackets.
    CliResult r = run_cli({"check", project, "--apk-folder", dir});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "warning: certificate_password: is empty, but a certificate is set [certificate-without-password]\n");
    EXPECT_EQ(r.err, "");
    r = run_cli({"check", project, "--json", "--apk-folder", dir});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "[\n  {\"level\": \"warning\", \"rule\": \"certificate-without-password\", \"field\": "
                     "\"certificate_password\", \"message\": \"is empty, but a certificate is set\"}\n]\n");
    // --strict: the warning fails.
    r = run_cli({"check", project, "--strict", "--apk-folder", dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "warning: certificate_password: is empty, but a certificate is set [certificate-without-password]\n");

    // Without --apk-folder the default folder is used (the test environment's), where nothing
    // exists.
    r = run_cli({"check", project});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "error: main_program: file not found: C:\\default apk\\lum-quill\\source\\main.bas [missing-source]\n"
                     "warning: certificate_password: is empty, but a certificate is set [certificate-without-password]\n");
    EXPECT_EQ(r.err, "");

    // Clearing the certificate leaves no findings: the JSON form prints an empty array.
    set_text(p, Field::certificate_file, "");
    write_project("p.lum", p);
    r = run_cli({"check", project, "--json", "--apk-folder", dir});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[]\n");

    // A file whose revision is not known loads as defaults: that comes first.
    write_file(project, lum_bytes(p, 7));
    r = run_cli({"check", project, "--apk-folder", dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("warning: revision: settings not in the file; defaults used [unknown-revision]\n"
                          "error: app_name: is empty [empty-required-text]\n", 0), 0u)
        << r.out;

    // A refused project is a finding about the whole file, with the reader's reason.
    write_file(project, "12345");
    r = run_cli({"check", project});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "error: file: " + project + ": not a Kerno APK project: the file holds 5 bytes, at least 8 are needed [unreadable-project]\n");
    EXPECT_EQ(r.err, "");

    // An --output option gives status 2, apart from the 0 and 1 of findings.
    EXPECT_EQ(run_cli({"check", project, "--output", "x"}).status, 2);
}

#ifndef _WIN32
// On the disk: a folder is no file, and a path through a file (ENOTDIR, as root too) or
// through a folder that cannot be searched (EACCES; root's lookups pass any mode) cannot be
// looked up, which is not a missing file.
TEST_F(CheckCommand, SourcesThatCannotBeLookedUpOnTheDisk) {
    // "plain" is a file, so "plain/main.bas" runs through a file and the lookup fails with
    // ENOTDIR.
    write_file(path("plain"), "PRINT 1");
    // A folder named like a picture is reported as missing, not as a file.
    std::filesystem::create_directories(path("folder.png"));
    std::filesystem::create_directories(path("locked"));
    write_file(path("locked/release.keystore"), "key");
    Project p = minimal_project();
    set_text(p, Field::main_program, "plain/main.bas");
    set_text(p, Field::icon_file, "folder.png");
    set_text(p, Field::certificate_file, "locked/release.keystore");
    set_text(p, Field::certificate_password, "pw");
    const std::string project = write_project("p.lum", p);
    // With no permissions the folder cannot be searched; they are restored right after the run so
    // the temporary folder can be removed.
    std::filesystem::permissions(path("locked"), std::filesystem::perms::none);
    const CliResult r = run_cli({"check", project, "--apk-folder", dir});
    std::filesystem::permissions(path("locked"), std::filesystem::perms::owner_all);
    std::string expected = "error: main_program: cannot look up " + path("plain/main.bas") + ": Not a directory [unreadable-source]\n" +
                           "error: icon_file: file not found: " + path("folder.png") + " [missing-source]\n";
    // Root's lookups pass any mode, so the certificate is expected only for other users.
    if (geteuid() != 0)
        expected += "error: certificate_file: cannot look up " + path("locked/release.keystore") + ": Permission denied [unreadable-source]\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
}
#endif
