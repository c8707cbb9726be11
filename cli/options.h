// kerno-lum's command table and option table, the parser that looks arguments up in them,
// and the help texts made by walking them. Every flag is a row of the option table, the
// global ones (--help, --version, --generate) too.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/kerno_lum.h"
#include "cli/output_pieces.h"
#include "export/field_text.h"

namespace kerno {

enum class CommandId { convert, show, copy_list, check, diff };

// A set of commands, one bit each; GLOBAL for the rows that apply with no command.
using CommandSet = unsigned;
constexpr CommandSet command_bit(CommandId c) { return 1u << static_cast<unsigned>(c); }
constexpr CommandSet GLOBAL = 1u << 31;

struct CommandRow;
struct Call;

// The values of --color, in the order of its choices.
enum class ColorMode { automatic, always, never };
// The texts that --generate writes, in the order of its choices.
enum class GenerateKind { man, complete_bash, complete_zsh, complete_fish, complete_powershell };

// What the arguments asked for. Values are as given (UTF-8) until a command uses them.
struct Options {
    const CommandRow* command = nullptr;  // none for a global option
    std::vector<std::string> projects;    // in the order given
    std::optional<std::string> apk_folder;
    std::optional<std::string> program_folder;
    std::optional<std::string> output;
    std::optional<unsigned> codepage;
    std::optional<unsigned> jobs;  // unset: the number of processors
    std::vector<std::string> set_args;  // "FIELD=VALUE" as given, in order
    std::optional<ColorMode> color;
    Format format = Format::text;       // --json is --format json; the last one given wins
    bool strict = false;                // warnings fail too
    bool check = false;                 // convert: check first, write nothing on a failure
    bool show_secrets = false;
    bool no_sync = false;
    bool help = false;
    bool version = false;
    std::optional<GenerateKind> generate;
};

// What a row takes: nothing, a text, a whole number from 1, a text each time it is given
// ("[--set FIELD=VALUE]..."), or one of its choices.
enum class OptionKind { flag, text, number, texts, choice };

// The member of Options that a row sets.
using OptionField =
    std::variant<bool Options::*, std::optional<std::string> Options::*, std::optional<unsigned> Options::*,
                 std::vector<std::string> Options::*, Format Options::*, std::optional<ColorMode> Options::*,
                 std::optional<GenerateKind> Options::*>;

// The values a row offers: words (a choice's, in the order of its enum), or numbers (the
// code pages that --codepage completes to; it takes others the system knows).
struct Choices {
    std::span<const std::string_view> words;
    std::span<const unsigned> numbers;
};

// What a shell completes as an option's value besides its choices.
enum class ValueKind { none, folder, file, field, count, choices };

// One option: its spelling (and a short one), what it takes, the name of its value in help
// texts (empty for a flag, and for a choice spelled by its words: "text|json|..."), the
// commands that take it, its help text, the member of Options it sets, its choices, and
// what completes its value. A flag on a choice's member sets the choice `sets` (--json).
// check, where a value needs more than its kind checks, returns a problem or empty. The
// table's order is the order of every synopsis and help list.
struct OptionRow {
    std::string_view name;
    std::string_view short_name;
    OptionKind kind;
    std::string_view value;
    CommandSet commands;
    std::string_view help;
    OptionField field;
    Choices choices;
    unsigned sets = 0;
    ValueKind completes = ValueKind::none;
    std::string (*check)(std::string_view name, const std::string& value) = nullptr;
};

// One command: its name, the projects it reads (between min and max; max 0 for any number)
// as the synopsis names them and as its "needs" message says, a one-line purpose, what its
// --help adds to the synopsis, and its handler.
struct CommandRow {
    CommandId id;
    std::string_view name;
    std::string_view operands;
    std::size_t min_projects, max_projects;
    std::string_view needs;
    std::string_view purpose;
    std::string_view about;
    int (*run)(const Call& call, Sink& out, Sink& err);
};

// A parsed command line with what the platform supplied: the code page in force and the
// --set arguments converted in it.
struct Call {
    const Options& options;
    const CliEnv& env;
    unsigned codepage;
    std::vector<FieldSetting> settings;
    bool color_out = false;  // colour on standard output, and on standard error
    bool color_err = false;
};

std::span<const CommandRow> command_table();
std::span<const OptionRow> option_table();
const CommandRow* find_command(std::string_view name);
// "unknown command: WORD", with the nearest commands or global options when WORD looks like
// a slip of one: "unknown command: shwo (did you mean show?)". Unknown options get the same
// suggestion from the options their command takes.
std::string unknown_command(const std::string& word);
bool takes_option(const CommandRow& command, const OptionRow& option);
// A row that applies with no command (--help, --version, --generate): it stands alone.
bool is_global(const OptionRow& option);
// False for a flag.
bool takes_value(const OptionRow& row);
// The value as help texts name it: "WHEN", or for a choice with no value name its words,
// "text|json|sarif|github"; empty for a flag.
std::string value_name(const OptionRow& row);
// "--name VALUE" as help lists the option.
std::string spelled(const OptionRow& row);
// The row's choices as words, in order (the code pages as numbers).
std::vector<std::string> choice_words(const OptionRow& row);
// The choices with `between` between them: "text|json|sarif|github".
std::string joined_choices(const OptionRow& row, std::string_view between);

// Reads the arguments after the command name into o (o.command already set); returns a
// problem, or empty. "--name=value" is "--name value"; after "--" every argument is a
// PROJECT; "-" is standard input.
std::string parse_options(const std::vector<std::string>& args, Options& o);

// The global row that a first argument is ("--help", "-h", "--generate", "--generate=man"),
// or none.
const OptionRow* find_global(std::string_view word);
// Reads a call of a global row (args[0], which find_global finds) into o; returns a problem,
// or empty. It takes no other argument but its value.
std::string parse_global(const std::vector<std::string>& args, Options& o);

// kerno-lum's message for a --set that cannot be taken.
std::string setting_message(const SettingProblem& problem);

// "convert PROJECT... [--apk-folder TEXT] ...", on lines that fit the usage's width when
// wrapped, otherwise on one line.
std::string synopsis(const CommandRow& command, bool wrapped = true);

// The global rows as the usage lines name them: those that also follow a COMMAND
// ("COMMAND --help"), the flags ("--help | --version") and those with a value
// ("--generate KIND"), each in table order.
struct GlobalUsage {
    std::vector<const OptionRow*> after_command, flags, with_value;
};
GlobalUsage global_usage();

// The usage lines of every command, "kerno-lum --help", and "kerno-lum COMMAND --help".
std::string whole_usage();
std::string whole_help();
std::string command_usage(const CommandRow& command);

}  // namespace kerno
