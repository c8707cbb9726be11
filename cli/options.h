// kerno-lum's command table and option table, the parser that looks arguments up in them,
// and the help texts made by walking them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/kerno_lum.h"
#include "cli/printers.h"
#include "export/field_text.h"

namespace kerno {

enum class CommandId { convert, show, copy_list, check, diff };

// A set of commands, one bit each.
using CommandSet = unsigned;
constexpr CommandSet command_bit(CommandId c) { return 1u << static_cast<unsigned>(c); }

struct CommandRow;
struct Call;

enum class ColorMode { automatic, always, never };

// What the arguments asked for. Values are as given (UTF-8) until a command uses them.
struct Options {
    const CommandRow* command = nullptr;
    std::vector<std::string> projects;  // in the order given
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
};

// What a shell completes as an option's value.
enum class ValueKind { none, folder, file, codepage, field, color, format, count };

// One option: its spelling, the name of its value in help texts (empty for a flag), the
// commands that take it, its help text, how its value is stored (returns a problem, or
// empty) and what completes it. The table's order is the order of every synopsis and help
// list.
struct OptionRow {
    std::string_view name;
    std::string_view value;
    bool repeatable;  // may be given more than once: "[--set FIELD=VALUE]..."
    CommandSet commands;
    std::string_view help;
    std::string (*take)(Options& o, const std::string& value);
    ValueKind completes;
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
bool takes_option(const CommandRow& command, const OptionRow& option);

// Reads the arguments after the command name into o (o.command already set); returns a
// problem, or empty. "--name=value" is "--name value"; after "--" every argument is a
// PROJECT; "-" is standard input.
std::string parse_options(const std::vector<std::string>& args, Options& o);

// The kinds of text that --generate writes, in the order --help lists them.
inline constexpr std::string_view GENERATE_KINDS[] = {"man", "complete-bash", "complete-zsh", "complete-fish",
                                                      "complete-powershell"};
// The values of --color.
inline constexpr std::string_view COLOR_VALUES[] = {"auto", "always", "never"};

// kerno-lum's message for a --set that cannot be taken.
std::string setting_message(const SettingProblem& problem);

// "convert PROJECT... [--apk-folder TEXT] ...", on lines that fit the usage's width when
// wrapped, otherwise on one line.
std::string synopsis(const CommandRow& command, bool wrapped = true);
// "--name VALUE" as help lists the option.
std::string spelled(const OptionRow& row);

// The usage lines of every command, "kerno-lum --help", and "kerno-lum COMMAND --help".
std::string whole_usage();
std::string whole_help();
std::string command_usage(const CommandRow& command);

}  // namespace kerno
