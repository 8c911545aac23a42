#pragma once
// The main loop port. Everything that waits (delays, timers, debounces, "tasks that sleep") goes
// through it, so that tests can run the whole system on virtual time.

#include <functional>
#include <memory>

namespace platform {

// A cancellable registration (timer or descriptor watch). Copies share the registration;
// dropping every copy does NOT cancel it, so fire-and-forget timers need no bookkeeping.
class LoopHandle {
public:
    LoopHandle() = default;
    explicit LoopHandle(std::shared_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}
    // Stops the registration; safe to call repeatedly, on an empty handle, or after it fired.
    void cancel() {
        if (cancelled_) *cancelled_ = true;
    }
    // True while the registration may still fire (a one-shot timer reports false once it ran).
    bool isActive() const { return cancelled_ && !*cancelled_; }

private:
    std::shared_ptr<bool> cancelled_;
};

class MainLoop {
public:
    using Task = std::function<void()>;
    virtual ~MainLoop() = default;

    // Monotonic time in seconds; only differences are meaningful.
    virtual double now() const = 0;
    // Runs fn on the loop soon, after the tasks already posted. Callable from any thread.
    virtual void post(Task fn) = 0;
    // Runs fn once, `seconds` from now (0 or less: on the next turn). Main thread only.
    virtual LoopHandle after(double seconds, Task fn) = 0;
    // Runs fn every `seconds` until cancelled; the first run is `seconds` from now. Main thread only.
    virtual LoopHandle every(double seconds, Task fn) = 0;
    // Runs fn on the loop whenever fd is readable, until cancelled. Main thread only.
    virtual LoopHandle watchReadable(int fd, Task fn) = 0;
    // Adds a hook that runs each time just before the loop sleeps (xcb queues are drained there).
    virtual LoopHandle addBeforeSleepHook(Task fn) = 0;
};

} // namespace platform
