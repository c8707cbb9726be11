// POSIX half of the file module: open/read for the reader, mkstemp + rename for writers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

bool read_file(const std::string& path, std::string& bytes, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = errno_text(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        reason = errno_text(S_ISDIR(st.st_mode) ? EISDIR : errno);
        ::close(fd);
        return false;
    }
    bytes.clear();
    // The size only sizes the first buffer; the loop reads what is really there.
    std::size_t capacity = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 4096;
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

OutputFile::~OutputFile() { abandon_output(*this); }

bool open_output(const std::string& path, OutputFile& file, std::string& reason) {
    abandon_output(file);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    std::string temp = folder + ".kerno-lum-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        reason = errno_text(errno);
        return false;
    }
    // mkstemp makes the file private; give it the mode a newly created file would get. The
    // umask can only be read by setting it: one thread at a time, so that two writers at
    // once (kerno-lum --jobs) never leave it at 0.
    static std::mutex umask_mutex;
    mode_t mask;
    {
        const std::lock_guard lock(umask_mutex);
        mask = ::umask(0);
        ::umask(mask);
    }
    ::fchmod(fd, 0666 & ~mask);
    file.target = path;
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
    if (::rename(file.temp.c_str(), file.target.c_str()) != 0) {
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
    if (!file.temp.empty()) ::unlink(file.temp.c_str());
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

}  // namespace kerno
