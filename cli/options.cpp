// The command and option tables, the parser over them and the help texts walked from them.
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "cli/commands.h"
#include "project/text.h"

namespace kerno {
namespace {

// Each command has its own bit. An option row's commands field is the union of the bits of the
// commands that accept it, and takes_option tests one bit against that union.
constexpr CommandSet CONVERT = command_bit(CommandId::convert);
constexpr CommandSet SHOW = command_bit(CommandId::show);
constexpr CommandSet COPY_LIST = command_bit(CommandId::copy_list);
constexpr CommandSet CHECK = command_bit(CommandId::check);
constexpr CommandSet DIFF = command_bit(CommandId::diff);

// A whole number from 1 (a code page, a number of jobs).
std::optional<unsigned> parse_count(const std::string& text) {
    // from_chars for an unsigned type takes neither a sign nor leading spaces, and a value past
    // its range sets an error code. So "", "-3", "12x", "0" and an overlong number all give
    // nullopt, and "65001" gives 65001.
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

// The order of these rows is the order of the usage lines, the help summaries and the did-you-mean
// candidates. A max_projects of 0 sets no upper limit: parse_options only counts against a
// non-zero one. min_projects and the needs text make check_combination's message, such as "diff
// needs two project files, A and B".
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
     "(\"error: FIELD: message [RULE]\" or \"warning: FIELD: message [RULE]\"; on a terminal\n"
     "the counts follow on standard error); exits 1 when there is an error (with --strict, a\n"
     "warning too). With several projects each line starts with the project path as given\n"
     "and \": \" (in JSON, each finding has a \"project\"). A project that cannot be read is\n"
     "an error of the rule unreadable-project. Every finding names its rule (JSON's \"rule\",\n"
     "SARIF's ruleId; the rules: docs/checks.md of the source). --format sarif writes one\n"
     "SARIF 2.1.0 log with a region of the project file's bytes for each finding; github one\n"
     "workflow command per finding (\"::error file=PATH,title=kerno-lum RULE::FIELD: ...\"),\n"
     "errors first, then a ::notice with the counts, and with GITHUB_STEP_SUMMARY set a\n"
     "Markdown table of the findings appended to that file.\n",
     run_check},
    {CommandId::diff, "diff", "A B", 2, 2, "two project files, A and B", "print the fields in which two projects differ",
     "Prints each field whose value differs, in field order, as show prints it: \"FIELD: OLD ->\n"
     "NEW\"; resources by position, \"resources[N]: + NEW\" for an entry only B has and\n"
     "\"resources[N]: - OLD\" for one only A has; with --json a list of {\"field\", \"old\",\n"
     "\"new\"} (null where a side has no such entry). Exits 0 when they are the same, 1 when\n"
     "they differ, 2 for a refused file, a failed write or a usage error.\n",
     run_diff},
};

// ---- rows ---------------------------------------------------------------------------
// One builder for each kind of row: the kind and the member of Options it sets.

constexpr CommandSet EVERY_COMMAND = CONVERT | SHOW | COPY_LIST | CHECK | DIFF;
using Check = std::string (*)(std::string_view name, const std::string& value);

// A flag row has no value name, so takes_value is false and spelled prints the name alone. Its
// store sets the bool to true and ignores the value.
constexpr OptionRow flag(std::string_view name, CommandSet commands, bool Options::*field, std::string_view help) {
    return {name, "", OptionKind::flag, "", commands, help, field, {}};
}
// A flag that sets a choice: --json is --format json.
constexpr OptionRow flag(std::string_view name, CommandSet commands, Format Options::*field, Format sets,
                         std::string_view help) {
    // The Format travels in sets because take starts every row's choice from row.sets. So --json
    // stores Format::json in the same member that --format sets, and whichever comes last wins.
    return {name, "", OptionKind::flag, "", commands, help, field, {}, static_cast<unsigned>(sets)};
}
// The optional check runs in take before anything is stored, so a value it refuses leaves the
// member unset. A repeated text option keeps its last value.
constexpr OptionRow text(std::string_view name, std::string_view value, CommandSet commands,
                         std::optional<std::string> Options::*field, ValueKind completes, std::string_view help,
                         Check check = nullptr) {
    return {name, "", OptionKind::text, value, commands, help, field, {}, 0, completes, check};
}
// Every occurrence is appended to the vector instead of replacing it. synopsis marks these rows
// with "..." for that reason.
constexpr OptionRow texts(std::string_view name, std::string_view value, CommandSet commands,
                          std::vector<std::string> Options::*field, ValueKind completes, std::string_view help) {
    return {name, "", OptionKind::texts, value, commands, help, field, {}, 0, completes};
}
// Known numbers change only the completion kind and the help spelling. take treats a number row as
// a number, never as a choice, so only the check (known_codepage for --codepage) limits the value
// to them.
constexpr OptionRow number(std::string_view name, std::string_view value, CommandSet commands,
                           std::optional<unsigned> Options::*field, std::string_view help, Check check = nullptr,
                           std::span<const unsigned> choices = {}) {
    return {name, "", OptionKind::number, value, commands, help, field, {{}, choices}, 0,
            choices.empty() ? ValueKind::count : ValueKind::choices, check};
}
// The words must follow their enum's order: take stores the index of the matched word, cast to the
// member's enum.
template <typename Field>
constexpr OptionRow choice(std::string_view name, std::string_view value, CommandSet commands, Field field,
                           std::span<const std::string_view> words, std::string_view help) {
    return {name, "", OptionKind::choice, value, commands, help, field, {words, {}}, 0, ValueKind::choices};
}
// find_option and find_global also match the short name, so "-h" selects the --help row.
constexpr OptionRow with_short(OptionRow row, std::string_view short_name) {
    row.short_name = short_name;
    return row;
}

// Declared here because known_codepage builds its message with listed before listed is defined.
std::string listed(const std::vector<std::string>& words);

// The checks of values that their kind does not check.
std::string utf8_text(std::string_view name, const std::string& value) {
    // Both folders go into the UTF-8 script and into check's output as they are.
    return is_utf8(value) ? std::string() : std::string(name) + " is not UTF-8 text";
}
// This check also stands in for the number row's own whole-number test. take skips that test when
// a check is present, so "0" and "abc" end here as unknown code pages. Only the known pages that
// this system supports are offered in the message.
std::string known_codepage(std::string_view, const std::string& value) {
    const std::optional<unsigned> codepage = parse_count(value);
    if (codepage && codepage_supported(*codepage)) return {};
    std::vector<std::string> known;
    for (const unsigned number : KNOWN_CODEPAGES)
        if (codepage_supported(number)) known.push_back(std::to_string(number));
    return "unknown code page: " + value + " (known: " + listed(known) + ")";
}

// The choices, in the order of their enums.
constexpr std::string_view FORMAT_WORDS[] = {"text", "json", "sarif", "github"};
// The index of each word is its ColorMode value: take casts the index of the word it matched.
constexpr std::string_view COLOR_WORDS[] = {"auto", "always", "never"};
constexpr std::string_view GENERATE_WORDS[] = {"man", "complete-bash", "complete-zsh", "complete-fish",
                                               "complete-powershell"};

// The order of these rows is the order of the help lines and of the synopsis options. find_option
// returns the first row whose name matches, so each name must appear once. --help carries both
// GLOBAL and every command's bit so that it works alone and after a command. --version and
// --generate carry only GLOBAL.
const OptionRow options[] = {
    text("--apk-folder", "TEXT", CONVERT | CHECK, &Options::apk_folder, ValueKind::folder,
         "the packager's APK folder, where relative sources are (default:\n"
         "the packager's settings on Windows, empty elsewhere)",
         utf8_text),
    text("--program-folder", "TEXT", CONVERT, &Options::program_folder, ValueKind::folder,
         "the folder that holds tools\\Quill.apk (default: kerno-lum's own)", utf8_text),
    number("--codepage", "N", EVERY_COMMAND, &Options::codepage,
           "the code page of the project's texts (default: the system's, 1252\n"
           "outside Windows)",
           known_codepage, KNOWN_CODEPAGES),
    text("--output", "PATH|-", CONVERT, &Options::output, ValueKind::file,
         "where the script goes; \"-\" is standard output"),
    flag("--json", SHOW | CHECK | DIFF, &Options::format, Format::json,
         "JSON output (JSON Schemas: docs/schema/ of the source)"),
    choice("--format", "", CHECK, &Options::format, FORMAT_WORDS,
           "the findings as text lines, JSON (as --json), one SARIF 2.1.0\n"
           "log, or GitHub workflow commands (annotations)"),
    flag("--check", CONVERT, &Options::check,
         "check each project first; one with an error (with --strict, a\n"
         "warning) is not written, its findings go to standard error"),
    flag("--strict", CONVERT | CHECK, &Options::strict, "warnings fail too (exit 1)"),
    flag("--show-secrets", SHOW | DIFF, &Options::show_secrets,
         "print the certificate password (otherwise \"(set, hidden)\" or\n"
         "\"(empty)\")"),
    texts("--set", "FIELD=VALUE", CONVERT | SHOW | COPY_LIST | CHECK, &Options::set_args, ValueKind::field,
          "as if the project file held VALUE in FIELD; the file is not\n"
          "written. FIELD and VALUE as show prints them: a text in UTF-8\n"
          "that fits its field in the code page, a whole number, or the 21\n"
          "permission numbers separated by spaces. file_tag, revision and\n"
          "the resources cannot be set; the last --set of a field wins"),
    number("--jobs", "N", CONVERT | CHECK, &Options::jobs,
           "up to N projects at once (default: the number of processors);\n"
           "the output keeps the order of the projects given"),
    flag("--no-sync", CONVERT, &Options::no_sync,
         "do not wait for each script to reach the disk (faster for many\n"
         "scripts; after a power cut, rerun: a script may be empty or old)"),
    choice("--color", "WHEN", EVERY_COMMAND, &Options::color, COLOR_WORDS,
           "colour on a terminal: auto (unless NO_COLOR is set), always or\n"
           "never (default: auto)"),
    // The global rows, alone on the command line (--help also after a command).
    with_short(flag("--help", GLOBAL | EVERY_COMMAND, &Options::help,
                    "print the usage of every command, or after COMMAND of that command"),
               "-h"),
    flag("--version", GLOBAL, &Options::version, "print the version"),
    choice("--generate", "KIND", GLOBAL, &Options::generate, GENERATE_WORDS,
           "write the man page or a shell's completion script to standard output"),
};

// The name has already lost any "=value", so "--jobs=4" is looked up as "--jobs".
const OptionRow* find_option(std::string_view name) {
    for (const OptionRow& row : options)
        if (row.name == name || (!row.short_name.empty() && row.short_name == name)) return &row;
    return nullptr;
}

// ---- taking a value ------------------------------------------------------------------

// "a, b or c", for messages.
std::string listed(const std::vector<std::string>& words) {
    // A separator goes before every word but the first, and " or " before the last: {"a","b","c"}
    // gives "a, b or c", {"a","b"} gives "a or b", one word gives itself and none gives "".
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) out += i + 1 == words.size() ? " or " : ", ";
        out += words[i];
    }
    return out;
}

// A value a choice row does not offer: the choices as help spells them, or listed.
std::string not_a_choice(const OptionRow& row, const std::string& value) {
    // A row with no value name, such as --format, is spelled by its choices: "--format takes
    // text|json|sarif|github, not xml". One with a value name lists them: "--color takes auto,
    // always or never, not purple".
    const std::string choices = row.value.empty() ? value_name(row) : listed(choice_words(row));
    return std::string(row.name) + " takes " + choices + ", not " + value;
}

// The member that a row sets, of each type: the value stored, or the choice.
void store(bool& field, const std::string&, unsigned) { field = true; }
// std::visit in take picks the overload by the member's type. Scalar members are overwritten, so
// the last occurrence wins, while vectors accumulate.
void store(std::optional<std::string>& field, const std::string& value, unsigned) { field = value; }
// The value has already passed parse_count or the row's check in take, so the optional is filled
// here.
void store(std::optional<unsigned>& field, const std::string& value, unsigned) { field = parse_count(value); }
// Repeats of --set pile up in order, which is what lets the last --set of a field win later.
void store(std::vector<std::string>& field, const std::string& value, unsigned) { field.push_back(value); }
template <typename Enum>
void store(Enum& field, const std::string&, unsigned choice) {
    // choice is a word's index, or for a flag row its sets value.
    field = static_cast<Enum>(choice);
}
template <typename Enum>
void store(std::optional<Enum>& field, const std::string&, unsigned choice) {
    field = static_cast<Enum>(choice);
}

// Checks value as the row's kind and its check say, then sets the row's member of o;
// returns a problem, or empty.
std::string take(const OptionRow& row, const std::string& value, Options& o) {
    // "--output=" or --output '' (an unset variable in a script) names nothing.
    if (takes_value(row) && value.empty()) return std::string(row.name) + " needs a value";
    // For a flag or a text row this stays row.sets: 0 for most, the Format for --json.
    unsigned choice = row.sets;
    if (row.kind == OptionKind::choice) {
        const std::vector<std::string> words = choice_words(row);
        // The index of the word, or words.size() when the value is none of them: "sarif" gives 2.
        choice = static_cast<unsigned>(std::find(words.begin(), words.end(), value) - words.begin());
        if (choice == words.size()) return not_a_choice(row, value);
    }
    // A check replaces the plain number test: a row with both, such as --codepage, is parsed
    // inside its check.
    if (row.check) {
        if (std::string problem = row.check(row.name, value); !problem.empty()) return problem;
    } else if (row.kind == OptionKind::number && !parse_count(value)) {
        return std::string(row.name) + " needs a whole number from 1, not " + value;
    }
    // row.field is a variant of pointers to members of Options; o.*member reaches the member
    // itself, and the value and choice go to the matching store.
    std::visit([&](auto member) { store(o.*member, value, choice); }, row.field);
    return {};
}

}  // namespace

// Every kind but a flag takes a value, so a choice row such as --format and a list row such as
// --set both need one.
bool takes_value(const OptionRow& row) { return row.kind != OptionKind::flag; }

// Only --help carries GLOBAL together with command bits; other global rows carry GLOBAL alone.
bool is_global(const OptionRow& option) { return (option.commands & GLOBAL) != 0; }

// Word choices come first, then numeric ones as decimal text. Each row built here fills only one
// of the two, so --codepage gives its known numbers as strings.
std::vector<std::string> choice_words(const OptionRow& row) {
    std::vector<std::string> words(row.choices.words.begin(), row.choices.words.end());
    for (const unsigned number : row.choices.numbers) words.push_back(std::to_string(number));
    return words;
}

// The separator goes between words only: COLOR_WORDS with "|" gives "auto|always|never", and no
// choices give "".
std::string joined_choices(const OptionRow& row, std::string_view between) {
    std::string out;
    for (const std::string& word : choice_words(row)) out.append(out.empty() ? "" : between).append(word);
    return out;
}

// A value-taking row with no value name is spelled by its choices: --format gives
// "text|json|sarif|github".
std::string value_name(const OptionRow& row) {
    return takes_value(row) && row.value.empty() ? joined_choices(row, "|") : std::string(row.value);
}

// "--output PATH|-" for a value-taking row; a flag is its name alone.
std::string spelled(const OptionRow& row) {
    std::string out(row.name);
    if (takes_value(row)) out.append(" ").append(value_name(row));
    return out;
}

// An option that would take the line past the usage width goes on the next line, under
// the operands.
std::string synopsis(const CommandRow& command, bool wrapped) {
    // 17 is the length of "usage: kerno-lum ", and continued usage lines are indented to the same
    // column.
    constexpr std::size_t prefix = 17;  // "usage: kerno-lum " and the lines below it
    constexpr std::size_t width = 120;
    // Wrapped lines start under the operands: for show, 17 + 4 + 1 gives column 22.
    const std::size_t indent = prefix + command.name.size() + 1;
    std::string out(command.name);
    out.append(" ").append(command.operands);
    std::size_t line = prefix + out.size();
    for (const OptionRow& row : options) {
        // Global rows are skipped: whole_usage shows "kerno-lum COMMAND --help" on a line of its
        // own.
        if (!takes_option(command, row) || is_global(row)) continue;
        const std::string item = "[" + spelled(row) + "]" + (row.kind == OptionKind::texts ? "..." : "");
        // The test counts the space before the item. Without wrapping every option stays on one
        // line, whatever its width.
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
    // The text column starts at 25. "  --jobs N" is 10 wide and gets 15 spaces. "--format
    // text|json|sarif|github" is 31 wide and so puts its text on the next line, indented 25.
    constexpr std::size_t width = 25;  // the option column, with its indent
    const std::string option = spelled(row);
    out.append("  ").append(option);
    // An option too long for the column has its text on the next line.
    if (2 + option.size() < width) out.append(width - 2 - option.size(), ' ');
    else out.append("\n").append(width, ' ');
    // Each newline inside the help text is followed by the indent, so the text's later lines stay
    // in its column.
    for (const char ch : row.help) {
        out += ch;
        if (ch == '\n') out.append(width, ' ');
    }
    out += '\n';
}

// The help lines of the options that command lists (every command's: none given).
void append_options(std::string& out, const CommandRow* command) {
    // Global rows are left out: the help names them elsewhere.
    for (const OptionRow& row : options)
        if (!is_global(row) && (!command || takes_option(*command, row))) append_option(out, row);
}

// The edit distance of two words: insertions, deletions, substitutions and swaps of two
// neighbours, each one edit (Damerau-Levenshtein, optimal string alignment).
std::size_t edit_distance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b. Row 0 and
    // column 0 count pure insertions and deletions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of two neighbours costs one edit: "lsit" against "list" gives 1, not 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// " (did you mean X?)" with the words nearest to word, when they are near enough to be a
// slip of it: at most two edits, and fewer than its letters (dashes aside); empty otherwise.
std::string did_you_mean(std::string_view word, const std::vector<std::string>& words) {
    // Leading dashes do not count as letters: "--jsn" has 3 letters. An all-dash word has none,
    // since find_first_not_of returns npos and the min caps it at the size.
    const std::size_t letters = word.size() - std::min(word.find_first_not_of('-'), word.size());
    // The limit is two edits and below the letter count: "--jsn" allows 2, and "-x" allows 0, so
    // it gets no suggestion.
    std::size_t best = std::min<std::size_t>(2, letters ? letters - 1 : 0);
    std::vector<std::string> nearest;
    for (const std::string& candidate : words) {
        // Words whose lengths differ by more than two are further apart than any slip (and
        // an argument of any length costs no table of its size).
        if (word.size() > candidate.size() + 2 || candidate.size() > word.size() + 2) continue;
        const std::size_t distance = edit_distance(word, candidate);
        // An exact match is no slip, so it is skipped.
        if (distance > best || distance == 0) continue;
        // A closer word drops every farther one, and words at the same distance are all kept:
        // "--jsno" against "--json" is one swap, giving " (did you mean --json?)".
        if (distance < best) nearest.clear();
        best = distance;
        if (std::find(nearest.begin(), nearest.end(), candidate) == nearest.end()) nearest.push_back(candidate);
    }
    return nearest.empty() ? std::string() : " (did you mean " + listed(nearest) + "?)";
}

// What the arguments say once all are read: the projects a command needs, and the options
// that do not go together.
std::string check_combination(const Options& o) {
    // The checks run in this order and the first failure is returned, so one message is printed
    // per call.
    const CommandRow& command = *o.command;
    if (o.projects.size() < command.min_projects) return std::string(command.name) + " needs " + std::string(command.needs);
    if (o.output && o.projects.size() > 1) return "--output takes one PROJECT only";
    if (o.strict && command.id == CommandId::convert && !o.check) return "--strict needs --check with convert";
    // Standard input can be read once, by one project at a time.
    const auto stdin_uses = std::count(o.projects.begin(), o.projects.end(), "-");
    // Each "-" is a separate read of the same standard input, which can be consumed once.
    if (stdin_uses > 1) return "standard input (-) can be read only once";
    if (stdin_uses == 1 && o.jobs) return "--jobs does not go with standard input (-)";
    // A project read from standard input has no file path beside which convert could write its
    // script.
    if (stdin_uses == 1 && command.id == CommandId::convert && !o.output)
        return "a project from standard input (-) needs --output";
    return {};
}

// Reads the option args[i] ("--name", "--name=value" or "-h") and, when it takes one, its
// value (moving i past it) into o; returns a problem, or empty.
std::string parse_option(const std::vector<std::string>& args, std::size_t& i, Options& o) {
    // This is called only for words of at least two characters that start with '-' and are not
    // "--".
    const std::string& word = args[i];
    // "--name=value" carries its value; "-" alone is a PROJECT (standard input).
    const std::size_t eq = word.starts_with("--") ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, eq);
    const OptionRow* row = find_option(name);
    // An option that exists but that this command does not take gets the same message as a
    // misspelt one. Suggestions come only from the command's own options: "unknown option for
    // show: --jsn (did you mean --json?)".
    if (!row || !takes_option(*o.command, *row)) {
        std::vector<std::string> taken;
        for (const OptionRow& r : options)
            if (takes_option(*o.command, r)) taken.emplace_back(r.name);
        return "unknown option for " + std::string(o.command->name) + ": " + name + did_you_mean(name, taken);
    }
    // Only --help gets here, being the one global row with command bits. It must be the only word
    // after the command, so "show --help" is accepted and "show x --help" is refused.
    if (is_global(*row) && args.size() != 2) return word + " takes no other arguments";
    std::string value;
    if (eq != std::string::npos) {
        // "--check=yes" is refused: a flag carries no value.
        if (!takes_value(*row)) return name + " takes no value";
        value = word.substr(eq + 1);
    } else if (takes_value(*row)) {
        if (i + 1 >= args.size()) return word + " needs a value";
        // The next argument is taken as the value whatever it is, so "--output -" names standard
        // output and "--output --json" writes to a file named "--json".
        value = args[++i];
    }
    return take(*row, value, o);
}

}  // namespace

// Views of the two tables, for code outside this file that walks them.
std::span<const CommandRow> command_table() { return commands; }
std::span<const OptionRow> option_table() { return options; }

// Exact, case-sensitive names only; a slip is suggested later by unknown_command.
const CommandRow* find_command(std::string_view name) {
    for (const CommandRow& row : commands)
        if (row.name == name) return &row;
    return nullptr;
}

// Candidates are the command names and the global options, since either may stand first: "conver"
// gives " (did you mean convert?)".
std::string unknown_command(const std::string& word) {
    std::vector<std::string> words;
    for (const CommandRow& row : commands) words.emplace_back(row.name);
    for (const OptionRow& row : options)
        if (is_global(row)) words.emplace_back(row.name);
    return "unknown command: " + word + did_you_mean(word, words);
}

// GLOBAL is not a command's bit, so --version and --generate are never taken by a command.
bool takes_option(const CommandRow& command, const OptionRow& option) {
    return (option.commands & command_bit(command.id)) != 0;
}

// o.command must already be set. args[0] is the command's name, so reading starts at 1.
std::string parse_options(const std::vector<std::string>& args, Options& o) {
    const CommandRow& command = *o.command;
    bool options_ended = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        // A single "-" is under two characters and so counts as a project. After "--", every word
        // does, so "show -- -x.lum" names the file "-x.lum".
        if (options_ended || word.size() < 2 || word[0] != '-') {  // "-" too: standard input
            // The first argument past the limit is refused: "show a b" fails at "b", while convert
            // and check, with a limit of 0, take any number.
            if (command.max_projects != 0 && o.projects.size() >= command.max_projects)
                return "unexpected argument: " + word;
            o.projects.push_back(word);
        } else if (word == "--") {
            options_ended = true;
        } else if (std::string problem = parse_option(args, i, o); !problem.empty()) {
            return problem;
        }
    }
    // With --help the project count is not checked, so "convert --help" prints the usage without
    // naming a project.
    return o.help ? std::string() : check_combination(o);
}

// A value-taking global row also matches its "--name=value" form. The name must be followed by
// '=', so "--generatex" does not match, and "--help=x" does not either, because --help is a flag.
const OptionRow* find_global(std::string_view word) {
    for (const OptionRow& row : options) {
        if (!is_global(row)) continue;
        if (word == row.name || (!row.short_name.empty() && word == row.short_name)) return &row;
        if (takes_value(row) && word.starts_with(row.name) && word.substr(row.name.size()).starts_with("="))
            return &row;
    }
    return nullptr;
}

// The caller must have found args[0] with find_global: the row is dereferenced unchecked.
std::string parse_global(const std::vector<std::string>& args, Options& o) {
    const std::string& word = args[0];
    const OptionRow& row = *find_global(word);
    // A flag stores true through take, whose empty-value test applies only to rows that take a
    // value.
    if (!takes_value(row)) return args.size() > 1 ? word + " takes no other arguments" : take(row, "", o);
    const bool joined = word.size() > row.name.size();  // "--generate=man"
    // "--generate=man" gives "man", and "--generate man" the next argument; a missing one gives
    // "".
    const std::string value = joined ? word.substr(row.name.size() + 1) : args.size() > 1 ? args[1] : "";
    // Anything but exactly one non-empty value is refused, such as "--generate", "--generate=" or
    // "--generate man extra": "--generate takes one KIND: man, complete-bash, ... or
    // complete-powershell".
    if (args.size() != (joined ? 1u : 2u) || value.empty())
        return std::string(row.name) + " takes one " + std::string(row.value) + ": " + listed(choice_words(row));
    return take(row, value, o);
}

// Kind::none gives the empty text that callers read as no problem.
std::string setting_message(const SettingProblem& problem) {
    using Kind = SettingProblem::Kind;
    switch (problem.kind) {
    case Kind::none: return {};
    case Kind::not_an_assignment: return "--set needs FIELD=VALUE, not " + problem.name;
    case Kind::unknown_field: return "--set: unknown field: " + problem.name;
    case Kind::fixed_field: return "--set: " + problem.name + " cannot be set";
    case Kind::bad_value: return "--set " + problem.name + ": " + problem.detail;
    }
    // Reached only by a kind value outside the listed enumerators.
    return {};
}

// A global row that commands also take (--help) is added to after_command too. Each global row
// then goes to exactly one of with_value and flags.
GlobalUsage global_usage() {
    GlobalUsage usage;
    for (const OptionRow& row : options) {
        if (!is_global(row)) continue;
        if (row.commands != GLOBAL) usage.after_command.push_back(&row);
        (takes_value(row) ? usage.with_value : usage.flags).push_back(&row);
    }
    return usage;
}

std::string whole_usage() {
    std::string out;
    for (const CommandRow& c : commands)
        out.append(out.empty() ? "usage: " : "       ").append("kerno-lum ").append(synopsis(c)).append("\n");
    const GlobalUsage global = global_usage();
    // Each global option that commands also take gets its own "kerno-lum COMMAND --help" line.
    for (const OptionRow* row : global.after_command) out.append("       kerno-lum COMMAND ").append(row->name) += '\n';
    out += "       kerno-lum ";
    // The global flags share one line, " | " between them: "kerno-lum --help | --version". Short
    // names are not shown.
    for (const OptionRow* row : global.flags) out.append(row == global.flags[0] ? "" : " | ").append(row->name);
    out += '\n';
    // Value-taking globals list their choices: "kerno-lum --generate man|complete-bash|...".
    for (const OptionRow* row : global.with_value) {
        out.append("       kerno-lum ").append(row->name).append(" ");
        out.append(joined_choices(*row, "|")) += '\n';
    }
    out += "\"--\" ends the options: kerno-lum show -- -x.lum\n";
    return out;
}

// The full help: the usage lines, a summary line per command, the notes on PROJECT, every
// non-global option, then exit status and environment.
std::string whole_help() {
    std::string out = whole_usage();
    for (const CommandRow& c : commands) out.append("\n").append(c.name).append(": ").append(c.about);
    out += "\nPROJECT is a .lum file; without the extension, \".lum\" is appended (the path as typed is\n"
           "read when only it exists); \"-\" reads the project from standard input, once a call.\n"
           "Every option that takes a value also takes it as --option=value.\n";
    append_options(out, nullptr);
    out += "\nExit status: 0 success; 1 a refused project, a failed write or a check error (with\n"
           "--strict, a warning too; with several projects the worst of them; the others still\n"
           "run); 2 a usage error (nothing is done). diff: 0 the same, 1 different, 2 a refused\n"
           "file, a failed write or a usage error.\n"
           "\nEnvironment: NO_COLOR, set and not empty, and TERM=dumb turn colour off (as --color\n"
           "never). GITHUB_STEP_SUMMARY names the file that check --format github appends a\n"
           "Markdown table of its findings to. In an Azure Pipelines build (TF_BUILD=True) check\n"
           "--format sarif names the build in the run's automationDetails.\n"
           "--generate writes the man page or a shell's completion script to standard output.\n";
    return out;
}

// One command's help: its synopsis, its text and only the options that it takes, globals aside.
std::string command_usage(const CommandRow& command) {
    std::string out = "usage: kerno-lum ";
    out.append(synopsis(command)).append("\n").append(command.about);
    append_options(out, &command);
    return out;
}

}  // namespace kerno
