// kerno-lum's five commands: convert, show, copy-list, check and diff, each of one or
// several projects, and the message line they write.
#include "cli/commands.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <span>
#include <thread>

#include "cli/check_writers.h"
#include "cli/options.h"
#include "cli/ordered_runner.h"
#include "cli/output_pieces.h"
#include "cli/show_and_diff.h"
#include "export/build_script.h"
#include "export/convert.h"
#include "export/project_check.h"
#include "project/file_io.h"
#include "project/lum_reader.h"
#include "project/text.h"
#include "project/value_lists.h"

namespace kerno {

std::string message_prefix(bool color) {
    return color ? std::string(BOLD) + "kerno-lum:" + std::string(PLAIN) + " " : std::string("kerno-lum: ");
}

void say(bool color, Sink& err, std::string_view message) {
    err.append(message_prefix(color));
    shown_text(err.buffer(), message);
    err.put('\n');
}

namespace {

void say(const Call& call, Sink& err, std::string_view message) { say(call.color_err, err, message); }

constexpr std::string_view STDIN_NAME = "(standard input)";

// The file that a PROJECT argument (not "-") names: the path ending in ".lum" (any case) as
// it is; another path with ".lum" appended, or as typed when only that exists. look(file)
// looks at one file, missing(result) tells that nothing is there; the look at the file
// chosen, and whether the ".lum" form was tried and is not there. One look in the usual case.
template <typename Look, typename Missing>
auto choose_project_file(const std::string& path, const Look& look, const Missing& missing) {
    const std::string lum = lum_file_name(path);
    auto at_lum = look(lum);
    using Result = decltype(at_lum);
    struct Chosen {
        std::string file;
        Result look;
        bool lum_missing;
    };
    if (lum == path || !missing(at_lum)) return Chosen{lum, std::move(at_lum), false};
    auto typed = look(path);
    if (missing(typed)) return Chosen{lum, std::move(at_lum), true};
    return Chosen{path, std::move(typed), false};
}

// What the file is, from one look; lum_missing when the ".lum" form was tried and is not there.
struct ProjectFile {
    std::string file;
    PathKind kind;
    bool lum_missing;
};
ProjectFile project_file(const std::string& path) {
    auto chosen = choose_project_file(path, path_kind, [](PathKind k) { return k == PathKind::missing; });
    return {std::move(chosen.file), chosen.look, chosen.lum_missing};
}

// The identity of that file, for the guard of convert's targets. A ".lum" form that cannot be
// looked up decides (fail closed: no target is then written over what it may be).
struct IdentifiedProject {
    ProjectIdentity identity;
    bool lum_missing = false;
};
IdentifiedProject identify_project_argument(const std::string& path) {
    auto chosen = choose_project_file(path, identify_project,
                                      [](const ProjectIdentity& p) { return p.lookup == Lookup::missing; });
    return {std::move(chosen.look), chosen.lum_missing};
}

// The file to read, from the guard's look at it: no second look. Where that look failed,
// the file is chosen by a look of its own, as for any other command.
ProjectFile project_file(const std::string& path, const IdentifiedProject* identified) {
    if (!identified || identified->identity.lookup == Lookup::failed) return project_file(path);
    const ProjectIdentity& p = identified->identity;
    const PathKind kind = p.lookup == Lookup::missing ? PathKind::missing : p.folder ? PathKind::folder : PathKind::other;
    return {p.path, kind, identified->lum_missing};
}

// Reads the project that a PROJECT argument names: "-" standard input; a path ending in
// ".lum" (any case) as it is; another path with ".lum" appended, or as typed when only that
// exists. A folder is refused as one; a missing file is named as typed, with the form that
// was tried. identified, when given, is the guard's look at the file.
LoadResult read_project(const Call& call, const std::string& path, Project& project,
                        const IdentifiedProject* identified) {
    std::string bytes, reason;
    if (path == "-") {
        if (!call.env.read_stdin || !call.env.read_stdin(bytes, reason))
            return load_refusal(std::string(STDIN_NAME), reason.empty() ? "cannot be read" : reason);
        return load_project_bytes(std::move(bytes), std::string(STDIN_NAME), project);
    }
    const ProjectFile f = project_file(path, identified);
    if (f.kind == PathKind::folder) return load_refusal(f.file, "is a folder");
    if (!read_settled_project(f.file, bytes, reason)) {
        if (f.lum_missing) return load_refusal(path, reason + " (tried " + f.file + ")");
        return load_refusal(f.file, reason);
    }
    return load_project_bytes(std::move(bytes), f.file, project);
}

// Reads a project as the window does: the --set values put in, the display defaults
// applied.
LoadResult load_with_settings(const Call& call, const std::string& path, Project& project,
                              const IdentifiedProject* identified = nullptr) {
    LoadResult loaded = read_project(call, path, project, identified);
    if (!loaded.ok) return loaded;
    for (const FieldSetting& s : call.settings) apply_field_setting(project, s);
    apply_display_defaults(project);
    return loaded;
}

// As load_with_settings; reports a refusal on err.
bool load_for_call(const Call& call, const std::string& path, Project& project, LoadResult& loaded, Sink& err,
                   const IdentifiedProject* identified = nullptr) {
    loaded = load_with_settings(call, path, project, identified);
    if (!loaded.ok) say(call, err, loaded.opened_path + ": " + loaded.reason);
    return loaded.ok;
}

std::string_view apk_folder_of(const Call& call) {
    return call.options.apk_folder ? std::string_view(*call.options.apk_folder)
                                   : std::string_view(call.env.default_apk_folder);
}

// Each check lists a folder of its sources once and answers the paths in it from the
// listing (resources share a few folders), with the answers of a lookup per path.
CheckContext check_context(const Call& call, const LoadResult& loaded) {
    const auto folders = std::make_shared<FolderCache>();
    const auto look_up = [folders](const std::string& path, std::string& reason) {
        return look_up_listed(*folders, path, reason, look_up_non_folder);
    };
    return {apk_folder_of(call), call.codepage, look_up, loaded.layout.missing};
}

// A check's exit status: 1 for an error, or with --strict a warning.
int check_status(const Call& call, const CheckWriter& writer) {
    return writer.errors() > 0 || (call.options.strict && writer.warnings() > 0) ? 1 : 0;
}

// The program folder the scripts name: --program-folder with a trailing separator, or
// kerno-lum's own folder.
std::string program_folder_of(const Call& call) {
    std::string folder = call.options.program_folder.value_or(call.env.program_folder);
    if (call.options.program_folder && (folder.empty() || (folder.back() != '\\' && folder.back() != '/')))
        folder += '\\';
    return folder;
}

// One project of convert: the script (by ctx, the same for every project of the call) to
// standard output, to --output or beside the file. The target may be no project of the call
// (projects: all of them, looked up before any is converted; identified: the guard's look at
// this one). wrote is set when a script is written; the folders of the scripts are gathered
// in folder_syncs, to be synced once each.
int convert_one(const Call& call, const ScriptContext& ctx, const std::string& path, const IdentifiedProject& identified,
                const ProjectGuard& projects, FolderSyncs& folder_syncs, std::atomic<bool>& wrote, Sink& out,
                Sink& err) {
    Project project;
    LoadResult loaded;
    if (!load_for_call(call, path, project, loaded, err, &identified)) return 1;
    const Options& o = call.options;
    if (o.check) {
        // The findings as check's text form prints them, on standard error.
        CheckTarget target;
        target.project = o.projects.size() > 1 ? &path : nullptr;
        target.color = call.color_err;
        CheckWriter writer(err, target);
        check_project(project, check_context(call, loaded), [&](const Finding& f) { writer.write(f); });
        if (const int status = check_status(call, writer)) return status;
    } else if (loaded.layout.missing) {
        say(call, err, "warning: " + loaded.opened_path + ": " + truncation_message(loaded.layout.missing));
    }
    report_xml_controls(project, call.codepage, [&](std::string_view field, std::string_view message) {
        say(call, err, "warning: " + std::string(field) + ": " + std::string(message));
    });
    if (o.output && *o.output == "-") {
        write_build_script(out, project, ctx);
        wrote = true;
        return 0;
    }
    const ConvertOutcome done =
        convert_to_file(project, ctx, loaded.opened_path, o.output, projects, !o.no_sync, &folder_syncs);
    switch (done.end) {
        case ConvertEnd::written:
            wrote = true;
            out.append(done.target + "\n");
            return 0;
        case ConvertEnd::placed:
            wrote = true;
            say(call, err, done.target + ": " + done.reason);
            break;
        case ConvertEnd::guarded:
        case ConvertEnd::failed: say(call, err, "cannot write " + done.target + ": " + done.reason); break;
    }
    if (!done.stray.empty()) say(call, err, "warning: temporary file left behind: " + done.stray);
    return 1;
}

// What check gathers over all projects: the counts of its findings, and in the GitHub form
// each project's held warnings and summary rows (by its index).
struct CheckRun {
    std::vector<GithubHeld> held;
    std::atomic<std::size_t> errors{0}, warnings{0};
};

// One project of check, in the form asked for; with several (several true) each finding
// names its project, and JSON and SARIF give pieces of one list. A project that cannot be
// read is a finding of its own. run gathers the counts, and github's held warnings.
int check_one(const Call& call, std::size_t index, bool several, Sink& out, CheckRun& run) {
    const std::string& path = call.options.projects[index];
    Project project;
    const LoadResult loaded = load_with_settings(call, path, project);
    const Format format = call.options.format;
    CheckTarget target{format, several ? &path : nullptr, loaded.opened_path, loaded.ok ? &project : nullptr,
                       loaded.layout, several && findings_indent(format), call.color_out};
    target.standard_input = path == "-";
    if (format == Format::github) {
        target.held = &run.held[index];
        target.summary = !call.env.step_summary.empty();
    }
    CheckWriter writer(out, target);
    if (loaded.ok) check_project(project, check_context(call, loaded), [&](const Finding& f) { writer.write(f); });
    else writer.write(unreadable_project(loaded.opened_path, loaded.reason));
    writer.end();
    run.errors += writer.errors();
    run.warnings += writer.warnings();
    return loaded.ok ? check_status(call, writer) : 1;
}

// The end of check's GitHub form: every project's warnings after all errors, the counts, and
// the step summary appended to its file when GITHUB_STEP_SUMMARY names one (a summary that
// cannot be written fails the call, as any failed write does).
int finish_github(const Call& call, const CheckRun& run, int status, Sink& out, Sink& err) {
    for (const GithubHeld& held : run.held) out.append(held.warnings);
    write_github_notice(out, finding_counts(run.errors, run.warnings, run.held.size()));
    const std::string& file = call.env.step_summary;
    if (file.empty()) return status;
    std::string reason;
    if (append_to_file(file, github_step_summary(run.held, run.errors, run.warnings), reason)) return status;
    say(call, err, "cannot write the step summary " + file + ": " + reason);
    return std::max(status, 1);
}

// Runs one(index, path, out, err) for every project: one alone straight into the outputs,
// several each into outputs of its own, up to --jobs at once, emitted in the order given.
// With joined the outputs are pieces of one JSON list, indented so. The status is the worst.
template <typename One>
int for_each_project(const Call& call, Sink& out, Sink& err, const std::optional<ListIndent>& joined, const One& one) {
    const std::vector<std::string>& projects = call.options.projects;
    if (projects.size() == 1) return one(0, projects[0], out, err);
    const unsigned jobs = call.options.jobs.value_or(std::max(1u, std::thread::hardware_concurrency()));
    const bool joined_json = joined.has_value();
    JsonList list(out, joined ? joined->item : "", joined ? joined->close : "", joined_json);
    const int status = run_ordered(
        projects.size(), jobs,
        [&](std::size_t index) {
            Sink project_out, project_err;  // held until this project's turn
            Outcome outcome;
            outcome.status = one(index, projects[index], project_out, project_err);
            outcome.out = project_out.take_text();
            outcome.err = project_err.take_text();
            return outcome;
        },
        [&](std::size_t index, Outcome& outcome) {
            if (joined_json && !outcome.out.empty()) list.next();
            out.append(outcome.out);
            err.append(outcome.err);
            if (!outcome.failure.empty()) say(call, err, projects[index] + ": " + outcome.failure);
        },
        [&](const std::string& reason) { say(call, err, "cannot start a worker: " + reason); });
    list.end();
    return status;
}

// Every project of the call, as it will be read: no script may replace any of them.
// Standard input is one too when it is a file. Each one's look (in identified, by argument)
// also chooses the file its worker reads.
ProjectGuard guard_of_call(const Call& call, std::vector<IdentifiedProject>& identified) {
    const std::vector<std::string>& paths = call.options.projects;
    identified.assign(paths.size(), {});
    std::vector<ProjectIdentity> projects;
    projects.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i] != "-") {
            identified[i] = identify_project_argument(paths[i]);
            projects.push_back(identified[i].identity);
        } else if (call.env.identify_stdin) {
            projects.push_back(call.env.identify_stdin(std::string(STDIN_NAME)));
        }
    }
    return make_project_guard(std::move(projects));
}

}  // namespace

int run_convert(const Call& call, Sink& out, Sink& err) {
    if (!call.options.program_folder && call.env.program_folder.empty()) {
        say(call, err, "cannot tell kerno-lum's own folder (" + call.env.program_folder_problem +
                           "): give --program-folder");
        return 1;
    }
    const std::vector<std::string> names = make_permission_names();
    const std::string program_folder = program_folder_of(call);
    const ScriptContext ctx{apk_folder_of(call), names, program_folder, call.codepage};
    std::vector<IdentifiedProject> identified;
    const ProjectGuard guard = guard_of_call(call, identified);
    FolderSyncs folder_syncs;
    std::atomic<bool> wrote{false};
    int status = for_each_project(
        call, out, err, std::nullopt, [&](std::size_t index, const std::string& path, Sink& o, Sink& e) {
            return convert_one(call, ctx, path, identified[index], guard, folder_syncs, wrote, o, e);
        });
    // Each folder once, after every rename into it: the scripts are on the disk before exit 0.
    if (!sync_folders(folder_syncs, [&](const std::string& folder, const std::string& reason) {
            say(call, err, folder + ": the scripts are in place, but the folder could not be synced: " + reason);
        }))
        status = std::max(status, 1);
    // Said once a script names that folder; a call that wrote none has nothing to warn of.
    if (wrote && !call.options.program_folder && call.env.program_folder_guessed)
        say(call, err, "warning: the script takes tools\\Quill.apk from " + call.env.program_folder +
                           " (kerno-lum's own folder); --program-folder names the build machine's");
    return status;
}

int run_check(const Call& call, Sink& out, Sink& err) {
    const bool several = call.options.projects.size() > 1;
    const Format format = call.options.format;
    if (format == Format::sarif) write_sarif_head(out, call.env.azure_pipeline);
    const std::vector<std::string>& projects = call.options.projects;
    CheckRun run;
    run.held.resize(format == Format::github ? projects.size() : 0);
    const int status = for_each_project(
        call, out, err, several ? findings_indent(format) : std::nullopt,
        [&](std::size_t index, const std::string&, Sink& o, Sink&) { return check_one(call, index, several, o, run); });
    if (format == Format::sarif) write_sarif_tail(out, std::find(projects.begin(), projects.end(), "-") != projects.end());
    else if (format == Format::json) out.put('\n');
    else if (format == Format::github) return finish_github(call, run, status, out, err);
    // On a terminal, the text's findings end with their counts, below the lines.
    else if (call.env.stderr_is_terminal && run.errors + run.warnings > 0)
        say(call, err, finding_counts(run.errors, run.warnings, projects.size()));
    return status;
}

int run_show(const Call& call, Sink& out, Sink& err) {
    Project project;
    LoadResult loaded;
    if (!load_for_call(call, call.options.projects[0], project, loaded, err)) return 1;
    const AnsiDecoder decoder = make_ansi_decoder(call.codepage);
    if (call.options.format == Format::json) show_json(out, project, decoder, call.options.show_secrets);
    else show_text(out, project, decoder, call.options.show_secrets);
    return 0;
}

int run_copy_list(const Call& call, Sink& out, Sink& err) {
    Project project;
    LoadResult loaded;
    if (!load_for_call(call, call.options.projects[0], project, loaded, err)) return 1;
    write_resource_copy_list(out, project, call.codepage);
    return 0;
}

// diff: exit 0 the same, 1 different, 2 a refused file (as diff(1) for trouble; a failed
// write of the output is trouble too, see run_kerno_lum).
int run_diff(const Call& call, Sink& out, Sink& err) {
    Project sides[2];
    for (std::size_t i = 0; i < 2; ++i) {
        LoadResult loaded;
        if (!load_for_call(call, call.options.projects[i], sides[i], loaded, err)) return 2;
    }
    const std::vector<FieldChange> changes =
        diff_projects(sides[0], sides[1], call.codepage, call.options.show_secrets);
    write_diff(out, changes, call.options.format == Format::json);
    return changes.empty() ? 0 : 1;
}

}  // namespace kerno
