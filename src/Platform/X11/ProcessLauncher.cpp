/*
 * Starts programs directly with posix_spawn, without a shell, and reports when each one ends.
 * spawn resolves argv[0], prepares the child's descriptors, session and signals, then records it
 * in children_ and arranges for reap to run on the main loop. That happens when its pidfd becomes
 * readable or, without one, every 0.05 seconds. reap collects the exit status without blocking,
 * forgets the child and then calls its exit handler.
 */
#include "Platform/X11/ProcessLauncher.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::x11 {

namespace {

// Returns a descriptor that becomes readable when the process ends, or -1 with errno set. Where
// the headers lack the system call, spawn always falls back to polling.
int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

// For "ls" with "/bin:rel::/usr/bin", it tries /bin/ls, skips the two pieces that are not
// absolute, then tries /usr/bin/ls. An absolute path is returned without any check, so a missing
// file surfaces as a posix_spawn failure.
std::optional<std::string> resolveProgram(std::string_view program, const char* searchPath) {
    if (program.empty() || program.find('\0') != std::string_view::npos) return std::nullopt;
    if (program.front() == '/') return std::string(program);
    if (program.find('/') != std::string_view::npos) return std::nullopt;
    const std::string_view folders = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string_view::npos) end = folders.size();
        const std::string_view folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/') continue;
        std::string candidate(folder);
        if (candidate.back() != '/') candidate += '/';
        candidate += program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

ProcessLauncher::ProcessLauncher(MainLoop& loop) : loop_(loop) {}

ProcessLauncher::~ProcessLauncher() {
    for (auto& [pid, child] : children_) {
        child.watch.cancel();
        if (child.pidfd >= 0) close(child.pidfd);
    }
}

std::optional<pid_t> ProcessLauncher::spawn(const std::vector<std::string>& argv,
                                            const std::string& workingDirectory, ExitHandler onExit) {
    if (argv.empty()) return std::nullopt;
    const std::optional<std::string> program = resolveProgram(argv.front(), std::getenv("PATH"));
    if (!program) return std::nullopt;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Our X connection, pipes and the like are not the child's business.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // No blocked signals and every signal at its default action, so our mask and ignored signals
    // are not inherited; SETSID detaches the child into a new session.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program->c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return std::nullopt;

    Child child;
    child.onExit = std::move(onExit);
    child.pidfd = openPidfd(pid);
    // Every wake-up calls reap for this pid. Once the child has been collected, reap finds no
    // entry and does nothing.
    auto check = lifetime_.guard([this, pid] { reap(pid); });
    // Without pidfd (old kernels) a short poll does the same job.
    child.watch = child.pidfd >= 0 ? loop_.watchReadable(child.pidfd, check) : loop_.every(0.05, check);
    children_.emplace(pid, std::move(child));
    return pid;
}

// The entry is erased and its watch cancelled before onExit runs, so the handler can call spawn
// freely. A failed waitpid is reported as status 0.
void ProcessLauncher::reap(pid_t pid) {
    auto it = children_.find(pid);
    if (it == children_.end()) return;
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == 0) return; // still running
    Child child = std::move(it->second);
    children_.erase(it);
    child.watch.cancel();
    if (child.pidfd >= 0) close(child.pidfd);
    if (r < 0) status = 0;
    if (child.onExit) child.onExit(pid, status);
}

} // namespace platform::x11
