#include "datafile/run_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orvan::datafile {

namespace {

// The text of the lock file: the number of the process that holds it.
std::string readHolder(int fd) {
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    std::string text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0u);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

RunDirectoryLock::Result RunDirectoryLock::acquire(const std::filesystem::path& dir, std::string* holder) {
    release();
    const std::filesystem::path path = dir / kRunLockFile;
    // A run that ends removes the lock file while it still holds the lock. Another run may have
    // opened that file just before and then get the lock of a file that is gone: it tries again
    // with the file now in the directory.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return Result::Unavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (holder) *holder = readHolder(fd);
            ::close(fd);
            return error == EWOULDBLOCK ? Result::Busy : Result::Unavailable;
        }
        struct stat opened {};
        struct stat named {};
        const bool same = ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
                          opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
        if (!same) {
            ::close(fd);
            continue;
        }
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
        }
        fd_ = fd;
        path_ = path;
        return Result::Acquired;
    }
    return Result::Unavailable;
}

void RunDirectoryLock::release() noexcept {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace orvan::datafile
