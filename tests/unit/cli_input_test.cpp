// kerno-lum and the input it cannot trust: standard input that is the target, values that
// would drive a terminal or a CI log, files cut short.
#include <gtest/gtest.h>

#include <filesystem>

#include "project/lum_reader.h"
#include "tests/unit/fixture.h"
#include "tests/unit/support.h"

using namespace kerno;
using namespace kerno::fixture;

using CliInput = TempFolder;

#ifndef _WIN32
// Standard input redirected from the target (or from a link to it) is the project: never
// written over. A pipe is no file, and a pipe's project goes anywhere.
TEST_F(CliInput, StandardInputThatIsTheTargetIsRefused) {
    const std::string project = lum_bytes(full_project());
    const struct {
        const char* what;
        const char* target;
        const char* redirect;  // standard input
    } cases[] = {
        {"the same file", "p.lum", "< p.lum"},
        {"a symbolic link to it", "s.lum", "< p.lum"},
        {"a hard link to it", "h.lum", "< p.lum"},
        {"read through a link", "p.lum", "< s.lum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        write_file(path("p.lum"), project);
        std::filesystem::create_symlink("p.lum", path("s.lum"));
        std::filesystem::create_hard_link(path("p.lum"), path("h.lum"));
        const std::string err = path("err.txt");
        const std::string command = "cd " + shell_quoted(dir) + " && \"$KERNO_LUM\" convert - --output " + c.target +
                                    " --program-folder C:\\\\K " + c.redirect + " 2>err.txt";
        EXPECT_EQ(run_program(command), 1);
        EXPECT_EQ(read_file_or_empty(err),
                  std::string("kerno-lum: cannot write ") + c.target + ": it is the project file (standard input)\n");
        EXPECT_EQ(read_file_or_empty(path("p.lum")), project);
    }
    // Piped, it has no file to be: the output is written.
    const std::string piped = "cd " + shell_quoted(dir) +
                              " && cat p.lum | \"$KERNO_LUM\" convert - --output copy.lum --program-folder C:\\\\K >/dev/null";
    EXPECT_EQ(run_program(piped), 0);
    EXPECT_EQ(read_file_or_empty(path("p.lum")), project);
    EXPECT_NE(read_file_or_empty(path("copy.lum")).find("<?xml"), std::string::npos);
}
#endif

// A project's text never reaches standard error or check's text form raw: a line feed would
// start a line that a CI runner reads as a command, ESC and BEL drive a terminal.
TEST_F(CliInput, HostileValuesAreShownEscaped) {
    Project p = full_project();
    set_text(p, Field::package_name, "com.x\n::error file=evil.lum,title=PWNED::fake\x1B]0;t\x07\x9D");
    set_text(p, Field::version_code, "1\r2");
#ifdef _WIN32
    const std::string name = "evil.lum";  // Windows names hold no control characters
#else
    const std::string name = "evil\x1B[2J.lum";
#endif
    const std::string evil = write_project(name, p);
    const std::string package =
        "\"com.x\\x0A::error file=evil.lum,title=PWNED::fake\\x1B]0;t\\x07\\u009D\" is not a valid Android application id";
    const struct {
        const char* what;
        std::vector<std::string> args;
        bool on_err;  // the lines to look at are on standard error
    } cases[] = {
        {"check", {"check", evil}, false},
        {"check of two", {"check", evil, evil}, false},
        {"convert --check", {"convert", evil, "--check", "--output", path("x.xml")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult r = run_cli(c.args);
        EXPECT_EQ(r.status, 1);
        const std::string& text = c.on_err ? r.err : r.out;
        EXPECT_NE(text.find(package), std::string::npos) << text;
        EXPECT_NE(text.find("version_code: \"1\\x0D2\" is not a whole number"), std::string::npos) << text;
        for (const char raw : {'\x1B', '\x07', '\r'}) EXPECT_EQ(text.find(raw), std::string::npos) << text;
        EXPECT_EQ(text.find("\n::"), std::string::npos) << text;
        EXPECT_EQ(r.out.find("\xC2\x9D"), std::string::npos) << "C1 control";
    }
#ifndef _WIN32
    EXPECT_NE(run_cli({"check", evil, evil}).out.find(path("evil\\x1B[2J.lum") + ": error: package_name: "),
              std::string::npos);
    // Messages: the refused file's path, the target of a failed write.
    write_file(path("bad\n::error::x.lum"), "short");
    CliResult r = run_cli({"show", path("bad\n::error::x.lum")});
    EXPECT_EQ(r.err, "kerno-lum: " + path("bad\\x0A::error::x.lum") +
                         ": not a Kerno APK project: the file holds 5 bytes, at least 8 are needed\n");
#else
    CliResult r;
#endif
    r = run_cli({"convert", evil, "--output", path("no\x1B/x.xml")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write " + path("no\\x1B/x.xml") + ": "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;
    // The data outputs stay exact: the script holds what XML can carry, copy-list the bytes.
    r = run_cli({"convert", evil, "--output", "-"});
    EXPECT_NE(r.out.find("com.x\n::error file=evil.lum"), std::string::npos);
    // Arguments quoted in usage errors too.
    r = run_cli({"sh\x1Bow"});
    EXPECT_EQ(r.err.rfind("kerno-lum: unknown command: sh\\x1Bow (did you mean show?)\n", 0), 0u) << r.err;
}

// A file shorter than the layout it names loads (the missing bytes read as zeros) and is
// named: an error of check, a warning of convert, a refusal of convert --check.
TEST_F(CliInput, CutFilesAreNamed) {
    const std::string whole = lum_bytes(full_project());
    write_file(path("cut.lum"), whole.substr(0, whole.size() - 92));
    write_file(path("whole.lum"), whole + "trailing bytes");
    const std::string cut_message = "the file ends 92 bytes before its settings end; the missing bytes read as zeros";

    CliResult r = run_cli({"check", path("cut.lum"), "--apk-folder", dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("error: file: " + cut_message + " [truncated-project]\n", 0), 0u) << r.out;
    r = run_cli({"check", path("cut.lum"), "--json"});
    EXPECT_NE(r.out.find("\"rule\": \"truncated-project\", \"field\": \"file\", \"message\": \"" + cut_message),
              std::string::npos)
        << r.out;
    r = run_cli({"check", path("whole.lum"), "--json"});
    EXPECT_EQ(r.out.find("truncated-project"), std::string::npos) << r.out;

    r = run_cli({"convert", path("cut.lum")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "kerno-lum: warning: " + path("cut.lum") + ": " + cut_message + "\n");
    EXPECT_EQ(r.out, path("cut.xml") + "\n");
    r = run_cli({"convert", path("whole.lum")});
    EXPECT_EQ(r.err, "");

    std::filesystem::remove(path("cut.xml"));
    r = run_cli({"convert", path("cut.lum"), "--check", "--apk-folder", dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("error: file: " + cut_message + " [truncated-project]\n"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(path("cut.xml")));
}

// A guessed program folder is worth a warning only when a script names it.
TEST_F(CliInput, ProgramFolderWarningOnlyWithAScript) {
    write_file(path("short.lum"), "short");
    CliEnv env = test_env();
    env.program_folder = "/usr/local/bin/";
    env.program_folder_guessed = true;
    const CliResult r = run_cli({"convert", path("short.lum")}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kerno-lum: " + path("short.lum") +
                         ": not a Kerno APK project: the file holds 5 bytes, at least 8 are needed\n");
}
