// kerno-lum: outputs, written files and exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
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
    Sink out, err;
    CliRun r;
    r.status = run_kerno_lum(args, env, out, err);
    r.out = out.text();
    r.err = err.text();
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
    // Options in UTF-8 go into the script as they are.
    r = run({"convert", path("p.lum"), "--output", "-", "--apk-folder", "C:\\\xC3\x84pk \xF0\x9F\x93\xA6"});
    EXPECT_NE(r.out.find("<set_local_folder path=\"C:\\\xC3\x84pk \xF0\x9F\x93\xA6\" />"), std::string::npos);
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

TEST_F(Cli, NoTargetIsAProjectOfTheSameCall) {
    // b.lum is another name of a.xml, which holds a project: a's script would replace b's
    // project, whichever of the two is converted first.
    const std::string a = lum_bytes(minimal_project()), b = lum_bytes(full_project());
    for (const bool a_first : {true, false}) {
        SCOPED_TRACE(a_first ? "a first" : "b first");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        write_file(path("a.lum"), a);
        write_file(path("a.xml"), b);
        std::filesystem::create_hard_link(path("a.xml"), path("b.lum"));
        const CliRun r = a_first ? run({"convert", path("a.lum"), path("b.lum"), "--jobs", "1"})
                                 : run({"convert", path("b.lum"), path("a.lum"), "--jobs", "1"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kerno-lum: cannot write " + path("a.xml") + ": it is the project file " + path("b.lum") + "\n");
        EXPECT_EQ(r.out, path("b.xml") + "\n");
        EXPECT_EQ(read_file_or_empty(path("a.xml")), b);
        EXPECT_EQ(read_file_or_empty(path("a.lum")), a);
    }
}

TEST_F(Cli, UnknownProgramFolderNeedsTheOption) {
    write_file(path("p.lum"), lum_bytes(minimal_project()));
    CliEnv env;
    env.program_folder_problem = "No such file or directory";
    Sink out, err;
    EXPECT_EQ(run_kerno_lum({"convert", path("p.lum")}, env, out, err), 1);
    EXPECT_EQ(err.text(), "kerno-lum: cannot tell kerno-lum's own folder (No such file or directory): give "
                          "--program-folder\n");
    EXPECT_FALSE(std::filesystem::exists(path("p.xml")));
    Sink out2, err2;
    EXPECT_EQ(run_kerno_lum({"convert", path("p.lum"), "--program-folder", "/opt/k"}, env, out2, err2), 0) << err2.text();
    EXPECT_NE(read_file_or_empty(path("p.xml")).find("source=\"/opt/k\\tools\\Quill.apk\""), std::string::npos);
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
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "no command given"},
        {{"frobnicate", path("p.lum")}, "unknown command: frobnicate"},
        {{"convert"}, "convert needs a PROJECT file"},
        {{"convert", path("p.lum"), "--output"}, "--output needs a value"},
        {{"show", path("p.lum"), "--apk-folder", "x"}, "unknown option for show: --apk-folder"},
        {{"copy-list", path("p.lum"), "--json"}, "unknown option for copy-list: --json"},
        {{"show", path("p.lum"), "extra"}, "unexpected argument: extra"},
        {{"show", path("p.lum"), "--codepage", "abc"}, "unknown code page: abc"},
        {{"show", path("p.lum"), "--codepage", "4242"}, "unknown code page: 4242"},
        // Options go into the UTF-8 script and JSON: bytes that are not UTF-8 are refused.
        {{"convert", path("p.lum"), "--apk-folder", "C:\\\xC4pk"}, "--apk-folder is not UTF-8 text"},
        {{"check", path("p.lum"), "--apk-folder", "\xED\xA0\x80"}, "--apk-folder is not UTF-8 text"},
        {{"convert", path("p.lum"), "--program-folder", "/opt/\xC3"}, "--program-folder is not UTF-8 text"},
        {{"convert", path("p.lum"), "--program-folder", "/opt/\xC0\xAF"}, "--program-folder is not UTF-8 text"},
        // Help and version take nothing else.
        {{"--help", "convert"}, "--help takes no other arguments"},
        {{"-h", "x"}, "-h takes no other arguments"},
        {{"--version", "x"}, "--version takes no other arguments"},
        {{"show", path("p.lum"), "--help"}, "--help takes no other arguments"},
        {{"convert", "--help", path("p.lum")}, "--help takes no other arguments"},
        // After "--" everything is a PROJECT.
        {{"show", "--", path("p.lum"), "--json"}, "unexpected argument: --json"},
        {{"show", "--"}, "show needs a PROJECT file"},
        {{"show", "-x"}, "unknown option for show: -x"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(c.args);
        const std::string what = c.args.empty() ? std::string("(nothing)") : c.args[0] + " ... " + c.args.back();
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.err.rfind("kerno-lum: " + c.message + "\nusage: kerno-lum convert PROJECT", 0), 0u) << what << "\n" << r.err;
        EXPECT_EQ(r.out, "") << what;
    }
    CliRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: kerno-lum", 0), 0u);
    for (const char* command : {"convert", "show", "copy-list", "check"})
        EXPECT_NE(r.out.find(std::string("kerno-lum ") + command + " PROJECT"), std::string::npos) << command;
    r = run({"--version"});
    EXPECT_EQ(r.out, "kerno-lum " KERNO_VERSION "\n");
}

TEST_F(Cli, CommandHelpShowsThatCommandsUsage) {
    for (const std::string command : {"convert", "show", "copy-list", "check"}) {
        for (const std::string help : {"--help", "-h"}) {
            const CliRun r = run({command, help});
            EXPECT_EQ(r.status, 0) << command;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out.rfind("usage: kerno-lum " + command + " PROJECT", 0), 0u) << r.out;
            for (const std::string other : {"convert", "show", "copy-list", "check"})
                EXPECT_TRUE(other == command || r.out.find("kerno-lum " + other + " ") == std::string::npos) << r.out;
        }
    }
    EXPECT_NE(run({"convert", "--help"}).out.find("--program-folder"), std::string::npos);
}

TEST_F(Cli, DoubleDashEndsTheOptions) {
    write_file(path("-x.lum"), lum_bytes(minimal_project()));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const CliRun shown = run({"show", "--json", "--", "-x"});
    // "--json" is not an option here (show takes one PROJECT; convert would take three).
    const CliRun converted = run({"show", "--", "-x.lum", "--json"});
    std::filesystem::current_path(before);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("\"app_name\": \"Hello\""), std::string::npos) << shown.out;
    EXPECT_EQ(converted.status, 2);
    EXPECT_EQ(converted.err.rfind("kerno-lum: unexpected argument: --json\n", 0), 0u) << converted.err;
    // An option's value may start with "-": it is taken as the value.
    const CliRun r = run({"convert", path("-x"), "--apk-folder", "--", "--output", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("<set_local_folder path=\"--\" />"), std::string::npos);
}

TEST_F(Cli, ConvertWarnsOfControlCharactersAndStillWrites) {
    Project p = full_project();
    set_text(p, Field::app_name, "Space\x01Trader");
    set_text(p, Field::input_prompt, "\x1B[1mOrder?\x02");
    p.resources.set(1, "0lum-quill/data/\x7F\x1F.mp3");
    write_file(path("p.lum"), lum_bytes(p));
    const std::string warnings =
        "kerno-lum: warning: app_name: control character U+0001 cannot be written in XML\n"
        "kerno-lum: warning: input_prompt: control character U+001B cannot be written in XML\n"
        "kerno-lum: warning: resources[2]: control character U+001F cannot be written in XML\n";
    CliRun r = run({"convert", path("p.lum")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, path("p.xml") + "\n");
    EXPECT_EQ(r.err, warnings);
    EXPECT_NE(read_file_or_empty(path("p.xml")).find("Space\x01Trader"), std::string::npos);
    r = run({"convert", path("p.lum"), "--output", "-"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, warnings);
    EXPECT_EQ(r.out, read_file_or_empty(path("p.xml")));
    // Not advanced: the look and feel is reset before the script is made, so nothing to warn of.
    p = minimal_project();
    set_text(p, Field::console_font_color, "\x01");
    set_text(p, Field::splash_color, "\x01");
    write_file(path("p.lum"), lum_bytes(p));
    r = run({"convert", path("p.lum")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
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

TEST_F(Cli, ShowTextWritesControlCharactersAsEscapes) {
    Project p = minimal_project();
    set_text(p, Field::app_name, "a\nb\x1B[31m\tc\x7F");
    set_text(p, Field::package_name, "com.x\npackage_name: forged");
    p.resources = {std::string("1d\0e\r", 5)};
    write_file(path("p.lum"), lum_bytes(p));
    CliRun r = run({"show", path("p.lum")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\napp_name: a\\x0Ab\\x1B[31m\\x09c\\x7F\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\npackage_name: com.x\\x0Apackage_name: forged\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nresources[1]: 1d\\x00e\\x0D\n"), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2 + 33 + 1 + 1) << "one line per field";
    // JSON stays exact.
    r = run({"show", path("p.lum"), "--json"});
    EXPECT_NE(r.out.find("\"app_name\": \"a\\nb\\u001b[31m\\tc\\u007f\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"path\": \"d\\u0000e\\r\""), std::string::npos) << r.out;
}

TEST_F(Cli, FailedWriteToStandardOutputIsAnError) {
    write_file(path("p.lum"), lum_bytes(full_project()));
    const std::vector<std::vector<std::string>> cases = {
        {"show", path("p.lum")},
        {"show", path("p.lum"), "--json"},
        {"copy-list", path("p.lum")},
        {"check", path("p.lum"), "--apk-folder", dir},
        {"convert", path("p.lum"), "--output", "-"},
        {"convert", path("p.lum"), "--output", path("out.xml")},  // the path line
        {"--help"},
    };
    for (const auto& args : cases) {
        CliEnv env;
        env.program_folder = "/opt/kerno/";
        Sink out([](std::string_view, std::string& reason) {
            reason = "No space left on device";
            return false;
        });
        Sink err;
        EXPECT_EQ(run_kerno_lum(args, env, out, err), 1) << args[0];
        EXPECT_EQ(err.text(), "kerno-lum: write error: No space left on device\n") << args[0];
    }
}

#ifndef _WIN32
TEST_F(Cli, FullDiskAndClosedPipeEndWithStatusOne) {
    write_file(path("p.lum"), lum_bytes(many_resources_project(20000)));
    const std::string lum = KERNO_LUM_PATH, project = path("p.lum"), err = path("err.txt");
    for (const std::string command : {"show", "show --json", "copy-list", "convert --output -"}) {
        const std::string full = "'" + lum + "' " + command + " '" + project + "' >/dev/full 2>'" + err + "'";
        const int status = std::system(full.c_str());
        EXPECT_EQ(WEXITSTATUS(status), 1) << full;
        EXPECT_EQ(read_file_or_empty(err), "kerno-lum: write error: No space left on device\n") << command;
        // SIGPIPE ignored: the closed pipe is a failed write, not a success. At its default
        // the signal ends the program quietly, as it ends cat (bash: 128 + 13).
        for (const bool ignored : {true, false}) {
            const std::string pipe = "bash -c \"" + std::string(ignored ? "trap '' PIPE; '" : "'") + lum + "' " +
                                     command + " '" + project + "' 2>'" + err +
                                     "' | head -c 1 >/dev/null; exit \\${PIPESTATUS[0]}\"";
            EXPECT_EQ(WEXITSTATUS(std::system(pipe.c_str())), ignored ? 1 : 141) << pipe;
            EXPECT_EQ(read_file_or_empty(err), ignored ? "kerno-lum: write error: Broken pipe\n" : "") << pipe;
        }
    }
}
#endif

TEST(Examples, AreWrittenByTheFixtureBuilder) {
    const std::string folder = std::string(KERNO_SOURCE_DIR) + "/examples/";
    EXPECT_EQ(read_file_or_empty(folder + "minimal.lum"), lum_bytes(minimal_project()));
    EXPECT_EQ(read_file_or_empty(folder + "full.lum"), lum_bytes(full_project()));
}
