// kerno-lum: outputs, written files and exit codes.
#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "cli/kerno_lum.h"
#include "export/build_script.h"
#include "project/value_lists.h"
#include "tests/unit/fixture.h"

using namespace kerno;
using namespace kerno::fixture;

namespace {

struct CliRun {
    int status;
    std::string out, err;
};

CliRun run(std::vector<std::string> args) {
    CliEnv env;
    env.default_apk_folder = "C:\\default apk";
    env.program_folder = "C:\\Program Files\\Kerno\\";
    env.codepage = 1252;
    CliRun r;
    r.status = run_kerno_lum(args, env, r.out, r.err);
    return r;
}

class Cli : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = (std::filesystem::temp_directory_path() / ("kerno_cli_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))).string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
};

}  // namespace

TEST_F(Cli, ConvertWritesBesideTheProjectFileActuallyRead) {
    Project full = full_project();
    write_file(path("x.xml.lum"), lum_bytes(full));
    write_file(path("x.xml"), "chosen file");
    const CliRun r = run({"convert", path("x.xml"), "--apk-folder", "C:\\apk", "--program-folder", "C:\\Program Files\\Kerno"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, path("x.xml.xml") + "\n");
    EXPECT_EQ(read_file_or_empty(path("x.xml")), "chosen file");
    const std::vector<std::string> names = make_permission_names();
    EXPECT_EQ(read_file_or_empty(path("x.xml.xml")),
              build_script(full, ScriptContext{"C:\\apk", names, "C:\\Program Files\\Kerno\\", 1252}));
}

TEST_F(Cli, ConvertAppliesTheDisplayDefaultsAndOptions) {
    Project p = minimal_project();
    set_int(p, Field::console_font_size, 3);  // not advanced: reset to Medium
    write_file(path("p.lum"), lum_bytes(p));
    CliRun r = run({"convert", path("p.lum"), "--output", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    apply_display_defaults(p);
    const std::vector<std::string> names = make_permission_names();
    EXPECT_EQ(r.out, build_script(p, ScriptContext{"C:\\default apk", names, "C:\\Program Files\\Kerno\\", 1252}));
    // A program folder that ends in a separator is taken as it is.
    r = run({"convert", path("p.lum"), "--output", "-", "--program-folder", "/opt/kerno/"});
    EXPECT_NE(r.out.find("source=\"/opt/kerno/tools\\Quill.apk\""), std::string::npos);
    r = run({"convert", path("p.lum"), "--output", path("out.xml")});
    EXPECT_EQ(r.out, path("out.xml") + "\n");
    EXPECT_TRUE(std::filesystem::exists(path("out.xml")));
}

TEST_F(Cli, FailedWriteKeepsTheEarlierScript) {
    write_file(path("p.lum"), lum_bytes(minimal_project()));
    const CliRun r = run({"convert", path("p.lum"), "--output", path("missing/folder/out.xml")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("kerno-lum: cannot write " + path("missing/folder/out.xml") + ": ", 0), 0u) << r.err;
    // Replacing an existing script goes through a temporary file: no leftovers.
    write_file(path("p.xml"), "old");
    ASSERT_EQ(run({"convert", path("p.lum")}).status, 0);
    EXPECT_NE(read_file_or_empty(path("p.xml")), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
}

TEST_F(Cli, ConvertNeverReplacesTheProjectFile) {
    const std::string project = lum_bytes(minimal_project());
    struct Case {
        const char* name;
        std::vector<std::string> extra;  // after "convert PROJECT"
        const char* hard_link;           // a hard link to p.lum made first, or nullptr
        const char* symlink;             // a symbolic link to p.lum made first, or nullptr
    };
    const std::vector<Case> cases = {
        {"same path", {"--output", "@p.lum"}, nullptr, nullptr},
        {"other spelling", {"--output", "@./p.lum"}, nullptr, nullptr},
        {"hard link", {"--output", "@h.lum"}, "h.lum", nullptr},
        {"default target a hard link", {}, "p.xml", nullptr},
#ifndef _WIN32
        {"symbolic link", {"--output", "@s.xml"}, nullptr, "s.xml"},
        {"default target a symbolic link", {}, nullptr, "p.xml"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        write_file(path("p.lum"), project);
        if (c.hard_link) std::filesystem::create_hard_link(path("p.lum"), path(c.hard_link));
        if (c.symlink) std::filesystem::create_symlink("p.lum", path(c.symlink));
        std::vector<std::string> args = {"convert", path("p")};
        for (const std::string& a : c.extra) args.push_back(a[0] == '@' ? path(a.substr(1)) : a);
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("it is the project file " + path("p.lum") + "\n"), std::string::npos) << r.err;
        EXPECT_EQ(read_file_or_empty(path("p.lum")), project);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
                  c.hard_link || c.symlink ? 2 : 1);
    }
}

TEST_F(Cli, RefusedProject) {
    write_file(path("short.lum"), "12345");
    for (const std::string command : {"convert", "show", "copy-list"}) {
        const CliRun r = run({command, path("short")});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("kerno-lum: " + path("short.lum") + ": not a Kerno APK project", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(path("short.xml")));
#ifndef _WIN32
    // Never read without end, never wait for a writer.
    std::filesystem::create_symlink("/dev/zero", path("zero.lum"));
    ASSERT_EQ(::mkfifo(path("fifo.lum").c_str(), 0600), 0);
    for (const std::string name : {"zero", "fifo"}) {
        const CliRun r = run({"convert", path(name)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kerno-lum: " + path(name + ".lum") + ": not a regular file\n");
    }
#endif
    const CliRun missing = run({"show", path("none.lum")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("kerno-lum: " + path("none.lum") + ": ", 0), 0u);
}

TEST_F(Cli, UsageErrors) {
    write_file(path("p.lum"), lum_bytes(minimal_project()));
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate", path("p.lum")},
        {"convert"},
        {"convert", path("p.lum"), "--output"},
        {"show", path("p.lum"), "--apk-folder", "x"},
        {"copy-list", path("p.lum"), "--json"},
        {"show", path("p.lum"), "extra"},
        {"show", path("p.lum"), "--codepage", "abc"},
        {"show", path("p.lum"), "--codepage", "4242"},
    };
    for (const auto& args : cases) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("usage: kerno-lum convert PROJECT"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    CliRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: kerno-lum", 0), 0u);
    r = run({"--version"});
    EXPECT_EQ(r.out, "kerno-lum " KERNO_VERSION "\n");
}

TEST_F(Cli, ShowAndCopyList) {
    Project full = full_project();
    write_file(path("full.lum"), lum_bytes(full));
    CliRun r = run({"show", path("full.lum")});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line : {"file_tag: 1297435723\n", "revision: 3\n", "app_name: Space Trader\n",
                             "console_title: H\xC3\xA4ndler console\n",
                             "permissions: 1 1 0 0 0 0 1 1 2 0 0 0 0 0 0 0 0 1 0 1 0\n", "splash_time_ms: 2500\n",
                             "lined_console: 0\n", "resources: 9\n", "resources[5]: 1lum-quill/data/maps/\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    r = run({"show", path("full.lum"), "--json"});
    ASSERT_EQ(r.status, 0);
    for (const char* part : {"\"file_tag\": 1297435723", "\"app_name\": \"Space Trader\"",
                             "\"certificate_password\": \"s3cret&<\\\"pw\\\"\"", "\"advanced\": 1",
                             "\"permissions\": [1, 1, 0, 0, 0, 0, 1, 1, 2, 0,",
                             "{\"sd\": true, \"path\": \"lum-quill/data/maps/\", \"folder\": true}",
                             "{\"sd\": false, \"path\": \"lum-quill/data/save.DB\", \"folder\": false}"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    r = run({"copy-list", path("full.lum")});
    EXPECT_EQ(r.out, resource_copy_list(full, 1252));
    // Other code pages on request.
    Project cyr = minimal_project();
    set_text(cyr, Field::app_name, "\xC0");
    write_file(path("cyr.lum"), lum_bytes(cyr));
    r = run({"show", path("cyr.lum"), "--codepage", "1251"});
    EXPECT_NE(r.out.find("app_name: \xD0\x90\n"), std::string::npos);
}

TEST(Examples, AreWrittenByTheFixtureBuilder) {
    const std::string folder = std::string(KERNO_SOURCE_DIR) + "/examples/";
    EXPECT_EQ(read_file_or_empty(folder + "minimal.lum"), lum_bytes(minimal_project()));
    EXPECT_EQ(read_file_or_empty(folder + "full.lum"), lum_bytes(full_project()));
}
