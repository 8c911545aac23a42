/*
 * Starts one test child with fork and execvpe and keeps it bounded: its environment and argument
 * arrays are built before the fork, and the child cuts itself loose from the test's terminal state
 * before exec. The parent keeps up to three handles: the pid for signals and waitpid, a pidfd that
 * wakes waits when the child ends, and a nonblocking pipe read end for its output. Every later
 * call goes through status_, so once the child is reaped it is never signalled or waited for
 * again. Output read from the pipe lands both in pending_, which readLine consumes, and in
 * transcript_, which output() returns whole.
 */
#include "support/x11/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tilary::xtest {

namespace {

// The child's environment, built before fork: between fork and exec only async-signal-safe calls
// are allowed, and the test process may have threads.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string key = entry.substr(0, entry.find('='));
        // Every key named in `changes` is dropped from the inherited entries; the loop below adds
        // it back only with a non-empty value. For example, {"DISPLAY": ":9", "QT_QPA_PLATFORM":
        // ""} replaces DISPLAY and removes QT_QPA_PLATFORM.
        if (!changes.contains(key)) out.push_back(entry);
    }
    for (const auto& [key, value] : changes)
        if (!value.empty()) out.push_back(key + "=" + value);
    return out;
}

// The pointers point into `strings`, so that vector must stay alive and unchanged until execvpe;
// the trailing null ends the array as exec expects.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, ChildOptions options)
    : outputFile_(std::move(options.outputFile)) {
    if (argv.empty()) return;
    // A mutable copy, because the char* array needs non-const data().
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environmentWith(options.environment);
    std::vector<char*> argp = pointers(args), envp = pointers(env);
    int pipeFds[2] = {-1, -1};
    // The pipe exists only without an output file. If it cannot be made, pid_ stays -1 and
    // started() is false.
    if (outputFile_.empty() && ::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    // Read before the fork, so the child can tell whether this process is still its parent.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // Never outlive the test, whatever happens to it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died between the fork and prctl, which the death signal would no
        // longer cover; the parent pid then differs and the child leaves at once.
        if (::getppid() != parent) ::_exit(127);
        ::setpgid(0, 0);
        // Standard input comes from /dev/null, so a child never waits on the test's terminal.
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (in >= 0) ::dup2(in, STDIN_FILENO);
        // The pipe and file descriptors are close-on-exec, but the copies dup2 makes on 0, 1 and 2
        // are not, so only those survive exec.
        if (outputFile_.empty()) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            if (options.errorsToPipe) ::dup2(pipeFds[1], STDERR_FILENO);
        } else if (const int out =
                       ::open(outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                   out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        ::execvpe(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    // The parent closes its write end, so that reads reach end of file once every holder of the
    // child's side has closed it.
    if (pipeFds[1] >= 0) ::close(pipeFds[1]);
    if (pid_ < 0) {
        if (pipeFds[0] >= 0) ::close(pipeFds[0]);
        return;
    }
    if (pipeFds[0] >= 0) {
        // Nonblocking, so readAvailable returns on EAGAIN instead of blocking.
        out_ = pipeFds[0];
        ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
    }
    // Stays -1 where pidfd_open fails; waitForExit then re-checks on the short interval.
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
    // A child still running when the object goes away gets SIGTERM, then SIGKILL after 3 s.
    if (pid_ > 0 && !status_) terminate(std::chrono::milliseconds(3000));
    if (pidfd_ >= 0) ::close(pidfd_);
    if (out_ >= 0) ::close(out_);
}

bool ChildProcess::running() {
    // With a zero timeout waitUntil checks the condition exactly once, so this polls waitpid
    // without blocking.
    return pid_ > 0 && !waitForExit(std::chrono::milliseconds(0));
}

void ChildProcess::signal(int sig) {
    if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

bool ChildProcess::readAvailable() {
    // Reads until the pipe is empty for now. A read of 0 (end of file) or any error other than
    // EINTR and EAGAIN closes the pipe, and from then on this returns false.
    while (out_ >= 0) {
        char chunk[4096];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n > 0) {
            pending_.append(chunk, static_cast<std::size_t>(n));
            transcript_.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        ::close(out_);
        out_ = -1;
    }
    return false;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    // The wait ends once a full line is buffered or the pipe has ended; the descriptor is taken at
    // call time, so it is dropped from the poll list if it closes meanwhile.
    waitUntil([&] { return !readAvailable() || pending_.find('\n') != std::string::npos; }, timeout, {out_});
    const auto newline = pending_.find('\n');
    // Text after the last newline of ended output is never returned as a line; it stays in
    // pending_ and in transcript_.
    if (newline == std::string::npos) return std::nullopt;
    // For a buffer of "abc\ndef" this returns "abc" and leaves "def".
    std::string line = pending_.substr(0, newline);
    pending_.erase(0, newline + 1);
    return line;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    if (status_ || pid_ <= 0) return status_;
    auto reaped = [&] {
        int raw = 0;
        const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
        // An exit with code 3 stores 3. An end by SIGTERM stores -15.
        if (r == pid_)
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
        else if (r < 0 && errno == ECHILD)
            status_ = -128; // reaped elsewhere: the status is lost
        return status_.has_value();
    };
    // A pidfd becomes readable when the process ends; without one the wait re-checks.
    waitUntil(reaped, timeout, {pidfd_});
    return status_;
}

std::optional<int> ChildProcess::terminate(std::chrono::milliseconds timeout) {
    if (status_ || pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    // After SIGKILL the result is empty even when the following wait reaps the child; status_ is
    // still set then, so a later waitForExit reports it.
    if (auto s = waitForExit(timeout)) return s;
    ::kill(pid_, SIGKILL);
    waitForExit(std::chrono::milliseconds(5000));
    return std::nullopt;
}

std::string ChildProcess::output() const {
    // With an output file, transcript_ is never filled, so the file is read from disk on each
    // call.
    if (outputFile_.empty()) return transcript_;
    std::ifstream in(outputFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tilary::xtest
