// POSIX half of the file module: open/read for the reader, temporary file + fdatasync +
// rename for writers.
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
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
// (kerno-lum --jobs), on any thread, and a signal may arrive on any thread. Every change
// (recording a file before it is created, forgetting it after it is renamed or removed) is
// made in a TempSection: the handled signals blocked in that thread, one thread at a time,
// and `busy` set. The handler first sets `ending`, then waits until no section is busy, and
// only then reads the paths: so it sees every file that exists or is being created, and no
// section begins after it (one that would is parked until the process ends). The paths are
// the OutputFiles' own strings, so any length goes.
struct TempRecord {
    std::mutex writers;
    std::vector<const char*> paths;  // never destroyed: a late signal may still read it
    std::atomic<bool> busy{false}, ending{false};
};
TempRecord& temp_record = *new TempRecord;
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t interrupt_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : interrupt_signals) sigaddset(&set, sig);
    return set;
}

// One change of the record. A signal handled in this thread while it is busy would wait
// for it forever, so the handled signals are blocked first. When they cannot be, a section
// that would record a file does not begin (ok() false: nothing is created then); one that
// forgets a file goes on, as its path is about to be freed.
class TempSection {
public:
    explicit TempSection(bool records) {
        const sigset_t set = interrupt_set();
        error_ = ::pthread_sigmask(SIG_BLOCK, &set, &old_);
        if (error_ != 0 && records) return;
        lock_ = std::unique_lock(temp_record.writers);
        temp_record.busy.store(true);
        if (temp_record.ending.load()) {
            // The handler is removing the files: it ends the process, nothing may change.
            temp_record.busy.store(false);
            for (;;) ::pause();
        }
    }
    ~TempSection() {
        if (lock_.owns_lock()) {
            temp_record.busy.store(false);
            lock_.unlock();
        }
        if (error_ == 0) ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    TempSection(const TempSection&) = delete;
    TempSection& operator=(const TempSection&) = delete;
    bool ok() const { return lock_.owns_lock(); }
    int error() const { return error_; }

private:
    sigset_t old_;
    int error_;
    std::unique_lock<std::mutex> lock_;
};

void forget_temp(const std::string& temp) {
    const TempSection section(false);
    std::vector<const char*>& paths = temp_record.paths;
    const auto found = std::find(paths.begin(), paths.end(), temp.c_str());
    if (found != paths.end()) paths.erase(found);
}

extern "C" void remove_temp_and_end(int sig) {
    temp_record.ending.store(true);
    while (temp_record.busy.load()) ::sched_yield();
    for (const char* path : temp_record.paths) ::unlink(path);
    // SA_RESETHAND has restored the default action; the signal, blocked while this
    // handler runs, ends the process as soon as the handler returns.
    ::raise(sig);
}

// Six characters for a temporary name from what tells this attempt apart from any other:
// the process, the output (its address), the time and the attempt.
void fill_suffix(char* out, const void* owner, unsigned attempt) {
    static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t x = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15u ^
                      reinterpret_cast<std::uintptr_t>(owner) ^
                      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (static_cast<std::uint64_t>(attempt) << 48);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDu;
    x ^= x >> 33;
    for (int i = 0; i < 6; ++i, x /= 62) out[i] = digits[x % 62];
}

// Creates the temporary file folder + ".kerno-lum-XXXXXX" with the given mode (less the
// umask) into temp, recorded for the signal handler before it exists. Gives the descriptor,
// or -1 with errno set and temp empty.
int create_temp(const std::string& folder, mode_t mode, std::string& temp) {
    temp = folder + ".kerno-lum-XXXXXX";
    const TempSection section(true);
    if (!section.ok()) {
        temp.clear();
        errno = section.error();
        return -1;
    }
    try {
        temp_record.paths.push_back(temp.c_str());
    } catch (const std::bad_alloc&) {
        temp.clear();
        errno = ENOMEM;
        return -1;
    }
    int fd = -1;
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        fill_suffix(temp.data() + temp.size() - 6, &temp, attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST && errno != EINTR) break;
    }
    if (fd < 0) {
        const int err = errno;
        temp_record.paths.pop_back();  // the section's own entry: nothing else changed since
        temp.clear();
        errno = err;
    }
    return fd;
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

bool read_file(const std::string& path, std::string& bytes, std::string& reason) {
    // Looked at before it is opened: opening a FIFO would wait for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        reason = errno_text(errno);
        return false;
    }
    if (!regular_for_reading(st, reason)) return false;
    // Non-blocking in case the path changed in between; no effect on a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = errno_text(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0) {
        reason = errno_text(errno);
        ::close(fd);
        return false;
    }
    if (!regular_for_reading(st, reason)) {
        ::close(fd);
        return false;
    }
    bytes.clear();
    // The size only sizes the first buffer (one byte over, so that the read that meets the
    // end does not double it); the loop reads what is really there.
    std::size_t capacity = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096;
    bytes.resize(capacity);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = errno_text(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    ::close(fd);
    return true;
}

Lookup look_up_file(const std::string& path, FileId& id, std::string& reason) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return Lookup::missing;
        reason = errno_text(errno);
        return Lookup::failed;
    }
    id = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return Lookup::found;
}

OutputFile::~OutputFile() { abandon_output(*this); }

bool open_output(const std::string& path, OutputFile& file, std::string& reason) {
    abandon_output(file);
    file.replaced = false;
    file.stray.clear();
    // Anything but "no such file" leaves unknown what would be replaced: no write then.
    struct stat st {};
    bool exists = true;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            reason = errno_text(errno);
            return false;
        }
        exists = false;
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
    std::string replaces;
    if (!follow_links(path, replaces, reason)) return false;
    const std::string folder = folder_of(replaces);
    // A new file gets the umask's mode from open itself; a replacement starts with its
    // owner's part of the mode alone, so that no one else reads it before its owner and
    // group are those of the file it replaces.
    const int fd = create_temp(folder.empty() ? std::string("./") : folder, exists ? (st.st_mode & 0700) : 0666,
                               file.temp);
    if (fd < 0) {
        reason = errno_text(errno);
        return false;
    }
    file.target = path;
    file.replaces = std::move(replaces);
    file.handle = fd;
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

bool commit_output(OutputFile& file, std::string& reason) {
    if (file.handle < 0) {
        reason = errno_text(EBADF);
        return false;
    }
    const int fd = static_cast<int>(file.handle);
    if (file.sync && !file.temp.empty() && ::fdatasync(fd) != 0) {
        reason = errno_text(errno);
        abandon_output(file);
        return false;
    }
    file.handle = -1;
    if (::close(fd) != 0) {
        reason = errno_text(errno);
        abandon_output(file);
        return false;
    }
    if (file.temp.empty()) return true;  // written directly
    if (::rename(file.temp.c_str(), file.replaces.c_str()) != 0) {
        reason = errno_text(errno);
        abandon_output(file);
        return false;
    }
    // Forgotten after the rename: a signal in between removes a name that is gone.
    forget_temp(file.temp);
    file.temp.clear();
    file.replaced = true;
    if (file.sync && !sync_folder(folder_of(file.replaces), reason)) {
        reason = "in place, but its folder could not be synced: " + reason;
        return false;
    }
    return true;
}

void abandon_output(OutputFile& file) {
    if (file.handle >= 0) ::close(static_cast<int>(file.handle));
    file.handle = -1;
    if (!file.temp.empty()) {
        if (::unlink(file.temp.c_str()) != 0 && errno != ENOENT) file.stray = file.temp + ": " + errno_text(errno);
        forget_temp(file.temp);
    }
    file.temp.clear();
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
