// kerno-lum in pipelines: --set, several projects at once, diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <filesystem>
#include <sstream>

#include "cli/azure_pipeline.h"
#include "cli/kerno_lum.h"
#include "cli/check_writers.h"
#include "project/file_io.h"
#include "tests/unit/fixture.h"
#include "tests/unit/support.h"

using namespace kerno;
using namespace kerno::fixture;
namespace fs = std::filesystem;

using Pipeline = TempFolder;

namespace {

// A path as a JSON string holds it: a Windows path's "\" is "\\".
std::string json(std::string path) {
    // Doubles each backslash. The search resumes two past the insert, after the original and its
    // new twin, so "C:\a" becomes "C:\\a" and no backslash is doubled twice.
    for (std::size_t i = path.find('\\'); i != std::string::npos; i = path.find('\\', i + 2)) path.insert(i, 1, '\\');
    return path;
}

// A value for each field at the edge of what it holds: texts filled to their limit with a
// character outside ASCII, numbers at the ends of their range.
struct Sample {
    // This form is UTF-8, so the euro sign takes three bytes here.
    std::string shown;  // as given to --set and printed by show (UTF-8)
    // In this form the euro is the single byte 0x80, so a text sample is f.size - 1 bytes.
    std::string ansi;   // as the file holds it (code page 1252)
};
Sample sample(const FieldInfo& f) {
    if (f.kind == FieldKind::text) {
        // One euro sign and f.size - 2 x's fill the field to its limit in cp1252, while the shown
        // form is one byte longer.
        const std::string tail(f.size - 2u, 'x');
        return {"\xE2\x82\xAC" + tail, "\x80" + tail};
    }
    if (f.kind == FieldKind::flag_array) {
        // Both int ends come first, then small values; put reads PERMISSION_COUNT of them in
        // order.
        const std::string all = "-2147483648 2147483647 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 -1";
        return {all, all};
    }
    // Number fields alternate by their enum value: an odd one gets INT_MIN and an even one
    // INT_MAX, so across the table both ends of the range are tried.
    const std::string n = static_cast<int>(f.field) % 2 ? "-2147483648" : "2147483647";
    return {n, n};
}

// Stores a sample in a record as a project file would hold it. Text goes in its cp1252 form, and
// the flag list is parsed back from the shown text one slot at a time.
void put(Project& p, const FieldInfo& f, const Sample& s) {
    if (f.kind == FieldKind::text) {
        set_text(p, f.field, s.ansi);
    } else if (f.kind == FieldKind::flag_array) {
        std::istringstream in(s.shown);
        for (int i = 0; i < PERMISSION_COUNT; ++i) {
            std::int32_t v = 0;
            in >> v;
            set_permission(p, i, v);
        }
    } else {
        set_int(p, f.field, std::stoi(s.shown));
    }
}

}  // namespace

TEST_F(Pipeline, EverySettableFieldRoundTripsThroughSetAndShow) {
    const std::string full = write_project("full.lum", full_project());
    const std::string bytes = read_file_or_empty(full);
    for (const FieldInfo& f : field_table) {
        const Sample s = sample(f);
        const std::string name(f.name);
        const CliResult r = run_cli({"show", full, "--show-secrets", "--set", name + "=" + s.shown});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        // The value as given, then what its numbers stand for, if anything.
        const std::size_t at = r.out.find("\n" + name + ": " + s.shown);
        ASSERT_NE(at, std::string::npos) << name;
        // This is the character just past the value: 1 for the line feed, the name, 2 for ": ",
        // then the value. A line end or a space before an explanation proves the value was not
        // printed longer.
        const char after = r.out[at + 3 + name.size() + s.shown.size()];
        EXPECT_TRUE(after == '\n' || after == ' ') << name;
    }
    // The byte comparison shows that --set changed only what show printed, never the file.
    EXPECT_EQ(read_file_or_empty(full), bytes);  // the project file is never written
}

TEST_F(Pipeline, ConvertWithSetWritesWhatAFileHoldingTheValueGives) {
    // Each field on a project with the look and feel shown (full) and one without (minimal:
    // a look-and-feel value set there is reset, as it would be from the file).
    for (const Project& base : {full_project(), minimal_project()}) {
        const std::string original = write_project("base.lum", base);
        for (const FieldInfo& f : field_table) {
            const Sample s = sample(f);
            // The expected script comes from a file that really holds the value; the second run
            // sets the same value on the unchanged base through --set.
            Project holding = base;
            put(holding, f, s);
            // "--output -" sends the script to standard output, so the two runs are compared as
            // text.
            const CliResult expected = run_cli({"convert", write_project("holding.lum", holding), "--output", "-"});
            const CliResult got = run_cli({"convert", original, "--output", "-", "--set", std::string(f.name) + "=" + s.shown});
            ASSERT_EQ(expected.status, 0) << f.name << ": " << expected.err;
            ASSERT_EQ(got.status, 0) << f.name << ": " << got.err;
            EXPECT_EQ(got.out, expected.out) << f.name;
        }
    }
    // The advanced flag switched by --set brings the same resets as from the file; the last
    // --set of a field wins.
    Project advanced = minimal_project();
    // The reference file has advanced 1 and font size 3.
    set_int(advanced, Field::advanced, 1);
    set_int(advanced, Field::console_font_size, 3);
    const CliResult expected = run_cli({"convert", write_project("adv.lum", advanced), "--output", "-"});
    // Only the last advanced= counts. The font size set before the two advanced values survives
    // and matches the reference file.
    const CliResult got = run_cli({"convert", write_project("min.lum", minimal_project()), "--output", "-", "--set",
                                   "console_font_size=3", "--set", "advanced=0", "--set", "advanced=1"});
    ASSERT_EQ(expected.status, 0) << expected.err;
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, expected.out);
    // Turning advanced off on the advanced file must give the plain minimal script, so the font
    // size 3 it holds is reset as it would be from a file.
    const CliResult reset = run_cli({"convert", path("adv.lum"), "--output", "-", "--set", "advanced=0"});
    const CliResult plain = run_cli({"convert", path("min.lum"), "--output", "-"});
    ASSERT_EQ(reset.status, 0) << reset.err;
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(reset.out, plain.out);
    EXPECT_NE(reset.out, expected.out);  // the reset made a difference
}

TEST_F(Pipeline, UsageErrorsComeBeforeAnyProjectIsTouched) {
    const std::string a = write_project("a.lum", minimal_project());
    const std::string b = write_project("b.lum", full_project());
    // Each row must be refused as a usage error. Examples are a --set without "=", an unknown or
    // unsettable field, a value outside cp1252, one --output for two projects, a bad --jobs, an
    // option the command does not take, or the wrong number of projects.
    const std::vector<std::vector<std::string>> cases = {
        {"convert", a, b, "--set", "version_code"},
        {"convert", a, b, "--set", "nonsense=1"},
        {"convert", a, b, "--set", "file_tag=7"},
        {"convert", a, b, "--set", "version_name=\xD0\x96"},
        {"convert", a, b, "--output", path("one.xml")},
        {"convert", a, b, "--jobs", "0"},
        {"convert", a, b, "--jobs", "two"},
        {"check", a, b, "--set"},
        {"show", a, b},
        {"copy-list", a, "--jobs", "2"},
        {"diff", a},
        {"diff", a, b, a},
        {"diff", a, b, "--set", "app_name=x"},
        {"diff", a, b, "--apk-folder", "x"},
        {"check", a, b, "--format", "xml"},
        {"show", a, "--format", "json"},
        {"diff", a, b, "--strict"},
        {"convert", a, b, "--strict"},
        {"convert", a, b, "--format", "json"},
    };
    for (const auto& args : cases) {
        const CliResult r = run_cli(args);
        // A usage error gives status 2 and nothing on standard output. The message starts with the
        // program name and points to the command's help.
        EXPECT_EQ(r.status, 2) << args[0] << " " << args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("kerno-lum: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("\nTry 'kerno-lum " + args[0] + " --help'.\n"), std::string::npos) << r.err;
    }
    // The arguments are rejected before any project is read, so no script exists for either
    // project.
    EXPECT_FALSE(fs::exists(path("a.xml")));
    EXPECT_FALSE(fs::exists(path("b.xml")));
    EXPECT_FALSE(fs::exists(path("one.xml")));
    // The limit counts cp1252 bytes: 11 digits against a 10-byte field.
    const CliResult r = run_cli({"show", a, "--set", "version_name=12345678901"});
    EXPECT_EQ(r.err.rfind("kerno-lum: --set version_name: at most 10 bytes in code page 1252, the value has 11\n", 0), 0u)
        << r.err;
}

TEST_F(Pipeline, SeveralProjectsEachAsIfAlone) {
    // good, refused, unwritable (its script's path is a folder), missing, good: in that order
    // whatever the number of jobs.
    const std::string good1 = write_project("good1.lum", minimal_project());
    // Five bytes are too few to be a project.
    write_file(path("bad.lum"), "12345");
    const std::string locked = write_project("locked.lum", full_project());
    // A folder where locked's script would go makes that write fail.
    fs::create_directories(path("locked.xml"));
    const std::string good2 = write_project("good2.lum", full_project());
    for (const char* jobs : {"1", "2", "5", "64"}) {
        // Scripts from the previous jobs count are removed, so each round shows only its own
        // writes.
        fs::remove(path("good1.xml")), fs::remove(path("good2.xml"));
        // bad is given without an extension while its error names bad.lum, so ".lum" is added to a
        // name that lacks it.
        const CliResult r = run_cli({"convert", good1, path("bad"), locked, path("missing.lum"), good2, "--jobs", jobs,
                                 "--set", "version_code=77"});
        EXPECT_EQ(r.status, 1) << jobs;
        // Standard output lists only the scripts written, in argument order, even with 64 jobs for
        // five projects.
        EXPECT_EQ(r.out, path("good1.xml") + "\n" + path("good2.xml") + "\n") << jobs;
        const std::vector<std::string> errors = {"kerno-lum: " + path("bad.lum") + ": not a Kerno APK project",
                                                 "kerno-lum: cannot write " + path("locked.xml") + ": ",
                                                 "kerno-lum: " + path("missing.lum") + ": "};
        // Each expected error is searched from past the previous match, so their order is checked
        // as well as their presence.
        std::size_t from = 0;
        for (const std::string& e : errors) {
            const std::size_t found = r.err.find(e, from);
            EXPECT_NE(found, std::string::npos) << jobs << ": " << e << "\n" << r.err;
            from = found == std::string::npos ? from : found + e.size();
        }
        // There are exactly three error lines, one per failed project and none for the good ones.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
        // The --set value reaches every project, as good2's script shows.
        EXPECT_NE(read_file_or_empty(path("good2.xml")).find("attribute=\"android:versionCode\" value=\"77\""), std::string::npos) << jobs;
        EXPECT_TRUE(fs::is_directory(path("locked.xml")));
    }
    // With nothing failing the status is 0.
    EXPECT_EQ(run_cli({"convert", good1, good2}).status, 0);
}

TEST_F(Pipeline, CheckOfSeveralProjectsNamesEachOne) {
    Project fine = minimal_project();
    Project warned = minimal_project();
    set_text(warned, Field::app_folder, "");
    Project wrong = minimal_project();
    set_text(wrong, Field::version_code, "0");
    const std::string a = write_project("fine.lum", fine), b = write_project("warned.lum", warned), c = write_project("wrong.lum", wrong);
    // The main program exists in the apk folder, so only the intended findings appear.
    fs::create_directories(path("apk/lum-quill/source"));
    write_file(path("apk/lum-quill/source/hello.bas"), "10 PRINT");
    // Only b has a finding, a warning, so the status stays 0 and the output is that one line.
    CliResult r = run_cli({"check", a, b, "--apk-folder", path("apk")});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string warning = r.out;  // the one finding of b
    EXPECT_EQ(warning.rfind(b + ": warning: app_folder: ", 0), 0u) << warning;
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1);
    // Findings follow the project order c, a, b regardless of jobs. c's error makes the status 1.
    r = run_cli({"check", c, a, b, "--apk-folder", path("apk"), "--jobs", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind(c + ": error: version_code: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n" + b + ": warning: app_folder: "), std::string::npos);
    EXPECT_EQ(r.err, "");
    // On a terminal the counts follow, on standard error; nothing when nothing is found.
    CliEnv terminal = test_env();
    // With standard error on a terminal and colour off, a line of counts goes there, while
    // standard output is the same as when piped.
    terminal.stderr_is_terminal = true;
    terminal.no_color = true;
    const std::vector<std::string> args = {"check", c, a, b, "--apk-folder", path("apk")};
    CliResult t = run_cli(args, terminal);
    EXPECT_EQ(t.out, r.out);
    EXPECT_EQ(t.err, "kerno-lum: 1 error, 1 warning in 3 projects\n");
    // A project without findings prints no counts, even on a terminal.
    EXPECT_EQ(run_cli({"check", a, "--apk-folder", path("apk")}, terminal).err, "");
    // JSON: one list, each finding with its project.
    r = run_cli({"check", c, a, b, "--apk-folder", path("apk"), "--json"});
    // JSON paths pass through json(), so a Windows path matches its escaped backslashes.
    EXPECT_EQ(r.out.rfind("[\n  {\"project\": \"" + json(c) + "\", \"level\": \"error\", \"rule\": \"invalid-version-code\", \"field\": \"version_code\"", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("},\n  {\"project\": \"" + json(b) + "\", \"level\": \"warning\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "}\n]\n");
    // The same clean project given twice still gives one empty list.
    EXPECT_EQ(run_cli({"check", a, a, "--apk-folder", path("apk"), "--json"}).out, "[]\n");
    // A refused project is a finding of its own, makes the status 1 and leaves the others'.
    write_file(path("bad.lum"), "xx");
    // A refused project adds an error on the file field, and the other project's warning follows
    // unchanged.
    r = run_cli({"check", path("bad.lum"), b, "--apk-folder", path("apk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, path("bad.lum") + ": error: file: " + path("bad.lum") +
                         ": not a Kerno APK project: the file holds 2 bytes, at least 8 are needed [unreadable-project]\n" +
                         warning);
    EXPECT_EQ(r.err, "");
    // A missing file is refused the same way and comes first in the JSON list.
    r = run_cli({"check", a, path("missing"), "--apk-folder", path("apk"), "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("[\n  {\"project\": \"" + json(path("missing")) +
                              "\", \"level\": \"error\", \"rule\": \"unreadable-project\", \"field\": \"file\", "
                              "\"message\": \"" + json(path("missing")) + ": ",
                          0),
              0u)
        << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "}\n]\n");
}

// GitHub commands: every project's errors, then every project's warnings, each group in
// the order of the projects, then the counts; GITHUB_STEP_SUMMARY gets the same findings as
// a Markdown table, appended.
TEST_F(Pipeline, GithubCommandsPutErrorsFirstAndSummariseTheStep) {
    Project warned = minimal_project();  // two warnings
    set_text(warned, Field::app_folder, "");
    set_text(warned, Field::splash_image, "s.jpeg");
    Project both = warned;  // an error between its warnings, and a hostile name
    set_text(both, Field::app_name, "a|b<i>\n| x |");
    set_text(both, Field::version_code, "0");
    const std::string a = write_project("a.lum", warned), b = write_project("b.lum", both);
    fs::create_directories(path("apk/lum-quill/source"));
    write_file(path("apk/lum-quill/source/hello.bas"), "10 PRINT");
    write_file(path("apk/s.jpeg"), "");
    // The summary file already holds a line, and the new section must be appended after it.
    write_file(path("summary.md"), "earlier step\n");
    CliEnv env = test_env();
    env.step_summary = path("summary.md");
    const std::vector<std::string> args = {"check", a, b, "--apk-folder", path("apk"), "--format", "github", "--jobs", "2"};
    CliResult r = run_cli(args, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines;  // level, file and rule of each command
    // Each getline writes into a fresh element; the one left after the last line is empty and is
    // popped.
    for (std::istringstream in(r.out); std::getline(in, lines.emplace_back());) {}
    lines.pop_back();
    ASSERT_EQ(lines.size(), 6u) << r.out;
    // Builds the start of a command as the program writes it, with the file escaped as a property.
    const auto command = [](const std::string& level, const std::string& file, const std::string& rule) {
        std::string out = "::" + level + " file=";
        github_property(out, file);
        return out + ",title=kerno-lum " + rule + "::";
    };
    // b's error comes first although b is the second project; a's warnings follow, then b's.
    EXPECT_EQ(lines[0].rfind(command("error", b, "invalid-version-code"), 0), 0u) << r.out;
    EXPECT_EQ(lines[1].rfind(command("warning", a, "empty-app-folder"), 0), 0u) << r.out;
    EXPECT_EQ(lines[2].rfind(command("warning", a, "splash-image-extension"), 0), 0u) << r.out;
    EXPECT_EQ(lines[3].rfind(command("warning", b, "empty-app-folder"), 0), 0u) << r.out;
    EXPECT_EQ(lines[4].rfind(command("warning", b, "splash-image-extension"), 0), 0u) << r.out;
    // The closing notice counts the findings of every project.
    EXPECT_EQ(lines[5], "::notice title=kerno-lum check::1 error, 4 warnings in 2 projects");
    const std::string summary = read_file_or_empty(path("summary.md"));
    // The section has a heading, the counts as a sentence, then a table whose first row is b's
    // error.
    EXPECT_EQ(summary.rfind("earlier step\n### kerno-lum check\n\n1 error, 4 warnings in 2 projects.\n\n"
                            "| project | level | rule | field | message |\n|---|---|---|---|---|\n| " + b +
                                " | error | invalid-version-code | version_code | ",
                            0),
              0u)
        << summary;
    EXPECT_NE(summary.find("\n| " + a + " | warning | empty-app-folder | app_folder | is empty;"), std::string::npos);
    // The count is one earlier line, four of heading and counts, two of table head and rule, five
    // rows and one line after the table.
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 1 + 4 + 2 + 5 + 1);
    // A project's text in a cell: one line, no cell break, no markup.
    r = run_cli({"check", b, "--apk-folder", path("apk"), "--format", "github", "--set", "package_name=x|<b>&\n"}, env);
    // Pipe, angle brackets and ampersand become HTML entities and the line feed becomes \x0A, so
    // the cell stays on one line.
    EXPECT_NE(read_file_or_empty(path("summary.md")).find("| package_name | \"x&#124;&lt;b&gt;&amp;\\x0A\" is not"),
              std::string::npos)
        << read_file_or_empty(path("summary.md"));
    // Nothing found: one line says so.
    fs::remove(path("summary.md"));
    r = run_cli({"check", write_project("fine.lum", minimal_project()), "--apk-folder", path("apk"), "--format", "github"},
                env);
    EXPECT_EQ(r.status, 0);
    // The file did not exist, so it is created holding only the no-findings section.
    EXPECT_EQ(read_file_or_empty(path("summary.md")), "### kerno-lum check\n\nNo findings in 1 project.\n\n");
    // A summary that cannot be written fails the call, though the check passed.
    env.step_summary = path("no/such/folder/summary.md");
    r = run_cli({"check", path("fine.lum"), "--apk-folder", path("apk"), "--format", "github"}, env);
    EXPECT_EQ(r.status, 1);
    // The commands themselves still reach standard output before the failure.
    EXPECT_EQ(r.err.rfind("kerno-lum: cannot write the step summary " + env.step_summary + ": ", 0), 0u) << r.err;
    EXPECT_TRUE(r.out.ends_with("in 1 project\n")) << r.out;
#ifndef _WIN32
    env.step_summary = "/dev/full";  // opens, and every write fails
    r = run_cli({"check", path("fine.lum"), "--apk-folder", path("apk"), "--format", "github"}, env);
    EXPECT_EQ(r.status, 1);
    // The message carries the system's text for ENOSPC.
    EXPECT_EQ(r.err, "kerno-lum: cannot write the step summary /dev/full: No space left on device\n");
#endif
}

// Relative paths stay relative, with each reserved byte percent-escaped, while absolute ones
// become file URIs. In Windows mode backslashes become slashes, and a server path's first name
// becomes the URI's host.
TEST(CheckFormats, FileUrisAndCommandEscapes) {
    const struct {
        const char* path;
        bool windows;
        const char* uri;
    } uris[] = {
        {"examples/full.lum", false, "examples/full.lum"},
        {"./a b/100%,x:y.lum", false, "./a%20b/100%25%2Cx%3Ay.lum"},
        {"/home/me/\xC3\xA9t\xC3\xA9.lum", false, "file:///home/me/%C3%A9t%C3%A9.lum"},
        {"a\\b.lum", false, "a%5Cb.lum"},  // a POSIX name may hold "\"
        {"C:\\x.lum", false, "C%3A%5Cx.lum"},
        {"dir\\p.lum", true, "dir/p.lum"},
        {"C:\\Users\\me\\p q.lum", true, "file:///C:/Users/me/p%20q.lum"},
        {"c:/p.lum", true, "file:///c:/p.lum"},
        {"\\\\server\\share\\p.lum", true, "file://server/share/p.lum"},
        {"\\p.lum", true, "file:///p.lum"},
    };
    for (const auto& u : uris) EXPECT_EQ(file_uri(u.path, u.windows), u.uri) << u.path;
    // The data form escapes only %, CR and LF; a property also escapes ":" and ",". "C:\a,b.lum"
    // keeps its backslash in both.
    const struct {
        const char *text, *data, *property;
    } escapes[] = {
        {"plain text", "plain text", "plain text"},
        {"100%", "100%25", "100%25"},
        {"a\r\nb", "a%0D%0Ab", "a%0D%0Ab"},
        {"C:\\a,b.lum", "C:\\a,b.lum", "C%3A\\a%2Cb.lum"},
        {"%0A", "%250A", "%250A"},  // escapes are not taken as escapes
        {"\xC3\xA9::", "\xC3\xA9::", "\xC3\xA9%3A%3A"},
    };
    for (const auto& e : escapes) {
        std::string data, property;
        github_data(data, e.text);
        github_property(property, e.text);
        EXPECT_EQ(data, e.data) << e.text;
        EXPECT_EQ(property, e.property) << e.text;
    }
}

// Paths with commas, colons, percent signs, spaces and letters outside ASCII, in every form;
// each SARIF region holds the bytes of what the finding names.
TEST_F(Pipeline, CheckFormatsNameTheRuleTheFileAndItsBytes) {
    Project p = minimal_project();
    p.resources.clear();  // the settings then start at byte 9
    set_text(p, Field::app_folder, "");
    // A line feed and a percent sign in the package name show how each format escapes message
    // text.
    set_text(p, Field::package_name, "a\nb%");
    // The name holds a comma, a space, a percent sign and é (bytes C3 A9).
    std::string name = "a,b 100% \xC3\xA9";
#ifndef _WIN32
    name += ":c";  // Windows names cannot hold ":"
#endif
    // Written through the program's own UTF-8 paths (Windows names are UTF-16).
    const char separator = static_cast<char>(fs::path::preferred_separator);
    const std::string file = dir + separator + name + ".lum";
    std::string reason;
    ASSERT_TRUE(write_file_atomic(file, lum_bytes(p), reason)) << reason;
    fs::create_directories(path("apk/lum-quill/source"));
    write_file(path("apk/lum-quill/source/hello.bas"), "10 PRINT");
    // Runs a check of the one file in the given format, and every format must leave standard error
    // empty.
    const auto run = [&](const std::string& format, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"check", file, "--apk-folder", path("apk"), "--format", format};
        args.insert(args.end(), more.begin(), more.end());
        const CliResult r = run_cli(args);
        EXPECT_EQ(r.err, "") << format;
        return r;
    };
#ifndef _WIN32
    // This is the expected tail of the file property, with ",", "%" and ":" escaped and the space
    // kept. The URI also escapes the space as %20 and é as %C3%A9.
    const std::string file_name = "/a%2Cb 100%25 \xC3\xA9%3Ac.lum", uri_name = "a%2Cb%20100%25%20%C3%A9%3Ac.lum";
#else
    const std::string file_name = "\\a%2Cb 100%25 \xC3\xA9.lum", uri_name = "a%2Cb%20100%25%20%C3%A9.lum";
#endif

    CliResult c = run("github");
    EXPECT_EQ(c.status, 1);
    const std::string app_folder = ",title=kerno-lum empty-app-folder::app_folder: is empty; asset paths would start at the "
                                   "assets folder's root\n";
    const std::string package = ",title=kerno-lum invalid-package-name::package_name: \"a%0Ab%25\" is not a valid Android "
                                "application id (two or more dot-separated segments, each a letter followed by letters, "
                                "digits or _)\n";
    // The error first, then the warning (found before it), then the counts.
    const std::size_t first = c.out.find("\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(c.out.rfind("::error file=", 0), 0u) << c.out;
    EXPECT_TRUE(c.out.substr(0, first + 1).ends_with(file_name + package)) << c.out;
    EXPECT_EQ(c.out.substr(first + 1, 15), "::warning file=") << c.out;
    EXPECT_TRUE(c.out.ends_with(file_name + app_folder + "::notice title=kerno-lum check::1 error, 1 warning in 1 project\n"))
        << c.out;
    // There are three lines: error, warning, notice.
    EXPECT_EQ(std::count(c.out.begin(), c.out.end(), '\n'), 3);

    c = run("sarif");
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.out.rfind("{\n  \"$schema\": ", 0), 0u);
    // app_folder's slot: byte 9 + 260; package_name's: 9 + 520.
    const std::string location = "\"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": \"";
    EXPECT_NE(c.out.find("{\"ruleId\": \"empty-app-folder\", \"ruleIndex\": 4, \"level\": \"warning\", \"message\": {\"text\": "
                         "\"app_folder: is empty; asset paths would start at the assets folder's root\"}, " + location),
              std::string::npos) << c.out;
    // 269 is 9 + 260, app_folder's slot, and the region covers all 260 bytes of it.
    EXPECT_NE(c.out.find("/" + uri_name + "\"}, \"region\": {\"byteOffset\": 269, \"byteLength\": 260}}}]}"), std::string::npos);
    EXPECT_NE(c.out.find("{\"ruleId\": \"invalid-package-name\", \"ruleIndex\": 5, \"level\": \"error\", \"message\": {\"text\": "
                         "\"package_name: \\\"a\\nb%\\\" is not"),
              std::string::npos) << c.out;
    // 529 is 9 + 520, package_name's slot; this result also closes the results list and the log.
    EXPECT_NE(c.out.find("/" + uri_name + "\"}, \"region\": {\"byteOffset\": 529, \"byteLength\": 260}}}]}\n      ]\n    }\n  ]\n}\n"),
              std::string::npos) << c.out;

    // With --strict a warning alone fails; without, it does not.
    set_text(p, Field::package_name, "com.example.x");
    ASSERT_TRUE(write_file_atomic(file, lum_bytes(p), reason)) << reason;
    // With a valid package name only the warning remains, which fails only under --strict.
    EXPECT_EQ(run("github").status, 0);
    EXPECT_EQ(run("text", {"--strict"}).status, 1);
    EXPECT_EQ(run("sarif", {"--strict"}).status, 1);
}

// Inside an Azure Pipelines build the SARIF run is named by the build, from its variables;
// a variable missing or unusable leaves the category of any other place. The rest of the log
// does not change.
TEST_F(Pipeline, SarifNamesAnAzurePipelinesBuild) {
    using Vars = std::map<std::string, std::string, std::less<>>;
    const Vars azure = {
        {"TF_BUILD", "True"},
        {"SYSTEM_COLLECTIONURI", "https://dev.azure.com/org/"},
        {"SYSTEM_TEAMPROJECTID", "0d6ef2b3-a5a6-4f26-8c4b-8a5f1e0e4a11"},
        {"SYSTEM_TEAMPROJECT", "Games"},
        {"SYSTEM_DEFINITIONID", "42"},
        {"BUILD_DEFINITIONNAME", "Build \"APK\" \\ main"},
        {"SYSTEM_PHASEID", "3a9c47b1-9d1e-5b33-2f88-96c2a0d1c7e4"},
        {"SYSTEM_PHASENAME", "Job_1"},
        {"BUILD_SOURCEBRANCH", "refs/heads/main"},
        {"BUILD_BUILDID", "1234"},
    };
    // Hands the map to azure_pipeline as its variable lookup, with a missing name giving no value.
    const auto detect = [](const Vars& vars) {
        return azure_pipeline([&](std::string_view name) -> std::optional<std::string> {
            const auto it = vars.find(name);
            return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    };
    using Changes = std::vector<std::pair<std::string, std::string>>;  // "-" unsets
    // Copies the variables with the changes applied.
    const auto with = [](const Changes& changes, Vars vars) {
        for (const auto& [name, value] : changes) {
            if (value == "-") vars.erase(name);
            else vars[name] = value;
        }
        return vars;
    };
    // The id joins organisation, project id, definition id, phase id, branch and build id with
    // slashes. The definition name's quotes and backslash appear JSON-escaped.
    const std::string details =
        "{\"id\": \"azuredevops/pipeline/build/org/0d6ef2b3-a5a6-4f26-8c4b-8a5f1e0e4a11/42/3a9c47b1-9d1e-5b33-2f88-"
        "96c2a0d1c7e4/refs/heads/main/1234\", \"properties\": {\"azuredevops/pipeline/build/buildDefinitionId\": \"42\", "
        "\"azuredevops/pipeline/build/buildDefinitionName\": \"Build \\\"APK\\\" \\\\ main\", "
        "\"azuredevops/pipeline/build/phaseId\": \"3a9c47b1-9d1e-5b33-2f88-96c2a0d1c7e4\", "
        "\"azuredevops/pipeline/build/phaseName\": \"Job_1\"}}";
    ASSERT_TRUE(detect(azure));
    EXPECT_EQ(azure_automation_details(*detect(azure)), details);

    // The other spellings a build may give.
    const std::optional<AzurePipeline> other = detect(with(
        {{"TF_BUILD", "true"}, {"SYSTEM_COLLECTIONURI", "-"},
         {"SYSTEM_TEAMFOUNDATIONCOLLECTIONURI", "https://org2.visualstudio.com/"}, {"SYSTEM_TEAMPROJECTID", "-"},
         {"BUILD_DEFINITIONID", "7"}, {"SYSTEM_PHASEID", " "}, {"SYSTEM_JOBID", "3A9C47B1-9D1E-5B33-2F88-96C2A0D1C7E4"},
         {"SYSTEM_PHASENAME", "-"}, {"SYSTEM_JOBNAME", "Build job"}, {"BUILD_SOURCEBRANCH", "feature/x"}},
        azure));
    // Each variable here is read from its alternative name. A lowercase "true" is accepted, the
    // project comes from its name when the id is gone, and a blank phase id yields to the job id
    // with its case kept. A branch without "refs/" gets "refs/heads/".
    ASSERT_TRUE(other);
    EXPECT_EQ(other->organization, "org2");
    EXPECT_EQ(other->project, "Games");
    EXPECT_EQ(other->definition_id, "7");
    EXPECT_EQ(other->phase_id, "3A9C47B1-9D1E-5B33-2F88-96C2A0D1C7E4");
    EXPECT_EQ(other->phase_name, "Build job");
    EXPECT_EQ(other->branch, "refs/heads/feature/x");
    // A collection URI with a path takes the organisation from its last segment.
    EXPECT_EQ(detect(with({{"SYSTEM_COLLECTIONURI", "https://tfs.example.com/tfs/Collection"}}, azure))->organization,
              "Collection");

    // Not a build, or one that cannot be named whole.
    for (const Changes& changes : std::vector<Changes>{
             {{"TF_BUILD", "-"}}, {{"TF_BUILD", "False"}}, {{"SYSTEM_COLLECTIONURI", "-"}},
             {{"SYSTEM_COLLECTIONURI", "dev.azure.com"}}, {{"SYSTEM_TEAMPROJECTID", "-"}, {"SYSTEM_TEAMPROJECT", "-"}},
             {{"SYSTEM_DEFINITIONID", "0"}}, {{"SYSTEM_DEFINITIONID", "2147483648"}}, {{"SYSTEM_DEFINITIONID", "4x"}},
             {{"BUILD_DEFINITIONNAME", ""}}, {{"SYSTEM_PHASEID", "00000000-0000-0000-0000-000000000000"}},
             {{"SYSTEM_PHASEID", "3a9c47b19d1e5b332f8896c2a0d1c7e4"}}, {{"SYSTEM_PHASENAME", "-"}},
             {{"BUILD_SOURCEBRANCH", "-"}}, {{"BUILD_BUILDID", "-1"}}}) {
        // Each row removes or spoils one variable, and the build is then not recognised at all.
        EXPECT_FALSE(detect(with(changes, azure))) << changes.front().first << "=" << changes.front().second;
    }

    // The log: only the category differs.
    const std::string project = write_project("p.lum", minimal_project());
    CliEnv env = test_env();
    // The same check runs outside and inside the build, and the status does not change.
    const CliResult plain = run_cli({"check", project, "--format", "sarif"}, env);
    env.azure_pipeline = detect(azure);
    const CliResult built = run_cli({"check", project, "--format", "sarif"}, env);
    EXPECT_EQ(built.status, plain.status);
    std::string expected = plain.out;
    // Outside a build the category is kerno-lum/check/. Inside one, that object alone is replaced
    // by the build's details.
    const std::string category = "\"automationDetails\": {\"id\": \"kerno-lum/check/\"}";
    ASSERT_NE(expected.find(category), std::string::npos) << expected;
    expected.replace(expected.find(category), category.size(), "\"automationDetails\": " + details);
    EXPECT_EQ(built.out, expected);
}

// A project that cannot be read is an error of unreadable-project in every form: about the
// whole file, and the same with several projects as alone. Nothing at all is an empty list.
TEST_F(Pipeline, RefusedProjectsAreFindingsInEveryForm) {
    write_file(path("short.lum"), "12345");
    // Every form repeats this reason after the path: five bytes are under the eight needed.
    const std::string reason = ": not a Kerno APK project: the file holds 5 bytes, at least 8 are needed";
    const auto prop = [](const std::string& text) {
        std::string out;
        github_property(out, text);
        return out;
    };
    // The URI follows Windows rules only where the platform's separator is a backslash.
    const std::string uri = file_uri(path("short.lum"), fs::path::preferred_separator == '\\');
    for (const std::string format : {"text", "json", "sarif", "github"}) {
        // The project is given without .lum, yet every message names short.lum.
        const CliResult r = run_cli({"check", path("short"), "--format", format});
        EXPECT_EQ(r.status, 1) << format;
        EXPECT_EQ(r.err, "") << format;
        if (format == "text") {
            EXPECT_EQ(r.out, "error: file: " + path("short.lum") + reason + " [unreadable-project]\n");
        } else if (format == "json") {
            EXPECT_EQ(r.out, "[\n  {\"level\": \"error\", \"rule\": \"unreadable-project\", \"field\": \"file\", \"message\": \"" +
                                 json(path("short.lum")) + reason + "\"}\n]\n");
        } else if (format == "github") {
            EXPECT_EQ(r.out, "::error file=" + prop(path("short.lum")) + ",title=kerno-lum unreadable-project::file: " +
                                 path("short.lum") + reason +
                                 "\n::notice title=kerno-lum check::1 error, 0 warnings in 1 project\n");
        } else {
            // SARIF points at the whole file: offset 0 and the 5 bytes it holds.
            EXPECT_NE(r.out.find("\"uri\": \"" + uri + "\"}, \"region\": {\"byteOffset\": 0, \"byteLength\": 5}}}]}"),
                      std::string::npos) << r.out;
        }
    }
    // A file that cannot be opened has no bytes to point at.
    CliResult r = run_cli({"check", path("none.lum"), path("none.lum"), "--format", "sarif"});
    // Both mentions are reported, each with an empty region.
    EXPECT_EQ(r.status, 1);
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        // Counts matches, resuming one byte after each, so overlapping ones count too.
        for (std::size_t i = r.out.find(what); i != std::string::npos; i = r.out.find(what, i + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("\"tool\""), 1u);  // one run holds the results of both
    EXPECT_EQ(count("{\"ruleId\": \"unreadable-project\""), 2u);
    // The first result's empty region is followed directly by the second result.
    EXPECT_NE(r.out.find("\"region\": {\"byteOffset\": 0, \"byteLength\": 0}}}]},\n        {\"ruleId\": \"unreadable-project\""),
              std::string::npos) << r.out;
    // Nothing found: an empty list, a SARIF run without results.
    const std::string fine = write_project("fine.lum", minimal_project());
    fs::create_directories(path("apk/lum-quill/source"));
    write_file(path("apk/lum-quill/source/hello.bas"), "10 PRINT");
    EXPECT_EQ(run_cli({"check", fine, "--json", "--apk-folder", path("apk")}).out, "[]\n");
    // The same clean project twice leaves the one run's results empty.
    r = run_cli({"check", fine, fine, "--format", "sarif", "--apk-folder", path("apk")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.ends_with("\"results\": []\n    }\n  ]\n}\n")) << r.out;
    // The github form still ends with the counts notice when nothing is found.
    EXPECT_EQ(run_cli({"check", fine, "--format", "github", "--apk-folder", path("apk")}).out,
              "::notice title=kerno-lum check::0 errors, 0 warnings in 1 project\n");
}

// convert --check writes a project only when its check passes; the findings go to standard
// error in check's text form, and a clean project converts as without the option.
TEST_F(Pipeline, ConvertCheckWritesOnlyWhatPassesTheCheck) {
    fs::create_directories(path("apk/lum-quill/source"));
    write_file(path("apk/lum-quill/source/hello.bas"), "10 PRINT");
    Project warned = minimal_project();
    set_text(warned, Field::app_folder, "");
    const std::string clean = write_project("clean.lum", minimal_project()), warn = write_project("warn.lum", warned);
    const std::string apk = path("apk");

    // The plain conversion comes first, as the reference for --check.
    CliResult r = run_cli({"convert", clean, "--apk-folder", apk});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string plain = read_file_or_empty(path("clean.xml"));
    fs::remove(path("clean.xml"));
    r = run_cli({"convert", clean, "--apk-folder", apk, "--check"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, path("clean.xml") + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file_or_empty(path("clean.xml")), plain);

    // An error (an unset build number) writes nothing and keeps an earlier script.
    write_file(path("clean.xml"), "earlier");
    r = run_cli({"convert", clean, "--apk-folder", apk, "--check", "--set", "version_code="});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // With a single project the finding carries no project prefix.
    EXPECT_EQ(r.err, "error: version_code: \"\" is not a whole number from 1 to 2100000000 [invalid-version-code]\n");
    // The earlier script is left untouched.
    EXPECT_EQ(read_file_or_empty(path("clean.xml")), "earlier");

    // Warnings are shown and written past, unless --strict.
    r = run_cli({"convert", warn, "--apk-folder", apk, "--check"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "warning: app_folder: is empty; asset paths would start at the assets folder's root [empty-app-folder]\n");
    EXPECT_TRUE(fs::exists(path("warn.xml")));
    fs::remove(path("warn.xml"));
    // Under --strict the warned project is not written while the clean one still is. With two
    // projects the finding is prefixed by its project's path.
    r = run_cli({"convert", warn, clean, "--apk-folder", apk, "--check", "--strict", "--jobs", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, path("clean.xml") + "\n");
    EXPECT_EQ(r.err, warn + ": warning: app_folder: is empty; asset paths would start at the assets folder's root [empty-app-folder]\n");
    EXPECT_FALSE(fs::exists(path("warn.xml")));
}

TEST_F(Pipeline, DiffStatusesAndForms) {
    Project base = full_project();
    Project changed = base;
    set_text(changed, Field::version_name, "2.2.0");
    // Dropping the last of nine resources reports resources[9], so indices count from 1.
    changed.resources.pop_back();
    Project grown = base;
    grown.resources.push_back("0lum-quill/data/extra \"one\".png");
    const std::string a = write_project("a.lum", base), a2 = write_project("a2.lum", base), b = write_project("b.lum", changed),
                      g = write_project("g.lum", grown);
    write_file(path("bad.lum"), "xx");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"diff", a, a2}, 0, ""},
        {{"diff", a, a2, "--json"}, 0, "[]\n"},
        {{"diff", a, b}, 1, "version_name: 2.1.0 -> 2.2.0\nresources[9]: - 1lum-quill/extra/readme.txt\n"},
        {{"diff", a, g}, 1, "resources[10]: + 0lum-quill/data/extra \"one\".png\n"},
        {{"diff", g, a, "--json"}, 1,
         "[\n  {\"field\": \"resources[10]\", \"old\": \"0lum-quill/data/extra \\\"one\\\".png\", \"new\": null}\n]\n"},
        {{"diff", b, a, "--json"}, 1,
         "[\n  {\"field\": \"version_name\", \"old\": \"2.2.0\", \"new\": \"2.1.0\"},\n"
         "  {\"field\": \"resources[9]\", \"old\": null, \"new\": \"1lum-quill/extra/readme.txt\"}\n]\n"},
        {{"diff", a, path("bad.lum")}, 2, ""},
        {{"diff", path("none.lum"), a}, 2, ""},
    };
    // Status 0 means the same, 1 different, and 2 that a project could not be read. Only status 2
    // writes to standard error.
    for (const auto& c : cases) {
        const CliResult r = run_cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(r.out, c.out) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(r.err.empty(), c.status != 2) << r.err;
    }
    // Values print as show prints them, in the project's code page.
    Project cyr = base;
    // The byte 0xC0 is read in code page 1251 and printed as Cyrillic A.
    set_text(cyr, Field::app_name, "\xC0");
    EXPECT_EQ(run_cli({"diff", a, write_project("cyr.lum", cyr), "--codepage", "1251"}).out,
              "app_name: Space Trader -> \xD0\x90\n");
    // A line feed in a value stays on the field's one line, as in show's text form.
    Project lf = base;
    set_text(lf, Field::app_name, "Space\nTrader");
    // The line feed prints as \x0A.
    EXPECT_EQ(run_cli({"diff", a, write_project("lf.lum", lf)}).out, "app_name: Space Trader -> Space\\x0ATrader\n");
}

TEST(PipelineHelp, DocumentsEveryCommandAndOption) {
    const CliResult r = run_cli({"--help"});
    EXPECT_EQ(r.status, 0);
    // Each fragment must appear somewhere in the help text.
    for (const char* part : {"convert PROJECT...", "check PROJECT...", "diff A B", "--set FIELD=VALUE", "--jobs N",
                             "--codepage N", "--apk-folder TEXT", "--program-folder TEXT", "--output PATH|-",
                             "diff: 0 the same, 1 different, 2", "docs/schema/"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
}
