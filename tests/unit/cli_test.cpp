// kerno-lum: outputs, written files and exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "export/build_script.h"
#include "project/text.h"
#include "project/value_lists.h"
#include "tests/unit/fixture.h"
#include "tests/unit/support.h"
#include "version.h"

using namespace kerno;
using namespace kerno::fixture;

using Cli = TempFolder;

// Both x.xml and x.xml.lum exist, and the written script equals the full project's script, so
// convert reads x.xml.lum rather than the typed x.xml. The target comes from the file actually
// read: ".lum" is swapped for ".xml", giving x.xml.xml. The typed file is never the target, so it
// keeps its bytes.
TEST_F(Cli, ConvertWritesBesideTheProjectFileActuallyRead) {
    Project full = full_project();
    write_file(path("x.xml.lum"), lum_bytes(full));
    write_file(path("x.xml"), "chosen file");
    // The program folder is given without a trailing separator; the expected context below ends it
    // with a backslash, so the tool appends one.
    const CliResult r = run_cli({"convert", path("x.xml"), "--apk-folder", "C:\\apk", "--program-folder", "C:\\Program Files\\Kerno"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, path("x.xml.xml") + "\n");
    EXPECT_EQ(read_file_or_empty(path("x.xml")), "chosen file");
    const std::vector<std::string> names = make_permission_names();
    // The expected script is built in-process with build_script from the same project. The apk
    // folder is passed as given, the program folder gains a trailing backslash, and code page 1252
    // is used, so any difference in how the tool builds its context fails here.
    EXPECT_EQ(read_file_or_empty(path("x.xml.xml")),
              build_script(full, ScriptContext{"C:\\apk", names, "C:\\Program Files\\Kerno\\", 1252}));
}

// A project read from disk is reset to its display defaults before the script is made, and folder
// options are taken as given.
TEST_F(Cli, ConvertAppliesTheDisplayDefaultsAndOptions) {
    Project p = minimal_project();
    set_int(p, Field::console_font_size, 3);  // not advanced: reset to Medium
    write_file(path("p.lum"), lum_bytes(p));
    // "--output -" sends the script itself to standard output instead of the path line.
    CliResult r = run_cli({"convert", path("p.lum"), "--output", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The local copy is given the same defaults the tool applies, so the expected script matches a
    // project that is not advanced.
    apply_display_defaults(p);
    const std::vector<std::string> names = make_permission_names();
    const CliEnv env = test_env();  // the folders' defaults
    // With no folder options, the script takes both folders from the test environment's defaults.
    EXPECT_EQ(r.out, build_script(p, ScriptContext{env.default_apk_folder, names, env.program_folder, 1252}));
    // A program folder that ends in a separator is taken as it is.
    r = run_cli({"convert", path("p.lum"), "--output", "-", "--program-folder", "/opt/kerno/"});
    // "/opt/kerno/" already ends in a separator, so nothing is appended before the tool's relative
    // path, which joins with backslashes.
    EXPECT_NE(r.out.find("source=\"/opt/kerno/tools\\Quill.apk\""), std::string::npos);
    // Options in UTF-8 go into the script as they are.
    r = run_cli({"convert", path("p.lum"), "--output", "-", "--apk-folder", "C:\\\xC3\x84pk \xF0\x9F\x93\xA6"});
    EXPECT_NE(r.out.find("<set_local_folder path=\"C:\\\xC3\x84pk \xF0\x9F\x93\xA6\" />"), std::string::npos);
    // With a file as --output, standard output carries only that path and a newline.
    r = run_cli({"convert", path("p.lum"), "--output", path("out.xml")});
    EXPECT_EQ(r.out, path("out.xml") + "\n");
    EXPECT_TRUE(std::filesystem::exists(path("out.xml")));
}

// A failed write must leave no partial file behind, and replacing an existing script must leave no
// temporary file behind.
TEST_F(Cli, FailedWriteKeepsTheEarlierScript) {
    write_file(path("p.lum"), lum_bytes(minimal_project()));
    // The parent folders do not exist, so opening the target fails.
    const CliResult r = run_cli({"convert", path("p.lum"), "--output", path("missing/folder/out.xml")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // rfind(prefix, 0) == 0 checks that err starts with the prefix. The system's reason follows
    // the colon and is not matched, since its wording varies by platform.
    EXPECT_EQ(r.err.rfind("kerno-lum: cannot write " + path("missing/folder/out.xml") + ": ", 0), 0u) << r.err;
    // Replacing an existing script goes through a temporary file: no leftovers.
    write_file(path("p.xml"), "old");
    // With no --output, the target is p.xml beside p.lum, and that file already exists.
    ASSERT_EQ(run_cli({"convert", path("p.lum")}).status, 0);
    EXPECT_NE(read_file_or_empty(path("p.xml")), "old");
    // Exactly these two names in the folder means the temporary file used for the replacement was
    // renamed away or removed.
    EXPECT_EQ(names(), (std::vector<std::string>{"p.lum", "p.xml"}));
}

// Every case reaches p.lum's file through some output path, either given or derived, and each must
// be refused without touching the project.
TEST_F(Cli, ConvertNeverReplacesTheProjectFile) {
    const std::string project = lum_bytes(minimal_project());
    struct Case {
        const char* name;
        std::vector<std::string> extra;  // after "convert PROJECT"
        const char* hard_link;           // a hard link to p.lum made first, or nullptr
        const char* symlink;             // a symbolic link to p.lum made first, or nullptr
    };
    // An extra argument starting with "@" is a file name to be made into a path inside the
    // temporary folder. The two symbolic-link cases exist only where links can be made without
    // privileges.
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
        // The folder is emptied per case, so links from an earlier case cannot change what a later
        // one sees.
        clear();
        write_file(path("p.lum"), project);
        if (c.hard_link) std::filesystem::create_hard_link(path("p.lum"), path(c.hard_link));
        // The link's target is the relative "p.lum", which resolves against the link's own folder.
        if (c.symlink) std::filesystem::create_symlink("p.lum", path(c.symlink));
        // The project is named without its extension; the tool finds p.lum itself.
        std::vector<std::string> args = {"convert", path("p")};
        // "@name" becomes path(name), and any other argument passes unchanged.
        for (const std::string& a : c.extra) args.push_back(a[0] == '@' ? path(a.substr(1)) : a);
        const CliResult r = run_cli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // The refusal names the project file, not the target's spelling.
        EXPECT_NE(r.err.find("it is the project file " + path("p.lum") + "\n"), std::string::npos) << r.err;
        EXPECT_EQ(read_file_or_empty(path("p.lum")), project);
        // After the refusal, the folder must hold only p.lum and the links the case made: no
        // script and no temporary file. The list is sorted before it is compared with names().
        std::vector<std::string> expected = {"p.lum"};
        if (c.hard_link) expected.push_back(c.hard_link);
        if (c.symlink) expected.push_back(c.symlink);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names(), expected);
    }
}

// Both orders are tried, so the refusal cannot depend on which project was converted first.
TEST_F(Cli, NoTargetIsAProjectOfTheSameCall) {
    // b.lum is another name of a.xml, which holds a project: a's script would replace b's
    // project, whichever of the two is converted first.
    const std::string a = lum_bytes(minimal_project()), b = lum_bytes(full_project());
    // a_first picks which project comes first on the command line.
    for (const bool a_first : {true, false}) {
        SCOPED_TRACE(a_first ? "a first" : "b first");
        clear();
        write_file(path("a.lum"), a);
        // a.xml holds the full project, not a script.
        write_file(path("a.xml"), b);
        // b.lum becomes a second name for a.xml's file, so a.lum's default target a.xml is b.lum's
        // project.
        std::filesystem::create_hard_link(path("a.xml"), path("b.lum"));
        // "--jobs 1" gives a single job, so the order on the command line is the order of work.
        const CliResult r = a_first ? run_cli({"convert", path("a.lum"), path("b.lum"), "--jobs", "1"})
                                 : run_cli({"convert", path("b.lum"), path("a.lum"), "--jobs", "1"});
        EXPECT_EQ(r.status, 1);
        // Only a's target is refused. The message names the target as a.xml and the project by the
        // name it was given in the call, b.lum.
        EXPECT_EQ(r.err, "kerno-lum: cannot write " + path("a.xml") + ": it is the project file " + path("b.lum") + "\n");
        // b's own script b.xml is still written, and its path is printed.
        EXPECT_EQ(r.out, path("b.xml") + "\n");
        // a.xml still holds b's project bytes, whichever order ran.
        EXPECT_EQ(read_file_or_empty(path("a.xml")), b);
        EXPECT_EQ(read_file_or_empty(path("a.lum")), a);
    }
}

// When the tool cannot find its own folder, convert stops until --program-folder is given.
TEST_F(Cli, UnknownProgramFolderNeedsTheOption) {
    write_file(path("p.lum"), lum_bytes(minimal_project()));
    CliEnv env = test_env();
    // An empty program folder with a problem text stands for a failed lookup; the problem text is
    // quoted in the message.
    env.program_folder = "";
    env.program_folder_problem = "No such file or directory";
    CliResult r = run_cli({"convert", path("p.lum")}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kerno-lum: cannot tell kerno-lum's own folder (No such file or directory): give "
                     "--program-folder\n");
    // Nothing is written when the folder is unknown.
    EXPECT_FALSE(std::filesystem::exists(path("p.xml")));
    r = run_cli({"convert", path("p.lum"), "--program-folder", "/opt/k"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    // The given folder has no trailing separator, so the tool adds a backslash before the relative
    // tool path.
    EXPECT_NE(read_file_or_empty(path("p.xml")).find("source=\"/opt/k\\tools\\Quill.apk\""), std::string::npos);
}

// Files too short to be projects, files that are not regular files, and missing files are each
// refused with status 1.
TEST_F(Cli, RefusedProject) {
    // Five bytes is too short for any project, so each command refuses it.
    write_file(path("short.lum"), "12345");
    for (const std::string command : {"convert", "show", "copy-list"}) {
        // "short" has no extension, and the refusal names short.lum, the form actually tried.
        const CliResult r = run_cli({command, path("short")});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("kerno-lum: " + path("short.lum") + ": not a Kerno APK project", 0), 0u) << r.err;
        // The refusal is a single line, with no help hint after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(path("short.xml")));
#ifndef _WIN32
    // Never read without end, never wait for a writer.
    std::filesystem::create_symlink("/dev/zero", path("zero.lum"));
    // Mode 0600 makes the FIFO readable and writable by the owner only.
    ASSERT_EQ(::mkfifo(path("fifo.lum").c_str(), 0600), 0);
    for (const std::string name : {"zero", "fifo"}) {
        const CliResult r = run_cli({"convert", path(name)});
        EXPECT_EQ(r.status, 1);
        // The message names the ".lum" form that was found, not the typed name.
        EXPECT_EQ(r.err, "kerno-lum: " + path(name + ".lum") + ": not a regular file\n");
    }
#endif
    // A missing file gives the path followed by the system's reason, which is not matched.
    const CliResult missing = run_cli({"show", path("none.lum")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("kerno-lum: " + path("none.lum") + ": ", 0), 0u);
}

// Every usage error exits with 2, prints one message line and a pointer to help, and writes
// nothing to standard output.
TEST_F(Cli, UsageErrors) {
    write_file(path("p.lum"), lum_bytes(minimal_project()));
    // The code pages that --codepage completes to, as far as this system converts them.
    std::vector<std::string> known;
    // Only code pages this system can convert are listed, because the tool's own list in the
    // message is filtered the same way.
    for (const unsigned codepage : KNOWN_CODEPAGES)
        if (codepage_supported(codepage)) known.push_back(std::to_string(codepage));
    ASSERT_GE(known.size(), 2u);  // 1252 and 65001 everywhere
    std::string KNOWN = " (known: " + known[0];
    // The list is comma-separated with " or " before the last entry. For example, {"1252", "1251",
    // "65001"} gives " (known: 1252, 1251 or 65001)", and two entries give " (known: 1252 or
    // 65001)".
    for (std::size_t i = 1; i < known.size(); ++i) KNOWN += (i + 1 == known.size() ? " or " : ", ") + known[i];
    KNOWN += ")";
    // Each row holds the arguments and the message expected after the "kerno-lum: " prefix.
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
        {{"show", path("p.lum"), "--codepage", "abc"}, "unknown code page: abc" + KNOWN},
        {{"show", path("p.lum"), "--codepage", "4242"}, "unknown code page: 4242" + KNOWN},
        // A slip of a command or an option: the nearest ones it may be.
        {{"shwo", path("p.lum")}, "unknown command: shwo (did you mean show?)"},
        {{"cehck", path("p.lum")}, "unknown command: cehck (did you mean check?)"},
        {{"--hlep"}, "unknown command: --hlep (did you mean --help?)"},
        {{"show", path("p.lum"), "--jsn"}, "unknown option for show: --jsn (did you mean --json?)"},
        {{"check", path("p.lum"), "--fromat=json"}, "unknown option for check: --fromat (did you mean --format?)"},
        {{"convert", path("p.lum"), "--outptu", "x"}, "unknown option for convert: --outptu (did you mean --output?)"},
        {{"show", path("p.lum"), "--jobz"}, "unknown option for show: --jobz"},  // show takes no --jobs
        {{"diff", path("p.lum"), path("p.lum"), "--js"}, "unknown option for diff: --js"},  // too short to tell
        {{"show", path("p.lum"), "--" + std::string(100000, 'j')}, "unknown option for show: --" + std::string(100000, 'j')},
        // An empty value names nothing: a usage error, whichever way it is given.
        {{"convert", path("p.lum"), "--output="}, "--output needs a value"},
        {{"convert", path("p.lum"), "--output", ""}, "--output needs a value"},
        {{"convert", path("p.lum"), "--program-folder", ""}, "--program-folder needs a value"},
        {{"check", path("p.lum"), "--apk-folder="}, "--apk-folder needs a value"},
        {{"show", path("p.lum"), "--codepage", ""}, "--codepage needs a value"},
        {{"check", path("p.lum"), "--jobs="}, "--jobs needs a value"},
        {{"check", path("p.lum"), "--format", ""}, "--format needs a value"},
        {{"show", path("p.lum"), "--set", ""}, "--set needs a value"},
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
        // "--option=value" is "--option value"; a flag takes no value.
        {{"show", path("p.lum"), "--json=yes"}, "--json takes no value"},
        {{"show", path("p.lum"), "--codepage=4242"}, "unknown code page: 4242" + KNOWN},
        {{"show", path("p.lum"), "--apk-folder=x"}, "unknown option for show: --apk-folder"},
        // A value error is as short as any other.
        {{"show", path("p.lum"), "--set", "version_name=12345678901"},
         "--set version_name: at most 10 bytes in code page 1252, the value has 11"},
        // Standard input: once, one project at a time, and a script from it goes to --output.
        {{"diff", "-", "-"}, "standard input (-) can be read only once"},
        {{"check", "-", path("p.lum"), "--jobs", "2"}, "--jobs does not go with standard input (-)"},
        {{"convert", "-"}, "a project from standard input (-) needs --output"},
        {{"--generate", "roff"}, "--generate takes man, complete-bash, complete-zsh, complete-fish or complete-powershell, not roff"},
        {{"--generate"}, "--generate takes one KIND: man, complete-bash, complete-zsh, complete-fish or complete-powershell"},
        {{"show", path("p.lum"), "--color=sometimes"}, "--color takes auto, always or never, not sometimes"},
        {{"convert", path("p.lum"), "--show-secrets"}, "unknown option for convert: --show-secrets"},
        {{"check", path("p.lum"), "--show-secrets"}, "unknown option for check: --show-secrets"},
    };
    // Each case runs in the same folder, where p.lum is a valid project, so the only fault is the
    // one the arguments make.
    for (const auto& c : cases) {
        const CliResult r = run_cli(c.args);
        // Failures are labelled by the first and last argument. An empty argument list is shown as
        // "(nothing)".
        const std::string what = c.args.empty() ? std::string("(nothing)") : c.args[0] + " ... " + c.args.back();
        // One line, then where the help is: the command's when it is one.
        const bool command = !c.args.empty() && c.message.rfind("unknown command: ", 0) != 0 && c.args[0][0] != '-';
        // Status 2 marks usage errors, apart from the 1 used for refused projects and failed
        // writes.
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.err, "kerno-lum: " + c.message + "\nTry 'kerno-lum " + (command ? c.args[0] + " " : "") + "--help'.\n")
            << what;
        EXPECT_EQ(r.out, "") << what;
    }
    // Help on its own succeeds and lists the synopsis of each main command.
    CliResult r = run_cli({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: kerno-lum", 0), 0u);
    for (const char* command : {"convert", "show", "copy-list", "check"})
        EXPECT_NE(r.out.find(std::string("kerno-lum ") + command + " PROJECT"), std::string::npos) << command;
}

// For each command, --help and -h must print that command's usage only.
TEST_F(Cli, CommandHelpShowsThatCommandsUsage) {
    // Each command's --help (and -h): its own synopsis first, the options it takes explained,
    // no other command's usage.
    const struct {
        std::string command;
        std::string synopsis;  // how its synopsis starts
        std::string taken;     // an option it takes, explained on a line of its own
        std::string other;     // an option it does not take, not explained
    } rows[] = {
        {"convert", "convert PROJECT...", "--program-folder TEXT", "--json"},
        {"show", "show PROJECT", "--json", "--apk-folder TEXT"},
        {"copy-list", "copy-list PROJECT", "--codepage N", "--json"},
        {"check", "check PROJECT...", "--apk-folder TEXT", "--output PATH|-"},
        {"diff", "diff A B", "--json", "--set FIELD=VALUE"},
    };
    // Each row is run with both spellings of help.
    for (const auto& row : rows) {
        for (const std::string help : {"--help", "-h"}) {
            SCOPED_TRACE(row.command + " " + help);
            const CliResult r = run_cli({row.command, help});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            // The trailing space makes sure the synopsis continues, so a longer command name
            // sharing the prefix cannot match.
            EXPECT_EQ(r.out.rfind("usage: kerno-lum " + row.synopsis + " ", 0), 0u) << r.out;
            // Option lines start on a new line with a two-space indent, so the option must appear
            // in that form to count as explained.
            EXPECT_NE(r.out.find("\n  " + row.taken + " "), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("\n  " + row.other + " "), std::string::npos) << r.out;
            // No other command's synopsis may appear, which also rules out printing the general
            // help.
            for (const auto& other : rows)
                EXPECT_TRUE(other.command == row.command ||
                            r.out.find("kerno-lum " + other.command + " ") == std::string::npos)
                    << r.out;
        }
    }
}

// The file's name starts with '-', so it can be named only after "--" ends the options.
TEST_F(Cli, DoubleDashEndsTheOptions) {
    write_file(path("-x.lum"), lum_bytes(minimal_project()));
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder moves to the temporary folder so that the bare "-x" resolves there. It is
    // restored before any check runs.
    std::filesystem::current_path(dir);
    // "--json" comes before "--", so it is still an option; "-x" after it resolves to -x.lum.
    const CliResult shown = run_cli({"show", "--json", "--", "-x"});
    // "--json" is not an option here (show takes one PROJECT; convert would take three).
    const CliResult refused = run_cli({"show", "--", "-x.lum", "--json"});
    std::filesystem::current_path(before);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("\"app_name\": \"Hello\""), std::string::npos) << shown.out;
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.rfind("kerno-lum: unexpected argument: --json\n", 0), 0u) << refused.err;
    // An option's value may start with "-": it is taken as the value.
    const CliResult r = run_cli({"convert", path("-x"), "--apk-folder", "--", "--output", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("<set_local_folder path=\"--\" />"), std::string::npos);
}

// Control characters that XML cannot hold give one warning per field, but the script is still
// written with the bytes as they are.
TEST_F(Cli, ConvertWarnsOfControlCharactersAndStillWrites) {
    Project p = full_project();
    set_text(p, Field::app_name, "Space\x01Trader");
    set_text(p, Field::input_prompt, "\x1B[1mOrder?\x02");
    // Index 1 is reported below as resources[2], so messages count resources from 1. The leading
    // '0' is the resource's flag, not part of its path.
    p.resources.set(1, "0lum-quill/data/\x7F\x1F.mp3");
    write_file(path("p.lum"), lum_bytes(p));
    // Only the first such character in a field is named: input_prompt's later U+0002 is not.
    // U+007F comes before U+001F in the resource, yet only U+001F is warned of, so the delete
    // character is not treated as one of these.
    const std::string warnings =
        "kerno-lum: warning: app_name: control character U+0001 cannot be written in XML\n"
        "kerno-lum: warning: input_prompt: control character U+001B cannot be written in XML\n"
        "kerno-lum: warning: resources[2]: control character U+001F cannot be written in XML\n";
    CliResult r = run_cli({"convert", path("p.lum")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, path("p.xml") + "\n");
    EXPECT_EQ(r.err, warnings);
    // The control character reaches the file unchanged.
    EXPECT_NE(read_file_or_empty(path("p.xml")).find("Space\x01Trader"), std::string::npos);
    r = run_cli({"convert", path("p.lum"), "--output", "-"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, warnings);
    // The script on standard output matches the written file byte for byte, warnings included on
    // err.
    EXPECT_EQ(r.out, read_file_or_empty(path("p.xml")));
    // Not advanced: the look and feel is reset before the script is made, so nothing to warn of.
    p = minimal_project();
    // These look-and-feel fields would warn, but a project that is not advanced has them reset
    // first.
    set_text(p, Field::console_font_color, "\x01");
    set_text(p, Field::splash_color, "\x01");
    write_file(path("p.lum"), lum_bytes(p));
    r = run_cli({"convert", path("p.lum")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// show prints fields as lines of text or as JSON, and copy-list matches the library's resource
// list for code page 1252.
TEST_F(Cli, ShowAndCopyList) {
    Project full = full_project();
    write_file(path("full.lum"), lum_bytes(full));
    CliResult r = run_cli({"show", path("full.lum")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Permission values are listed in order. Set permissions are named after them, and a value
    // other than 1 is shown as NAME=value, such as CAMERA=2.
    for (const char* line : {"file_tag: 1297435723\n", "revision: 3\n", "app_name: Space Trader\n",
                             "console_title: H\xC3\xA4ndler console\n",
                             "permissions: 1 1 0 0 0 0 1 1 2 0 0 0 0 0 0 0 0 1 0 1 0 (WRITE_EXTERNAL_STORAGE, INTERNET, "
                             "VIBRATE, WAKE_LOCK, CAMERA=2, ACCESS_NETWORK_STATE, ACCESS_WIFI_STATE)\n",
                             "splash_time_ms: 2500\n", "lined_console: 0\n", "console_font_size: 1 (Small)\n",
                             "console_font_type: 2 (Sans Serif)\n", "screen_orientation: 2 (Fixed Landscape)\n",
                             "resources: 9\n", "resources[5]: SD lum-quill/data/maps/\n",
                             "resources[6]: -- lum-quill/source/\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    // JSON keeps the raw numbers and hides the password as the text does.
    r = run_cli({"show", path("full.lum"), "--json"});
    ASSERT_EQ(r.status, 0);
    for (const char* part : {"\"file_tag\": 1297435723", "\"app_name\": \"Space Trader\"",
                             "\"certificate_password\": \"(set, hidden)\"", "\"advanced\": 1",
                             "\"permissions\": [1, 1, 0, 0, 0, 0, 1, 1, 2, 0,",
                             "{\"sd\": true, \"path\": \"lum-quill/data/maps/\", \"folder\": true}",
                             "{\"sd\": false, \"path\": \"lum-quill/data/save.DB\", \"folder\": false}"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    r = run_cli({"copy-list", path("full.lum")});
    // The CLI output must equal resource_copy_list for the same project and code page, byte for
    // byte.
    EXPECT_EQ(r.out, resource_copy_list(full, 1252));
    // Other code pages on request.
    Project cyr = minimal_project();
    // A single byte outside ASCII is read under a code page chosen per call.
    set_text(cyr, Field::app_name, "\xC0");
    write_file(path("cyr.lum"), lum_bytes(cyr));
    r = run_cli({"show", path("cyr.lum"), "--codepage", "1251"});
    // Under code page 1251 that byte becomes a two-byte UTF-8 sequence in the output.
    EXPECT_NE(r.out.find("app_name: \xD0\x90\n"), std::string::npos);
}

// show's text names what numbers stand for: an enumeration's value by its name in the value
// list (values outside it as unknown), the permissions that are set, a resource's SD flag
// apart from its path.
TEST_F(Cli, ShowNamesWhatNumbersStandFor) {
    // The fields are set to names, unknown values, odd permission values and each form of resource
    // flag.
    Project p = minimal_project();
    set_int(p, Field::advanced, 1);  // the look and feel as the file holds it
    set_int(p, Field::console_font_size, 3);
    set_int(p, Field::console_font_type, 0);
    set_int(p, Field::screen_orientation, 5);
    // A negative permission value is still listed as set, shown as NAME=-1.
    set_permission(p, 0, -1);
    set_permission(p, 20, 1);
    // The first character of each entry is its flag: '0' prints "--", '1' prints "SD", any other
    // character prints itself, and an empty entry prints nothing after the colon.
    p.resources = {"0a.png", "1b/", "xc.txt", ""};
    write_file(path("p.lum"), lum_bytes(p));
    const CliResult r = run_cli({"show", path("p.lum")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Value lists start at 1, so font type 0 falls outside them and shows as unknown.
    for (const char* line : {"\nconsole_font_size: 3 (Large)\n", "\nconsole_font_type: 0 (unknown)\n",
                             "\nscreen_orientation: 5 (Fixed Reverse Portrait)\n",
                             "\npermissions: -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 (WRITE_EXTERNAL_STORAGE=-1, "
                             "CHANGE_WIFI_STATE)\n",
                             "\nresources[1]: -- a.png\nresources[2]: SD b/\nresources[3]: x c.txt\nresources[4]: \n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    // Every name as the value lists hold it; JSON keeps its numbers.
    for (std::int32_t v = 1; v <= static_cast<std::int32_t>(orientation_names.size()); ++v) {
        // --set changes the field for this run only; p.lum on disk keeps orientation 5.
        const CliResult shown = run_cli({"show", path("p.lum"), "--set", "screen_orientation=" + std::to_string(v)});
        // Value v is named by orientation_names[v - 1]: value 1 by the first entry, and the last
        // value by the last entry.
        EXPECT_NE(shown.out.find("\nscreen_orientation: " + std::to_string(v) + " (" +
                                 std::string(orientation_names[static_cast<std::size_t>(v) - 1]) + ")\n"),
                  std::string::npos);
    }
    const CliResult json = run_cli({"show", path("p.lum"), "--json"});
    // JSON prints the bare number, and no orientation name appears anywhere in it.
    EXPECT_NE(json.out.find("\"screen_orientation\": 5,"), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("Portrait"), std::string::npos);
}

// The certificate password appears only when --show-secrets is given. show, diff and check
// otherwise print a placeholder or nothing, while convert's script must still hold it.
TEST_F(Cli, TheCertificatePasswordIsPrintedOnlyOnRequest) {
    Project a = full_project();  // password s3cret&<"pw"
    Project b = full_project();
    set_text(b, Field::certificate_password, "other");
    Project empty = full_project();
    set_text(empty, Field::certificate_password, "");
    set_text(empty, Field::certificate_file, "");  // nothing for the check to report
    write_file(path("a.lum"), lum_bytes(a));
    write_file(path("b.lum"), lum_bytes(b));
    write_file(path("empty.lum"), lum_bytes(empty));
    // Each case pairs its arguments with a part of the output that must appear.
    const struct {
        std::vector<std::string> args;
        std::string expected;  // a part of the output
    } cases[] = {
        {{"show", path("a.lum")}, "\ncertificate_password: (set, hidden)\n"},
        {{"show", path("a.lum"), "--json"}, "\"certificate_password\": \"(set, hidden)\""},
        {{"show", path("empty.lum")}, "\ncertificate_password: (empty)\n"},
        {{"show", path("a.lum"), "--show-secrets"}, "\ncertificate_password: s3cret&<\"pw\"\n"},
        {{"show", path("a.lum"), "--json", "--show-secrets"}, "\"certificate_password\": \"s3cret&<\\\"pw\\\"\""},
        {{"diff", path("a.lum"), path("b.lum")}, "certificate_password: (set, hidden) -> (changed, hidden)\n"},
        {{"diff", path("a.lum"), path("empty.lum")}, "certificate_password: (set, hidden) -> (empty)\n"},
        {{"diff", path("a.lum"), path("b.lum"), "--json"},
         "{\"field\": \"certificate_password\", \"old\": \"(set, hidden)\", \"new\": \"(changed, hidden)\"}"},
        {{"diff", path("a.lum"), path("b.lum"), "--show-secrets"}, "certificate_password: s3cret&<\"pw\" -> other\n"},
        {{"check", path("a.lum"), "--set", "certificate_password=s3\x01"},
         "error: certificate_password: a control character cannot be written in XML [xml-control-character]\n"},
        {{"convert", path("a.lum"), "--output", "-", "--set", "certificate_password=\x01"}, "sign_with"},
    };
    // Status 1 is allowed because check reports an error and diff finds differences; anything
    // above 1 would be a usage error.
    for (const auto& c : cases) {
        const CliResult r = run_cli(c.args);
        EXPECT_LE(r.status, 1) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.args.back() << "\n" << r.out;
        // Only cases that ask for secrets may print the passwords.
        const bool asked = std::find(c.args.begin(), c.args.end(), "--show-secrets") != c.args.end();
        if (!asked) {
            // Without the request, neither password, the set value's escaped form, nor the code
            // point of its control character may appear on either stream.
            EXPECT_EQ(r.out.find("s3cret"), std::string::npos) << c.args.back();
            EXPECT_EQ(r.out.find("other"), std::string::npos) << c.args.back();
            EXPECT_EQ(r.out.find("s3\\x01"), std::string::npos) << c.args.back();
            EXPECT_EQ(r.err.find("U+0001"), std::string::npos) << c.args.back();
        }
    }
    // The build script still holds it: the build tool signs with it.
    const CliResult r = run_cli({"convert", path("a.lum"), "--output", "-"});
    EXPECT_NE(r.out.find("s3cret&amp;&lt;&quot;pw&quot;"), std::string::npos);
}

// Standard input is read through the environment's read_stdin hook, so no real stream is used.
TEST_F(Cli, ProjectsFromStandardInputFoldersAndMissingFiles) {
    const std::string bytes = lum_bytes(full_project());
    write_file(path("p.lum"), bytes);
    CliEnv env = test_env();
    // The hook fills the first argument with the project's bytes and reports success; the second
    // argument is not used.
    env.read_stdin = [&](std::string& into, std::string&) {
        into = bytes;
        return true;
    };
    // Every call through this helper uses the environment with the stdin hook.
    const auto with_stdin = [&](std::vector<std::string> args) { return run_cli(std::move(args), env); };
    // Each command reads "-" as it reads the same bytes from a file.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"show", "X"}, {"show", "X", "--json"}, {"copy-list", "X"}, {"check", "X"}, {"convert", "X", "--output", "-"}}) {
        std::vector<std::string> from_file = args, from_stdin = args;
        from_file[1] = path("p.lum");
        from_stdin[1] = "-";
        const CliResult a = run_cli(from_file), b = with_stdin(from_stdin);
        // Only status and standard output are compared, so the name used in messages on err may
        // differ.
        EXPECT_EQ(b.status, a.status) << args[0];
        EXPECT_EQ(b.out, a.out) << args[0];
    }
    // SARIF has no URI for it: its results name it as a logical location, without a region.
    const CliResult sarif = with_stdin({"check", "-", "--format", "sarif"});
    const std::string stdin_location = "\"locations\": [{\"logicalLocations\": [{\"name\": \"standard input\", "
                                       "\"kind\": \"module\"}]}]}";
    // A result carrying the stdin location must be followed by another result, so the location is
    // written into every result, not just the last.
    EXPECT_NE(sarif.out.find("\"}, " + stdin_location + ",\n        {\"ruleId\""), std::string::npos) << sarif.out;
    EXPECT_EQ(sarif.out.find("physicalLocation"), std::string::npos) << sarif.out;
    // The last result also carries it, and the artifact list ends the run.
    EXPECT_TRUE(sarif.out.ends_with(stdin_location + "\n      ],\n      \"artifacts\": [{\"description\": {\"text\": "
                                    "\"standard input\"}}]\n    }\n  ]\n}\n")) << sarif.out;
    // diff accepts "-" on either side, and identical projects give status 0.
    EXPECT_EQ(with_stdin({"diff", "-", path("p.lum")}).status, 0);
    EXPECT_EQ(with_stdin({"diff", path("p.lum"), "-"}).status, 0);
    // Refusals name standard input; a terminal there is a usage error, not a wait.
    env.read_stdin = [](std::string& into, std::string&) {
        into = "tiny";
        return true;
    };
    CliResult r = with_stdin({"show", "-"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("kerno-lum: (standard input): not a Kerno APK project", 0), 0u) << r.err;
    // When standard input is a terminal, the tool reports a usage error with status 2 instead of
    // waiting for input.
    env.stdin_is_terminal = true;
    r = with_stdin({"show", "-"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("kerno-lum: standard input (-) is a terminal", 0), 0u) << r.err;

    // A folder is refused as one, under the name that is the folder.
    std::filesystem::create_directories(path("folder"));
    std::filesystem::create_directories(path("dir.lum"));
    r = run_cli({"show", path("folder")});
    EXPECT_EQ(r.err, "kerno-lum: " + path("folder") + ": is a folder\n");
    // The bare "dir" resolves to the folder dir.lum, and that is the name reported.
    r = run_cli({"show", path("dir")});
    EXPECT_EQ(r.err, "kerno-lum: " + path("dir.lum") + ": is a folder\n");
    // A missing file: the path as typed and the form tried.
    r = run_cli({"show", path("none")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("kerno-lum: " + path("none") + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(" (tried " + path("none.lum") + ")\n"), std::string::npos) << r.err;
    // A name without the extension is read as typed when only it exists; its script gets
    // ".xml" appended rather than a cut name.
    write_file(path("plain"), bytes);
    r = run_cli({"convert", path("plain")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, path("plain.xml") + "\n");
    EXPECT_EQ(read_file_or_empty(path("plain")), bytes);
}

// Colour codes appear only when a terminal is present and no-colour is not set; --color overrides
// both in either direction.
TEST_F(Cli, ColourOnlyOnATerminalAndNeverWithNoColor) {
    Project p = full_project();
    // A package name starting with a digit makes check report an error.
    set_text(p, Field::package_name, "1bad");
    write_file(path("p.lum"), lum_bytes(p));
    const auto run_with = [&](bool terminal, bool no_color, std::vector<std::string> args) {
        CliEnv env = test_env();
        env.stdout_is_terminal = env.stderr_is_terminal = terminal;
        env.no_color = no_color;
        return run_cli(std::move(args), env);
    };
    // The temporary folder serves as the apk folder for check.
    const std::vector<std::string> check = {"check", path("p.lum"), "--apk-folder", dir};
    CliResult r = run_with(true, false, check);
    // Colours are standard ANSI escapes: 31 red for errors, 33 yellow for warnings, 0 to reset.
    // Only the severity word is coloured.
    EXPECT_NE(r.out.find("\x1b[31merror\x1b[0m: package_name: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\x1b[33mwarning\x1b[0m: "), std::string::npos) << r.out;
    // Output off a terminal, and on a terminal with no_color set, must carry no escapes and match
    // the default environment's output exactly.
    for (const auto& [terminal, no_color] : {std::pair{false, false}, std::pair{true, true}}) {
        r = run_with(terminal, no_color, check);
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << terminal << no_color;
        EXPECT_EQ(r.out, run_cli({"check", path("p.lum"), "--apk-folder", dir}).out);
    }
    std::vector<std::string> always = check;
    always.push_back("--color=always");
    // --color=always colours output even off a terminal with no_color set.
    EXPECT_NE(run_with(false, true, always).out.find("\x1b[31merror"), std::string::npos);
    always.back() = "--color=never";
    // --color=never wins over a terminal.
    EXPECT_EQ(run_with(true, false, always).out.find('\x1b'), std::string::npos);
    // A dumb terminal shows no colour, unless it is asked for.
    CliEnv dumb = test_env();
    // A terminal reported as dumb is treated like no terminal for the automatic choice.
    dumb.stdout_is_terminal = dumb.stderr_is_terminal = dumb.dumb_terminal = true;
    EXPECT_EQ(run_cli(check, dumb).out.find('\x1b'), std::string::npos);
    always.back() = "--color=always";
    EXPECT_NE(run_cli(always, dumb).out.find("\x1b[31merror"), std::string::npos);
    // Messages: the prefix in bold.
    r = run_with(true, false, {"show", path("none.lum")});
    // On stderr, only the "kerno-lum:" prefix is bold (escape 1), and the rest of the message is
    // plain.
    EXPECT_EQ(r.err.rfind("\x1b[1mkerno-lum:\x1b[0m " + path("none.lum") + ": ", 0), 0u) << r.err;
}

// A guessed program folder still works but draws a warning naming it; giving the option removes
// the warning.
TEST_F(Cli, ConvertNamesAGuessedProgramFolder) {
    write_file(path("p.lum"), lum_bytes(minimal_project()));
    CliEnv env = test_env();
    env.program_folder = "/usr/local/bin/";
    // The folder is marked as guessed, not found, which is what triggers the warning.
    env.program_folder_guessed = true;
    CliResult r = run_cli({"convert", path("p.lum")}, env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "kerno-lum: warning: the script takes tools\\Quill.apk from /usr/local/bin/ (kerno-lum's own folder); "
              "--program-folder names the build machine's\n");
    // An explicit folder means nothing is guessed, so stderr stays empty.
    r = run_cli({"convert", path("p.lum"), "--program-folder", "C:\\K"}, env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// Text output writes control bytes as \xHH escapes with uppercase hex, so a value cannot break a
// line or inject terminal codes.
TEST_F(Cli, ShowTextWritesControlCharactersAsEscapes) {
    Project p = minimal_project();
    set_text(p, Field::app_name, "a\nb\x1B[31m\tc\x7F");
    // Without escaping, the newline here would print a second, forged package_name line.
    set_text(p, Field::package_name, "com.x\npackage_name: forged");
    // The length of 5 keeps the embedded NUL, which a C string would cut off. The leading '1'
    // makes the entry an SD resource.
    p.resources = {std::string("1d\0e\r", 5)};
    write_file(path("p.lum"), lum_bytes(p));
    CliResult r = run_cli({"show", path("p.lum")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\napp_name: a\\x0Ab\\x1B[31m\\x09c\\x7F\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\npackage_name: com.x\\x0Apackage_name: forged\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nresources[1]: SD d\\x00e\\x0D\n"), std::string::npos) << r.out;
    // The fixed total line count shows that none of the embedded newlines or carriage returns
    // added a line.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2 + 33 + 1 + 1) << "one line per field";
    // JSON stays exact.
    r = run_cli({"show", path("p.lum"), "--json"});
    EXPECT_NE(r.out.find("\"app_name\": \"a\\nb\\u001b[31m\\tc\\u007f\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"path\": \"d\\u0000e\\r\""), std::string::npos) << r.out;
}

// A failure writing to standard output is reported once on stderr with the sink's reason, and the
// status shows the failure.
TEST_F(Cli, FailedWriteToStandardOutputIsAnError) {
    write_file(path("p.lum"), lum_bytes(full_project()));
    write_file(path("q.lum"), lum_bytes(minimal_project()));
    // diff's 1 says the projects differ: its trouble, a failed write too, is 2.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"show", path("p.lum")}, 1},
        {{"show", path("p.lum"), "--json"}, 1},
        {{"copy-list", path("p.lum")}, 1},
        {{"check", path("p.lum"), "--apk-folder", dir}, 1},
        {{"convert", path("p.lum"), "--output", "-"}, 1},
        {{"convert", path("p.lum"), "--output", path("out.xml")}, 1},  // the path line
        {{"--help"}, 1},
        {{"diff", path("p.lum"), path("q.lum")}, 2},
        {{"diff", path("p.lum"), path("q.lum"), "--json"}, 2},
        {{"diff", path("p.lum"), path("p.lum"), "--json"}, 2},  // the same: "[]"
    };
    for (const auto& c : cases) {
        // The sink's writer fails for every chunk and sets the reason text that the message must
        // quote.
        Sink out([](std::string_view, std::string& reason) {
            reason = "No space left on device";
            return false;
        });
        // The sink takes the place of standard output for this run, while err is still captured.
        const CliResult r = run_cli(c.args, out);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        // Exactly one message is printed, so no further writes are attempted after the first
        // failure.
        EXPECT_EQ(r.err, "kerno-lum: write error: No space left on device\n") << c.args[0];
    }
}

#ifndef _WIN32
// Real output failures: /dev/full refuses every write, and a pipe closed early breaks the write.
TEST_F(Cli, FullDiskAndClosedPipeAreFailedWrites) {
    // The 20000 resources make the output large enough that it is still being written when the
    // reader closes the pipe after one byte.
    write_file(path("p.lum"), lum_bytes(many_resources_project(20000)));
    write_file(path("q.lum"), lum_bytes(minimal_project()));
    // The temporary path is quoted for the shell because it may contain spaces.
    const std::string project = shell_quoted(path("p.lum")), err = path("err.txt");
    // A failed write is status 1; for diff, whose 1 says the projects differ, 2.
    const struct {
        std::string command;
        int status;
    } cases[] = {
        {"show", 1},
        {"show --json", 1},
        {"copy-list", 1},
        {"convert --program-folder C:\\K --output -", 1},
        {"diff " + shell_quoted(path("q.lum")), 2},
    };
    for (const auto& [command, status] : cases) {
        // Writes to /dev/full fail with "No space left on device". stderr goes to a file so its
        // text can be checked.
        const std::string full = "\"$KERNO_LUM\" " + command + " " + project + " >/dev/full 2>" + shell_quoted(err);
        EXPECT_EQ(run_program(full), status) << full;
        EXPECT_EQ(read_file_or_empty(err), "kerno-lum: write error: No space left on device\n") << command;
        // SIGPIPE ignored: the closed pipe is a failed write, not a success. At its default
        // the signal ends the program quietly, as it ends cat (bash: 128 + 13).
        for (const bool ignored : {true, false}) {
            // "head -c 1" closes the pipe after one byte. PIPESTATUS[0] makes the shell exit with
            // the tool's status, not head's.
            const std::string pipe = std::string(ignored ? "trap '' PIPE; " : "") + "\"$KERNO_LUM\" " + command + " " +
                                     project + " 2>" + shell_quoted(err) +
                                     " | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}";
            // With SIGPIPE ignored, the write fails with EPIPE and the usual failure status
            // follows. At the default disposition, the signal ends the process and the shell
            // reports 141.
            EXPECT_EQ(run_program(pipe), ignored ? status : 141) << pipe;
            // A process ended by the signal prints nothing, so the error file is empty in that
            // case.
            EXPECT_EQ(read_file_or_empty(err), ignored ? "kerno-lum: write error: Broken pipe\n" : "") << pipe;
        }
    }
}
#endif

// The version must come from one place and match what --version prints.
TEST(Version, ComesFromTheProjectLineAndKernoLumPrintsIt) {
    // The project() line of CMakeLists.txt is the version's one source; KERNO_VERSION, which
    // every program reads, is made from it.
    const std::string cmake = read_file_or_empty(std::string(KERNO_SOURCE_DIR) + "/CMakeLists.txt");
    // The leading newline makes the search match the project() call only at the start of a line.
    const std::string line = "\nproject(kerno_apk_project_reader VERSION ";
    const std::size_t from = cmake.find(line);
    ASSERT_NE(from, std::string::npos);
    const std::size_t start = from + line.size();
    // The version is the run of digits and dots after the marker. For example, "VERSION 1.4)"
    // gives "1.4".
    const std::string version = cmake.substr(start, cmake.find_first_not_of("0123456789.", start) - start);
    EXPECT_EQ(KERNO_VERSION, version);
    // Building it from the major and minor numbers alone requires the version to have exactly two
    // parts.
    EXPECT_EQ(std::to_string(KERNO_VERSION_MAJOR) + "." + std::to_string(KERNO_VERSION_MINOR), version);
    const CliResult r = run_cli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // --version prints the name, the version and a newline, nothing on stderr.
    EXPECT_EQ(r.out, "kerno-lum " + version + "\n");
}

// The example files in the source tree must be byte-for-byte what the fixture builds, so changing
// the fixture means regenerating them.
TEST(Examples, AreWrittenByTheFixtureBuilder) {
    const std::string folder = std::string(KERNO_SOURCE_DIR) + "/examples/";
    EXPECT_EQ(read_file_or_empty(folder + "minimal.lum"), lum_bytes(minimal_project()));
    EXPECT_EQ(read_file_or_empty(folder + "full.lum"), lum_bytes(full_project()));
}
