// The man page and the bash, zsh, fish and PowerShell completions, walked from the tables.
#include "cli/generate.h"

#include <vector>

#include "cli/options.h"
#include "cli/printers.h"
#include "project/project.h"
#include "project/text.h"
#include "version.h"

namespace kerno {
namespace {

// ---- what completes what ---------------------------------------------------------

std::vector<std::string> command_options(const CommandRow& command) {
    std::vector<std::string> names;
    for (const OptionRow& row : option_table())
        if (takes_option(command, row)) names.emplace_back(row.name);
    names.emplace_back("--help");
    return names;
}

// The words an option's value completes to; empty for a path or a number.
std::vector<std::string> value_words(ValueKind kind) {
    std::vector<std::string> words;
    switch (kind) {
    case ValueKind::codepage:
        for (const unsigned cp : KNOWN_CODEPAGES) words.push_back(std::to_string(cp));
        break;
    case ValueKind::field:
        for (const FieldInfo& f : field_table) words.push_back(std::string(f.name) + "=");
        break;
    case ValueKind::color:
        for (const std::string_view v : COLOR_VALUES) words.emplace_back(v);
        break;
    case ValueKind::format:
        for (const std::string_view name : format_names()) words.emplace_back(name);
        break;
    default: break;
    }
    return words;
}

std::vector<std::string> generate_words() {
    std::vector<std::string> words;
    for (const std::string_view kind : GENERATE_KINDS) words.emplace_back(kind);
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

// Text inside single quotes of a POSIX shell or fish: ' as '\''.
std::string single_quoted(std::string_view text) {
    std::string out = "'";
    for (const char ch : text) out.append(ch == '\'' ? "'\\''" : std::string(1, ch));
    return out + "'";
}

// Text inside single quotes of PowerShell: ' doubled.
std::string ps_quoted(std::string_view text) {
    std::string out = "'";
    for (const char ch : text) out.append(ch == '\'' ? "''" : std::string(1, ch));
    return out + "'";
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

std::string man_page() {
    std::string m;
    m += ".TH KERNO\\-LUM 1 \"\" \"kerno\\-lum " KERNO_VERSION "\" \"User Commands\"\n";
    m += ".SH NAME\n";
    m += "kerno\\-lum \\- convert, show, check and compare Kerno APK project files\n";
    m += ".SH SYNOPSIS\n.nf\n";
    for (const CommandRow& c : command_table()) m += "\\fBkerno\\-lum\\fR " + roff(synopsis(c, false)) + "\n";
    m += "\\fBkerno\\-lum\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR\n";
    m += "\\fBkerno\\-lum\\fR \\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n";
    m += "\\fBkerno\\-lum\\fR \\fB\\-\\-generate\\fR \\fIKIND\\fR\n";
    m += ".fi\n";
    m += ".SH DESCRIPTION\n";
    m += "\\fBkerno\\-lum\\fR reads the binary project files (.lum) of the Kerno APK packager: it writes their\n"
         "build scripts for the plexapk build tool, prints their fields, their resource copy lists and what\n"
         "would make their build fail, and compares two of them.\n";
    m += ".PP\n" + roff("PROJECT is a .lum file; without the extension, \".lum\" is appended (a path as typed is read "
                        "when only it exists). \"-\" reads the project from standard input, once per call. Every "
                        "option that takes a value also takes it as --option=value; \"--\" ends the options.") +
         "\n";
    m += ".SH COMMANDS\n";
    for (const CommandRow& c : command_table())
        m += ".TP\n\\fB" + roff(c.name) + "\\fR " + roff(c.operands) + "\n" + roff(one_line(c.about)) + "\n";
    m += ".SH OPTIONS\n";
    for (const OptionRow& row : option_table()) {
        m += ".TP\n\\fB" + roff(row.name) + "\\fR";
        if (!row.value.empty()) m += " \\fI" + roff(row.value) + "\\fR";
        std::vector<std::string> takers;
        for (const CommandRow& c : command_table())
            if (takes_option(c, row)) takers.emplace_back(c.name);
        m += "\n" + roff(one_line(row.help)) + ". " + roff("Commands: " + joined(takers, ", ")) + ".\n";
    }
    m += ".TP\n\\fB\\-\\-help\\fR, \\fB\\-h\\fR\nThe usage of every command, or after COMMAND of that command.\n";
    m += ".TP\n\\fB\\-\\-version\\fR\nThe version.\n";
    m += ".TP\n\\fB\\-\\-generate\\fR \\fIKIND\\fR\n" +
         roff("Writes this manual page (man) or a shell completion script (" + joined(generate_words(), ", ") +
              ") to standard output.") +
         "\n";
    m += ".SH EXIT STATUS\n";
    m += ".TP\n.B 0\nSuccess; for diff, the projects are the same.\n";
    m += ".TP\n.B 1\n" + roff("A refused project, a failed write or an error found by check (with several projects the "
                             "worst of them; the others still run); for diff, the projects differ.") +
         "\n";
    m += ".TP\n.B 2\n" + roff("A usage error (nothing is done); for diff, also a refused project or a failed write.") + "\n";
    m += ".SH ENVIRONMENT\n";
    m += ".TP\n.B NO_COLOR\n" +
         roff("Set to any non-empty value, no colour is written (as with --color never); --color always still "
              "colours.") +
         "\n";
    m += ".SH EXAMPLES\n.nf\n";
    m += roff("kerno-lum convert game.lum --apk-folder /srv/apk") + "\n";
    m += roff("kerno-lum check --json *.lum") + "\n";
    m += roff("kerno-lum show - < game.lum") + "\n";
    m += ".fi\n";
    return m;
}

// ---- bash ------------------------------------------------------------------------

std::string bash_completion() {
    std::string b;
    b += "# bash completion for kerno-lum (kerno-lum --generate complete-bash)\n";
    b += "_kerno_lum() {\n";
    b += "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n";
    b += "    # \"--option=value\": bash splits the word at \"=\".\n";
    b += "    if [[ $cur == = ]]; then cur=; fi\n";
    b += "    if [[ $prev == = && $COMP_CWORD -ge 2 ]]; then prev=${COMP_WORDS[COMP_CWORD-2]}; fi\n";
    b += "    if [[ $COMP_CWORD -eq 1 ]]; then\n";
    std::vector<std::string> first;
    for (const CommandRow& c : command_table()) first.emplace_back(c.name);
    first.insert(first.end(), {"--help", "--version", "--generate"});
    b += "        COMPREPLY=($(compgen -W " + single_quoted(joined(first)) + " -- \"$cur\"))\n";
    b += "        return\n    fi\n";
    b += "    case $prev in\n";
    b += "        --generate) COMPREPLY=($(compgen -W " + single_quoted(joined(generate_words())) +
         " -- \"$cur\")); return ;;\n";
    for (const OptionRow& row : option_table()) {
        if (row.value.empty()) continue;
        b += "        " + std::string(row.name) + ") ";
        switch (row.completes) {
        case ValueKind::folder: b += "COMPREPLY=($(compgen -d -- \"$cur\"))"; break;
        case ValueKind::file: b += "COMPREPLY=($(compgen -f -- \"$cur\"))"; break;
        case ValueKind::field:
            b += "compopt -o nospace 2>/dev/null; COMPREPLY=($(compgen -W " +
                 single_quoted(joined(value_words(row.completes))) + " -- \"$cur\"))";
            break;
        case ValueKind::codepage:
        case ValueKind::color:
        case ValueKind::format:
            b += "COMPREPLY=($(compgen -W " + single_quoted(joined(value_words(row.completes))) + " -- \"$cur\"))";
            break;
        default: b += "COMPREPLY=()"; break;
        }
        b += "; return ;;\n";
    }
    b += "    esac\n";
    b += "    local options\n";
    b += "    case ${COMP_WORDS[1]} in\n";
    for (const CommandRow& c : command_table())
        b += "        " + std::string(c.name) + ") options=" + single_quoted(joined(command_options(c))) + " ;;\n";
    b += "        *) return ;;\n";
    b += "    esac\n";
    b += "    if [[ $cur == -?* ]]; then\n";
    b += "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n";
    b += "        return\n    fi\n";
    b += "    # Project files, and folders to look into.\n";
    b += "    compopt -o filenames 2>/dev/null\n";
    b += "    COMPREPLY=($(compgen -f -X '!*.[lL][uU][mM]' -- \"$cur\") $(compgen -d -- \"$cur\"))\n";
    b += "}\n";
    b += "complete -F _kerno_lum kerno-lum kerno-lum.exe\n";
    return b;
}

// ---- zsh -------------------------------------------------------------------------

// A zsh array of single-quoted words.
std::string zsh_words(const std::vector<std::string>& words) {
    std::string out = "(";
    for (std::size_t i = 0; i < words.size(); ++i) out += (i ? " " : "") + single_quoted(words[i]);
    return out + ")";
}

std::string zsh_completion() {
    std::string z;
    z += "#compdef kerno-lum kerno-lum.exe\n";
    z += "# zsh completion for kerno-lum (kerno-lum --generate complete-zsh)\n";
    z += "_kerno_lum() {\n";
    z += "    local -a commands options\n";
    std::vector<std::string> described;
    for (const CommandRow& c : command_table()) described.push_back(std::string(c.name) + ":" + std::string(c.purpose));
    z += "    commands=" + zsh_words(described) + "\n";
    z += "    if (( CURRENT == 2 )); then\n";
    z += "        _describe -t commands 'kerno-lum command' commands\n";
    z += "        compadd -- --help --version --generate\n";
    z += "        return\n    fi\n";
    z += "    local prev=${words[CURRENT-1]}\n";
    z += "    case $prev in\n";
    z += "        --generate) compadd -- " + joined(generate_words()) + "; return ;;\n";
    for (const OptionRow& row : option_table()) {
        if (row.value.empty()) continue;
        z += "        " + std::string(row.name) + ") ";
        switch (row.completes) {
        case ValueKind::folder: z += "_files -/"; break;
        case ValueKind::file: z += "_files"; break;
        case ValueKind::field: z += "compadd -S '' -- " + joined(value_words(row.completes)); break;
        case ValueKind::codepage:
        case ValueKind::color:
        case ValueKind::format: z += "compadd -- " + joined(value_words(row.completes)); break;
        default: z += ":"; break;
        }
        z += "; return ;;\n";
    }
    z += "    esac\n";
    z += "    case ${words[2]} in\n";
    for (const CommandRow& c : command_table())
        z += "        " + std::string(c.name) + ") options=" + zsh_words(command_options(c)) + " ;;\n";
    z += "        *) return ;;\n";
    z += "    esac\n";
    z += "    if [[ $PREFIX == -* ]]; then\n";
    z += "        compadd -- $options\n";
    z += "        return\n    fi\n";
    z += "    _files -g '*.(lum|LUM)(-.)'\n";
    z += "}\n";
    z += "if [[ ${funcstack[1]} == _kerno-lum ]]; then\n";
    z += "    _kerno_lum \"$@\"\n";
    z += "else\n";
    z += "    compdef _kerno_lum kerno-lum kerno-lum.exe\n";
    z += "fi\n";
    return z;
}

// ---- fish ------------------------------------------------------------------------

std::string fish_completion() {
    std::string f;
    f += "# fish completion for kerno-lum (kerno-lum --generate complete-fish)\n";
    f += "complete -c kerno-lum -f\n";
    std::vector<std::string> names;
    for (const CommandRow& c : command_table()) names.emplace_back(c.name);
    const std::string all = joined(names);
    for (const CommandRow& c : command_table())
        f += "complete -c kerno-lum -n __fish_use_subcommand -a " + std::string(c.name) + " -d " +
             single_quoted(c.purpose) + "\n";
    f += "complete -c kerno-lum -n __fish_use_subcommand -l version -d 'print the version'\n";
    f += "complete -c kerno-lum -n __fish_use_subcommand -l generate -x -a " +
         single_quoted(joined(generate_words())) + " -d 'write the man page or a completion script'\n";
    f += "complete -c kerno-lum -s h -l help -d 'print the usage'\n";
    for (const OptionRow& row : option_table()) {
        std::vector<std::string> takers;
        for (const CommandRow& c : command_table())
            if (takes_option(c, row)) takers.emplace_back(c.name);
        f += "complete -c kerno-lum -n " + single_quoted("__fish_seen_subcommand_from " + joined(takers)) + " -l " +
             std::string(row.name.substr(2));
        switch (row.completes) {
        case ValueKind::folder: f += " -x -a '(__fish_complete_directories)'"; break;
        case ValueKind::file: f += " -r -F"; break;
        case ValueKind::codepage:
        case ValueKind::field:
        case ValueKind::color:
        case ValueKind::format: f += " -x -a " + single_quoted(joined(value_words(row.completes))); break;
        case ValueKind::count: f += " -x"; break;
        case ValueKind::none: break;
        }
        const std::string help = one_line(row.help);
        f += " -d " + single_quoted(help.substr(0, help.find_first_of(";(,"))) + "\n";
    }
    f += "complete -c kerno-lum -n " + single_quoted("__fish_seen_subcommand_from " + all) +
         " -k -a '(__fish_complete_suffix .lum)'\n";
    return f;
}

// ---- PowerShell ------------------------------------------------------------------

std::string ps_array(const std::vector<std::string>& words) {
    std::string out = "@(";
    for (std::size_t i = 0; i < words.size(); ++i) out += (i ? ", " : "") + ps_quoted(words[i]);
    return out + ")";
}

std::string powershell_completion() {
    std::string p;
    p += "# PowerShell completion for kerno-lum (kerno-lum --generate complete-powershell);\n";
    p += "# load it from your profile: . path\\to\\kerno-lum.ps1\n";
    p += "Register-ArgumentCompleter -Native -CommandName 'kerno-lum', 'kerno-lum.exe' -ScriptBlock {\n";
    p += "    param($wordToComplete, $commandAst, $cursorPosition)\n";
    p += "    $words = @($commandAst.CommandElements | ForEach-Object { $_.ToString() })\n";
    p += "    if ($wordToComplete -ne '' -and $words.Count -gt 0) { $words = $words[0..($words.Count - 2)] }\n";
    p += "    $candidates = @()\n";
    p += "    $files = $false\n";
    p += "    if ($words.Count -le 1) {\n";
    std::vector<std::string> first;
    for (const CommandRow& c : command_table()) first.emplace_back(c.name);
    first.insert(first.end(), {"--help", "--version", "--generate"});
    p += "        $candidates = " + ps_array(first) + "\n";
    p += "    } else {\n";
    p += "        switch ($words[-1]) {\n";
    p += "            '--generate' { $candidates = " + ps_array(generate_words()) + " }\n";
    for (const OptionRow& row : option_table()) {
        if (row.value.empty()) continue;
        p += "            " + ps_quoted(row.name) + " { ";
        switch (row.completes) {
        case ValueKind::folder:
        case ValueKind::file: p += "$files = $true"; break;
        case ValueKind::codepage:
        case ValueKind::field:
        case ValueKind::color:
        case ValueKind::format: p += "$candidates = " + ps_array(value_words(row.completes)); break;
        default: p += "$candidates = @()"; break;
        }
        p += " }\n";
    }
    p += "            default {\n";
    p += "                if ($wordToComplete.StartsWith('-')) {\n";
    p += "                    switch ($words[1]) {\n";
    for (const CommandRow& c : command_table())
        p += "                        " + ps_quoted(c.name) + " { $candidates = " + ps_array(command_options(c)) + " }\n";
    p += "                    }\n";
    p += "                } else { $files = $true }\n";
    p += "            }\n";
    p += "        }\n";
    p += "    }\n";
    p += "    if ($files) {\n";
    p += "        Get-ChildItem -Path \"$wordToComplete*\" -ErrorAction SilentlyContinue |\n";
    p += "            Where-Object { $_.PSIsContainer -or $_.Extension -eq '.lum' } |\n";
    p += "            ForEach-Object { [System.Management.Automation.CompletionResult]::new($_.Name, $_.Name, "
         "'ProviderItem', $_.Name) }\n";
    p += "        return\n";
    p += "    }\n";
    p += "    $candidates | Where-Object { $_ -like \"$wordToComplete*\" } |\n";
    p += "        ForEach-Object { [System.Management.Automation.CompletionResult]::new($_, $_, 'ParameterValue', $_) }\n";
    p += "}\n";
    return p;
}

}  // namespace

std::string generate_text(std::string_view kind) {
    if (kind == "man") return man_page();
    if (kind == "complete-bash") return bash_completion();
    if (kind == "complete-zsh") return zsh_completion();
    if (kind == "complete-fish") return fish_completion();
    if (kind == "complete-powershell") return powershell_completion();
    return {};
}

std::string generate_kinds() {
    std::string out;
    const std::size_t n = std::size(GENERATE_KINDS);
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += i + 1 == n ? " or " : ", ";
        out += GENERATE_KINDS[i];
    }
    return out;
}

}  // namespace kerno
