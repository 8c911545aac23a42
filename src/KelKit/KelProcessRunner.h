#pragma once
// Runs a command-line tool as a child process and collects its exit code and output.
//
// Failures come back as a KelResult holding a KelProcessError rather than as exceptions, like every
// other failure in the kit. The tool is started directly from its absolute path: no shell, no
// search of PATH, so no argument or variable can change which program runs.

#include "KelKit/KelLanguage.h"
#include "KelKit/KelResult.h"
#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kel {

struct KelProcessResult {
    // The exit status; 128 + the signal number when a signal ended the child (the shell's convention).
    std::int32_t exitCode = 0;
    std::string standardOutput; // raw bytes
    std::string standardError;  // raw bytes, the last 32,768 at most

    // The bytes as UTF-8, invalid sequences replaced by U+FFFD.
    std::string stdoutString() const;
    std::string stderrString() const;
};

class KelProcessError {
public:
    enum class Kind { binaryNotFound, nonZeroExit, cancelled, launchFailed };

    static KelProcessError binaryNotFound(std::string name);
    static KelProcessError nonZeroExit(std::int32_t code, std::string standardError);
    static KelProcessError cancelled();
    // The system refused to start the tool; `errorNumber` is its errno value.
    static KelProcessError launchFailed(std::string executable, int errorNumber);

    Kind kind() const { return kind_; }
    const std::string& name() const { return text_; } // binaryNotFound: the tool; launchFailed: the path
    std::int32_t code() const { return code_; }       // nonZeroExit: exit code; launchFailed: errno
    const std::string& standardError() const { return text_; }

    // In the kit's current interface language.
    std::string errorDescription() const { return errorDescription(KelLanguage::current()); }
    std::string errorDescription(KelLanguage language) const;

private:
    KelProcessError(Kind kind, std::string text, std::int32_t code)
        : kind_(kind), text_(std::move(text)), code_(code) {}
    Kind kind_;
    std::string text_;
    std::int32_t code_;
};

// A request to stop a run, shareable between threads. Single use: once cancelled it stays so.
class KelProcessCancellation {
public:
    // Marks the token; a child already attached and still running is sent SIGTERM.
    void cancel();
    bool isCancelled() const;

private:
    friend class KelProcessRunner;
    // Called by the runner right after launch; terminates the child at once if already cancelled.
    void attach(pid_t child);
    // Called by the runner once the child has exited and before it is reaped, so that cancel()
    // never signals a recycled process id.
    void detach();

    mutable std::mutex mutex_;
    bool cancelled_ = false;
    pid_t child_ = -1;
};

// The collected output of one run: standard output whole or as its last `tailLimit` bytes,
// standard error always as its last `tailLimit` bytes.
class BoundedBuffer {
public:
    static constexpr std::size_t tailLimit = 32768;

    explicit BoundedBuffer(bool keepFullStdout) : keepFullStdout_(keepFullStdout) {}

    void appendOut(std::string_view chunk);
    void appendErr(std::string_view chunk);
    std::string out() const;
    std::string err() const;

private:
    mutable std::mutex mutex_;
    bool keepFullStdout_;
    std::string out_;
    std::string err_;
};

struct KelProcessRequest {
    // Must be absolute; it is never looked up in PATH. Callers check that it exists.
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    std::optional<std::filesystem::path> workingDirectory;
    // Added to (or replacing in) this process's environment; without it the child inherits it.
    std::optional<std::map<std::string, std::string>> environment;
    bool captureFullStdout = false;
    std::shared_ptr<KelProcessCancellation> cancellation;
    // Text chunks of both streams as they arrive, on the thread that runs the tool. A multi-byte
    // character split between reads is delivered whole with the next chunk.
    std::function<void(std::string_view)> onOutput;
};

class KelProcessRunner {
public:
    using Outcome = KelResult<KelProcessResult, KelProcessError>;

    // Delivers runAsync's completions to `loop`, which must outlive the runner.
    explicit KelProcessRunner(platform::MainLoop& loop);
    // Completions not delivered yet are dropped. Runs still going are neither waited for nor stopped
    // (the tool may be a program the user keeps, such as the browser a URL opened): each finishes on
    // its own thread and posts nothing.
    ~KelProcessRunner();
    KelProcessRunner(const KelProcessRunner&) = delete;
    KelProcessRunner& operator=(const KelProcessRunner&) = delete;

    // Blocks the calling thread until the tool exits. A non-zero exit status is a result, not an
    // error; errors are `cancelled` (before launch, or when the token was cancelled by the time
    // the tool exited) and `launchFailed`.
    static Outcome run(const KelProcessRequest& request);
    static Outcome run(std::filesystem::path executable, std::vector<std::string> arguments,
                       std::optional<std::filesystem::path> workingDirectory = std::nullopt,
                       std::optional<std::map<std::string, std::string>> environment = std::nullopt,
                       bool captureFullStdout = false,
                       std::shared_ptr<KelProcessCancellation> cancellation = nullptr,
                       std::function<void(std::string_view)> onOutput = nullptr);

    // Runs the tool on a background thread and posts `completion` to the loop when it is done, so
    // the main thread never waits for a child. Main thread only. A completion dropped because the
    // runner is gone is destroyed on the run's thread.
    void runAsync(KelProcessRequest request, std::function<void(Outcome)> completion);

    // The absolute path of `name` in the folders of PATH (absolute entries only), or nothing. For
    // the kit's own fixed helper names, never for outside input.
    static std::optional<std::filesystem::path> findExecutable(std::string_view name);

private:
    // What the run threads post through; the loop is cleared, under the lock, when the runner goes.
    struct Delivery {
        std::mutex mutex;
        platform::MainLoop* loop = nullptr;
    };
    std::shared_ptr<Delivery> delivery_;
    platform::Lifetime lifetime_; // last: dies first
};

} // namespace kel
