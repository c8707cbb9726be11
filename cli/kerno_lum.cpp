// kerno-lum: the commands and the entry that parses a command line and dispatches it.
#include "cli/kerno_lum.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <thread>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/ordered_runner.h"
#include "cli/printers.h"
#include "export/build_script.h"
#include "export/project_check.h"
#include "project/file_io.h"
#include "project/lum_reader.h"
#include "project/text.h"
#include "project/value_lists.h"

namespace kerno {
namespace {

int usage_error(Sink& err, const std::string& message) {
    err.append("kerno-lum: " + message + "\n" + whole_usage());
    return 2;
}

void report_refusal(Sink& err, const LoadResult& loaded) {
    err.append("kerno-lum: " + loaded.opened_path + ": " + loaded.reason + "\n");
}

// Reads a project as the window does: the --set values put in, the display defaults
// applied. Reports a refusal on err.
bool load_for_call(const Call& call, const std::string& path, Project& project, LoadResult& loaded, Sink& err) {
    loaded = load_project(path, project);
    if (!loaded.ok) {
        report_refusal(err, loaded);
        return false;
    }
    for (const FieldSetting& s : call.settings) apply_field_setting(project, s);
    apply_display_defaults(project);
    return true;
}

std::string_view apk_folder_of(const Call& call) {
    return call.options.apk_folder ? std::string_view(*call.options.apk_folder)
                                   : std::string_view(call.env.default_apk_folder);
}

// One project of convert: the script to standard output, to --output or beside the file.
// The target may be no project of the call (projects: all of them, looked up before any
// is converted).
int convert_one(const Call& call, const std::string& path, std::span<const ProjectIdentity> projects, Sink& out,
                Sink& err) {
    Project project;
    LoadResult loaded;
    if (!load_for_call(call, path, project, loaded, err)) return 1;
    const Options& o = call.options;
    std::string program_folder = o.program_folder.value_or(call.env.program_folder);
    if (o.program_folder && (program_folder.empty() || (program_folder.back() != '\\' && program_folder.back() != '/')))
        program_folder += '\\';
    const std::vector<std::string> names = make_permission_names();
    const ScriptContext ctx{apk_folder_of(call), names, program_folder, call.codepage};
    report_xml_controls(project, call.codepage, [&](std::string_view field, std::string_view message) {
        err.append("kerno-lum: warning: ");
        err.append(field);
        err.append(": ");
        err.append(message);
        err.append("\n");
    });
    if (o.output && *o.output == "-") {
        write_build_script(out, project, ctx);
        return 0;
    }
    const std::string target = o.output.value_or(build_script_path(loaded.opened_path));
    std::string reason;
    // However the target is spelled or linked, the script never replaces a project; when
    // that cannot be told, it is not written.
    if (!target_spares_projects(target, projects, reason)) {
        err.append("kerno-lum: cannot write " + target + ": " + reason + "\n");
        return 1;
    }
    OutputFile file;
    file.sync = !o.no_sync;
    if (!write_build_script_file(file, target, project, ctx, reason)) {
        err.append("kerno-lum: " + (file.replaced ? target : "cannot write " + target) + ": " + reason + "\n");
        if (!file.stray.empty()) err.append("kerno-lum: warning: temporary file left behind: " + file.stray + "\n");
        return 1;
    }
    out.append(target + "\n");
    return 0;
}

// One project of check; with several (several true) each finding names its project.
int check_one(const Call& call, const std::string& path, bool several, Sink& out, Sink& err) {
    Project project;
    LoadResult loaded;
    if (!load_for_call(call, path, project, loaded, err)) return 1;
    const CheckContext ctx{apk_folder_of(call), call.codepage, [](const std::string& p) { return is_file(p); }};
    return write_check(out, project, ctx, call.options.json, several ? &path : nullptr) ? 1 : 0;
}

// Runs one(call, path, out, err) for every project: one alone straight into the outputs,
// several each into outputs of its own, up to --jobs at once, emitted in the order given.
// With joined_json the outputs are pieces of one JSON list. The status is the worst.
template <typename One>
int for_each_project(const Call& call, Sink& out, Sink& err, bool joined_json, const One& one) {
    const std::vector<std::string>& projects = call.options.projects;
    if (projects.size() == 1) return one(projects[0], out, err);
    const unsigned jobs = call.options.jobs.value_or(std::max(1u, std::thread::hardware_concurrency()));
    JsonList list(out, "  ", "", joined_json);
    const int status = run_ordered(
        projects.size(), jobs,
        [&](std::size_t i) {
            Sink project_out, project_err;  // held until this project's turn
            Outcome r;
            r.status = one(projects[i], project_out, project_err);
            r.out = project_out.take_text();
            r.err = project_err.take_text();
            return r;
        },
        [&](std::size_t i, Outcome& r) {
            if (joined_json && !r.out.empty()) list.next();
            out.append(r.out);
            err.append(r.err);
            if (!r.failure.empty()) err.append("kerno-lum: " + projects[i] + ": " + r.failure + "\n");
        },
        [&](const std::string& reason) { err.append("kerno-lum: cannot start a worker: " + reason + "\n"); });
    if (joined_json) {
        list.end();
        out.put('\n');
    }
    return status;
}

}  // namespace

int run_convert(const Call& call, Sink& out, Sink& err) {
    if (!call.options.program_folder && call.env.program_folder.empty()) {
        err.append("kerno-lum: cannot tell kerno-lum's own folder (" + call.env.program_folder_problem +
                   "): give --program-folder\n");
        return 1;
    }
    std::vector<ProjectIdentity> projects;
    for (const std::string& path : call.options.projects) projects.push_back(identify_project(lum_file_name(path)));
    return for_each_project(call, out, err, false, [&](const std::string& path, Sink& o, Sink& e) {
        return convert_one(call, path, projects, o, e);
    });
}

int run_check(const Call& call, Sink& out, Sink& err) {
    const bool several = call.options.projects.size() > 1;
    return for_each_project(call, out, err, several && call.options.json,
                            [&](const std::string& path, Sink& o, Sink& e) { return check_one(call, path, several, o, e); });
}

int run_show(const Call& call, Sink& out, Sink& err) {
    Project project;
    LoadResult loaded;
    if (!load_for_call(call, call.options.projects[0], project, loaded, err)) return 1;
    const AnsiDecoder decoder = make_ansi_decoder(call.codepage);
    if (call.options.json) show_json(out, project, decoder);
    else show_text(out, project, decoder);
    return 0;
}

int run_copy_list(const Call& call, Sink& out, Sink& err) {
    Project project;
    LoadResult loaded;
    if (!load_for_call(call, call.options.projects[0], project, loaded, err)) return 1;
    write_resource_copy_list(out, project, call.codepage);
    return 0;
}

// diff: exit 0 the same, 1 different, 2 a refused file (as diff(1) for trouble).
int run_diff(const Call& call, Sink& out, Sink& err) {
    Project sides[2];
    for (std::size_t i = 0; i < 2; ++i) {
        LoadResult loaded;
        if (!load_for_call(call, call.options.projects[i], sides[i], loaded, err)) return 2;
    }
    const std::vector<FieldChange> changes = diff_projects(sides[0], sides[1], call.codepage);
    write_diff(out, changes, call.options.json);
    return changes.empty() ? 0 : 1;
}

namespace {

int run_command(const std::vector<std::string>& args, const CliEnv& env, Sink& out, Sink& err) {
    if (args.empty()) return usage_error(err, "no command given");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "--version") {
        if (args.size() > 1) return usage_error(err, args[0] + " takes no other arguments");
        out.append(args[0] == "--version" ? std::string("kerno-lum " KERNO_VERSION "\n") : whole_help());
        return 0;
    }
    Options o;
    o.command = find_command(args[0]);
    if (!o.command) return usage_error(err, "unknown command: " + args[0]);
    if (const std::string problem = parse_options(args, o); !problem.empty()) return usage_error(err, problem);
    if (o.help) {
        out.append(command_usage(*o.command));
        return 0;
    }
    Call call{o, env, o.codepage.value_or(env.codepage), {}};
    // The --set values checked and converted in the code page before any project is read.
    for (const std::string& a : o.set_args) {
        FieldSetting s;
        if (const SettingProblem problem = parse_field_setting(a, call.codepage, s))
            return usage_error(err, setting_message(problem));
        call.settings.push_back(std::move(s));
    }
    return o.command->run(call, out, err);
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
