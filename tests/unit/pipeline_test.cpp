// kerno-lum in pipelines: --set, several projects at once, diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "cli/kerno_lum.h"
#include "tests/unit/fixture.h"

using namespace kerno;
using namespace kerno::fixture;
namespace fs = std::filesystem;

namespace {

struct Ran {
    int status;
    std::string out, err;
};
Ran kerno_lum(const std::vector<std::string>& args) {
    Sink out, err;
    Ran r{run_kerno_lum(args, CliEnv{"C:\\apk", "C:\\kerno\\", 1252, ""}, out, err), {}, {}};
    r.out = out.text();
    r.err = err.text();
    return r;
}

// A fresh folder per test, removed afterwards.
struct Pipeline : ::testing::Test {
    const fs::path dir = fs::temp_directory_path() /
                         ("kerno_pipe_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    Pipeline() { fs::remove_all(dir), fs::create_directories(dir); }
    ~Pipeline() override { fs::remove_all(dir); }
    std::string at(const std::string& name) const { return (dir / name).string(); }
    std::string project(const std::string& name, const Project& p) const {
        write_file(at(name), lum_bytes(p));
        return at(name);
    }
};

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
    const std::string full = project("full.lum", full_project());
    const std::string bytes = read_file_or_empty(full);
    for (const FieldInfo& f : field_table) {
        const Sample s = sample(f);
        const std::string name(f.name);
        const Ran r = kerno_lum({"show", full, "--set", name + "=" + s.shown});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_NE(r.out.find("\n" + name + ": " + s.shown + "\n"), std::string::npos) << name;
    }
    EXPECT_EQ(read_file_or_empty(full), bytes);  // the project file is never written
}

TEST_F(Pipeline, ConvertWithSetWritesWhatAFileHoldingTheValueGives) {
    // Each field on a project with the look and feel shown (full) and one without (minimal:
    // a look-and-feel value set there is reset, as it would be from the file).
    for (const Project& base : {full_project(), minimal_project()}) {
        const std::string original = project("base.lum", base);
        for (const FieldInfo& f : field_table) {
            const Sample s = sample(f);
            Project holding = base;
            put(holding, f, s);
            const Ran expected = kerno_lum({"convert", project("holding.lum", holding), "--output", "-"});
            const Ran got = kerno_lum({"convert", original, "--output", "-", "--set", std::string(f.name) + "=" + s.shown});
            ASSERT_EQ(got.status, 0) << f.name << ": " << got.err;
            EXPECT_EQ(got.out, expected.out) << f.name;
        }
    }
    // The advanced flag switched by --set brings the same resets as from the file; the last
    // --set of a field wins.
    Project advanced = minimal_project();
    set_int(advanced, Field::advanced, 1);
    set_int(advanced, Field::console_font_size, 3);
    const Ran expected = kerno_lum({"convert", project("adv.lum", advanced), "--output", "-"});
    const Ran got = kerno_lum({"convert", project("min.lum", minimal_project()), "--output", "-", "--set",
                               "console_font_size=3", "--set", "advanced=0", "--set", "advanced=1"});
    EXPECT_EQ(got.out, expected.out);
    EXPECT_EQ(kerno_lum({"convert", at("adv.lum"), "--output", "-", "--set", "advanced=0"}).out,
              kerno_lum({"convert", at("min.lum"), "--output", "-"}).out);
}

TEST_F(Pipeline, UsageErrorsComeBeforeAnyProjectIsTouched) {
    const std::string a = project("a.lum", minimal_project());
    const std::string b = project("b.lum", full_project());
    const std::vector<std::vector<std::string>> cases = {
        {"convert", a, b, "--set", "version_code"},
        {"convert", a, b, "--set", "nonsense=1"},
        {"convert", a, b, "--set", "file_tag=7"},
        {"convert", a, b, "--set", "version_name=\xD0\x96"},
        {"convert", a, b, "--output", at("one.xml")},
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
        const Ran r = kerno_lum(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("kerno-lum: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("usage: "), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(at("a.xml")));
    EXPECT_FALSE(fs::exists(at("b.xml")));
    EXPECT_FALSE(fs::exists(at("one.xml")));
    const Ran r = kerno_lum({"show", a, "--set", "version_name=12345678901"});
    EXPECT_EQ(r.err.rfind("kerno-lum: --set version_name: at most 10 bytes in code page 1252, the value has 11\n", 0), 0u)
        << r.err;
}

TEST_F(Pipeline, SeveralProjectsEachAsIfAlone) {
    // good, refused, unwritable (its script's path is a folder), missing, good: in that order
    // whatever the number of jobs.
    const std::string good1 = project("good1.lum", minimal_project());
    write_file(at("bad.lum"), "12345");
    const std::string locked = project("locked.lum", full_project());
    fs::create_directories(at("locked.xml"));
    const std::string good2 = project("good2.lum", full_project());
    for (const char* jobs : {"1", "2", "5", "64"}) {
        fs::remove(at("good1.xml")), fs::remove(at("good2.xml"));
        const Ran r = kerno_lum({"convert", good1, at("bad"), locked, at("missing.lum"), good2, "--jobs", jobs,
                                 "--set", "version_code=77"});
        EXPECT_EQ(r.status, 1) << jobs;
        EXPECT_EQ(r.out, at("good1.xml") + "\n" + at("good2.xml") + "\n") << jobs;
        const std::vector<std::string> errors = {"kerno-lum: " + at("bad.lum") + ": not a Kerno APK project",
                                                 "kerno-lum: cannot write " + at("locked.xml") + ": ",
                                                 "kerno-lum: " + at("missing.lum") + ": "};
        std::size_t from = 0;
        for (const std::string& e : errors) {
            const std::size_t found = r.err.find(e, from);
            EXPECT_NE(found, std::string::npos) << jobs << ": " << e << "\n" << r.err;
            from = found == std::string::npos ? from : found + e.size();
        }
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
        EXPECT_NE(read_file_or_empty(at("good2.xml")).find("attribute=\"android:versionCode\" value=\"77\""), std::string::npos) << jobs;
        EXPECT_TRUE(fs::is_directory(at("locked.xml")));
    }
    EXPECT_EQ(kerno_lum({"convert", good1, good2}).status, 0);
}

TEST_F(Pipeline, CheckOfSeveralProjectsNamesEachOne) {
    Project fine = minimal_project();
    Project warned = minimal_project();
    set_text(warned, Field::app_folder, "");
    Project wrong = minimal_project();
    set_text(wrong, Field::version_code, "0");
    const std::string a = project("fine.lum", fine), b = project("warned.lum", warned), c = project("wrong.lum", wrong);
    fs::create_directories(at("apk/lum-quill/source"));
    write_file(at("apk/lum-quill/source/hello.bas"), "10 PRINT");
    Ran r = kerno_lum({"check", a, b, "--apk-folder", at("apk")});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string warning = r.out;  // the one finding of b
    EXPECT_EQ(warning.rfind(b + ": warning: app_folder: ", 0), 0u) << warning;
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1);
    r = kerno_lum({"check", c, a, b, "--apk-folder", at("apk"), "--jobs", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind(c + ": error: version_code: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n" + b + ": warning: app_folder: "), std::string::npos);
    // JSON: one list, each finding with its project.
    r = kerno_lum({"check", c, a, b, "--apk-folder", at("apk"), "--json"});
    const auto json = [](std::string path) {  // a Windows path's "\" is "\\" in JSON
        for (std::size_t i = path.find('\\'); i != std::string::npos; i = path.find('\\', i + 2)) path.insert(i, 1, '\\');
        return path;
    };
    EXPECT_EQ(r.out.rfind("[\n  {\"project\": \"" + json(c) + "\", \"level\": \"error\", \"field\": \"version_code\"", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("},\n  {\"project\": \"" + json(b) + "\", \"level\": \"warning\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "}\n]\n");
    EXPECT_EQ(kerno_lum({"check", a, a, "--apk-folder", at("apk"), "--json"}).out, "[]\n");
    // A refused project makes the status 1 and leaves the others' findings.
    write_file(at("bad.lum"), "xx");
    r = kerno_lum({"check", at("bad.lum"), b, "--apk-folder", at("apk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, warning);
    EXPECT_EQ(r.err.rfind("kerno-lum: " + at("bad.lum") + ": ", 0), 0u);
}

TEST_F(Pipeline, DiffStatusesAndForms) {
    Project base = full_project();
    Project changed = base;
    set_text(changed, Field::version_name, "2.2.0");
    changed.resources.pop_back();
    Project grown = base;
    grown.resources.push_back("0lum-quill/data/extra \"one\".png");
    const std::string a = project("a.lum", base), a2 = project("a2.lum", base), b = project("b.lum", changed),
                      g = project("g.lum", grown);
    write_file(at("bad.lum"), "xx");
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
        {{"diff", a, at("bad.lum")}, 2, ""},
        {{"diff", at("none.lum"), a}, 2, ""},
    };
    for (const auto& c : cases) {
        const Ran r = kerno_lum(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(r.out, c.out) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(r.err.empty(), c.status != 2) << r.err;
    }
    // Values print as show prints them, in the project's code page.
    Project cyr = base;
    set_text(cyr, Field::app_name, "\xC0");
    EXPECT_EQ(kerno_lum({"diff", a, project("cyr.lum", cyr), "--codepage", "1251"}).out,
              "app_name: Space Trader -> \xD0\x90\n");
    // A line feed in a value stays on the field's one line, as in show's text form.
    Project lf = base;
    set_text(lf, Field::app_name, "Space\nTrader");
    EXPECT_EQ(kerno_lum({"diff", a, project("lf.lum", lf)}).out, "app_name: Space Trader -> Space\\x0ATrader\n");
}

TEST(PipelineHelp, DocumentsEveryCommandAndOption) {
    const Ran r = kerno_lum({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* part : {"convert PROJECT...", "check PROJECT...", "diff A B", "--set FIELD=VALUE", "--jobs N",
                             "--codepage N", "--apk-folder TEXT", "--program-folder TEXT", "--output PATH|-",
                             "diff: 0 the same, 1 different, 2", "docs/schema/"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
}
