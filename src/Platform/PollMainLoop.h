#pragma once
// A real main loop on poll(2), for programs without a toolkit loop: the X11 backend's tests,
// benchmarks and tools. Timers run on the monotonic clock; post() and quit() may be called from
// any thread (an eventfd wakes the loop).

#include "Platform/MainLoop.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

class PollMainLoop final : public MainLoop {
public:
    PollMainLoop();
    ~PollMainLoop() override;
    PollMainLoop(const PollMainLoop&) = delete;
    PollMainLoop& operator=(const PollMainLoop&) = delete;

    double now() const override;
    void post(Task fn) override;
    LoopHandle after(double seconds, Task fn) override;
    LoopHandle every(double seconds, Task fn) override;
    // A descriptor that hangs up or fails counts as readable, so its owner notices.
    LoopHandle watchReadable(int fd, Task fn) override;
    LoopHandle addBeforeSleepHook(Task fn) override;

    // One turn: posted tasks, due timers, the sleep hooks, then at most maxWaitSeconds asleep
    // (less when a timer falls due or work is posted) and the watchers of ready descriptors.
    void runOnce(double maxWaitSeconds);
    // Turns until pred() holds (checked after every turn) or timeoutSeconds have passed.
    // Returns pred()'s last value.
    bool runUntil(const std::function<bool()>& pred, double timeoutSeconds);
    // Turns until quit().
    void run();
    // Makes run() return after the current turn. Any thread.
    void quit();

private:
    struct Timer {
        double interval; // 0 for one-shot
        std::shared_ptr<bool> cancelled;
        Task fn;
    };
    struct Watch {
        int fd;
        std::shared_ptr<bool> cancelled;
        Task fn;
    };

    LoopHandle schedule(double due, double interval, Task fn);
    // runOnce() that skips the sleep when stop() holds once the sleep hooks have run.
    void turn(double maxWaitSeconds, const std::function<bool()>* stop);
    void runPosted();
    void runDueTimers();
    void runSleepHooks();
    bool hasPosted() const;
    void wake();

    int wakeFd_ = -1;
    std::uint64_t nextSeq_ = 0;
    std::multimap<std::pair<double, std::uint64_t>, Timer> timers_;
    std::vector<Watch> watches_;
    std::vector<Watch> hooks_;
    mutable std::mutex postedMutex_;
    std::deque<Task> posted_;
    std::atomic<bool> quit_{false};
};

} // namespace platform
