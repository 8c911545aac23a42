#pragma once
// A child process of a test (the test client, xterm, tilary, the session script) that is always
// ended and reaped: the destructor terminates it, and it receives SIGTERM should the test process
// die first. Its output goes to a pipe read line by line, or to a file read as a whole.

#include "support/x11/Waits.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tilary::xtest {

struct ChildOptions {
    // Added to this process's environment; an empty value removes the variable.
    std::map<std::string, std::string> environment;
    // Standard output and error go to this file. Without one, standard output is a pipe that
    // readLine() reads, and standard error is this process's own unless `errorsToPipe`.
    std::filesystem::path outputFile;
    bool errorsToPipe = false;
};

class ChildProcess {
public:
    // Starts argv[0] (a path, or a name looked up on PATH).
    explicit ChildProcess(const std::vector<std::string>& argv, ChildOptions options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    bool running();
    // The next line of the output pipe; empty once `timeout` passes or the output has ended.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = kWait);
    // The exit code once the process has ended within `timeout`, minus the signal number when a
    // signal ended it; empty while it runs (it is left running).
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = kWait);
    // SIGTERM and the bounded wait; SIGKILL when that passes (then the result is empty).
    std::optional<int> terminate(std::chrono::milliseconds timeout = kWait);
    void signal(int sig);
    // The output file's text, or everything read from the pipe so far.
    std::string output() const;

private:
    // Reads what the pipe holds now; false once it has ended.
    bool readAvailable();

    pid_t pid_ = -1;
    int pidfd_ = -1;
    int out_ = -1;
    std::optional<int> status_;
    std::filesystem::path outputFile_;
    std::string pending_, transcript_;
};

} // namespace tilary::xtest
