// The portable part of the file module: the project guard of outputs and whole-content writes.
#include "project/file_io.h"

namespace kerno {

ProjectIdentity identify_project(const std::string& path) {
    ProjectIdentity p;
    p.path = path;
    p.lookup = look_up_file(path, p.id, p.reason);
    return p;
}

ProjectGuard make_project_guard(std::vector<ProjectIdentity> projects) {
    ProjectGuard guard;
    guard.projects = std::move(projects);
    guard.first_with_id.reserve(guard.projects.size());
    for (std::size_t i = 0; i < guard.projects.size(); ++i) {
        const ProjectIdentity& p = guard.projects[i];
        if (p.lookup == Lookup::found) guard.first_with_id.try_emplace(p.id, i);
        else if (p.lookup == Lookup::failed && guard.first_failed == SIZE_MAX) guard.first_failed = i;
    }
    return guard;
}

bool target_spares_projects(const std::string& target, const ProjectGuard& guard, std::string& reason) {
    FileId id;
    const Lookup lookup = look_up_file(target, id, reason);
    if (lookup == Lookup::failed) return false;
    if (lookup == Lookup::missing) return true;  // a new file replaces nothing
    const auto same = guard.first_with_id.find(id);
    const std::size_t first_same = same == guard.first_with_id.end() ? SIZE_MAX : same->second;
    if (first_same == SIZE_MAX && guard.first_failed == SIZE_MAX) return true;
    // Whichever comes first of the project it is and one that cannot be told.
    if (first_same < guard.first_failed) {
        reason = "it is the project file " + guard.projects[first_same].path;
    } else {
        const ProjectIdentity& p = guard.projects[guard.first_failed];
        reason = "cannot tell whether it is the project file " + p.path + ": " + p.reason;
    }
    return false;
}

bool write_file_atomic(const std::string& path, std::string_view content, std::string& reason) {
    OutputFile file;
    return open_output(path, file, reason) && write_output(file, content, reason) && commit_output(file, reason);
}

}  // namespace kerno
