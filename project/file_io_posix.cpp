// POSIX half of the file module: open/read for the reader, mkstemp + rename for writers.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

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
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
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

// Process-wide on purpose: a signal handler gets no context to find a table through.
// The temporary files of the outputs being written, for the signal handler. Several
// outputs may be open at once (kerno-lum --jobs), one slot each, and a signal may arrive on
// any thread: a slot's path is written before the slot is marked live and read only while
// it is live, all through lock-free atomics (safe in a handler). A slot changes only while
// the handled signals are blocked in its thread. Beyond LIVE_TEMP_SLOTS outputs at once,
// the rest go untracked.
constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t LIVE_TEMP_SLOTS = 64;
enum : int { SLOT_FREE, SLOT_CLAIMED, SLOT_LIVE };
struct LiveTemp {
    std::atomic<int> state{SLOT_FREE};
    std::atomic<char> path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<char>::is_always_lock_free);
LiveTemp live_temps[LIVE_TEMP_SLOTS];

sigset_t interrupt_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : interrupt_signals) sigaddset(&set, sig);
    return set;
}

// Blocks the handled signals for its lifetime; a signal that arrives meanwhile is handled
// when they are unblocked.
struct InterruptsBlocked {
    sigset_t old;
    InterruptsBlocked() {
        const sigset_t set = interrupt_set();
        ::pthread_sigmask(SIG_BLOCK, &set, &old);
    }
    ~InterruptsBlocked() { ::pthread_sigmask(SIG_SETMASK, &old, nullptr); }
    InterruptsBlocked(const InterruptsBlocked&) = delete;
    InterruptsBlocked& operator=(const InterruptsBlocked&) = delete;
};

void record_live_temp(const std::string& temp) {
    if (temp.size() >= PATH_MAX) return;
    for (LiveTemp& slot : live_temps) {
        int expected = SLOT_FREE;
        if (!slot.state.compare_exchange_strong(expected, SLOT_CLAIMED, std::memory_order_acquire)) continue;
        for (std::size_t i = 0; i <= temp.size(); ++i) slot.path[i].store(temp.c_str()[i], std::memory_order_relaxed);
        slot.state.store(SLOT_LIVE, std::memory_order_release);
        return;
    }
}

void forget_live_temp(const std::string& temp) {
    for (LiveTemp& slot : live_temps) {
        if (slot.state.load(std::memory_order_acquire) != SLOT_LIVE) continue;
        std::size_t i = 0;
        while (i <= temp.size() && slot.path[i].load(std::memory_order_relaxed) == temp.c_str()[i]) ++i;
        if (i > temp.size()) {
            slot.state.store(SLOT_FREE, std::memory_order_release);
            return;
        }
    }
}

extern "C" void remove_temp_and_end(int sig) {
    for (LiveTemp& slot : live_temps) {
        if (slot.state.load(std::memory_order_acquire) != SLOT_LIVE) continue;
        char path[PATH_MAX];
        std::size_t i = 0;
        while (i + 1 < PATH_MAX && (path[i] = slot.path[i].load(std::memory_order_relaxed)) != 0) ++i;
        path[i] = 0;
        ::unlink(path);
    }
    // SA_RESETHAND has restored the default action; the signal, blocked while this
    // handler runs, ends the process as soon as the handler returns.
    ::raise(sig);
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

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

OutputFile::~OutputFile() { abandon_output(*this); }

bool open_output(const std::string& path, OutputFile& file, std::string& reason) {
    abandon_output(file);
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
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
    std::string temp = (folder.empty() ? std::string("./") : folder) + ".kerno-lum-XXXXXX";
    int fd = -1;
    {
        const InterruptsBlocked blocked;
        fd = ::mkstemp(temp.data());
        if (fd >= 0) record_live_temp(temp);
    }
    if (fd < 0) {
        reason = errno_text(errno);
        return false;
    }
    if (exists) {
        // The replaced file's owner and group as far as this user may give them (root
        // rewriting a user's script), and its permissions: a private script that holds a
        // password stays private.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        ::fchmod(fd, st.st_mode & 0777);
    } else {
        // mkstemp makes the file private; give it the mode a newly created file would get.
        // The umask can only be read by setting it: one thread at a time, so that two
        // writers at once (kerno-lum --jobs) never leave it at 0.
        static std::mutex umask_mutex;
        mode_t mask;
        {
            const std::lock_guard lock(umask_mutex);
            mask = ::umask(0);
            ::umask(mask);
        }
        ::fchmod(fd, 0666 & ~mask);
    }
    file.target = path;
    file.replaces = std::move(replaces);
    file.temp = std::move(temp);
    file.handle = fd;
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
    file.handle = -1;
    if (::close(fd) != 0) {
        reason = errno_text(errno);
        abandon_output(file);
        return false;
    }
    if (file.temp.empty()) return true;  // written directly
    int renamed = -1;
    {
        const InterruptsBlocked blocked;
        renamed = ::rename(file.temp.c_str(), file.replaces.c_str());
        if (renamed == 0) forget_live_temp(file.temp);
    }
    if (renamed != 0) {
        reason = errno_text(errno);
        abandon_output(file);
        return false;
    }
    file.temp.clear();
    return true;
}

void abandon_output(OutputFile& file) {
    if (file.handle >= 0) ::close(static_cast<int>(file.handle));
    file.handle = -1;
    if (!file.temp.empty()) {
        const InterruptsBlocked blocked;
        ::unlink(file.temp.c_str());
        forget_live_temp(file.temp);
    }
    file.temp.clear();
}

bool write_file_atomic(const std::string& path, std::string_view content, std::string& reason) {
    OutputFile file;
    return open_output(path, file, reason) && write_output(file, content, reason) && commit_output(file, reason);
}

bool is_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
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
