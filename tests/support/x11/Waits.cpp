/*
 * Polls the given descriptors and re-checks a condition until it holds or a steady-clock deadline
 * passes. Descriptors wake the wait early; the poll timeout caps every sleep at 50 ms.
 */
#include "support/x11/Waits.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace tilary::xtest {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               const std::vector<int>& fds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    // Conditions outside any descriptor are re-checked this often.
    constexpr auto recheck = std::chrono::milliseconds(50);
    std::vector<pollfd> polls;
    for (int fd : fds)
        if (fd >= 0) polls.push_back({fd, POLLIN, 0});
    while (!done()) {
        const auto now = Clock::now();
        if (now >= deadline) return false;
        // Rounding up keeps the last sleep from becoming 0 ms and spinning just before the
        // deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        for (auto& p : polls)
            p.revents = 0;
        // A poll error other than EINTR ends the wait with one last check of the condition.
        if (::poll(polls.data(), polls.size(), static_cast<int>(std::min(left, recheck).count())) < 0 &&
            errno != EINTR)
            return done();
    }
    return true;
}

} // namespace tilary::xtest
