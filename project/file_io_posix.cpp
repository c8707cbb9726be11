// POSIX half of the file module: open/read for the reader, temporary file + fdatasync +
// rename for writers (on Linux a file with no name until it is complete).
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "project/file_io.h"

namespace kerno {
namespace {

std::string errno_text(int err) { return std::strerror(err); }

bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Only regular files are read: a device may never end (/dev/zero) and a pipe may block.
bool regular_for_reading(const struct stat& st, std::string& reason) {
    if (S_ISREG(st.st_mode)) return true;
    reason = S_ISDIR(st.st_mode) ? errno_text(EISDIR) : std::string("not a regular file");
    return false;
}

// The folder part of a path with its trailing '/', or empty for a bare name.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows the symbolic links that the last part of path names, so that the temporary file
// is made beside the file a link finally points to and the rename replaces that file, not
// the link. A link that points nowhere yet gives the name the new file gets.
bool follow_links(std::string path, std::string& final_path, std::string& reason) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            // Only a name that is not there is the end of the chain; any other failure leaves
            // unknown where the file is.
            if (errno != ENOENT) {
                reason = errno_text(errno);
                return false;
            }
            final_path = std::move(path);
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            final_path = std::move(path);
            return true;
        }
        // Links under /proc report the size 0; a full buffer may have been cut short.
        std::string link(static_cast<std::size_t>(st.st_size) + PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) == link.size()) {
            reason = errno_text(n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        path = link[0] == '/' ? link : folder_of(path) + link;
    }
    reason = errno_text(ELOOP);
    return false;
}

// The temporary files of the outputs being written, for the signal handler, which gets no
// state passed: so this record is process-wide. Any number of outputs may be open at once
// (kerno-lum --jobs), on any thread, and a signal may arrive on any thread. The paths are
// the OutputFiles' own strings (any length goes), each in a slot of a chain of slot blocks
// that only grows and never moves; a slot is taken and a block added by compare-and-swap,
// so threads record at once without waiting for one another. Recording a file (before it is
// created or named) is done in a TempSection: the handled signals blocked in that thread,
// and counted in `busy`. The handler first sets `ending`, then waits until no section is busy, and
// only then reads the slots: so it sees every file that exists or is being created, and no
// section begins after it (one that would is parked until the process ends). Forgetting a
// file (after its rename or removal) needs no section: the thread clears its slot, then
// looks at `ending`; when the handler may be reading that path, the thread parks, so the
// string stays alive until the process ends (sequentially consistent atomics: either the
// handler finds the slot cleared, or the thread finds `ending` set).
struct TempSlots {
    static constexpr std::size_t SIZE = 64;
    std::atomic<const char*> paths[SIZE] = {};
    std::atomic<TempSlots*> next{nullptr};
};
struct TempRecord {
    TempSlots first;  // never destroyed: a late signal may still read it
    std::atomic<unsigned> busy{0};  // the sections under way
    std::atomic<bool> ending{false};
    const pid_t pid = ::getpid();  // for temporary names; read once, before any thread starts
};
TempRecord& temp_record = *new TempRecord;
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free &&
              std::atomic<const char*>::is_always_lock_free && std::atomic<TempSlots*>::is_always_lock_free);

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t interrupt_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : interrupt_signals) sigaddset(&set, sig);
    return set;
}

// One recording. A signal handled in this thread while it is busy would wait for it
// forever, so the handled signals are blocked first. When they cannot be, the section does
// not begin (ok() false: nothing is created then).
class TempSection {
public:
    TempSection() {
        const sigset_t set = interrupt_set();
        error_ = ::pthread_sigmask(SIG_BLOCK, &set, &old_);
        if (error_ != 0) return;
        temp_record.busy.fetch_add(1);
        if (temp_record.ending.load()) {
            // The handler is removing the files: it ends the process, nothing may change.
            temp_record.busy.fetch_sub(1);
            for (;;) ::pause();
        }
    }
    ~TempSection() {
        if (error_ != 0) return;
        temp_record.busy.fetch_sub(1);
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    TempSection(const TempSection&) = delete;
    TempSection& operator=(const TempSection&) = delete;
    bool ok() const { return error_ == 0; }
    int error() const { return error_; }

private:
    sigset_t old_;
    int error_;
};

// Puts path in a free slot, adding a block when all are taken; null when no memory is left.
// Only in a TempSection.
std::atomic<const char*>* record_temp(const char* path) {
    TempSlots* block = &temp_record.first;
    for (;;) {
        for (std::atomic<const char*>& slot : block->paths) {
            const char* expected = nullptr;
            if (slot.load() == nullptr && slot.compare_exchange_strong(expected, path)) return &slot;
        }
        TempSlots* next = block->next.load();
        if (!next) {
            TempSlots* const added = new (std::nothrow) TempSlots;
            if (!added) return nullptr;
            // Another thread may have added one meanwhile: then that one is used.
            if (block->next.compare_exchange_strong(next, added)) next = added;
            else delete added;
        }
        block = next;
    }
}

// Clears the slot that holds path, if one does, without blocking signals or taking the lock.
void forget_temp(const std::string& temp) {
    const char* const path = temp.c_str();
    for (TempSlots* block = &temp_record.first; block; block = block->next.load()) {
        for (std::atomic<const char*>& slot : block->paths) {
            const char* expected = path;
            if (!slot.compare_exchange_strong(expected, nullptr)) continue;
            // The handler may have read the path before the slot was cleared: keep it alive.
            if (temp_record.ending.load())
                for (;;) ::pause();
            return;
        }
    }
}

extern "C" void remove_temp_and_end(int sig) {
    temp_record.ending.store(true);
    while (temp_record.busy.load() != 0) ::sched_yield();
    for (TempSlots* block = &temp_record.first; block; block = block->next.load())
        for (std::atomic<const char*>& slot : block->paths)
            if (const char* path = slot.load()) ::unlink(path);
    // SA_RESETHAND has restored the default action; the signal, blocked while this
    // handler runs, ends the process as soon as the handler returns.
    ::raise(sig);
}

// Six characters for a temporary name from what tells this attempt apart from any other:
// the process, the output (its address), the time and the attempt.
void fill_suffix(char* out, const void* owner, unsigned attempt) {
    static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t x = static_cast<std::uint64_t>(temp_record.pid) * 0x9E3779B97F4A7C15u ^
                      reinterpret_cast<std::uintptr_t>(owner) ^
                      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (static_cast<std::uint64_t>(attempt) << 48);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDu;
    x ^= x >> 33;
    for (int i = 0; i < 6; ++i, x /= 62) out[i] = digits[x % 62];
}

// Gives a temporary file the name folder + ".kerno-lum-XXXXXX" (into temp), recorded for the
// signal handler before it exists. make(name) makes the file by that name and gives a
// descriptor or 0, or -1 with errno set; on EEXIST another name is tried. Gives make's
// result, or -1 with errno set and temp empty.
template <typename Make>
int make_named_temp(const std::string& folder, std::string& temp, const Make& make) {
    temp = folder + ".kerno-lum-XXXXXX";
    const TempSection section;
    std::atomic<const char*>* const slot = section.ok() ? record_temp(temp.c_str()) : nullptr;
    if (!slot) {
        temp.clear();
        errno = section.ok() ? ENOMEM : section.error();
        return -1;
    }
    int result = -1;
    for (unsigned attempt = 0; attempt < 100 && result < 0; ++attempt) {
        fill_suffix(temp.data() + temp.size() - 6, &temp, attempt);
        result = make(temp.c_str());
        if (result < 0 && errno != EEXIST && errno != EINTR) break;
    }
    if (result < 0) {
        const int err = errno;
        slot->store(nullptr);  // still in the section: the handler cannot be reading it
        temp.clear();
        errno = err;
    }
    return result;
}

// Creates a named temporary file in folder with the given mode (less the umask).
int create_temp(const std::string& folder, mode_t mode, std::string& temp) {
    return make_named_temp(folder, temp, [mode](const char* name) {
        return ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    });
}

// Opens a file with no name in folder, with the given mode (less the umask); -1 with errno
// set on failure, EOPNOTSUPP where the system has no such files.
int open_unnamed(const std::string& folder, mode_t mode) {
#ifdef O_TMPFILE
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
    (void)folder;
    (void)mode;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Whether open_unnamed's failure only says that no file without a name can be made in that
// folder, so that a named temporary file is made instead:
// - EOPNOTSUPP: the folder's file system has no such files (or the system none at all);
// - EISDIR: a kernel older than 3.11, which reads O_TMPFILE as O_DIRECTORY and so refuses to
//   open the folder for writing;
// - EINVAL: a system that takes the flags but not this combination of them (an emulation
//   of Linux); the flags are valid wherever O_TMPFILE is.
// Anything else is the write's failure (fail closed): EACCES, EROFS, ENOSPC or EIO would fail
// a named file as well, and ENOENT (which old kernels also give) means the folder is missing.
bool unnamed_unsupported(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

// Gives the file with no name open as fd the name `name`: through its /proc link, or where
// /proc is missing through the descriptor itself (Linux 6.10 and later let its opener do
// that; earlier kernels require CAP_DAC_READ_SEARCH). 0, or -1 with errno set.
int link_unnamed(int fd, const char* name) {
    char proc[40];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return 0;
#ifdef AT_EMPTY_PATH
    if (errno == ENOENT) return ::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH);
#endif
    return -1;
}

// Starts the write of the file's data to the disk, without waiting for it. A file system
// that delays writing data (ext4, btrfs) starts that write when a rename replaces a file,
// inside the rename, with the folder locked; started here, outside the lock, a batch's
// renames into one folder do not wait on one another's writes. A hint: its failure changes
// nothing, the data is written all the same.
void start_writeback(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
#endif
}

// Opens the file that path names (links followed) for nothing but holding it: -1 where it
// cannot be, which only loses what holding it gains. While held, a rename over it does not
// free it: freeing a file (its blocks, their discard) can wait for the disk, and a rename
// that frees the file it replaces does so with the folder locked, so that every other
// rename and new name in that folder waits too. Released after the rename, it is freed
// outside the lock.
int hold_file(const std::string& path) {
#ifdef O_PATH
    return ::open(path.c_str(), O_PATH | O_CLOEXEC);
#else
    (void)path;
    return -1;
#endif
}

void release_held(OutputFile& file) {
    if (file.held >= 0) ::close(static_cast<int>(file.held));
    file.held = -1;
}

// The folder that holds the temporary file of an output that replaces `replaces`.
std::string temp_folder(const std::string& replaces) {
    std::string folder = folder_of(replaces);
    return folder.empty() ? std::string("./") : folder;
}

// Makes the open temporary file carry what the file it replaces carries: owner, group and
// permissions. Only what differs is changed, so a file system that keeps no modes (every
// file alike) needs no call.
bool keep_owner_and_mode(int fd, const struct stat& old, std::string& reason) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        reason = errno_text(errno);
        return false;
    }
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        reason = "cannot keep its owner and group: " + errno_text(errno);
        return false;
    }
    if ((now.st_mode & 0777) != (old.st_mode & 0777) && ::fchmod(fd, old.st_mode & 0777) != 0) {
        reason = "cannot keep its permissions: " + errno_text(errno);
        return false;
    }
    return true;
}

// Makes a rename in folder survive a power cut.
bool sync_folder(const std::string& folder, std::string& reason) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = errno_text(errno);
        return false;
    }
    // EINVAL: a file system that cannot sync a folder; there is nothing more to do there.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    if (!synced) reason = errno_text(errno);
    ::close(fd);
    return synced;
}

}  // namespace

namespace {

// What tells that a file changed: a write moves its size or its modification time, a
// rename over it its identity, a chmod or a write that puts the time back its change time.
bool same_file_state(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A write moves the modification time when it starts, not when it ends: a file modified
// this recently may be in the middle of a write that leaves its size and time as they are.
constexpr std::int64_t RACY_NS = 50'000'000;
// Reads of a file that keeps changing before it is refused.
constexpr int READ_ATTEMPTS = 5;

// How long ago the file was last modified or changed, in nanoseconds (negative: in the future).
std::int64_t age_ns(const struct stat& st) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto ns = [](const struct timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    return ns(now) - std::max(ns(st.st_mtim), ns(st.st_ctim));
}

// Reads the whole open file from its start into bytes; the size only sizes the first
// buffer (one byte over, so that the read that meets the end does not double it). The read
// ends at the size the file had (no read more to meet the end): a file that grew meanwhile
// has another size or time at the look after the read, which reads it again.
bool read_whole(int fd, std::size_t size_hint, std::string& bytes, std::string& reason) {
    bytes.assign(size_hint > 0 ? size_hint + 1 : 4096, '\0');
    std::size_t used = 0;
    while (size_hint == 0 || used < size_hint) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = ::pread(fd, bytes.data() + used, bytes.size() - used, static_cast<off_t>(used));
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = errno_text(errno);
            return false;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    return true;
}

// Reads the open regular file (st: its state) so that what is read is what the file held at
// one moment: a read during which the file changed is read again; so is one of a file
// modified in the last RACY_NS, after that time has passed, and trusted only when both
// reads agree. Files that have been quiet cost one fstat more than a plain read.
bool read_steady(int fd, struct stat st, std::string& bytes, std::string& reason, std::int64_t& age) {
    std::string earlier;  // a read that was steady but too recent to trust alone
    bool have_earlier = false;
    for (int attempt = 0; attempt < READ_ATTEMPTS; ++attempt) {
        if (!read_whole(fd, static_cast<std::size_t>(st.st_size), bytes, reason)) return false;
        struct stat after {};
        if (::fstat(fd, &after) != 0) {
            reason = errno_text(errno);
            return false;
        }
        const bool steady = same_file_state(st, after);
        st = after;
        age = age_ns(after);
        if (steady) {
            // Two reads of one state that differ: a write under way moved neither size nor
            // time; only two that agree are trusted then.
            if (have_earlier ? bytes == earlier : age >= RACY_NS) return true;
            earlier.swap(bytes);
        }
        have_earlier = steady;
        // Until the last write is old enough to have ended (a time in the future waits once).
        const std::int64_t wait = age >= 0 && age < RACY_NS ? RACY_NS - age : RACY_NS;
        const struct timespec pause {0, static_cast<long>(wait)};
        ::nanosleep(&pause, nullptr);
    }
    reason = "changed while being read";
    return false;
}

// Which file a stat names: its device and inode.
FileId file_id_of(const struct stat& st) {
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

bool read_file(const std::string& path, std::string& bytes, std::string& reason, std::int64_t* age_ns) {
    // Non-blocking, so that opening a FIFO does not wait for a writer (no effect on a regular
    // file); what was opened is looked at before anything is read.
    struct stat st {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = errno_text(errno);
        return false;
    }
    std::int64_t age = 0;
    const bool read = ::fstat(fd, &st) == 0
                          ? regular_for_reading(st, reason) && read_steady(fd, st, bytes, reason, age)
                          : (reason = errno_text(errno), false);
    ::close(fd);
    if (age_ns) *age_ns = std::max<std::int64_t>(age, 0);
    return read;
}

Lookup look_up_file(const std::string& path, FileId& id, std::string& reason, bool* folder) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return Lookup::missing;
        reason = errno_text(errno);
        return Lookup::failed;
    }
    id = file_id_of(st);
    if (folder) *folder = S_ISDIR(st.st_mode);
    return Lookup::found;
}

ProjectIdentity identify_standard_input(const std::string& name) {
    ProjectIdentity p;
    p.path = name;
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0) {
        p.lookup = Lookup::failed;
        p.reason = errno_text(errno);
    } else if (S_ISREG(st.st_mode)) {
        p.lookup = Lookup::found;
        p.id = file_id_of(st);
    }
    return p;
}

OutputFile::~OutputFile() { abandon_output(*this); }

bool open_output(const std::string& path, OutputFile& file, std::string& reason) {
    abandon_output(file);
    file.replaced = false;
    file.guarded = false;
    file.stray.clear();
    // Anything but "no such file" leaves unknown what would be replaced: no write then. The
    // name is looked at without following a link first: for the usual target, no link, that
    // one look tells all.
    struct stat st {};
    bool exists = true, link = false;
    int looked = ::lstat(path.c_str(), &st);
    if (looked == 0 && S_ISLNK(st.st_mode)) {
        link = true;
        looked = ::stat(path.c_str(), &st);
    }
    if (looked != 0) {
        if (errno != ENOENT) {
            reason = errno_text(errno);
            file.guarded = file.guard != nullptr;  // which file it is cannot be told
            return false;
        }
        exists = false;
    }
    // The same look tells whether the target is one of the guarded projects.
    if (exists && file.guard && !file_spares_projects(file_id_of(st), *file.guard, reason)) {
        file.guarded = true;
        return false;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        reason = errno_text(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe is written as it is: replacing it by a regular file would
        // remove /dev/null for everyone, or leave the pipe's reader waiting.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            reason = errno_text(errno);
            return false;
        }
        file.target = file.replaces = path;
        file.handle = fd;
        return true;
    }
    std::string replaces = path;
    if (link && !follow_links(path, replaces, reason)) return false;
    const std::string folder = temp_folder(replaces);
    // A new file gets the umask's mode from open itself. A replacement with no name is
    // made with the replaced file's permissions at once (no one can open it before it is
    // named), so that it needs no chmod unless the umask takes some away; a named one
    // starts with its owner's part of the mode alone, so that no one else reads it before
    // its owner and group are those of the file it replaces.
    const mode_t mode = exists ? (st.st_mode & 0777) : 0666;
    // A file with no name first: killed before the commit, the process leaves nothing.
    int fd = open_unnamed(folder, mode);
    if (fd >= 0) file.unnamed = true;
    else if (unnamed_unsupported(errno)) fd = create_temp(folder, exists ? mode & 0700 : mode, file.temp);
    if (fd < 0) {
        reason = errno_text(errno);
        return false;
    }
    file.target = path;
    file.replaces = std::move(replaces);
    file.handle = fd;
    file.new_target = !exists;
    if (exists) file.held = hold_file(file.replaces);
    if (exists && !keep_owner_and_mode(fd, st, reason)) {
        abandon_output(file);
        return false;
    }
    return true;
}

bool write_output(OutputFile& file, std::string_view bytes, std::string& reason) {
    if (file.handle < 0) {
        reason = errno_text(EBADF);
        return false;
    }
    if (!write_all(static_cast<int>(file.handle), bytes)) {
        reason = errno_text(errno);
        return false;
    }
    return true;
}

namespace {

// Makes the new entry of a committed file's folder survive a power cut: at once, or left to
// the batch's sync_folders.
bool sync_folder_of(OutputFile& file, std::string& reason) {
    if (file.folder_syncs) {
        const std::lock_guard lock(file.folder_syncs->mutex);
        file.folder_syncs->folders.insert(folder_of(file.replaces));
        return true;
    }
    if (!sync_folder(folder_of(file.replaces), reason)) {
        reason = "in place, but its folder could not be synced: " + reason;
        return false;
    }
    return true;
}

}  // namespace

bool commit_output(OutputFile& file, std::string& reason) {
    if (file.handle < 0) {
        reason = errno_text(EBADF);
        return false;
    }
    const int fd = static_cast<int>(file.handle);
    const bool direct = !file.unnamed && file.temp.empty();
    if (file.sync && !direct && ::fdatasync(fd) != 0) {
        reason = errno_text(errno);
        abandon_output(file);
        return false;
    }
    // Complete now. Where nothing was, it takes the target's name at once; where something
    // has appeared since, it replaces that like any other file.
    if (file.unnamed && file.new_target) {
        if (link_unnamed(fd, file.replaces.c_str()) == 0) {
            file.unnamed = false;
            file.handle = -1;
            // A close that fails may have lost bytes: the new name goes again, and with it
            // the file, so that the target is as it was (nothing).
            if (::close(fd) != 0) {
                reason = errno_text(errno);
                file.replaced = ::unlink(file.replaces.c_str()) != 0;
                if (file.replaced) reason = "in place, but it may be incomplete: " + reason;
                return false;
            }
            file.replaced = true;
            return file.sync ? sync_folder_of(file, reason) : true;
        }
        if (errno != EEXIST) {
            reason = errno_text(errno);
            abandon_output(file);
            return false;
        }
    }
    // A file is replaced: the target was there, or has appeared since (the link met it).
    const bool replacing = !file.new_target || file.unnamed;
    if (!file.sync && !direct && replacing) start_writeback(fd);
    // Named for the rename, recorded before the name exists, like a named temporary file
    // from the start.
    if (file.unnamed) {
        if (make_named_temp(temp_folder(file.replaces), file.temp,
                            [fd](const char* name) { return link_unnamed(fd, name); }) < 0) {
            reason = errno_text(errno);
            abandon_output(file);
            return false;
        }
        file.unnamed = false;
    }
    file.handle = -1;
    if (::close(fd) != 0) {
        reason = errno_text(errno);
        abandon_output(file);
        return false;
    }
    if (direct) return true;  // written directly
    if (::rename(file.temp.c_str(), file.replaces.c_str()) != 0) {
        reason = errno_text(errno);
        abandon_output(file);
        return false;
    }
    // Forgotten after the rename: a signal in between removes a name that is gone.
    forget_temp(file.temp);
    file.temp.clear();
    file.replaced = true;
    release_held(file);
    return file.sync ? sync_folder_of(file, reason) : true;
}

bool sync_folders(FolderSyncs& syncs, const std::function<void(const std::string&, const std::string&)>& failed) {
    const std::lock_guard lock(syncs.mutex);
    bool all = true;
    for (const std::string& folder : syncs.folders) {
        std::string reason;
        if (sync_folder(folder, reason)) continue;
        all = false;
        const std::string shown = folder.empty() ? "." : folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
        failed(shown, reason);
    }
    syncs.folders.clear();
    return all;
}

void abandon_output(OutputFile& file) {
    if (file.handle >= 0) ::close(static_cast<int>(file.handle));  // a file with no name goes with it
    file.handle = -1;
    release_held(file);
    file.unnamed = false;
    if (!file.temp.empty()) {
        if (::unlink(file.temp.c_str()) != 0 && errno != ENOENT) file.stray = file.temp + ": " + errno_text(errno);
        forget_temp(file.temp);
    }
    file.temp.clear();
}

bool append_to_file(const std::string& path, std::string_view bytes, std::string& reason) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = errno_text(errno);
        return false;
    }
    const bool written = write_all(fd, bytes);
    const int write_errno = errno;
    if (::close(fd) != 0 && written) {
        reason = errno_text(errno);
        return false;
    }
    if (!written) reason = errno_text(write_errno);
    return written;
}

Lookup look_up_non_folder(const std::string& path, std::string& reason) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return Lookup::missing;
        reason = errno_text(errno);
        return Lookup::failed;
    }
    return S_ISDIR(st.st_mode) ? Lookup::missing : Lookup::found;
}

namespace {

// What a listed entry is, from its type in the listing or, where the file system leaves
// that out, from a look at the entry itself (links not followed).
EntryKind entry_kind(int folder, const dirent& entry) {
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::look_up;
        type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
    }
    return type == DT_DIR ? EntryKind::folder : type == DT_LNK ? EntryKind::look_up : EntryKind::file;
}

}  // namespace

bool list_folder(const std::string& folder, FolderNames& names) {
    DIR* const dir = ::opendir(folder.c_str());
    if (!dir) return false;
    const int fd = ::dirfd(dir);
    // A folder that can be read but not searched fails the lookup of every path in it; a
    // look at "." searches it as such a lookup does.
    struct stat st {};
    bool ok = ::fstatat(fd, ".", &st, 0) == 0;
    while (ok) {
        errno = 0;
        const dirent* const entry = ::readdir(dir);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace(name, entry_kind(fd, *entry));
    }
    ::closedir(dir);
    if (!ok) names.clear();
    return ok;
}

const EntryKind* find_listed(const FolderNames& names, std::string_view name) {
    const auto it = names.find(name);
    return it == names.end() ? nullptr : &it->second;
}

PathKind path_kind(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return PathKind::missing;
    return S_ISDIR(st.st_mode) ? PathKind::folder : PathKind::other;
}

bool read_standard_input(std::string& bytes, std::string& reason) {
    bytes.clear();
    char piece[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, piece, sizeof piece);
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = errno_text(errno);
            return false;
        }
        if (n == 0) return true;
        bytes.append(piece, static_cast<std::size_t>(n));
    }
}

void remove_temp_file_on_interrupt() {
    struct sigaction action {};
    action.sa_handler = remove_temp_and_end;
    action.sa_mask = interrupt_set();
    action.sa_flags = SA_RESETHAND;
    for (const int sig : interrupt_signals) {
        // A signal ignored from the start (nohup, a background job) stays ignored.
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
}

}  // namespace kerno
