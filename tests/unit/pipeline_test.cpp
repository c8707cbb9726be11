// kerno-lum in pipelines: --set, several projects at once, diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/unit/fixture.h"
#include "tests/unit/support.h"

using namespace kerno;
using namespace kerno::fixture;
namespace fs = std::filesystem;

using Pipeline = TempFolder;

namespace {

// A value for each field at the edge of what it holds: texts filled to their limit with a
// character outside ASCII, numbers at the ends of their range.
struct Sample {
    std::string shown;  // as given to --set and printed by show (UTF-8)
    std::string ansi;   // as the file holds it (code page 1252)
};
Sample sample(const FieldInfo& f) {
    if (f.kind == FieldKind::text) {
        const std::string tail(f.size - 2u, 'x');
        return {"\xE2\x82\xAC" + tail, "\x80" + tail};
    }
    if (f.kind == FieldKind::flag_array) {
        const std::string all = "-2147483648 2147483647 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 -1";
        return {all, all};
    }
    const std::string n = static_cast<int>(f.field) % 2 ? "-2147483648" : "2147483647";
    return {n, n};
}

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
        EXPECT_NE(r.out.find("\n" + name + ": " + s.shown + "\n"), std::string::npos) << name;
    }
    EXPECT_EQ(read_file_or_empty(full), bytes);  // the project file is never written
}

TEST_F(Pipeline, ConvertWithSetWritesWhatAFileHoldingTheValueGives) {
    // Each field on a project with the look and feel shown (full) and one without (minimal:
    // a look-and-feel value set there is reset, as it would be from the file).
    for (const Project& base : {full_project(), minimal_project()}) {
        const std::string original = write_project("base.lum", base);
        for (const FieldInfo& f : field_table) {
            const Sample s = sample(f);
            Project holding = base;
            put(holding, f, s);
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
    set_int(advanced, Field::advanced, 1);
    set_int(advanced, Field::console_font_size, 3);
    const CliResult expected = run_cli({"convert", write_project("adv.lum", advanced), "--output", "-"});
    const CliResult got = run_cli({"convert", write_project("min.lum", minimal_project()), "--output", "-", "--set",
                                   "console_font_size=3", "--set", "advanced=0", "--set", "advanced=1"});
    ASSERT_EQ(expected.status, 0) << expected.err;
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, expected.out);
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
    };
    for (const auto& args : cases) {
        const CliResult r = run_cli(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("kerno-lum: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("\nTry 'kerno-lum " + args[0] + " --help'.\n"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(path("a.xml")));
    EXPECT_FALSE(fs::exists(path("b.xml")));
    EXPECT_FALSE(fs::exists(path("one.xml")));
    const CliResult r = run_cli({"show", a, "--set", "version_name=12345678901"});
    EXPECT_EQ(r.err.rfind("kerno-lum: --set version_name: at most 10 bytes in code page 1252, the value has 11\n", 0), 0u)
        << r.err;
}

TEST_F(Pipeline, SeveralProjectsEachAsIfAlone) {
    // good, refused, unwritable (its script's path is a folder), missing, good: in that order
    // whatever the number of jobs.
    const std::string good1 = write_project("good1.lum", minimal_project());
    write_file(path("bad.lum"), "12345");
    const std::string locked = write_project("locked.lum", full_project());
    fs::create_directories(path("locked.xml"));
    const std::string good2 = write_project("good2.lum", full_project());
    for (const char* jobs : {"1", "2", "5", "64"}) {
        fs::remove(path("good1.xml")), fs::remove(path("good2.xml"));
        const CliResult r = run_cli({"convert", good1, path("bad"), locked, path("missing.lum"), good2, "--jobs", jobs,
                                 "--set", "version_code=77"});
        EXPECT_EQ(r.status, 1) << jobs;
        EXPECT_EQ(r.out, path("good1.xml") + "\n" + path("good2.xml") + "\n") << jobs;
        const std::vector<std::string> errors = {"kerno-lum: " + path("bad.lum") + ": not a Kerno APK project",
                                                 "kerno-lum: cannot write " + path("locked.xml") + ": ",
                                                 "kerno-lum: " + path("missing.lum") + ": "};
        std::size_t from = 0;
        for (const std::string& e : errors) {
            const std::size_t found = r.err.find(e, from);
            EXPECT_NE(found, std::string::npos) << jobs << ": " << e << "\n" << r.err;
            from = found == std::string::npos ? from : found + e.size();
        }
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
        EXPECT_NE(read_file_or_empty(path("good2.xml")).find("attribute=\"android:versionCode\" value=\"77\""), std::string::npos) << jobs;
        EXPECT_TRUE(fs::is_directory(path("locked.xml")));
    }
    EXPECT_EQ(run_cli({"convert", good1, good2}).status, 0);
}

TEST_F(Pipeline, CheckOfSeveralProjectsNamesEachOne) {
    Project fine = minimal_project();
    Project warned = minimal_project();
    set_text(warned, Field::app_folder, "");
    Project wrong = minimal_project();
    set_text(wrong, Field::version_code, "0");
    const std::string a = write_project("fine.lum", fine), b = write_project("warned.lum", warned), c = write_project("wrong.lum", wrong);
    fs::create_directories(path("apk/lum-quill/source"));
    write_file(path("apk/lum-quill/source/hello.bas"), "10 PRINT");
    CliResult r = run_cli({"check", a, b, "--apk-folder", path("apk")});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string warning = r.out;  // the one finding of b
    EXPECT_EQ(warning.rfind(b + ": warning: app_folder: ", 0), 0u) << warning;
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1);
    r = run_cli({"check", c, a, b, "--apk-folder", path("apk"), "--jobs", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind(c + ": error: version_code: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n" + b + ": warning: app_folder: "), std::string::npos);
    // JSON: one list, each finding with its project.
    r = run_cli({"check", c, a, b, "--apk-folder", path("apk"), "--json"});
    const auto json = [](std::string path) {  // a Windows path's "\" is "\\" in JSON
        for (std::size_t i = path.find('\\'); i != std::string::npos; i = path.find('\\', i + 2)) path.insert(i, 1, '\\');
        return path;
    };
    EXPECT_EQ(r.out.rfind("[\n  {\"project\": \"" + json(c) + "\", \"level\": \"error\", \"field\": \"version_code\"", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("},\n  {\"project\": \"" + json(b) + "\", \"level\": \"warning\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "}\n]\n");
    EXPECT_EQ(run_cli({"check", a, a, "--apk-folder", path("apk"), "--json"}).out, "[]\n");
    // A refused project makes the status 1 and leaves the others' findings.
    write_file(path("bad.lum"), "xx");
    r = run_cli({"check", path("bad.lum"), b, "--apk-folder", path("apk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, warning);
    EXPECT_EQ(r.err.rfind("kerno-lum: " + path("bad.lum") + ": ", 0), 0u);
}

TEST_F(Pipeline, DiffStatusesAndForms) {
    Project base = full_project();
    Project changed = base;
    set_text(changed, Field::version_name, "2.2.0");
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
    for (const auto& c : cases) {
        const CliResult r = run_cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(r.out, c.out) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(r.err.empty(), c.status != 2) << r.err;
    }
    // Values print as show prints them, in the project's code page.
    Project cyr = base;
    set_text(cyr, Field::app_name, "\xC0");
    EXPECT_EQ(run_cli({"diff", a, write_project("cyr.lum", cyr), "--codepage", "1251"}).out,
              "app_name: Space Trader -> \xD0\x90\n");
    // A line feed in a value stays on the field's one line, as in show's text form.
    Project lf = base;
    set_text(lf, Field::app_name, "Space\nTrader");
    EXPECT_EQ(run_cli({"diff", a, write_project("lf.lum", lf)}).out, "app_name: Space Trader -> Space\\x0ATrader\n");
}

TEST(PipelineHelp, DocumentsEveryCommandAndOption) {
    const CliResult r = run_cli({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* part : {"convert PROJECT...", "check PROJECT...", "diff A B", "--set FIELD=VALUE", "--jobs N",
                             "--codepage N", "--apk-folder TEXT", "--program-folder TEXT", "--output PATH|-",
                             "diff: 0 the same, 1 different, 2", "docs/schema/"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
}
