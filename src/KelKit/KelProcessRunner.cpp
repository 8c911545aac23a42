/*
 * Starts a tool with posix_spawn from its absolute path, with stdin on /dev/null and stdout and
 * stderr on two close-on-exec pipes. It then polls both pipes, and a process descriptor where the
 * kernel offers one, until the child exits. Output goes into a BoundedBuffer and, as whole UTF-8
 * text, to the caller's callback. The child is waited on without reaping, detached from its
 * cancellation token, then reaped, and the pipes are drained without blocking. runAsync does the
 * same on a detached thread and posts the outcome to the main loop through a shared Delivery that
 * the destructor clears.
 */
#include "KelKit/KelProcessRunner.h"

#include "KelKit/KelTextUtil.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kel {

using namespace textutil;
namespace {

// Size of one read; readOnce's stack buffer holds one chunk, so a blocking read takes at most 64
// KiB per poll wakeup.
constexpr std::size_t kReadChunk = 65536;

// Closes on scope exit; -1 means nothing to close.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }
    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Closes the held descriptor before adopting the new one; reset() with no argument just
    // closes.
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
    bool open() {
        int fds[2];
        // O_CLOEXEC keeps both ends out of any child spawned by another thread; the child gets its
        // ends through dup2, whose copies do not carry the flag.
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read.reset(fds[0]);
        write.reset(fds[1]);
        return true;
    }
};

class SpawnActions {
public:
    // ok_ records whether init succeeded, so the destructor destroys only an initialized object.
    SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
    bool ok_ = false;
};

class SpawnAttributes {
public:
    SpawnAttributes() { ok_ = posix_spawnattr_init(&attr_) == 0; }
    ~SpawnAttributes() {
        if (ok_) posix_spawnattr_destroy(&attr_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    bool ok() const { return ok_; }
    posix_spawnattr_t* get() { return &attr_; }

private:
    posix_spawnattr_t attr_;
    bool ok_ = false;
};

// Builds KEY=VALUE strings from this process's environment with the overrides winning; the map
// keeps the first duplicate from environ and sorts by key. For example, environ PATH=/bin plus
// override PATH=/opt/bin gives PATH=/opt/bin.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& overrides) {
    std::map<std::string, std::string> merged;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const auto eq = entry.find('=');
        // Entries without '=' are dropped.
        if (eq == std::string_view::npos) continue;
        merged.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
    }
    for (const auto& [key, value] : overrides)
        merged[key] = value;
    std::vector<std::string> out;
    out.reserve(merged.size());
    for (const auto& [key, value] : merged)
        out.push_back(key + "=" + value);
    return out;
}

// Pointers into `strings`, nullptr-terminated as exec expects; valid only while `strings` is alive
// and unmodified.
std::vector<char*> pointerList(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Hands complete UTF-8 text to onOutput, holding back a character cut between two reads.
class OutputForwarder {
public:
    explicit OutputForwarder(const std::function<void(std::string_view)>& onOutput) : onOutput_(onOutput) {}

    // Without a callback, nothing is kept in pending_.
    void forward(std::string_view chunk) {
        if (!onOutput_) return;
        pending_.append(chunk);
        // Suppose a read ends with the first two bytes of a three-byte character: keep is 2, the
        // text before them is delivered, and those 2 bytes wait in pending_ for the next chunk.
        const std::size_t keep = utf8IncompleteTailLength(pending_);
        const std::string_view text = std::string_view(pending_).substr(0, pending_.size() - keep);
        if (!text.empty()) {
            // Text that is still invalid UTF-8 is not passed on, and it is erased from pending_
            // like delivered text.
            if (isValidUtf8(text)) onOutput_(text);
        }
        pending_.erase(0, pending_.size() - keep);
    }

private:
    // A reference to the request's callback, so the request must outlive the forwarder, as it does
    // within run().
    const std::function<void(std::string_view)>& onOutput_;
    std::string pending_;
};

// One pipe being read: its descriptor, which buffer half it feeds, and its own forwarder, so a
// split character on stdout is never joined with stderr bytes.
struct Stream {
    FileDescriptor* fd;
    bool isStdout;
    OutputForwarder forwarder;
};

// Reads what is available on one stream. Returns false once the stream is finished (end of
// file, or nothing more right now when `nonBlocking`).
bool readOnce(Stream& stream, BoundedBuffer& buffer, bool nonBlocking) {
    std::array<char, kReadChunk> chunk;
    for (;;) {
        const ssize_t n = ::read(stream.fd->get(), chunk.data(), chunk.size());
        if (n > 0) {
            const std::string_view data(chunk.data(), static_cast<std::size_t>(n));
            if (stream.isStdout)
                buffer.appendOut(data);
            else
                buffer.appendErr(data);
            stream.forwarder.forward(data);
            // In blocking mode, one successful read per call lets the poll loop turn to the other
            // stream; in non-blocking mode it reads until the pipe is empty.
            if (!nonBlocking) return true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // An empty non-blocking pipe leaves the descriptor open; only end of file or another error
        // closes it below.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        stream.fd->reset(); // end of file or a read error: nothing more will come
        return false;
    }
}

void drainRemaining(Stream& stream, BoundedBuffer& buffer) {
    if (!stream.fd->isOpen()) return;
    // Called after the child is reaped, to collect what was written between the last poll and the
    // exit.
    const int flags = ::fcntl(stream.fd->get(), F_GETFL);
    if (flags >= 0) ::fcntl(stream.fd->get(), F_SETFL, flags | O_NONBLOCK);
    // Non-blocking: a grandchild that still holds the pipe must not keep the run waiting.
    readOnce(stream, buffer, true);
}

int openProcessFd(pid_t pid) {
#ifdef SYS_pidfd_open
    // pidfd_open through syscall; the descriptor becomes readable when the process exits, which
    // the poll loop uses as its exit signal. On failure -1 is returned and run() reads until both
    // pipes end.
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

// Waits, without reaping, until the child has exited.
void waitForExitWithoutReaping(pid_t pid) {
    siginfo_t info;
    // WNOWAIT leaves the child a zombie, so its pid cannot be reused until reap(); retried only on
    // EINTR.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
}

std::int32_t reap(pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return -1; // already reaped elsewhere (SIGCHLD ignored): the status is lost
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child killed by SIGTERM (15) reports 143.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Keeps the last `limit` bytes; 40,000 bytes with limit 32,768 drops the first 7,232.
void trimFront(std::string& s, std::size_t limit) {
    if (s.size() > limit) s.erase(0, s.size() - limit);
}

} // namespace

// ---- KelProcessResult ----

std::string KelProcessResult::stdoutString() const {
    return utf8Repaired(standardOutput);
}
std::string KelProcessResult::stderrString() const {
    return utf8Repaired(standardError);
}

// ---- KelProcessError ----

KelProcessError KelProcessError::binaryNotFound(std::string name) {
    // binaryNotFound and launchFailed keep the name or path in text_, while nonZeroExit keeps
    // stderr there, so name() and standardError() read the same field.
    return {Kind::binaryNotFound, std::move(name), 0};
}

KelProcessError KelProcessError::nonZeroExit(std::int32_t code, std::string standardError) {
    return {Kind::nonZeroExit, std::move(standardError), code};
}

KelProcessError KelProcessError::cancelled() {
    return {Kind::cancelled, {}, 0};
}

KelProcessError KelProcessError::launchFailed(std::string executable, int errorNumber) {
    return {Kind::launchFailed, std::move(executable), errorNumber};
}

std::string KelProcessError::errorDescription(KelLanguage language) const {
    switch (kind_) {
    case Kind::binaryNotFound:
        return kelText("Required executable '" + text_ + "' was not found.",
                       "Gerekli '" + text_ + "' aracı bulunamadı.", language);
    case Kind::nonZeroExit: {
        // Standard error replaces the message when it holds anything besides whitespace; otherwise
        // the code is reported, for example "Process exited with code 2.".
        const std::string text = utf8Repaired(text_);
        const std::string_view trimmed = trimWhitespace(text);
        if (!trimmed.empty()) return std::string(trimmed);
        return "Process exited with code " + std::to_string(code_) + ".";
    }
    case Kind::cancelled:
        return kelText("Operation cancelled.", "İşlem iptal edildi.", language);
    case Kind::launchFailed: {
        // code_ holds an errno value here, so strerror names the reason.
        const std::string reason = std::strerror(code_);
        return kelText("Could not launch '" + text_ + "': " + reason + ".",
                       "'" + text_ + "' başlatılamadı: " + reason + ".", language);
    }
    }
    // Reached only for a Kind value outside the enumerators.
    return {};
}

// ---- KelProcessCancellation ----

void KelProcessCancellation::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    // Signalled under the lock, so attach and detach cannot change child_ in between; run() then
    // reports cancelled once the child exits.
    if (child_ > 0) ::kill(child_, SIGTERM);
}

bool KelProcessCancellation::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void KelProcessCancellation::attach(pid_t child) {
    std::lock_guard lock(mutex_);
    child_ = child;
    // Covers a cancel() that came after the pre-launch check in run() but before the pid was
    // known.
    if (cancelled_) ::kill(child_, SIGTERM);
}

void KelProcessCancellation::detach() {
    std::lock_guard lock(mutex_);
    // From here on, cancel() only sets the flag.
    child_ = -1;
}

// ---- BoundedBuffer ----

void BoundedBuffer::appendOut(std::string_view chunk) {
    std::lock_guard lock(mutex_);
    out_.append(chunk);
    // With keepFullStdout, stdout grows without limit; stderr is always trimmed to its tail.
    if (!keepFullStdout_) trimFront(out_, tailLimit);
}

void BoundedBuffer::appendErr(std::string_view chunk) {
    std::lock_guard lock(mutex_);
    err_.append(chunk);
    trimFront(err_, tailLimit);
}

std::string BoundedBuffer::out() const {
    std::lock_guard lock(mutex_);
    return out_;
}

std::string BoundedBuffer::err() const {
    std::lock_guard lock(mutex_);
    return err_;
}

// ---- KelProcessRunner ----

KelProcessRunner::Outcome KelProcessRunner::run(std::filesystem::path executable,
                                                std::vector<std::string> arguments,
                                                std::optional<std::filesystem::path> workingDirectory,
                                                std::optional<std::map<std::string, std::string>> environment,
                                                bool captureFullStdout,
                                                std::shared_ptr<KelProcessCancellation> cancellation,
                                                std::function<void(std::string_view)> onOutput) {
    // Packs the arguments into a request in field order.
    return run(KelProcessRequest{std::move(executable), std::move(arguments), std::move(workingDirectory),
                                 std::move(environment), captureFullStdout, std::move(cancellation),
                                 std::move(onOutput)});
}

KelProcessRunner::Outcome KelProcessRunner::run(const KelProcessRequest& request) {
    const auto& cancellation = request.cancellation;
    // A token cancelled before launch starts nothing.
    if (cancellation && cancellation->isCancelled()) return KelProcessError::cancelled();

    const std::string exe = request.executable.string();
    // A relative path is refused as ENOENT without touching the file system, so the program never
    // depends on the current directory.
    if (!request.executable.is_absolute()) return KelProcessError::launchFailed(exe, ENOENT);

    Pipe outPipe, errPipe;
    // errno comes from the failed pipe2; a pipe opened earlier stays owned by its Pipe and is
    // closed on return.
    if (!outPipe.open() || !errPipe.open()) return KelProcessError::launchFailed(exe, errno);

    SpawnActions actions;
    SpawnAttributes attributes;
    // ENOMEM is used as the reason when either init fails.
    if (!actions.ok() || !attributes.ok()) return KelProcessError::launchFailed(exe, ENOMEM);
    int rc = 0;
    if (request.workingDirectory)
        rc = posix_spawn_file_actions_addchdir_np(actions.get(), request.workingDirectory->c_str());
    if (rc == 0) rc = posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(actions.get(), outPipe.write.get(), STDOUT_FILENO);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(actions.get(), errPipe.write.get(), STDERR_FILENO);
    // The child starts with default signal handling and nothing blocked, whatever this process set.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // SIGKILL and SIGSTOP cannot have their handling changed, so they are left out of the set
    // reset to default.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    if (rc == 0) rc = posix_spawnattr_setsigmask(attributes.get(), &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(attributes.get(), &all);
    if (rc == 0)
        rc = posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // rc here is an error number returned by the posix_spawn functions, not errno.
    if (rc != 0) return KelProcessError::launchFailed(exe, rc);

    std::vector<std::string> argvStrings;
    argvStrings.reserve(request.arguments.size() + 1);
    // argv[0] is the full path.
    argvStrings.push_back(exe);
    argvStrings.insert(argvStrings.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv = pointerList(argvStrings);
    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    // Without an environment override the child gets environ as it is.
    if (request.environment) {
        envStrings = mergedEnvironment(*request.environment);
        envp = pointerList(envStrings);
    }

    pid_t pid = -1;
    rc = ::posix_spawn(&pid, exe.c_str(), actions.get(), attributes.get(), argv.data(),
                       request.environment ? envp.data() : environ);
    if (rc != 0) return KelProcessError::launchFailed(exe, rc);
    // Closing the parent's write ends lets each read end see end of file once the child, and any
    // process it passed them to, closes theirs.
    outPipe.write.reset();
    errPipe.write.reset();
    // Attached before any reading, so a cancel during the run signals this child.
    if (cancellation) cancellation->attach(pid);

    BoundedBuffer buffer(request.captureFullStdout);
    // Both forwarders call the same callback, each holding its own partial character.
    Stream streams[2] = {{&outPipe.read, true, OutputForwarder(request.onOutput)},
                         {&errPipe.read, false, OutputForwarder(request.onOutput)}};
    // Holds -1 when pidfd_open is unavailable or fails; the loop then has no exit slot.
    FileDescriptor processFd(openProcessFd(pid));

    // Read both streams as data arrives until the child exits (or, without a process descriptor,
    // until both streams end).
    bool exited = false;
    // Each pass rebuilds the poll set from the streams still open, with the process descriptor
    // last at index processSlot; stdout open, stderr closed and pidfd open give count 2 and
    // processSlot 1.
    while (!exited) {
        std::array<pollfd, 3> fds{};
        std::array<Stream*, 3> owners{};
        nfds_t count = 0;
        for (auto& s : streams) {
            if (!s.fd->isOpen()) continue;
            owners[count] = &s;
            fds[count++] = {s.fd->get(), POLLIN, 0};
        }
        const nfds_t processSlot = count;
        if (processFd.isOpen()) fds[count++] = {processFd.get(), POLLIN, 0};
        // With no stream open and no process descriptor there is nothing to wait on; this is how
        // the loop ends without a pidfd.
        if (count == 0) break;
        // A timeout of -1 waits indefinitely; a poll error other than EINTR stops reading and goes
        // on to wait for the child.
        if (::poll(fds.data(), count, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (nfds_t i = 0; i < processSlot; ++i)
            if (fds[i].revents != 0) readOnce(*owners[i], buffer, false);
        // Exit ends the loop even while pipes are still held open, for instance by a grandchild;
        // what is left is read by the non-blocking drain.
        if (processFd.isOpen() && fds[processSlot].revents != 0) exited = true;
    }

    // Without a pidfd the loop may end before the child exits, so this wait is what blocks until
    // it does.
    waitForExitWithoutReaping(pid);
    if (cancellation) cancellation->detach();
    const std::int32_t exitCode = reap(pid);

    for (auto& s : streams)
        drainRemaining(s, buffer);

    // Cancellation takes precedence over the exit code, even when the tool finished on its own.
    if (cancellation && cancellation->isCancelled()) return KelProcessError::cancelled();
    return KelProcessResult{exitCode, buffer.out(), buffer.err()};
}

// Delivery is shared with every run thread, so it outlives the runner.
KelProcessRunner::KelProcessRunner(platform::MainLoop& loop) : delivery_(std::make_shared<Delivery>()) {
    delivery_->loop = &loop;
}

KelProcessRunner::~KelProcessRunner() {
    // Taken under the same lock as the run threads' post, so once this returns no thread can post
    // to the loop.
    std::lock_guard lock(delivery_->mutex);
    delivery_->loop = nullptr;
}

void KelProcessRunner::runAsync(KelProcessRequest request, std::function<void(Outcome)> completion) {
    // The guard covers a completion already posted when the runner goes; it is checked on the
    // main thread, where the completion runs.
    auto deliver = lifetime_.guard([completion = std::move(completion)](Outcome outcome) {
        if (completion) completion(std::move(outcome));
    });
    // Detached rather than joined: a tool that outlives us must not hold up quitting.
    std::thread([delivery = delivery_, request = std::move(request), deliver = std::move(deliver)]() mutable {
        Outcome outcome = run(request);
        std::lock_guard lock(delivery->mutex);
        // Runner gone: the outcome and the wrapped completion are destroyed here, on this thread.
        if (!delivery->loop) return;
        // Posted while holding the lock, so the destructor cannot clear the loop in between.
        delivery->loop->post([deliver = std::move(deliver), outcome = std::move(outcome)]() mutable {
            deliver(std::move(outcome));
        });
    }).detach();
}

std::optional<std::filesystem::path> KelProcessRunner::findExecutable(std::string_view name) {
    // A name containing '/' is refused, so only plain names are searched; '../x' gives nothing.
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    const char* path = std::getenv("PATH");
    // The fallback list applies only when PATH is unset; an empty PATH yields nothing.
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // Splits off one colon-separated entry; '/usr/bin::bin' gives '/usr/bin', '' and 'bin',
        // and only the first is tried.
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty() || dir.front() != '/') continue;
        std::filesystem::path candidate = std::filesystem::path(dir) / std::string(name);
        std::error_code ec;
        // ec absorbs stat errors, counting them as not a file; X_OK checks execute permission for
        // the real user ID.
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

} // namespace kel
