#include "KelKit/KelFiles.h"

#include "Platform/FileRead.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {

namespace fs = std::filesystem;

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // close() reports what a deferred write-back found; the descriptor is gone either way.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO; // a regular file never accepts nothing; do not spin
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

constexpr char kTemporaryAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTemporarySuffixLength = 8;
// Leaves room for the dots and the suffix within a file name's 255 bytes.
constexpr std::size_t kTemporaryStemLength = 200;
constexpr int kMaxLinkHops = 40; // the kernel's own limit for one path

// ".defaults.json.k3x9q2": hidden, beside the target, and not mistaken for it by any reader that
// matches on the name's end. O_EXCL makes it ours; the random part only avoids retries.
std::string temporaryName(const std::string& target) {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) bits = 0;
    bits ^= (static_cast<std::uint64_t>(::getpid()) << 24) ^ counter.fetch_add(1, std::memory_order_relaxed);
    std::string name = "." + target.substr(0, kTemporaryStemLength) + ".";
    for (std::size_t i = 0; i < kTemporarySuffixLength; ++i, bits /= 36)
        name += kTemporaryAlphabet[bits % 36];
    return name;
}

bool isTemporaryName(std::string_view candidate, const std::string& target) {
    const std::string stem = "." + target.substr(0, kTemporaryStemLength) + ".";
    if (candidate.size() != stem.size() + kTemporarySuffixLength || !candidate.starts_with(stem))
        return false;
    const std::string_view suffix = candidate.substr(stem.size());
    return suffix.find_first_not_of(std::string_view(kTemporaryAlphabet)) == std::string_view::npos;
}

} // namespace

KelFileError::KelFileError(Kind kind, fs::path path, int errorNumber, const char* step)
    : kind_(kind), path_(std::move(path)), errorNumber_(errorNumber), step_(step) {}

std::string KelFileError::description() const {
    std::string reason;
    switch (kind_) {
    case Kind::notRegularFile:
        reason = "not a regular file";
        break;
    case Kind::tooLarge:
        reason = "larger than allowed";
        break;
    case Kind::missing:
    case Kind::readFailed:
    case Kind::writeFailed:
        reason = errorNumber_ != 0 ? std::strerror(errorNumber_) : "unknown error";
        break;
    }
    return "cannot " + std::string(step_) + " " + path_.string() + ": " + reason;
}

KelResult<std::string, KelFileError> readFile(const fs::path& path, std::size_t maxBytes) {
    platform::FileReadOutcome outcome = platform::readWholeFile(path, maxBytes);
    using Status = platform::FileReadStatus;
    using Kind = KelFileError::Kind;
    switch (outcome.status) {
    case Status::read:
        return std::move(outcome.bytes);
    case Status::missing:
        return KelFileError(Kind::missing, path, outcome.error);
    case Status::notRegularFile:
        return KelFileError(Kind::notRegularFile, path, 0);
    case Status::tooLarge:
        return KelFileError(Kind::tooLarge, path, 0);
    case Status::failed:
        break;
    }
    return KelFileError(Kind::readFailed, path, outcome.error);
}

KelResult<fs::path, KelFileError> finalLinkTarget(const fs::path& path) {
    fs::path current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::error_code ec;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) return KelFileError(KelFileError::Kind::readFailed, path, ec.value(), "follow the link");
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return KelFileError(KelFileError::Kind::readFailed, path, ELOOP, "follow the link");
}

std::size_t removeStaleTemporaryFiles(const fs::path& target) {
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") return 0;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return 0;
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (!isTemporaryName(candidate, name)) continue;
        // Checked through the folder's descriptor: a link or another user's file by that name stays.
        struct stat st {};
        if (::fstatat(dir.get(), candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (::unlinkat(dir.get(), candidate.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

KelResult<void, KelFileError> writeFileAtomically(const fs::path& linkOrFile, std::string_view bytes,
                                                  mode_t permissions) {
    const auto resolved = finalLinkTarget(linkOrFile);
    if (!resolved)
        return KelFileError(KelFileError::Kind::writeFailed, linkOrFile, resolved.error().errorNumber(),
                            "follow the link");
    const fs::path& path = *resolved;
    const auto failed = [&linkOrFile](const char* step, int error) {
        return KelFileError(KelFileError::Kind::writeFailed, linkOrFile, error, step);
    };
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") return failed("replace", EISDIR);

    // Every step names the folder through one descriptor, so the file is created, renamed and
    // flushed in the same folder even if the path's folders are renamed meanwhile.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return failed("open the folder of", errno);

    std::string temp;
    Descriptor file;
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        temp = temporaryName(name);
        file.reset(
            ::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
        if (!file && errno != EEXIST) break;
    }
    if (!file) return failed("create a temporary file beside", errno);

    const auto discard = [&](const char* step) {
        const int error = errno;
        file.reset();
        ::unlinkat(dir.get(), temp.c_str(), 0);
        return failed(step, error);
    };
    if (!writeAll(file.get(), bytes)) return discard("write");
    // Before the flush, so that the permissions reach the disk with the contents.
    if (::fchmod(file.get(), permissions) != 0) return discard("set the permissions of");
    if (::fsync(file.get()) != 0) return discard("flush");
    if (!file.close()) return discard("write");
    if (::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0) return discard("replace");

    // The folder is flushed too. The rename lives in the folder, not in the file: until the
    // folder reaches the disk, a power cut can bring back the old file after we said "saved", and
    // the user's store must survive that. The price, one more disk write per save, is accepted.
    // EINVAL: the file system cannot flush folders, and there is nothing more to do.
    if (::fsync(dir.get()) != 0 && errno != EINVAL) return failed("flush the folder of", errno);
    return {};
}

} // namespace kel
