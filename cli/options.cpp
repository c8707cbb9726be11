// The command and option tables, the parser over them and the help texts walked from them.
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "cli/commands.h"
#include "project/text.h"

namespace kerno {
namespace {

constexpr CommandSet CONVERT = command_bit(CommandId::convert);
constexpr CommandSet SHOW = command_bit(CommandId::show);
constexpr CommandSet COPY_LIST = command_bit(CommandId::copy_list);
constexpr CommandSet CHECK = command_bit(CommandId::check);
constexpr CommandSet DIFF = command_bit(CommandId::diff);

// A whole number from 1 (a code page, a number of jobs).
std::optional<unsigned> parse_count(const std::string& text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

const CommandRow commands[] = {
    {CommandId::convert, "convert", "PROJECT...", 1, 0, "a PROJECT file", "write the build script of each project",
     "Writes the build script beside each PROJECT (or to --output, for one PROJECT) and prints\n"
     "each path it wrote. A text that XML cannot carry (a control character) is written as it\n"
     "is, with a warning. With --check a project is checked first and written only when the\n"
     "check finds no error (with --strict, no warning either); findings go to standard error.\n",
     run_convert},
    {CommandId::show, "show", "PROJECT", 1, 1, "a PROJECT file", "print every field of a project",
     "Prints every field of PROJECT as \"name: value\" lines.\n", run_show},
    {CommandId::copy_list, "copy-list", "PROJECT", 1, 1, "a PROJECT file",
     "print the copy commands of a project's resource files",
     "Prints a copy_file command for each resource file of PROJECT.\n", run_copy_list},
    {CommandId::check, "check", "PROJECT...", 1, 0, "a PROJECT file",
     "report what would make the build fail or the app wrong",
     "Prints what would make the build fail or the app wrong, one line per finding\n"
     "(\"error: FIELD: message\" or \"warning: FIELD: message\"); exits 1 when there is an error\n"
     "(with --strict, a warning too). With several projects each line starts with the project\n"
     "path as given and \": \" (in JSON, each finding has a \"project\"). A project that cannot\n"
     "be read is an error of the rule unreadable-project. Every finding names its rule (JSON's\n"
     "\"rule\", SARIF's ruleId; the rules: docs/checks.md of the source). --format sarif writes\n"
     "one SARIF 2.1.0 log with a region of the project file's bytes for each finding; github\n"
     "one workflow command per finding (\"::error file=PATH,title=kerno-lum RULE::FIELD: ...\").\n",
     run_check},
    {CommandId::diff, "diff", "A B", 2, 2, "two project files, A and B", "print the fields in which two projects differ",
     "Prints each field whose value differs, in field order, as show prints it: \"FIELD: OLD ->\n"
     "NEW\"; resources by position, \"resources[N]: + NEW\" for an entry only B has and\n"
     "\"resources[N]: - OLD\" for one only A has; with --json a list of {\"field\", \"old\",\n"
     "\"new\"} (null where a side has no such entry). Exits 0 when they are the same, 1 when\n"
     "they differ, 2 for a refused file, a failed write or a usage error.\n",
     run_diff},
};

const OptionRow options[] = {
    {"--apk-folder", "TEXT", false, CONVERT | CHECK,
     "the packager's APK folder, where relative sources are (default:\n"
     "the packager's settings on Windows, empty elsewhere)",
     [](Options& o, const std::string& v) {
         o.apk_folder = v;
         return std::string();
     },
     ValueKind::folder},
    {"--program-folder", "TEXT", false, CONVERT, "the folder that holds tools\\Quill.apk (default: kerno-lum's own)",
     [](Options& o, const std::string& v) {
         o.program_folder = v;
         return std::string();
     },
     ValueKind::folder},
    {"--codepage", "N", false, CONVERT | SHOW | COPY_LIST | CHECK | DIFF,
     "the code page of the project's texts (default: the system's, 1252\n"
     "outside Windows)",
     [](Options& o, const std::string& v) {
         o.codepage = parse_count(v);
         if (!o.codepage || !codepage_supported(*o.codepage)) return "unknown code page: " + v;
         return std::string();
     },
     ValueKind::codepage},
    {"--output", "PATH|-", false, CONVERT, "where the script goes; \"-\" is standard output",
     [](Options& o, const std::string& v) {
         o.output = v;
         return std::string();
     },
     ValueKind::file},
    {"--json", "", false, SHOW | CHECK | DIFF, "JSON output (JSON Schemas: docs/schema/ of the source)",
     [](Options& o, const std::string&) {
         o.format = Format::json;
         return std::string();
     },
     ValueKind::none},
    {"--format", format_choices, false, CHECK,
     "the findings as text lines, JSON (as --json), one SARIF 2.1.0\n"
     "log, or GitHub workflow commands (annotations)",
     [](Options& o, const std::string& v) {
         const std::optional<Format> format = parse_format(v);
         if (!format) return "--format takes " + std::string(format_choices) + ", not " + v;
         o.format = *format;
         return std::string();
     },
     ValueKind::format},
    {"--check", "", false, CONVERT,
     "check each project first; one with an error (with --strict, a\n"
     "warning) is not written, its findings go to standard error",
     [](Options& o, const std::string&) {
         o.check = true;
         return std::string();
     },
     ValueKind::none},
    {"--strict", "", false, CONVERT | CHECK, "warnings fail too (exit 1)",
     [](Options& o, const std::string&) {
         o.strict = true;
         return std::string();
     },
     ValueKind::none},
    {"--show-secrets", "", false, SHOW | DIFF,
     "print the certificate password (otherwise \"(set, hidden)\" or\n"
     "\"(empty)\")",
     [](Options& o, const std::string&) {
         o.show_secrets = true;
         return std::string();
     },
     ValueKind::none},
    {"--set", "FIELD=VALUE", true, CONVERT | SHOW | COPY_LIST | CHECK,
     "as if the project file held VALUE in FIELD; the file is not\n"
     "written. FIELD and VALUE as show prints them: a text in UTF-8\n"
     "that fits its field in the code page, a whole number, or the 21\n"
     "permission numbers separated by spaces. file_tag, revision and\n"
     "the resources cannot be set; the last --set of a field wins",
     [](Options& o, const std::string& v) {
         o.set_args.push_back(v);
         return std::string();
     },
     ValueKind::field},
    {"--jobs", "N", false, CONVERT | CHECK,
     "up to N projects at once (default: the number of processors);\n"
     "the output keeps the order of the projects given",
     [](Options& o, const std::string& v) {
         o.jobs = parse_count(v);
         if (!o.jobs) return "--jobs needs a whole number from 1, not " + v;
         return std::string();
     },
     ValueKind::count},
    {"--no-sync", "", false, CONVERT,
     "do not wait for each script to reach the disk (faster for many\n"
     "scripts; after a power cut, rerun: a script may be empty or old)",
     [](Options& o, const std::string&) {
         o.no_sync = true;
         return std::string();
     },
     ValueKind::none},
    {"--color", "WHEN", false, CONVERT | SHOW | COPY_LIST | CHECK | DIFF,
     "colour on a terminal: auto (unless NO_COLOR is set), always or\n"
     "never (default: auto)",
     [](Options& o, const std::string& v) {
         for (std::size_t i = 0; i < std::size(COLOR_VALUES); ++i)
             if (v == COLOR_VALUES[i]) o.color = static_cast<ColorMode>(i);
         if (!o.color) return "--color takes auto, always or never, not " + v;
         return std::string();
     },
     ValueKind::color},
};

const OptionRow* find_option(std::string_view name) {
    for (const OptionRow& row : options)
        if (row.name == name) return &row;
    return nullptr;
}

}  // namespace

std::string spelled(const OptionRow& row) {
    std::string out(row.name);
    if (!row.value.empty()) out.append(" ").append(row.value);
    return out;
}

// An option that would take the line past the usage width goes on the next line, under
// the operands.
std::string synopsis(const CommandRow& command, bool wrapped) {
    constexpr std::size_t prefix = 17;  // "usage: kerno-lum " and the lines below it
    constexpr std::size_t width = 120;
    const std::size_t indent = prefix + command.name.size() + 1;
    std::string out(command.name);
    out.append(" ").append(command.operands);
    std::size_t line = prefix + out.size();
    for (const OptionRow& row : options) {
        if (!takes_option(command, row)) continue;
        const std::string item = "[" + spelled(row) + "]" + (row.repeatable ? "..." : "");
        if (wrapped && line + 1 + item.size() > width) {
            out.append("\n").append(indent, ' ');
            line = indent;
        } else {
            out.append(" ");
            ++line;
        }
        out.append(item);
        line += item.size();
    }
    return out;
}

namespace {

// One option as a help line, its text in a column.
void append_option(std::string& out, const OptionRow& row) {
    constexpr std::size_t width = 25;  // the option column, with its indent
    const std::string option = spelled(row);
    out.append("  ").append(option);
    // An option too long for the column has its text on the next line.
    if (2 + option.size() < width) out.append(width - 2 - option.size(), ' ');
    else out.append("\n").append(width, ' ');
    for (const char ch : row.help) {
        out += ch;
        if (ch == '\n') out.append(width, ' ');
    }
    out += '\n';
}

}  // namespace

std::span<const CommandRow> command_table() { return commands; }
std::span<const OptionRow> option_table() { return options; }

const CommandRow* find_command(std::string_view name) {
    for (const CommandRow& row : commands)
        if (row.name == name) return &row;
    return nullptr;
}

bool takes_option(const CommandRow& command, const OptionRow& option) {
    return (option.commands & command_bit(command.id)) != 0;
}

std::string parse_options(const std::vector<std::string>& args, Options& o) {
    const CommandRow& command = *o.command;
    bool options_ended = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options_ended || a.size() < 2 || a[0] != '-') {  // "-" too: standard input
            if (command.max_projects != 0 && o.projects.size() >= command.max_projects)
                return "unexpected argument: " + a;
            o.projects.push_back(a);
            continue;
        }
        if (a == "--") {
            options_ended = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            if (args.size() != 2) return a + " takes no other arguments";
            o.help = true;
            continue;
        }
        // "--name=value" carries its value; "-" alone is a PROJECT (standard input).
        const std::size_t eq = a.starts_with("--") ? a.find('=') : std::string::npos;
        const std::string name = a.substr(0, eq);
        const OptionRow* row = find_option(name);
        if (!row || !takes_option(command, *row))
            return "unknown option for " + std::string(command.name) + ": " + name;
        std::string value;
        if (eq != std::string::npos) {
            if (row->value.empty()) return name + " takes no value";
            value = a.substr(eq + 1);
        } else if (!row->value.empty()) {
            if (i + 1 >= args.size()) return a + " needs a value";
            value = args[++i];
        }
        if (std::string problem = row->take(o, value); !problem.empty()) return problem;
    }
    // Both go into the UTF-8 script and into check's output as they are.
    if (o.apk_folder && !is_utf8(*o.apk_folder)) return "--apk-folder is not UTF-8 text";
    if (o.program_folder && !is_utf8(*o.program_folder)) return "--program-folder is not UTF-8 text";
    if (o.help) return {};
    if (o.projects.size() < command.min_projects) return std::string(command.name) + " needs " + std::string(command.needs);
    if (o.output && o.projects.size() > 1) return "--output takes one PROJECT only";
    if (o.strict && command.id == CommandId::convert && !o.check) return "--strict needs --check with convert";
    // Standard input can be read once, by one project at a time.
    const auto stdin_uses = std::count(o.projects.begin(), o.projects.end(), "-");
    if (stdin_uses > 1) return "standard input (-) can be read only once";
    if (stdin_uses == 1 && o.jobs) return "--jobs does not go with standard input (-)";
    if (stdin_uses == 1 && command.id == CommandId::convert && !o.output)
        return "a project from standard input (-) needs --output";
    return {};
}

std::string setting_message(const SettingProblem& problem) {
    using Kind = SettingProblem::Kind;
    switch (problem.kind) {
    case Kind::none: return {};
    case Kind::not_an_assignment: return "--set needs FIELD=VALUE, not " + problem.name;
    case Kind::unknown_field: return "--set: unknown field: " + problem.name;
    case Kind::fixed_field: return "--set: " + problem.name + " cannot be set";
    case Kind::bad_value: return "--set " + problem.name + ": " + problem.detail;
    }
    return {};
}

std::string whole_usage() {
    std::string out;
    for (const CommandRow& c : commands)
        out.append(out.empty() ? "usage: " : "       ").append("kerno-lum ").append(synopsis(c)).append("\n");
    out += "       kerno-lum COMMAND --help\n"
           "       kerno-lum --help | --version\n"
           "       kerno-lum --generate man|complete-bash|complete-zsh|complete-fish|complete-powershell\n"
           "\"--\" ends the options: kerno-lum show -- -x.lum\n";
    return out;
}

std::string whole_help() {
    std::string out = whole_usage();
    for (const CommandRow& c : commands) out.append("\n").append(c.name).append(": ").append(c.about);
    out += "\nPROJECT is a .lum file; without the extension, \".lum\" is appended (the path as typed is\n"
           "read when only it exists); \"-\" reads the project from standard input, once a call.\n"
           "Every option that takes a value also takes it as --option=value.\n";
    for (const OptionRow& row : options) append_option(out, row);
    out += "\nExit status: 0 success; 1 a refused project, a failed write or a check error (with\n"
           "--strict, a warning too; with several projects the worst of them; the others still\n"
           "run); 2 a usage error (nothing is done). diff: 0 the same, 1 different, 2 a refused\n"
           "file, a failed write or a usage error.\n"
           "\nEnvironment: NO_COLOR, set and not empty, turns colour off (as --color never).\n"
           "--generate writes the man page or a shell's completion script to standard output.\n";
    return out;
}

std::string command_usage(const CommandRow& command) {
    std::string out = "usage: kerno-lum ";
    out.append(synopsis(command)).append("\n").append(command.about);
    for (const OptionRow& row : options)
        if (takes_option(command, row)) append_option(out, row);
    return out;
}

}  // namespace kerno
