#pragma once
// Starting helper programs and applications without a shell, and reaping them. Each process runs
// in its own session with standard input from /dev/null and no descriptor of ours but 0-2; its
// end is noticed through a pidfd on the main loop (or a short poll where pidfd is missing).

#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform::x11 {

// Where a program named in an argv[0] is run from: an absolute path as it stands; a bare name from
// the first absolute folder of `searchPath` (PATH's form; /usr/local/bin:/usr/bin:/bin when null)
// holding an executable file of that name. Empty for a relative path ("./prog", "bin/prog") and
// for a name found nowhere: nothing ever runs from our working folder, which empty or relative
// PATH entries would name.
std::optional<std::string> resolveProgram(std::string_view program, const char* searchPath);

class ProcessLauncher {
public:
    // Called once on the main loop with the wait status when the process has ended.
    using ExitHandler = std::function<void(pid_t pid, int status)>;

    explicit ProcessLauncher(MainLoop& loop);
    ~ProcessLauncher();
    ProcessLauncher(const ProcessLauncher&) = delete;
    ProcessLauncher& operator=(const ProcessLauncher&) = delete;

    // argv[0] is found with resolveProgram (PATH). Empty when the program could not be started
    // (a relative path, not found, not executable, an empty argv).
    std::optional<pid_t> spawn(const std::vector<std::string>& argv, const std::string& workingDirectory = {},
                               ExitHandler onExit = {});

private:
    struct Child {
        int pidfd = -1;
        LoopHandle watch;
        ExitHandler onExit;
    };
    void reap(pid_t pid);

    MainLoop& loop_;
    std::map<pid_t, Child> children_;
    Lifetime lifetime_; // last: dies first
};

} // namespace platform::x11
