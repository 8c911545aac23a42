/*
 * Reads a regular file whole through one descriptor and refuses anything else before reading.
 * Descriptor closes it on every return path, so early failures need no cleanup. The fstat size
 * rejects large files early, and the read loop checks the cap again as bytes arrive.
 */
#include "Platform/FileRead.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        // A negative value marks a failed open, with nothing to close.
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// error stays 0 for refusals that no system call reported.
FileReadOutcome failure(FileReadStatus status, int error = 0) {
    FileReadOutcome out;
    out.status = status;
    out.error = error;
    return out;
}

} // namespace

FileReadOutcome readWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO for reading otherwise waits for a writer, before fstat can refuse it.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        // ENOENT and ENOTDIR both mean the path leads nowhere; other errors, such as EACCES, are
        // failures carrying their errno.
        return failure(error == ENOENT || error == ENOTDIR ? FileReadStatus::missing : FileReadStatus::failed,
                       error);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failure(FileReadStatus::failed, errno);
    if (!S_ISREG(st.st_mode)) return failure(FileReadStatus::notRegularFile);
    // Compared as unsigned after the negative check; a size equal to maxBytes is accepted.
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return failure(FileReadStatus::tooLarge);

    std::string bytes;
    // Reserving the fstat size avoids reallocation while the file does not change.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure(FileReadStatus::failed, errno);
        if (n == 0) break;
        // The file may grow while it is read; the cap holds for what is read, not only for fstat.
        if (static_cast<std::size_t>(n) > maxBytes - bytes.size()) return failure(FileReadStatus::tooLarge);
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    FileReadOutcome out;
    out.status = FileReadStatus::read;
    out.bytes = std::move(bytes);
    return out;
}

} // namespace platform
