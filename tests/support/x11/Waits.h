#pragma once
// Bounded waits of the X test harness. Every wait wakes on descriptors (an X connection, a pipe, a
// process, a folder) and re-checks its condition; none sleeps for a fixed time.

#include <chrono>
#include <functional>
#include <vector>

namespace tilary::xtest {

// Generous bound for anything the X server, the window manager or a client has to do.
inline constexpr std::chrono::milliseconds kWait{5000};

// Runs `done` until it holds or `timeout` passes; true when it held. Between checks it waits for
// readiness of any of `fds`, and at most a short interval for conditions no descriptor announces
// (another process's state).
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               const std::vector<int>& fds = {});

} // namespace tilary::xtest
