#include "Platform/PollMainLoop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

PollMainLoop::PollMainLoop() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PollMainLoop::~PollMainLoop() {
    if (wakeFd_ >= 0) close(wakeFd_);
}

double PollMainLoop::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void PollMainLoop::wake() {
    if (wakeFd_ < 0) return;
    std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing else can fail here.
    [[maybe_unused]] auto n = write(wakeFd_, &one, sizeof one);
}

void PollMainLoop::post(Task fn) {
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(fn));
    }
    wake();
}

void PollMainLoop::quit() {
    quit_ = true;
    wake();
}

LoopHandle PollMainLoop::schedule(double due, double interval, Task fn) {
    auto cancelled = std::make_shared<bool>(false);
    timers_.emplace(std::make_pair(due, nextSeq_++), Timer{interval, cancelled, std::move(fn)});
    return LoopHandle(cancelled);
}

LoopHandle PollMainLoop::after(double seconds, Task fn) {
    return schedule(now() + std::max(seconds, 0.0), 0, std::move(fn));
}

LoopHandle PollMainLoop::every(double seconds, Task fn) {
    // A zero interval would starve every descriptor; a millisecond keeps the loop responsive.
    double interval = std::max(seconds, 1e-3);
    return schedule(now() + interval, interval, std::move(fn));
}

LoopHandle PollMainLoop::watchReadable(int fd, Task fn) {
    auto cancelled = std::make_shared<bool>(false);
    watches_.push_back({fd, cancelled, std::move(fn)});
    return LoopHandle(cancelled);
}

LoopHandle PollMainLoop::addBeforeSleepHook(Task fn) {
    auto cancelled = std::make_shared<bool>(false);
    hooks_.push_back({-1, cancelled, std::move(fn)});
    return LoopHandle(cancelled);
}

bool PollMainLoop::hasPosted() const {
    std::lock_guard lock(postedMutex_);
    return !posted_.empty();
}

void PollMainLoop::runPosted() {
    // Only the tasks present now: a task that re-posts itself must not starve the descriptors.
    std::deque<Task> batch;
    {
        std::lock_guard lock(postedMutex_);
        batch.swap(posted_);
    }
    for (auto& task : batch)
        if (task) task();
}

void PollMainLoop::runDueTimers() {
    const double limit = now();
    // Timers scheduled while running get later sequence numbers and run no earlier than the next turn
    // unless they are already due, which keeps a zero-delay chain from spinning here forever.
    const std::uint64_t seqLimit = nextSeq_;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->first.first > limit) break;
        if (it->first.second >= seqLimit) {
            ++it;
            continue;
        }
        Timer timer = std::move(it->second);
        double due = it->first.first;
        timers_.erase(it);
        if (!*timer.cancelled) {
            if (timer.interval > 0) {
                // Reschedule before running so that the task may cancel its own handle. A late loop
                // skips missed ticks instead of firing them in a burst.
                double next = due + timer.interval;
                if (next <= limit) next = limit + timer.interval;
                timers_.emplace(std::make_pair(next, nextSeq_++),
                                Timer{timer.interval, timer.cancelled, timer.fn});
            } else {
                *timer.cancelled = true;
            }
            timer.fn();
        }
        it = timers_.begin();
    }
}

void PollMainLoop::runSleepHooks() {
    std::erase_if(hooks_, [](const Watch& w) { return *w.cancelled; });
    auto hooks = hooks_;
    for (auto& h : hooks)
        if (!*h.cancelled) h.fn();
}

void PollMainLoop::runOnce(double maxWaitSeconds) {
    turn(maxWaitSeconds, nullptr);
}

void PollMainLoop::turn(double maxWaitSeconds, const std::function<bool()>* stop) {
    runPosted();
    runDueTimers();
    runPosted();
    runSleepHooks();
    // The hooks (event drains) may have done what the caller waits for.
    if (stop && (*stop)()) return;

    double wait = std::max(maxWaitSeconds, 0.0);
    if (hasPosted() || quit_) wait = 0;
    std::erase_if(timers_, [](const auto& kv) { return *kv.second.cancelled; });
    if (!timers_.empty()) wait = std::min(wait, std::max(timers_.begin()->first.first - now(), 0.0));

    std::erase_if(watches_, [](const Watch& w) { return *w.cancelled; });
    std::vector<pollfd> fds;
    fds.reserve(watches_.size() + 1);
    if (wakeFd_ >= 0) fds.push_back({wakeFd_, POLLIN, 0});
    for (const auto& w : watches_)
        fds.push_back({w.fd, POLLIN, 0});

    timespec ts{};
    ts.tv_sec = static_cast<time_t>(std::floor(wait));
    ts.tv_nsec = static_cast<long>((wait - std::floor(wait)) * 1e9);
    int ready = ppoll(fds.data(), fds.size(), &ts, nullptr);
    if (ready <= 0) return;

    std::size_t first = 0;
    if (wakeFd_ >= 0) {
        first = 1;
        if (fds[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] auto n = read(wakeFd_, &count, sizeof count);
        }
    }
    // Copies: a watcher may add or cancel watches while we walk them.
    auto watches = watches_;
    for (std::size_t i = first; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        const auto& w = watches[i - first];
        if (!*w.cancelled) w.fn();
    }
}

bool PollMainLoop::runUntil(const std::function<bool()>& pred, double timeoutSeconds) {
    const double deadline = now() + timeoutSeconds;
    while (!pred()) {
        double left = deadline - now();
        if (left <= 0) return pred();
        turn(left, &pred);
    }
    return true;
}

void PollMainLoop::run() {
    while (!quit_)
        runOnce(3600);
    quit_ = false;
}

} // namespace platform
