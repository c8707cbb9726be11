// The man page and the bash, zsh, fish and PowerShell completions, walked from the tables.
#include "cli/generate.h"

#include <vector>

#include "cli/options.h"
#include "project/project.h"
#include "project/text.h"
#include "version.h"

namespace kerno {
namespace {

// ---- what completes what ---------------------------------------------------------

// The options a command takes (its --help too), in table order.
std::vector<std::string> command_options(const CommandRow& command) {
    std::vector<std::string> names;
    for (const OptionRow& row : option_table())
        if (takes_option(command, row)) names.emplace_back(row.name);
    return names;
}

// The commands that take an option.
std::vector<std::string> takers(const OptionRow& row) {
    std::vector<std::string> names;
    for (const CommandRow& c : command_table())
        if (takes_option(c, row)) names.emplace_back(c.name);
    return names;
}

// What the first argument completes to: the commands and the global options.
std::vector<std::string> first_words() {
    std::vector<std::string> words;
    for (const CommandRow& c : command_table()) words.emplace_back(c.name);
    for (const OptionRow& row : option_table())
        if (is_global(row)) words.emplace_back(row.name);
    return words;
}

// The words an option's value completes to: the field names of --set, or its choices.
std::vector<std::string> value_words(const OptionRow& row) {
    if (row.completes != ValueKind::field) return choice_words(row);
    std::vector<std::string> words;
    for (const FieldInfo& f : field_table) words.push_back(std::string(f.name) + "=");
    return words;
}

std::string joined(const std::vector<std::string>& words, std::string_view between = " ") {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out.append(between);
        out.append(w);
    }
    return out;
}

// A help text on one line: its line breaks as spaces.
std::string one_line(std::string_view text) {
    std::string out;
    for (const char ch : text) out += ch == '\n' ? ' ' : ch;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Text inside single quotes, a ' in it written as quote_as: '\'' in a POSIX shell or fish,
// '' in PowerShell.
std::string quoted(std::string_view text, std::string_view quote_as) {
    std::string out = "'";
    for (const char ch : text) ch == '\'' ? out.append(quote_as) : out.append(1, ch);
    return out + "'";
}
std::string single_quoted(std::string_view text) { return quoted(text, "'\\''"); }
std::string ps_quoted(std::string_view text) { return quoted(text, "''"); }

// The words quoted one by one, with between between them.
std::string each_quoted(const std::vector<std::string>& words, std::string (*quote)(std::string_view),
                        std::string_view between) {
    std::string out;
    for (const std::string& word : words) out.append(out.empty() ? "" : between).append(quote(word));
    return out;
}

// ---- man page --------------------------------------------------------------------

// Text for a roff text line: backslashes and hyphens escaped, a leading control character
// made harmless.
std::string roff(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        if (ch == '\\') out.append("\\e");
        else if (ch == '-') out.append("\\-");
        else out += ch;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// "\fB--name\fR", "\fIVALUE\fR": bold and italic words.
std::string bold(std::string_view text) { return "\\fB" + roff(text) + "\\fR"; }
std::string italic(std::string_view text) { return "\\fI" + roff(text) + "\\fR"; }

std::string man_synopsis() {
    const std::string program = bold("kerno-lum") + " ";
    std::string page = ".SH SYNOPSIS\n.nf\n";
    for (const CommandRow& c : command_table()) page += program + roff(synopsis(c, false)) + "\n";
    const GlobalUsage global = global_usage();
    for (const OptionRow* row : global.after_command) page += program + italic("COMMAND") + " " + bold(row->name) + "\n";
    page += program;
    for (const OptionRow* row : global.flags) page += (row == global.flags[0] ? "" : " | ") + bold(row->name);
    page += "\n";
    for (const OptionRow* row : global.with_value) page += program + bold(row->name) + " " + italic(row->value) + "\n";
    return page + ".fi\n";
}

// An option as a tagged paragraph: its spellings and value, its help, the words a named
// value takes and the commands that take it.
std::string man_option(const OptionRow& row) {
    std::string page = ".TP\n" + bold(row.name);
    if (!row.short_name.empty()) page += ", " + bold(row.short_name);
    if (takes_value(row)) page += " " + italic(value_name(row));
    page += "\n" + roff(one_line(row.help)) + ".";
    if (row.kind == OptionKind::choice && !row.value.empty())
        page += " " + roff(std::string(row.value) + ": " + joined(choice_words(row), ", ")) + ".";
    if (!is_global(row)) page += " " + roff("Commands: " + joined(takers(row), ", ")) + ".";
    return page + "\n";
}

std::string man_page() {
    std::string page;
    page += ".TH KERNO\\-LUM 1 \"\" \"kerno\\-lum " KERNO_VERSION "\" \"User Commands\"\n";
    page += ".SH NAME\n";
    page += "kerno\\-lum \\- convert, show, check and compare Kerno APK project files\n";
    page += man_synopsis();
    page += ".SH DESCRIPTION\n";
    page += "\\fBkerno\\-lum\\fR reads the binary project files (.lum) of the Kerno APK packager: it writes their\n"
         "build scripts for the plexapk build tool, prints their fields, their resource copy lists and what\n"
         "would make their build fail, and compares two of them.\n";
    page += ".PP\n" + roff("PROJECT is a .lum file; without the extension, \".lum\" is appended (a path as typed is read "
                        "when only it exists). \"-\" reads the project from standard input, once per call. Every "
                        "option that takes a value also takes it as --option=value; \"--\" ends the options.") +
         "\n";
    page += ".SH COMMANDS\n";
    for (const CommandRow& c : command_table())
        page += ".TP\n\\fB" + roff(c.name) + "\\fR " + roff(c.operands) + "\n" + roff(one_line(c.about)) + "\n";
    page += ".SH OPTIONS\n";
    for (const OptionRow& row : option_table()) page += man_option(row);
    page += ".SH EXIT STATUS\n";
    page += ".TP\n.B 0\nSuccess; for diff, the projects are the same.\n";
    page += ".TP\n.B 1\n" + roff("A refused project, a failed write or an error found by check (with several projects the "
                             "worst of them; the others still run); for diff, the projects differ.") +
         "\n";
    page += ".TP\n.B 2\n" + roff("A usage error (nothing is done); for diff, also a refused project or a failed write.") + "\n";
    page += ".SH ENVIRONMENT\n";
    page += ".TP\n.B NO_COLOR\n" +
         roff("Set to any non-empty value, no colour is written (as with --color never); --color always still "
              "colours.") +
         "\n";
    page += ".TP\n.B TERM\n" + roff("Set to dumb, no colour is written either; --color always still colours.") + "\n";
    page += ".TP\n.B GITHUB_STEP_SUMMARY\n" +
         roff("The file that check --format github appends a Markdown table of its findings to (a heading, the "
              "counts, one row a finding); a summary that cannot be written fails the call.") +
         "\n";
    page += ".TP\n.B TF_BUILD\n" +
         roff("Set to True, as in an Azure Pipelines build, check --format sarif names the build in the run's "
              "automationDetails (its id under azuredevops/pipeline/build/ and its properties), from the "
              "pipeline's variables.") +
         "\n";
    page += ".SH EXAMPLES\n.nf\n";
    page += roff("kerno-lum convert game.lum --apk-folder /srv/apk") + "\n";
    page += roff("kerno-lum check --json *.lum") + "\n";
    page += roff("kerno-lum show - < game.lum") + "\n";
    page += ".fi\n";
    return page;
}

// ---- bash ------------------------------------------------------------------------

// What bash completes after an option that takes a value.
std::string bash_value(const OptionRow& row) {
    const std::string words = single_quoted(joined(value_words(row)));
    switch (row.completes) {
    case ValueKind::folder: return "_kerno_lum_paths folders \"$cur\"";
    case ValueKind::file: return "_kerno_lum_paths files \"$cur\"";
    case ValueKind::field: return "compopt -o nospace 2>/dev/null; COMPREPLY=($(compgen -W " + words + " -- \"$cur\"))";
    case ValueKind::choices: return "COMPREPLY=($(compgen -W " + words + " -- \"$cur\"))";
    default: return "COMPREPLY=()";
    }
}

// The paths that begin with a word as typed: one a line into COMPREPLY, so that no name is
// split at a space or expanded as a pattern. With -o filenames readline quotes what it
// inserts and ends a folder with "/" and no space, so that completion goes on inside it.
// compgen takes the word as typed, as it removes the word's quoting itself during a
// completion, less a quote still open at its end: readline completes the text after that
// quote, so the word's text before it (lead, unquoted) is taken off each name.
constexpr std::string_view bash_paths = R"(_kerno_lum_paths() {
    local word=$2 text= lead= open= at=-1 i ch
    # A quote still open at the end: readline completes what follows it.
    for ((i = 0; i < ${#word}; i++)); do
        ch=${word:i:1}
        case $open$ch in
            \\ | \"\\) text+=${word:i+1:1}; ((i++)) ;;
            \' | \") open=$ch lead=$text at=$i ;;
            \'\' | \"\") open= ;;
            *) text+=$ch ;;
        esac
    done
    if [[ -n $open ]]; then word=${word:0:at}${word:at+1}; else lead=; fi
    compopt -o filenames 2>/dev/null
    case $1 in
        folders) mapfile -t COMPREPLY < <(compgen -d -- "$word") ;;
        files) mapfile -t COMPREPLY < <(compgen -f -- "$word") ;;
        # Project files, and folders to look into.
        projects) mapfile -t COMPREPLY < <(compgen -f -X '!*.[lL][uU][mM]' -- "$word"; compgen -d -- "$word") ;;
    esac
    if [[ -n $lead ]]; then COMPREPLY=("${COMPREPLY[@]#"$lead"}"); fi
}
)";

std::string bash_completion() {
    std::string script;
    script += "# bash completion for kerno-lum (kerno-lum --generate complete-bash)\n";
    script += bash_paths;
    script += "_kerno_lum() {\n";
    script += "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n";
    script += "    # \"--option=value\": bash splits the word at \"=\".\n";
    script += "    if [[ $cur == = ]]; then cur=; fi\n";
    script += "    if [[ $prev == = && $COMP_CWORD -ge 2 ]]; then prev=${COMP_WORDS[COMP_CWORD-2]}; fi\n";
    script += "    if [[ $COMP_CWORD -eq 1 ]]; then\n";
    script += "        COMPREPLY=($(compgen -W " + single_quoted(joined(first_words())) + " -- \"$cur\"))\n";
    script += "        return\n    fi\n";
    script += "    case $prev in\n";
    for (const OptionRow& row : option_table())
        if (takes_value(row)) script += "        " + std::string(row.name) + ") " + bash_value(row) + "; return ;;\n";
    script += "    esac\n";
    script += "    local options\n";
    script += "    case ${COMP_WORDS[1]} in\n";
    for (const CommandRow& c : command_table())
        script += "        " + std::string(c.name) + ") options=" + single_quoted(joined(command_options(c))) + " ;;\n";
    script += "        *) return ;;\n";
    script += "    esac\n";
    script += "    if [[ $cur == -?* ]]; then\n";
    script += "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n";
    script += "        return\n    fi\n";
    script += "    _kerno_lum_paths projects \"$cur\"\n";
    script += "}\n";
    script += "complete -F _kerno_lum kerno-lum kerno-lum.exe\n";
    return script;
}

// ---- zsh -------------------------------------------------------------------------

// A zsh array of single-quoted words.
std::string zsh_words(const std::vector<std::string>& words) { return "(" + each_quoted(words, single_quoted, " ") + ")"; }

// What zsh completes after an option that takes a value.
std::string zsh_value(const OptionRow& row) {
    switch (row.completes) {
    case ValueKind::folder: return "_files -/";
    case ValueKind::file: return "_files";
    case ValueKind::field: return "compadd -S '' -- " + joined(value_words(row));
    case ValueKind::choices: return "compadd -- " + joined(value_words(row));
    default: return ":";
    }
}

std::string zsh_completion() {
    std::string script;
    script += "#compdef kerno-lum kerno-lum.exe\n";
    script += "# zsh completion for kerno-lum (kerno-lum --generate complete-zsh)\n";
    script += "_kerno_lum() {\n";
    script += "    local -a commands options\n";
    std::vector<std::string> described, globals;
    for (const CommandRow& c : command_table()) described.push_back(std::string(c.name) + ":" + std::string(c.purpose));
    for (const OptionRow& row : option_table())
        if (is_global(row)) globals.emplace_back(row.name);
    script += "    commands=" + zsh_words(described) + "\n";
    script += "    if (( CURRENT == 2 )); then\n";
    script += "        _describe -t commands 'kerno-lum command' commands\n";
    script += "        compadd -- " + joined(globals) + "\n";
    script += "        return\n    fi\n";
    script += "    local prev=${words[CURRENT-1]} joined=\n";
    script += "    # \"--option=value\": the value is completed after the \"=\".\n";
    script += "    if [[ $PREFIX == --*=* ]]; then prev=${PREFIX%%=*}; joined=1; compset -P \"$prev=\"; fi\n";
    script += "    case $prev in\n";
    for (const OptionRow& row : option_table())
        if (takes_value(row)) script += "        " + std::string(row.name) + ") " + zsh_value(row) + "; return ;;\n";
    script += "    esac\n";
    script += "    if [[ -n $joined ]]; then return; fi\n";
    script += "    case ${words[2]} in\n";
    for (const CommandRow& c : command_table())
        script += "        " + std::string(c.name) + ") options=" + zsh_words(command_options(c)) + " ;;\n";
    script += "        *) return ;;\n";
    script += "    esac\n";
    script += "    if [[ $PREFIX == -* ]]; then\n";
    script += "        compadd -- $options\n";
    script += "        return\n    fi\n";
    script += "    _files -g '*.(#i)lum(-.)'\n";
    script += "}\n";
    script += "if [[ ${funcstack[1]} == _kerno-lum ]]; then\n";
    script += "    _kerno_lum \"$@\"\n";
    script += "else\n";
    script += "    compdef _kerno_lum kerno-lum kerno-lum.exe\n";
    script += "fi\n";
    return script;
}

// ---- fish ------------------------------------------------------------------------

// One option's line: when it applies (after one of its commands; a global one first), its
// spellings, what completes its value, and its help up to the first pause.
std::string fish_option(const OptionRow& row) {
    std::string line = "complete -c kerno-lum";
    if (!is_global(row)) line += " -n " + single_quoted("__fish_seen_subcommand_from " + joined(takers(row)));
    else if (row.commands == GLOBAL) line += " -n __fish_use_subcommand";
    if (!row.short_name.empty()) line += " -s " + std::string(row.short_name.substr(1));
    line += " -l " + std::string(row.name.substr(2));
    switch (row.completes) {
    case ValueKind::folder: line += " -x -a '(__fish_complete_directories)'"; break;
    case ValueKind::file: line += " -r -F"; break;
    case ValueKind::field:
    case ValueKind::choices: line += " -x -a " + single_quoted(joined(value_words(row))); break;
    case ValueKind::count: line += " -x"; break;
    case ValueKind::none: break;
    }
    const std::string help = one_line(row.help);
    return line + " -d " + single_quoted(help.substr(0, help.find_first_of(";(,"))) + "\n";
}

std::string fish_completion() {
    std::string script;
    script += "# fish completion for kerno-lum (kerno-lum --generate complete-fish)\n";
    script += "complete -c kerno-lum -f\n";
    std::vector<std::string> names;
    for (const CommandRow& c : command_table()) names.emplace_back(c.name);
    for (const CommandRow& c : command_table())
        script += "complete -c kerno-lum -n __fish_use_subcommand -a " + std::string(c.name) + " -d " +
                  single_quoted(c.purpose) + "\n";
    for (const OptionRow& row : option_table()) script += fish_option(row);
    // fish's helper offers the other files after the .lum ones: they are left out.
    script += "# Project files (.lum, in any case) and folders to look into.\n";
    script += "function __kerno_lum_projects\n";
    script += "    __fish_complete_suffix .lum | string match -ri -- '^[^\\t]*(\\.lum|/)(\\t|$)'\n";
    script += "end\n";
    script += "complete -c kerno-lum -n " + single_quoted("__fish_seen_subcommand_from " + joined(names)) +
              " -k -a '(__kerno_lum_projects)'\n";
    return script;
}

// ---- PowerShell ------------------------------------------------------------------

// A PowerShell array of quoted words.
std::string ps_array(const std::vector<std::string>& words) { return "@(" + each_quoted(words, ps_quoted, ", ") + ")"; }

// What PowerShell completes after an option that takes a value.
std::string ps_value(const OptionRow& row) {
    switch (row.completes) {
    case ValueKind::folder: return "$paths = 'folders'";
    case ValueKind::file: return "$paths = 'files'";
    case ValueKind::field:
    case ValueKind::choices: return "$candidates = " + ps_array(value_words(row));
    default: return "$candidates = @()";
    }
}

// The paths that begin with the word as typed (less its quotes), its wildcard characters
// taken as themselves, with the folder part as typed; quoted for PowerShell where a name
// holds a space or a character PowerShell reads otherwise.
constexpr std::string_view ps_paths =
    "    if ($paths) {\n"
    "        $typed = $wordToComplete.Trim([char]39, [char]34)\n"
    "        $folder = $typed.Substring(0, $typed.LastIndexOfAny([char[]]'/\\') + 1)\n"
    "        $pattern = [System.Management.Automation.WildcardPattern]::Escape($typed) + '*'\n"
    "        Get-ChildItem -Path $pattern -ErrorAction SilentlyContinue |\n"
    "            Where-Object { $_.PSIsContainer -or $paths -eq 'files' -or\n"
    "                ($paths -eq 'projects' -and $_.Extension -eq '.lum') } |\n"
    "            ForEach-Object {\n"
    "                $path = $folder + $_.Name\n"
    "                $text = $path\n"
    "                if ($path -match '[\\s''\"`$&@(){}\\[\\];,|<>#]') { $text = \"'\" + ($path -replace \"'\", \"''\") + \"'\" }\n"
    "                [System.Management.Automation.CompletionResult]::new($text, $path, 'ProviderItem', $path)\n"
    "            }\n"
    "        return\n"
    "    }\n";

std::string powershell_completion() {
    std::string script;
    script += "# PowerShell completion for kerno-lum (kerno-lum --generate complete-powershell);\n";
    script += "# load it from your profile: . path\\to\\kerno-lum.ps1\n";
    script += "Register-ArgumentCompleter -Native -CommandName 'kerno-lum', 'kerno-lum.exe' -ScriptBlock {\n";
    script += "    param($wordToComplete, $commandAst, $cursorPosition)\n";
    script += "    $words = @($commandAst.CommandElements | ForEach-Object { $_.ToString() })\n";
    script += "    if ($wordToComplete -ne '' -and $words.Count -gt 0) { $words = $words[0..($words.Count - 2)] }\n";
    script += "    $candidates = @()\n";
    script += "    $paths = ''\n";
    script += "    if ($words.Count -le 1) {\n";
    script += "        $candidates = " + ps_array(first_words()) + "\n";
    script += "    } else {\n";
    script += "        switch ($words[-1]) {\n";
    for (const OptionRow& row : option_table())
        if (takes_value(row)) script += "            " + ps_quoted(row.name) + " { " + ps_value(row) + " }\n";
    script += "            default {\n";
    script += "                if ($wordToComplete.StartsWith('-')) {\n";
    script += "                    switch ($words[1]) {\n";
    for (const CommandRow& c : command_table())
        script += "                        " + ps_quoted(c.name) + " { $candidates = " + ps_array(command_options(c)) +
                  " }\n";
    script += "                    }\n";
    script += "                } else { $paths = 'projects' }\n";
    script += "            }\n";
    script += "        }\n";
    script += "    }\n";
    script += ps_paths;
    script += "    $candidates | Where-Object { $_ -like \"$wordToComplete*\" } |\n";
    script += "        ForEach-Object { [System.Management.Automation.CompletionResult]::new($_, $_, 'ParameterValue', $_) }\n";
    script += "}\n";
    return script;
}

}  // namespace

std::string generate_text(GenerateKind kind) {
    switch (kind) {
    case GenerateKind::man: return man_page();
    case GenerateKind::complete_bash: return bash_completion();
    case GenerateKind::complete_zsh: return zsh_completion();
    case GenerateKind::complete_fish: return fish_completion();
    case GenerateKind::complete_powershell: return powershell_completion();
    }
    return {};
}

}  // namespace kerno
