// The project check: one row per rule, field order, source resolution, and the command.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "cli/kerno_lum.h"
#include "export/project_check.h"
#include "tests/unit/fixture.h"

using namespace kerno;
using namespace kerno::fixture;

namespace {

constexpr const char* APK = "C:\\apk";

// The full example with a three-letter splash extension: nothing to report when every
// file exists.
Project clean_project() {
    Project p = full_project();
    set_text(p, Field::splash_image, "C:\\work\\trader\\splash.png");
    return p;
}

std::vector<std::string> lines(const Project& record, const std::set<std::string>& missing = {}) {
    Project p = record;
    apply_display_defaults(p);
    const CheckContext ctx{APK, 1252, [&](const std::string& path) { return !missing.contains(path); }};
    std::vector<std::string> out;
    for (const Finding& f : check_project(p, ctx))
        out.push_back(std::string(level_name(f.level)) + ": " + f.field + ": " + f.message);
    return out;
}

struct Row {
    const char* rule;
    std::function<void(Project&)> change;
    std::set<std::string> missing;
    std::vector<std::string> expected;
};

}  // namespace

TEST(Check, CleanProjectHasNoFindings) { EXPECT_EQ(lines(clean_project()), std::vector<std::string>{}); }

TEST(Check, EachRuleReportsItsFinding) {
    const std::vector<Row> rows = {
        {"main program missing, resolved inside the APK folder", nullptr, {"C:\\apk\\lum-quill\\source\\trader.bas"},
         {"error: main_program: file not found: C:\\apk\\lum-quill\\source\\trader.bas"}},
        {"main program empty", [](Project& p) { set_text(p, Field::main_program, ""); }, {},
         {"error: main_program: is empty"}},
        {"resource file missing; folders are never sources", [](Project& p) { p.resources.push_back("0lum-quill/gone/"); },
         {"C:\\apk\\lum-quill\\data\\save.DB", "C:\\apk\\lum-quill\\gone\\"},
         {"error: resources[4]: file not found: C:\\apk\\lum-quill\\data\\save.DB"}},
        {"icon missing, absolute path as it is", nullptr, {"C:\\work\\trader\\icon.png"},
         {"error: icon_file: file not found: C:\\work\\trader\\icon.png"}},
        {"icon not set: nothing to copy", [](Project& p) { set_text(p, Field::icon_file, ""); }, {}, {}},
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
             set_text(p, Field::splash_color, "#00A0F");
             set_text(p, Field::empty_zone_color, "ff202060");
         },
         {},
         {"warning: splash_color: \"#00A0F\" is not a colour of the form RRGGBB",
          "warning: empty_zone_color: \"ff202060\" is not a colour of the form 0xAARRGGBB"}},
        {"look and feel not advanced: defaults apply, nothing to report",
         [](Project& p) {
             set_int(p, Field::advanced, 0);
             set_int(p, Field::console_font_size, 9);
             set_text(p, Field::splash_color, "bad");
         },
         {}, {}},
    };
    for (const Row& row : rows) {
        Project p = clean_project();
        if (row.change) row.change(p);
        EXPECT_EQ(lines(p, row.missing), row.expected) << row.rule;
    }
}

TEST(Check, BrokenProjectReportsEveryFindingInFieldOrder) {
    Project p = full_project();  // splash.jpeg
    set_text(p, Field::package_name, "com.1trader");
    set_text(p, Field::certificate_password, "");
    set_text(p, Field::version_code, "");
    set_text(p, Field::version_name, "");
    set_int(p, Field::screen_orientation, 6);
    set_text(p, Field::console_title, "H\xE4ndler");  // texts are converted from the code page
    set_text(p, Field::app_name, "");
    p.resources.push_back("1lum-quill/data/\xE9t\xE9.png");
    const std::vector<std::string> expected = {
        "error: app_name: is empty",
        "error: package_name: \"com.1trader\" is not a valid Android application id (two or more dot-separated "
        "segments, each a letter followed by letters, digits or _)",
        "error: icon_file: file not found: C:\\work\\trader\\icon.png",
        "warning: certificate_password: is empty, but a certificate is set",
        "warning: splash_image: the extension is not three letters; the copy would be named \"splash.peg\"",
        "error: version_name: is empty",
        "error: version_code: \"\" is not a whole number from 1 to 2100000000",
        "warning: screen_orientation: 6 is outside the list of values 1 to 5",
        "error: resources[1]: file not found: C:\\apk\\lum-quill\\data\\ships.png",
        "error: resources[10]: file not found: C:\\apk\\lum-quill\\data\\\xC3\xA9t\xC3\xA9.png",
    };
    EXPECT_EQ(lines(p, {"C:\\work\\trader\\icon.png", "C:\\apk\\lum-quill\\data\\ships.png",
                        "C:\\apk\\lum-quill\\data\\\xC3\xA9t\xC3\xA9.png"}),
              expected);
}

TEST(Check, ApplicationIdsAndVersionCodes) {
    for (const char* id : {"com.example.trader", "a.b", "A1.b_2.C3_"}) EXPECT_TRUE(valid_application_id(id)) << id;
    for (const char* id : {"", "trader", "com..x", ".com.x", "com.x.", "com.1x", "com._x", "com.ex-ample", "com.ex ample",
                           "com.\xE9t\xE9"})
        EXPECT_FALSE(valid_application_id(id)) << id;
    for (const char* code : {"1", "210", "007", "2100000000"}) EXPECT_TRUE(valid_version_code(code)) << code;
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
    for (const auto& c : cases) EXPECT_EQ(source_path(c.folder, c.path), c.expected) << c.folder << " + " << c.path;
}

namespace {

// Runs kerno-lum; what it writes is appended to out and err.
int check(std::vector<std::string> args, std::string& out, std::string& err) {
    CliEnv env;
    env.default_apk_folder = "/nonexistent/apk";
    Sink out_sink, err_sink;
    const int status = run_kerno_lum(args, env, out_sink, err_sink);
    out += out_sink.text();
    err += err_sink.text();
    return status;
}

}  // namespace

TEST(CheckCommand, ReportsFindingsAsLinesOrJsonAndExitsOneOnAnError) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kerno_check_command";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "lum-quill" / "source");
    write_file((dir / "lum-quill" / "source" / "main.bas").string(), "PRINT 1");
    Project p = minimal_project();
    set_text(p, Field::main_program, "lum-quill/source/main.bas");
    set_text(p, Field::certificate_file, (dir / "lum-quill" / "source" / "main.bas").string());
    write_file((dir / "p.lum").string(), lum_bytes(p));
    const std::string project = (dir / "p.lum").string();

    std::string out, err;
    EXPECT_EQ(check({"check", project, "--apk-folder", dir.string()}, out, err), 0) << out << err;
    EXPECT_EQ(out, "warning: certificate_password: is empty, but a certificate is set\n");
    out.clear();
    EXPECT_EQ(check({"check", project, "--json", "--apk-folder", dir.string()}, out, err), 0);
    EXPECT_EQ(out, "[\n  {\"level\": \"warning\", \"field\": \"certificate_password\", \"message\": \"is empty, but a "
                   "certificate is set\"}\n]\n");

    // Without --apk-folder the default folder is used, where nothing exists.
    out.clear();
    EXPECT_EQ(check({"check", project}, out, err), 1);
    EXPECT_EQ(out, "error: main_program: file not found: /nonexistent/apk/lum-quill/source/main.bas\n"
                   "warning: certificate_password: is empty, but a certificate is set\n");
    EXPECT_EQ(err, "");

    set_text(p, Field::certificate_file, "");
    write_file(project, lum_bytes(p));
    out.clear();
    EXPECT_EQ(check({"check", project, "--json", "--apk-folder", dir.string()}, out, err), 0);
    EXPECT_EQ(out, "[]\n");

    // A refused project: the reader's message, exit 1.
    write_file(project, "not a project");
    out.clear();
    EXPECT_EQ(check({"check", project}, out, err), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err.rfind("kerno-lum: " + project + ": ", 0), 0u) << err;

    EXPECT_EQ(check({"check", project, "--output", "x"}, out, err), 2);
    std::filesystem::remove_all(dir);
}
