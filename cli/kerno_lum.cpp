// kerno-lum: argument parsing and the four commands, writing to strings for testability.
#include "cli/kerno_lum.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "export/build_script.h"
#include "project/text.h"
#include "export/project_check.h"
#include "project/file_io.h"
#include "project/lum_reader.h"
#include "project/value_lists.h"

namespace kerno {
namespace {

// One row per command: the synopsis that the whole usage lists, and what its own --help adds.
struct CommandHelp {
    std::string_view name;
    std::string_view synopsis;
    std::string_view about;
};

constexpr CommandHelp commands[] = {
    {"convert", "convert PROJECT [--apk-folder TEXT] [--program-folder TEXT] [--codepage N] [--output PATH|-]",
     "Writes the build script beside PROJECT (or to --output) and prints the path it wrote.\n"
     "A text that XML cannot carry (a control character) is written as it is, with a warning.\n"},
    {"show", "show PROJECT [--json] [--codepage N]", "Prints every field of PROJECT as \"name: value\" lines.\n"},
    {"copy-list", "copy-list PROJECT [--codepage N]", "Prints a copy_file command for each resource file of PROJECT.\n"},
    {"check", "check PROJECT [--apk-folder TEXT] [--codepage N] [--json]",
     "Prints what would make the build fail or the app wrong, one line per finding\n"
     "(\"error: FIELD: message\" or \"warning: FIELD: message\"); exits 1 when there is an error.\n"},
};

// The options, as a command's synopsis spells them.
constexpr std::pair<std::string_view, std::string_view> option_help[] = {
    {"--apk-folder TEXT", "the packager's APK folder, where relative sources are (default:\n"
                          "the packager's settings on Windows, empty elsewhere)"},
    {"--program-folder TEXT", "the folder that holds tools\\Quill.apk (default: kerno-lum's own)"},
    {"--codepage N", "the code page of the project's texts (default: the system's, 1252\n"
                     "outside Windows)"},
    {"--output PATH|-", "where the script goes; \"-\" is standard output"},
    {"--json", "JSON output"},
};

std::string whole_usage() {
    std::string out;
    for (const CommandHelp& c : commands)
        out.append(out.empty() ? "usage: " : "       ").append("kerno-lum ").append(c.synopsis).append("\n");
    out += "       kerno-lum COMMAND --help\n"
           "       kerno-lum --help | --version\n"
           "\"--\" ends the options: kerno-lum show -- -x.lum\n";
    return out;
}

std::string command_usage(const CommandHelp& c) {
    std::string out = "usage: kerno-lum ";
    out.append(c.synopsis).append("\n").append(c.about);
    constexpr std::size_t width = 25;  // the option column, with its indent
    for (const auto& [option, text] : option_help) {
        if (c.synopsis.find("[" + std::string(option) + "]") == std::string_view::npos) continue;
        out.append("  ").append(option).append(width - 2 - option.size(), ' ');
        for (const char ch : text) {
            out += ch;
            if (ch == '\n') out.append(width, ' ');
        }
        out += '\n';
    }
    return out;
}

const CommandHelp* find_command(std::string_view name) {
    for (const CommandHelp& c : commands)
        if (c.name == name) return &c;
    return nullptr;
}

struct Options {
    std::string command;
    std::string project;
    bool has_project = false;
    std::string apk_folder;
    bool has_apk_folder = false;
    std::string program_folder;
    bool has_program_folder = false;
    std::string output;
    bool has_output = false;
    bool json = false;
    bool help = false;
    unsigned codepage = 0;
};

int usage_error(std::string& err, const std::string& message) {
    err += "kerno-lum: " + message + "\n" + whole_usage();
    return 2;
}

bool parse_codepage(const std::string& text, unsigned& codepage) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return false;
    codepage = value;
    return true;
}

// Parses the options after the command; returns an error text or empty. After "--" every
// argument is a PROJECT.
std::string parse_options(const std::vector<std::string>& args, Options& o) {
    bool options_ended = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&](std::string& into, bool& seen) -> std::string {
            if (i + 1 >= args.size()) return a + " needs a value";
            into = args[++i];
            seen = true;
            return {};
        };
        const bool convert = o.command == "convert";
        const bool check = o.command == "check";
        std::string problem;
        if (options_ended || a.size() < 2 || a[0] != '-') {
            if (o.has_project) {
                problem = "unexpected argument: " + a;
            } else {
                o.project = a;
                o.has_project = true;
            }
        } else if (a == "--") options_ended = true;
        else if (a == "--help" || a == "-h") {
            if (args.size() != 2) problem = a + " takes no other arguments";
            o.help = true;
        } else if (a == "--apk-folder" && (convert || check)) problem = value(o.apk_folder, o.has_apk_folder);
        else if (a == "--program-folder" && convert) problem = value(o.program_folder, o.has_program_folder);
        else if (a == "--output" && convert) problem = value(o.output, o.has_output);
        else if (a == "--json" && (o.command == "show" || check)) o.json = true;
        else if (a == "--codepage") {
            std::string text;
            bool seen = false;
            problem = value(text, seen);
            if (problem.empty() && (!parse_codepage(text, o.codepage) || !codepage_supported(o.codepage)))
                problem = "unknown code page: " + text;
        } else {
            problem = "unknown option for " + o.command + ": " + a;
        }
        if (!problem.empty()) return problem;
    }
    // Both go into the UTF-8 script and into check's output as they are.
    if (o.has_apk_folder && !is_utf8(o.apk_folder)) return "--apk-folder is not UTF-8 text";
    if (o.has_program_folder && !is_utf8(o.program_folder)) return "--program-folder is not UTF-8 text";
    if (!o.has_project && !o.help) return o.command + " needs a PROJECT file";
    return {};
}

void json_string(std::string& out, std::string_view utf8) {
    out += '"';
    for (char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (b < 0x20 || b == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", b);
            out += buf;
        } else out += c;
    }
    out += '"';
}

std::string show_text(const Project& p, unsigned cp) {
    std::string out = "file_tag: " + std::to_string(p.file_tag) + "\n";
    out += "revision: " + std::to_string(p.revision) + "\n";
    for (const FieldInfo& f : field_table) {
        out.append(f.name).append(": ");
        if (f.kind == FieldKind::text) {
            out += ansi_to_utf8(get_text(p, f.field), cp);
        } else if (f.kind == FieldKind::flag_array) {
            for (int i = 0; i < PERMISSION_COUNT; ++i) {
                if (i) out += ' ';
                out += std::to_string(get_permission(p, i));
            }
        } else {
            out += std::to_string(get_int(p, f.field));
        }
        out += '\n';
    }
    out += "resources: " + std::to_string(p.resources.size()) + "\n";
    for (std::size_t i = 0; i < p.resources.size(); ++i)
        out += "resources[" + std::to_string(i + 1) + "]: " + ansi_to_utf8(p.resources[i], cp) + "\n";
    return out;
}

std::string show_json(const Project& p, unsigned cp) {
    std::string out = "{\n  \"file_tag\": " + std::to_string(p.file_tag) + ",\n  \"revision\": " +
                      std::to_string(p.revision);
    for (const FieldInfo& f : field_table) {
        out += ",\n  ";
        json_string(out, f.name);
        out += ": ";
        if (f.kind == FieldKind::text) {
            json_string(out, ansi_to_utf8(get_text(p, f.field), cp));
        } else if (f.kind == FieldKind::flag_array) {
            out += '[';
            for (int i = 0; i < PERMISSION_COUNT; ++i) {
                if (i) out += ", ";
                out += std::to_string(get_permission(p, i));
            }
            out += ']';
        } else {
            out += std::to_string(get_int(p, f.field));
        }
    }
    out += ",\n  \"resources\": [";
    for (std::size_t i = 0; i < p.resources.size(); ++i) {
        const std::string& e = p.resources[i];
        out += i ? ",\n    {\"sd\": " : "\n    {\"sd\": ";
        out += resource_is_selected(e) ? "true" : "false";
        out += ", \"path\": ";
        json_string(out, ansi_to_utf8(resource_path(e), cp));
        out += ", \"folder\": ";
        out += resource_is_folder(e) ? "true" : "false";
        out += '}';
    }
    out += p.resources.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// One line per finding, "level: field: message", or a JSON list of them.
std::string check_text(const std::vector<Finding>& findings, bool json) {
    std::string out;
    if (!json) {
        for (const Finding& f : findings)
            out.append(level_name(f.level)).append(": ").append(f.field).append(": ").append(f.message).append("\n");
        return out;
    }
    out = "[";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        out += i ? ",\n  {\"level\": " : "\n  {\"level\": ";
        json_string(out, level_name(findings[i].level));
        out += ", \"field\": ";
        json_string(out, findings[i].field);
        out += ", \"message\": ";
        json_string(out, findings[i].message);
        out += '}';
    }
    out += findings.empty() ? "]\n" : "\n]\n";
    return out;
}

}  // namespace

int run_kerno_lum(const std::vector<std::string>& args, const CliEnv& env, std::string& out, std::string& err) {
    if (args.empty()) return usage_error(err, "no command given");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "--version") {
        if (args.size() > 1) return usage_error(err, args[0] + " takes no other arguments");
        out += args[0] == "--version" ? std::string("kerno-lum " KERNO_VERSION "\n") : whole_usage();
        return 0;
    }
    Options o;
    o.command = args[0];
    const CommandHelp* command = find_command(o.command);
    if (!command) return usage_error(err, "unknown command: " + o.command);
    if (const std::string problem = parse_options(args, o); !problem.empty()) return usage_error(err, problem);
    if (o.help) {
        out += command_usage(*command);
        return 0;
    }
    const unsigned cp = o.codepage ? o.codepage : env.codepage;

    Project project;
    const LoadResult loaded = load_project(o.project, project);
    if (!loaded.ok) {
        err += "kerno-lum: " + loaded.opened_path + ": " + loaded.reason + "\n";
        return 1;
    }
    apply_display_defaults(project);

    if (o.command == "show") {
        out += o.json ? show_json(project, cp) : show_text(project, cp);
        return 0;
    }
    if (o.command == "copy-list") {
        out += resource_copy_list(project, cp);
        return 0;
    }
    const std::string_view apk_folder = o.has_apk_folder ? o.apk_folder : env.default_apk_folder;
    if (o.command == "check") {
        const std::vector<Finding> findings =
            check_project(project, CheckContext{apk_folder, cp, [](const std::string& path) { return is_file(path); }});
        out += check_text(findings, o.json);
        for (const Finding& f : findings)
            if (f.level == Level::error) return 1;
        return 0;
    }
    std::string program_folder = o.has_program_folder ? o.program_folder : env.program_folder;
    if (o.has_program_folder && (program_folder.empty() || (program_folder.back() != '\\' && program_folder.back() != '/')))
        program_folder += '\\';
    const std::vector<std::string> names = make_permission_names();
    const ScriptContext ctx{apk_folder, names, program_folder, cp};
    report_xml_controls(project, cp, [&](std::string_view field, std::string_view message) {
        err.append("kerno-lum: warning: ").append(field).append(": ").append(message).append("\n");
    });
    const std::string script = build_script(project, ctx);
    if (o.has_output && o.output == "-") {
        out += script;
        return 0;
    }
    const std::string target = o.has_output ? o.output : build_script_path(loaded.opened_path);
    // However the target is spelled or linked, the script never replaces the project.
    if (same_file(target, loaded.opened_path)) {
        err += "kerno-lum: cannot write " + target + ": it is the project file " + loaded.opened_path + "\n";
        return 1;
    }
    std::string reason;
    if (!write_file_atomic(target, script, reason)) {
        err += "kerno-lum: cannot write " + target + ": " + reason + "\n";
        return 1;
    }
    out += target + "\n";
    return 0;
}

}  // namespace kerno
