// Converting a project into its build script file: the one policy of the window and of
// kerno-lum, which only word what it reports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "export/build_script.h"
#include "project/file_io.h"
#include "project/project.h"

namespace kerno {

// How a convert ended.
enum class ConvertEnd {
    written,  // the script is in place, complete (and synced when asked)
    guarded,  // nothing written: the target is, or may be, one of the projects
    failed,   // nothing written: the write failed; any earlier script is intact
    placed,   // the script is in place, but what had to follow failed (the folder's sync)
};

struct ConvertOutcome {
    ConvertEnd end = ConvertEnd::failed;
    std::string target;  // the script's path
    std::string reason;  // why it was not written (or why after it was placed); empty when written
    std::string stray;   // a temporary file left behind, and why, when one could not be removed
};

// The script's path: output when given, otherwise beside the file the reader opened.
std::string convert_target(std::string_view project_file, const std::optional<std::string>& output);

// Writes the build script of p (read from project_file) to its target. However the target
// is spelled or linked, it never replaces any of projects (every project of the call,
// looked up before any is read); when that cannot be told, nothing is written. With sync and
// folder_syncs, the folder's sync after the rename is gathered there for the batch, not made.
ConvertOutcome convert_to_file(const Project& p, const ScriptContext& ctx, std::string_view project_file,
                               const std::optional<std::string>& output, const ProjectGuard& projects,
                               bool sync, FolderSyncs* folder_syncs = nullptr);

}  // namespace kerno
