// Converting a project into its build script file: target, guard, atomic write.
#include "export/convert.h"

namespace kerno {

std::string convert_target(std::string_view project_file, const std::optional<std::string>& output) {
    return output ? *output : build_script_path(project_file);
}

ConvertOutcome convert_to_file(const Project& p, const ScriptContext& ctx, std::string_view project_file,
                               const std::optional<std::string>& output, const ProjectGuard& projects,
                               bool sync, FolderSyncs* folder_syncs) {
    ConvertOutcome outcome;
    outcome.target = convert_target(project_file, output);
    OutputFile file;
    file.sync = sync;
    file.folder_syncs = folder_syncs;
    file.guard = &projects;  // told from the write's own look at the target
    if (write_build_script_file(file, outcome.target, p, ctx, outcome.reason)) outcome.end = ConvertEnd::written;
    else outcome.end = file.guarded ? ConvertEnd::guarded : file.replaced ? ConvertEnd::placed : ConvertEnd::failed;
    outcome.stray = file.stray;
    return outcome;
}

}  // namespace kerno
