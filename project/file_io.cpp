// The portable part of the file module: the project guard of outputs and whole-content writes.
#include "project/file_io.h"

namespace kerno {

ProjectIdentity identify_project(const std::string& path) {
    ProjectIdentity p;
    p.path = path;
    p.lookup = look_up_file(path, p.id, p.reason);
    return p;
}

bool target_spares_projects(const std::string& target, std::span<const ProjectIdentity> projects,
                            std::string& reason) {
    FileId id;
    const Lookup lookup = look_up_file(target, id, reason);
    if (lookup == Lookup::failed) return false;
    if (lookup == Lookup::missing) return true;  // a new file replaces nothing
    for (const ProjectIdentity& p : projects) {
        if (p.lookup == Lookup::failed) {
            reason = "cannot tell whether it is the project file " + p.path + ": " + p.reason;
            return false;
        }
        if (p.lookup == Lookup::found && p.id == id) {
            reason = "it is the project file " + p.path;
            return false;
        }
    }
    return true;
}

bool write_file_atomic(const std::string& path, std::string_view content, std::string& reason) {
    OutputFile file;
    return open_output(path, file, reason) && write_output(file, content, reason) && commit_output(file, reason);
}

}  // namespace kerno
