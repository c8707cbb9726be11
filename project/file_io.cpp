// The portable part of the file module: the project guard of outputs and whole-content writes.
#include "project/file_io.h"

#include <algorithm>
#include <cstring>

namespace kerno {

ProjectIdentity identify_project(const std::string& path) {
    ProjectIdentity p;
    p.path = path;
    p.lookup = look_up_file(path, p.id, p.reason, &p.folder);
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
    return file_spares_projects(id, guard, reason);
}

bool file_spares_projects(const FileId& id, const ProjectGuard& guard, std::string& reason) {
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

namespace {

#ifdef _WIN32
constexpr bool is_separator(char c) { return c == '/' || c == '\\'; }
constexpr std::size_t PATH_LIMIT = 260, NAME_LIMIT = 255;  // MAX_PATH; UTF-16 units, at most the bytes
#else
constexpr bool is_separator(char c) { return c == '/'; }
constexpr std::size_t PATH_LIMIT = 4096, NAME_LIMIT = 255;  // PATH_MAX, NAME_MAX
#endif

}  // namespace

// Whether a step of path is "." or "..": only where a "." starts the path or follows a
// separator, so most paths are passed over by a search for those.
bool has_dot_step(std::string_view path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '.' || (i > 0 && !is_separator(path[i - 1]))) continue;
        const std::size_t end = i + (i + 1 < path.size() && path[i + 1] == '.' ? 2 : 1);
        if (end == path.size() || is_separator(path[end])) return true;
    }
    return false;
}

std::size_t listed_name_start(std::string_view path) {
    constexpr std::size_t NONE = std::string_view::npos;
    if (path.size() >= PATH_LIMIT || path.find('\0') != NONE) return NONE;
    std::size_t separator = path.size();
    while (separator > 0 && !is_separator(path[separator - 1])) --separator;
    const std::size_t name_size = path.size() - separator;
    if (separator == 0 || name_size == 0 || name_size > NAME_LIMIT) return NONE;
    const bool dots_possible = path[0] == '.' || path.find("/.") != NONE
#ifdef _WIN32
                               || path.find("\\.") != NONE
#endif
        ;
    return dots_possible && has_dot_step(path) ? NONE : separator;
}

namespace {

// Where the name of path starts when its folder (all before its last separator, which must
// be there) is one that listed_name_start took before, in recent; npos otherwise. Only the
// name is walked: a folder taken before has no NUL and no "." or ".." step, so the path is
// taken when its name is (not empty, "." or "..", no NUL, within the limits). On a hit,
// *entry is the folder's entry.
std::size_t name_start_in_recent(const FolderCache& cache, std::string_view path, FolderCache::Folders::value_type** entry) {
    constexpr std::size_t NONE = std::string_view::npos;
    if (path.size() >= PATH_LIMIT) return NONE;
    std::size_t start = path.size();
    while (start > 0 && !is_separator(path[start - 1])) {
        if (path[start - 1] == '\0') return NONE;
        --start;
    }
    const std::string_view name = path.substr(start), folder = path.substr(0, start);
    if (start == 0 || name.empty() || name.size() > NAME_LIMIT || name == "." || name == "..") return NONE;
    // Folders met in a row mostly differ near their end: compared from there.
    const auto same_folder = [folder](const std::string& known) {
        if (known.size() != folder.size()) return false;
        const std::size_t tail = std::min<std::size_t>(folder.size(), 8);
        return std::memcmp(known.data() + folder.size() - tail, folder.data() + folder.size() - tail, tail) == 0 &&
               std::memcmp(known.data(), folder.data(), folder.size() - tail) == 0;
    };
    for (FolderCache::Folders::value_type* const candidate : cache.recent) {
        if (candidate && same_folder(candidate->first)) {
            *entry = candidate;
            return start;
        }
    }
    return NONE;
}

}  // namespace

Lookup look_up_listed(FolderCache& cache, const std::string& path, std::string& reason, const LookUp& look_up) {
    // Paths in a row mostly lie in the last few folders: such a path is told at once.
    FolderCache::Folders::value_type* entry = nullptr;
    std::size_t name_start = name_start_in_recent(cache, path, &entry);
    if (!entry) {
        name_start = listed_name_start(path);
        if (name_start == std::string::npos) return look_up(path, reason);
        const std::string_view folder = std::string_view(path).substr(0, name_start);
        auto it = cache.folders.find(folder);
        if (it == cache.folders.end()) {
            FolderNames names;
            std::optional<FolderNames> listing;
            if (list_folder(std::string(folder), names)) listing = std::move(names);
            it = cache.folders.emplace(std::string(folder), std::move(listing)).first;
        }
        entry = &*it;
        cache.recent[cache.next_recent] = entry;
        cache.next_recent = (cache.next_recent + 1) % cache.recent.size();
    }
    const std::optional<FolderNames>& listing = entry->second;
    if (!listing) return look_up(path, reason);
    const EntryKind* kind = find_listed(*listing, std::string_view(path).substr(name_start));
    if (!kind || *kind == EntryKind::look_up) return look_up(path, reason);
    return *kind == EntryKind::file ? Lookup::found : Lookup::missing;
}

bool write_file_atomic(const std::string& path, std::string_view content, std::string& reason) {
    OutputFile file;
    return open_output(path, file, reason) && write_output(file, content, reason) && commit_output(file, reason);
}

}  // namespace kerno
