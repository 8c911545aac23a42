#pragma once
// A main loop driven by hand, on virtual time: nothing happens until the test calls
// runPending() or advance(). Timers fire in due-time order (ties in scheduling order), including
// timers that other timers schedule while the clock moves.

#include "Platform/MainLoop.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

class ManualMainLoop final : public MainLoop {
public:
    explicit ManualMainLoop(double startTime = 1000.0) : now_(startTime) {}

    double now() const override { return now_; }
    void post(Task fn) override;
    LoopHandle after(double seconds, Task fn) override;
    LoopHandle every(double seconds, Task fn) override;
    LoopHandle watchReadable(int fd, Task fn) override;
    LoopHandle addBeforeSleepHook(Task fn) override;

    // Runs posted tasks (and the ones they post) and timers already due, then the sleep hooks.
    void runPending();
    // Moves virtual time forward by `seconds`, firing every timer that falls due on the way at its
    // own due time, then runs the sleep hooks.
    void advance(double seconds);
    // Pretends fd became readable: runs its watchers. Returns how many ran.
    int signalReadable(int fd);

    std::size_t pendingTimerCount() const;
    std::size_t postedTaskCount() const;

private:
    struct Timer {
        double due;
        double interval; // 0 for one-shot
        std::uint64_t seq;
        std::shared_ptr<bool> cancelled;
        Task fn;
    };
    struct Watch {
        int fd;
        std::shared_ptr<bool> cancelled;
        Task fn;
    };

    LoopHandle schedule(double due, double interval, Task fn);
    void drainPosted();
    bool fireNextDue(double limit);
    void runSleepHooks();

    double now_;
    std::uint64_t nextSeq_ = 0;
    std::multimap<std::pair<double, std::uint64_t>, Timer> timers_;
    std::vector<Watch> watches_;
    std::vector<Watch> hooks_;
    mutable std::mutex postedMutex_;
    std::deque<Task> posted_;
};

} // namespace platform
