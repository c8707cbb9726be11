// kerno-lum: argument parsing and the five commands, writing into sinks as they go.
#include "cli/kerno_lum.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "export/build_script.h"
#include "export/field_text.h"
#include "export/project_diff.h"
#include "project/text.h"
#include "export/project_check.h"
#include "project/file_io.h"
#include "project/lum_reader.h"
#include "project/value_lists.h"
#include "version.h"

namespace kerno {
namespace {

// One row per command: the synopsis that the whole usage lists, and what its own --help adds.
struct CommandHelp {
    std::string_view name;
    std::string_view synopsis;
    std::string_view about;
};

constexpr CommandHelp commands[] = {
    {"convert",
     "convert PROJECT... [--apk-folder TEXT] [--program-folder TEXT] [--codepage N] [--output PATH|-]\n"
     "                         [--set FIELD=VALUE]... [--jobs N]",
     "Writes the build script beside each PROJECT (or to --output, for one PROJECT) and prints\n"
     "each path it wrote. A text that XML cannot carry (a control character) is written as it\n"
     "is, with a warning.\n"},
    {"show", "show PROJECT [--json] [--codepage N] [--set FIELD=VALUE]...",
     "Prints every field of PROJECT as \"name: value\" lines.\n"},
    {"copy-list", "copy-list PROJECT [--codepage N] [--set FIELD=VALUE]...",
     "Prints a copy_file command for each resource file of PROJECT.\n"},
    {"check",
     "check PROJECT... [--apk-folder TEXT] [--codepage N] [--json] [--set FIELD=VALUE]... [--jobs N]",
     "Prints what would make the build fail or the app wrong, one line per finding\n"
     "(\"error: FIELD: message\" or \"warning: FIELD: message\"); exits 1 when there is an error.\n"
     "With several projects each line starts with the project path as given and \": \" (in\n"
     "JSON, each finding has a \"project\").\n"},
    {"diff", "diff A B [--codepage N] [--json]",
     "Prints each field whose value differs, in field order, as show prints it: \"FIELD: OLD ->\n"
     "NEW\"; resources by position, \"resources[N]: + NEW\" for an entry only B has and\n"
     "\"resources[N]: - OLD\" for one only A has; with --json a list of {\"field\", \"old\",\n"
     "\"new\"} (null where a side has no such entry). Exits 0 when they are the same, 1 when\n"
     "they differ, 2 for a refused file or a usage error.\n"},
};

// The options, as a command's synopsis spells them.
constexpr std::pair<std::string_view, std::string_view> option_help[] = {
    {"--apk-folder TEXT", "the packager's APK folder, where relative sources are (default:\n"
                          "the packager's settings on Windows, empty elsewhere)"},
    {"--program-folder TEXT", "the folder that holds tools\\Quill.apk (default: kerno-lum's own)"},
    {"--codepage N", "the code page of the project's texts (default: the system's, 1252\n"
                     "outside Windows)"},
    {"--output PATH|-", "where the script goes; \"-\" is standard output"},
    {"--json", "JSON output (JSON Schemas: docs/schema/ of the source)"},
    {"--set FIELD=VALUE", "as if the project file held VALUE in FIELD; the file is not\n"
                          "written. FIELD and VALUE as show prints them: a text in UTF-8\n"
                          "that fits its field in the code page, a whole number, or the 21\n"
                          "permission numbers separated by spaces. file_tag, revision and\n"
                          "the resources cannot be set; the last --set of a field wins"},
    {"--jobs N", "up to N projects at once (default: the number of processors);\n"
                 "the output keeps the order of the projects given"},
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

// One option of option_help as a help line, its text in a column.
void append_option(std::string& out, std::string_view option, std::string_view text) {
    constexpr std::size_t width = 25;  // the option column, with its indent
    out.append("  ").append(option).append(width - 2 - option.size(), ' ');
    for (const char ch : text) {
        out += ch;
        if (ch == '\n') out.append(width, ' ');
    }
    out += '\n';
}

std::string command_usage(const CommandHelp& c) {
    std::string out = "usage: kerno-lum ";
    out.append(c.synopsis).append("\n").append(c.about);
    for (const auto& [option, text] : option_help)
        if (c.synopsis.find("[" + std::string(option) + "]") != std::string_view::npos) append_option(out, option, text);
    return out;
}

const CommandHelp* find_command(std::string_view name) {
    for (const CommandHelp& c : commands)
        if (c.name == name) return &c;
    return nullptr;
}

// kerno-lum --help: the usage, then what each command does, every option and the exit
// statuses.
std::string whole_help() {
    std::string out = whole_usage();
    for (const CommandHelp& c : commands) out.append("\n").append(c.name).append(": ").append(c.about);
    out += "\nPROJECT is a .lum file; without the extension, \".lum\" is appended.\n";
    for (const auto& [option, text] : option_help) append_option(out, option, text);
    out += "\nExit status: 0 success; 1 a refused project, a failed write or a check error (with\n"
           "several projects the worst of them; the others still run); 2 a usage error (nothing\n"
           "is done). diff: 0 the same, 1 different, 2 a refused file or a usage error.\n";
    return out;
}

struct Options {
    std::string command;
    std::vector<std::string> projects;  // in the order given
    std::string apk_folder;
    bool has_apk_folder = false;
    std::string program_folder;
    bool has_program_folder = false;
    std::string output;
    bool has_output = false;
    bool json = false;
    bool help = false;
    unsigned codepage = 0;
    std::vector<std::string> set_args;  // "FIELD=VALUE" as given, in order
    std::vector<FieldSetting> settings; // the same, converted once the code page is known
    unsigned jobs = 0;                  // 0: the number of processors
};

int usage_error(Sink& err, const std::string& message) {
    err.append("kerno-lum: " + message + "\n" + whole_usage());
    return 2;
}

// A whole number from 1 (a code page, a number of jobs).
bool parse_count(const std::string& text, unsigned& count) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return false;
    count = value;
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
        const bool diff = o.command == "diff";
        std::string problem;
        if (options_ended || a.size() < 2 || a[0] != '-') {
            if (o.projects.empty() || convert || check || (diff && o.projects.size() < 2)) o.projects.push_back(a);
            else problem = "unexpected argument: " + a;
        } else if (a == "--") options_ended = true;
        else if (a == "--help" || a == "-h") {
            if (args.size() != 2) problem = a + " takes no other arguments";
            o.help = true;
        } else if (a == "--apk-folder" && (convert || check)) problem = value(o.apk_folder, o.has_apk_folder);
        else if (a == "--program-folder" && convert) problem = value(o.program_folder, o.has_program_folder);
        else if (a == "--output" && convert) problem = value(o.output, o.has_output);
        else if (a == "--json" && (o.command == "show" || check || diff)) o.json = true;
        else if (a == "--set" && !diff) {
            bool seen = false;
            problem = value(o.set_args.emplace_back(), seen);
        } else if (a == "--jobs" && (convert || check)) {
            std::string text;
            bool seen = false;
            problem = value(text, seen);
            if (problem.empty() && !parse_count(text, o.jobs)) problem = "--jobs needs a whole number from 1, not " + text;
        }
        else if (a == "--codepage") {
            std::string text;
            bool seen = false;
            problem = value(text, seen);
            if (problem.empty() && (!parse_count(text, o.codepage) || !codepage_supported(o.codepage)))
                problem = "unknown code page: " + text;
        } else {
            problem = "unknown option for " + o.command + ": " + a;
        }
        if (!problem.empty()) return problem;
    }
    // Both go into the UTF-8 script and into check's output as they are.
    if (o.has_apk_folder && !is_utf8(o.apk_folder)) return "--apk-folder is not UTF-8 text";
    if (o.has_program_folder && !is_utf8(o.program_folder)) return "--program-folder is not UTF-8 text";
    if (o.help) return {};
    if (o.command == "diff" && o.projects.size() != 2) return "diff needs two project files, A and B";
    if (o.projects.empty()) return o.command + " needs a PROJECT file";
    if (o.has_output && o.projects.size() > 1) return "--output takes one PROJECT only";
    return {};
}

// Bytes that JSON strings escape, and those the text form of show writes as \xNN.
constexpr std::array<bool, 256> control_table = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 0x20; ++b) t[b] = true;
    t[0x7F] = true;
    return t;
}();

void json_string(std::string& out, std::string_view utf8) {
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (!control_table[b] && b != '"' && b != '\\') continue;
        out.append(utf8, run, i - run);
        run = i + 1;
        if (b == '"') out += "\\\"";
        else if (b == '\\') out += "\\\\";
        else if (b == '\n') out += "\\n";
        else if (b == '\r') out += "\\r";
        else if (b == '\t') out += "\\t";
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", b);
            out += buf;
        }
    }
    out.append(utf8, run);
    out += '"';
}

// A value of the text form: control characters as \xNN, so that every field stays on its
// own line and nothing reaches the terminal as a command.
void shown_text(std::string& out, std::string_view utf8) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (!control_table[b]) continue;
        out.append(utf8, run, i - run);
        run = i + 1;
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", b);
        out += buf;
    }
    out.append(utf8, run);
}

void show_text(Sink& out, const Project& p, const AnsiDecoder& decoder) {
    out.append("file_tag: " + std::to_string(p.file_tag) + "\n");
    out.append("revision: " + std::to_string(p.revision) + "\n");
    for (const FieldInfo& f : field_table) {
        out.append(f.name);
        out.append(": ");
        shown_text(out.buffer(), field_text(p, f.field, decoder.codepage));
        out.put('\n');
    }
    out.append("resources: " + std::to_string(p.resources.size()) + "\n");
    // Entries as resource_text gives them, through the decoder made once for all of them.
    std::string converted;
    std::size_t i = 0;
    for (std::string_view e : p.resources) {
        out.append("resources[");
        out.append(std::to_string(++i));
        out.append("]: ");
        converted.clear();
        append_utf8(converted, e, decoder);
        shown_text(out.buffer(), converted);
        out.put('\n');
    }
}

void show_json(Sink& out, const Project& p, const AnsiDecoder& decoder) {
    out.append("{\n  \"file_tag\": " + std::to_string(p.file_tag) + ",\n  \"revision\": " +
               std::to_string(p.revision));
    std::string converted;
    for (const FieldInfo& f : field_table) {
        out.append(",\n  ");
        json_string(out.buffer(), f.name);
        out.append(": ");
        if (f.kind == FieldKind::text) {
            converted.clear();
            append_utf8(converted, get_text(p, f.field), decoder);
            json_string(out.buffer(), converted);
        } else if (f.kind == FieldKind::flag_array) {
            out.put('[');
            for (int i = 0; i < PERMISSION_COUNT; ++i) {
                if (i) out.append(", ");
                out.append(std::to_string(get_permission(p, i)));
            }
            out.put(']');
        } else {
            out.append(std::to_string(get_int(p, f.field)));
        }
    }
    out.append(",\n  \"resources\": [");
    bool first = true;
    for (std::string_view e : p.resources) {
        out.append(first ? "\n    {\"sd\": " : ",\n    {\"sd\": ");
        first = false;
        out.append(resource_is_selected(e) ? "true" : "false");
        out.append(", \"path\": ");
        converted.clear();
        append_utf8(converted, resource_path(e), decoder);
        json_string(out.buffer(), converted);
        out.append(", \"folder\": ");
        out.append(resource_is_folder(e) ? "true" : "false");
        out.put('}');
    }
    out.append(p.resources.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

// One line per finding, "level: field: message", or a JSON list of them, as they are
// found. With several projects (project given) each line starts with the project's path as
// given, and the JSON objects carry a "project" member and are written without the list's
// brackets, joined by ",\n  ", for run_several to put into one list. Returns whether there
// was an error.
bool write_check(Sink& out, const Project& p, const CheckContext& ctx, bool json, const std::string* project) {
    bool error = false, first = true;
    check_project(p, ctx, [&](const Finding& f) {
        error = error || f.level == Level::error;
        if (!json) {
            if (project) {
                out.append(*project);
                out.append(": ");
            }
            out.append(level_name(f.level));
            out.append(": ");
            out.append(f.field);
            out.append(": ");
            out.append(f.message);
            out.put('\n');
            return;
        }
        if (project) {
            out.append(first ? "{\"project\": " : ",\n  {\"project\": ");
            json_string(out.buffer(), ansi_to_utf8(*project, 65001));  // a path that is not UTF-8 still gives JSON
            out.append(", \"level\": ");
        } else {
            out.append(first ? "[\n  {\"level\": " : ",\n  {\"level\": ");
        }
        first = false;
        json_string(out.buffer(), level_name(f.level));
        out.append(", \"field\": ");
        json_string(out.buffer(), f.field);
        out.append(", \"message\": ");
        json_string(out.buffer(), f.message);
        out.put('}');
    });
    if (json && !project) out.append(first ? "[]\n" : "\n]\n");
    return error;
}

// The --set arguments checked and converted in the code page, before any project is read.
std::string convert_settings(Options& o, unsigned cp) {
    for (const std::string& a : o.set_args) {
        FieldSetting s;
        if (std::string problem = parse_field_setting(a, cp, s); !problem.empty()) return problem;
        o.settings.push_back(std::move(s));
    }
    return {};
}

int run_project(const Options& o, const std::string& path, bool several, unsigned cp, const CliEnv& env, Sink& out,
                Sink& err) {
    Project project;
    const LoadResult loaded = load_project(path, project);
    if (!loaded.ok) {
        err.append("kerno-lum: " + loaded.opened_path + ": " + loaded.reason + "\n");
        return 1;
    }
    for (const FieldSetting& s : o.settings) apply_field_setting(project, s);
    apply_display_defaults(project);

    if (o.command == "show") {
        const AnsiDecoder decoder = make_ansi_decoder(cp);
        if (o.json) show_json(out, project, decoder);
        else show_text(out, project, decoder);
        return 0;
    }
    if (o.command == "copy-list") {
        write_resource_copy_list(out, project, cp);
        return 0;
    }
    const std::string_view apk_folder = o.has_apk_folder ? o.apk_folder : env.default_apk_folder;
    if (o.command == "check") {
        const CheckContext ctx{apk_folder, cp, [](const std::string& path) { return is_file(path); }};
        return write_check(out, project, ctx, o.json, several ? &path : nullptr) ? 1 : 0;
    }
    std::string program_folder = o.has_program_folder ? o.program_folder : env.program_folder;
    if (o.has_program_folder && (program_folder.empty() || (program_folder.back() != '\\' && program_folder.back() != '/')))
        program_folder += '\\';
    const std::vector<std::string> names = make_permission_names();
    const ScriptContext ctx{apk_folder, names, program_folder, cp};
    report_xml_controls(project, cp, [&](std::string_view field, std::string_view message) {
        err.append("kerno-lum: warning: ");
        err.append(field);
        err.append(": ");
        err.append(message);
        err.append("\n");
    });
    if (o.has_output && o.output == "-") {
        write_build_script(out, project, ctx);
        return 0;
    }
    const std::string target = o.has_output ? o.output : build_script_path(loaded.opened_path);
    // However the target is spelled or linked, the script never replaces the project.
    if (same_file(target, loaded.opened_path)) {
        err.append("kerno-lum: cannot write " + target + ": it is the project file " + loaded.opened_path + "\n");
        return 1;
    }
    std::string reason;
    if (!write_build_script_file(target, project, ctx, reason)) {
        err.append("kerno-lum: cannot write " + target + ": " + reason + "\n");
        return 1;
    }
    out.append(target + "\n");
    return 0;
}

// Each project as if alone, up to o.jobs at once; their output in the order given, as each
// one's turn comes. A project starts only when fewer than o.jobs projects before it wait to
// be emitted, so the outputs held at once stay few however many projects there are. The
// exit status is the worst of them.
int run_several(const Options& o, unsigned cp, const CliEnv& env, Sink& out, Sink& err) {
    struct Outcome {
        int status = 0;
        std::string out, err;
        bool done = false;
    };
    const std::size_t n = o.projects.size();
    std::vector<Outcome> outcomes(n);
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    std::size_t emitted = 0;  // under mutex
    const unsigned jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    const auto work = [&] {
        for (std::size_t i = next++; i < n; i = next++) {
            {
                std::unique_lock lock(mutex);
                finished.wait(lock, [&] { return i < emitted + jobs; });
            }
            Outcome r;
            try {
                Sink project_out, project_err;  // held until this project's turn
                r.status = run_project(o, o.projects[i], true, cp, env, project_out, project_err);
                r.out = project_out.take_text();
                r.err = project_err.take_text();
            } catch (const std::exception& e) {
                r.status = 1;
                r.err += "kerno-lum: " + o.projects[i] + ": " + e.what() + "\n";
            }
            r.done = true;
            {
                const std::lock_guard lock(mutex);
                outcomes[i] = std::move(r);
            }
            finished.notify_all();
        }
    };
    std::vector<std::jthread> workers;
    for (std::size_t t = 0; t < std::min<std::size_t>(jobs, n); ++t) workers.emplace_back(work);
    // However this function ends, the workers take no further project and stop waiting
    // before they are joined.
    struct LetGo {
        std::atomic<std::size_t>& next;
        std::size_t& emitted;
        std::mutex& mutex;
        std::condition_variable& finished;
        std::size_t n;
        ~LetGo() {
            next = n;
            {
                const std::lock_guard lock(mutex);
                emitted = n;
            }
            finished.notify_all();
        }
    } let_go{next, emitted, mutex, finished, n};

    const bool json_list = o.command == "check" && o.json;
    if (json_list) out.put('[');
    bool any_item = false;
    int status = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Outcome r;
        {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return outcomes[i].done; });
            r = std::move(outcomes[i]);
            emitted = i + 1;
        }
        finished.notify_all();
        status = std::max(status, r.status);
        if (json_list && !r.out.empty()) {
            out.append(any_item ? ",\n  " : "\n  ");
            any_item = true;
        }
        out.append(r.out);
        err.append(r.err);
    }
    if (json_list) out.append(any_item ? "\n]\n" : "]\n");
    return status;
}

// diff: exit 0 the same, 1 different, 2 a refused file (as diff(1) for trouble).
int run_diff(const Options& o, unsigned cp, Sink& out, Sink& err) {
    Project sides[2];
    for (int i = 0; i < 2; ++i) {
        const LoadResult loaded = load_project(o.projects[static_cast<std::size_t>(i)], sides[i]);
        if (!loaded.ok) {
            err.append("kerno-lum: " + loaded.opened_path + ": " + loaded.reason + "\n");
            return 2;
        }
        apply_display_defaults(sides[i]);
    }
    const std::vector<FieldChange> changes = diff_projects(sides[0], sides[1], cp);
    if (o.json) {
        out.put('[');
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const FieldChange& c = changes[i];
            out.append(i ? ",\n  {\"field\": " : "\n  {\"field\": ");
            json_string(out.buffer(), c.field);
            out.append(", \"old\": ");
            if (c.old_value) json_string(out.buffer(), *c.old_value);
            else out.append("null");
            out.append(", \"new\": ");
            if (c.new_value) json_string(out.buffer(), *c.new_value);
            else out.append("null");
            out.put('}');
        }
        out.append(changes.empty() ? "]\n" : "\n]\n");
    } else {
        for (const FieldChange& c : changes) {
            out.append(c.field);
            out.append(": ");
            // Values as show's text form writes them: control characters as \xNN, one line each.
            if (!c.old_value) {
                out.append("+ ");
                shown_text(out.buffer(), *c.new_value);
            } else if (!c.new_value) {
                out.append("- ");
                shown_text(out.buffer(), *c.old_value);
            } else {
                shown_text(out.buffer(), *c.old_value);
                out.append(" -> ");
                shown_text(out.buffer(), *c.new_value);
            }
            out.put('\n');
        }
    }
    return changes.empty() ? 0 : 1;
}

int run_command(const std::vector<std::string>& args, const CliEnv& env, Sink& out, Sink& err) {
    if (args.empty()) return usage_error(err, "no command given");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "--version") {
        if (args.size() > 1) return usage_error(err, args[0] + " takes no other arguments");
        out.append(args[0] == "--version" ? std::string("kerno-lum " KERNO_VERSION "\n") : whole_help());
        return 0;
    }
    Options o;
    o.command = args[0];
    const CommandHelp* command = find_command(o.command);
    if (!command) return usage_error(err, "unknown command: " + o.command);
    if (const std::string problem = parse_options(args, o); !problem.empty()) return usage_error(err, problem);
    if (o.help) {
        out.append(command_usage(*command));
        return 0;
    }
    const unsigned cp = o.codepage ? o.codepage : env.codepage;
    if (const std::string problem = convert_settings(o, cp); !problem.empty()) return usage_error(err, problem);
    if (o.command == "diff") return run_diff(o, cp, out, err);
    if (o.projects.size() > 1) return run_several(o, cp, env, out, err);
    return run_project(o, o.projects[0], false, cp, env, out, err);
}

}  // namespace

int run_kerno_lum(const std::vector<std::string>& args, const CliEnv& env, Sink& out, Sink& err) {
    int status = run_command(args, env, out, err);
    if (!out.flush()) {
        err.append("kerno-lum: write error: " + out.reason() + "\n");
        status = 1;
    }
    err.flush();
    return status;
}

Sink::Drain stream_drain(std::FILE* stream) {
    return [stream](std::string_view bytes, std::string& reason) {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() && std::fflush(stream) == 0) return true;
        reason = errno ? std::strerror(errno) : "the stream refused the bytes";
        return false;
    };
}

}  // namespace kerno
