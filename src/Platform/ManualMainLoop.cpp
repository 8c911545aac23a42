/*
 * Runs a test loop on virtual time. Posted tasks wait in a mutex-guarded deque, timers in a
 * multimap keyed by (due, sequence), and descriptor watches and sleep hooks in vectors. Each
 * registration shares a cancel flag with the LoopHandle it returns. runPending and advance both
 * drain posted work, fire due timers one at a time through fireNextDue, drain again and end with
 * the sleep hooks. Virtual time moves only in fireNextDue and at the end of advance.
 */
#include "Platform/ManualMainLoop.h"

#include <algorithm>

namespace platform {

void ManualMainLoop::post(Task fn) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(fn));
}

// The sequence number breaks ties between equal due times, so timers due together fire in the
// order they were scheduled.
LoopHandle ManualMainLoop::schedule(double due, double interval, Task fn) {
    auto cancelled = std::make_shared<bool>(false);
    auto seq = nextSeq_++;
    timers_.emplace(std::make_pair(due, seq), Timer{due, interval, seq, cancelled, std::move(fn)});
    return LoopHandle(cancelled);
}

// A negative delay is clamped: after(-5) at time 1000 is due at 1000 and fires on the next
// runPending.
LoopHandle ManualMainLoop::after(double seconds, Task fn) {
    return schedule(now_ + std::max(seconds, 0.0), 0, std::move(fn));
}

LoopHandle ManualMainLoop::every(double seconds, Task fn) {
    // A zero interval would spin forever on virtual time; the smallest step keeps order intact.
    double interval = std::max(seconds, 1e-6);
    return schedule(now_ + interval, interval, std::move(fn));
}

LoopHandle ManualMainLoop::watchReadable(int fd, Task fn) {
    auto cancelled = std::make_shared<bool>(false);
    watches_.push_back({fd, cancelled, std::move(fn)});
    return LoopHandle(cancelled);
}

LoopHandle ManualMainLoop::addBeforeSleepHook(Task fn) {
    auto cancelled = std::make_shared<bool>(false);
    hooks_.push_back({-1, cancelled, std::move(fn)});
    return LoopHandle(cancelled);
}

// The lock is released before each task runs, so a task may post again. The loop only returns once
// the deque is empty, including tasks posted meanwhile.
void ManualMainLoop::drainPosted() {
    for (;;) {
        Task next;
        {
            std::lock_guard lock(postedMutex_);
            if (posted_.empty()) return;
            next = std::move(posted_.front());
            posted_.pop_front();
        }
        if (next) next();
    }
}

// Fires at most one timer and returns true so the caller calls again. Each call starts from
// begin(), because the callback may add or cancel timers. Example: every(2) at 1000, then
// advance(5), fires at 1002 and 1004 and leaves the clock at 1005.
bool ManualMainLoop::fireNextDue(double limit) {
    while (!timers_.empty()) {
        auto it = timers_.begin();
        if (it->first.first > limit) return false;
        // Moved out and erased before running, so changes the callback makes to timers_ cannot
        // invalidate this entry.
        Timer timer = std::move(it->second);
        timers_.erase(it);
        if (*timer.cancelled) continue;
        now_ = std::max(now_, timer.due);
        if (timer.interval > 0) {
            // Reschedule before running so that the callback may cancel its own handle.
            Timer again{timer.due + timer.interval, timer.interval, nextSeq_++, timer.cancelled, timer.fn};
            timers_.emplace(std::make_pair(again.due, again.seq), std::move(again));
        } else {
            *timer.cancelled = true;
        }
        timer.fn();
        // Tasks the timer posted run at its due time, before any later timer.
        drainPosted();
        return true;
    }
    return false;
}

// Cancelled hooks are pruned and the rest run from a copy, so hooks may add or cancel hooks while
// running. The flag is checked again because an earlier hook may cancel a later one.
void ManualMainLoop::runSleepHooks() {
    std::erase_if(hooks_, [](const Watch& w) { return *w.cancelled; });
    auto hooks = hooks_;
    for (auto& h : hooks)
        if (!*h.cancelled) h.fn();
}

void ManualMainLoop::runPending() {
    drainPosted();
    // The limit is the current time, so only timers already due fire and the clock does not move.
    while (fireNextDue(now_)) {
    }
    drainPosted();
    runSleepHooks();
}

void ManualMainLoop::advance(double seconds) {
    // The target is fixed up front. Timers scheduled on the way that fall due at or before it also
    // fire.
    const double target = now_ + std::max(seconds, 0.0);
    drainPosted();
    while (fireNextDue(target)) {
    }
    now_ = target;
    drainPosted();
    runSleepHooks();
}

int ManualMainLoop::signalReadable(int fd) {
    std::erase_if(watches_, [](const Watch& w) { return *w.cancelled; });
    // A copy, so watchers may add or cancel watches while this loop walks them. Only the watchers
    // that actually ran are counted.
    auto watches = watches_;
    int ran = 0;
    for (auto& w : watches) {
        if (w.fd != fd || *w.cancelled) continue;
        w.fn();
        ++ran;
    }
    drainPosted();
    return ran;
}

std::size_t ManualMainLoop::pendingTimerCount() const {
    // Cancelled timers stay in the map until fireNextDue reaches them, so the count skips them.
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& kv) { return !*kv.second.cancelled; }));
}

std::size_t ManualMainLoop::postedTaskCount() const {
    std::lock_guard lock(postedMutex_);
    return posted_.size();
}

} // namespace platform
