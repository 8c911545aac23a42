// Hot keys against a server that does not answer: every wait of the first registration (the
// keyboard extension's checks among them) is bounded.

#include "Platform/HotKeyPort.h"
#include "X11TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

using namespace tilary::xtest;

namespace {

// Stops a process and lets it go on when destroyed, or after `bound` seconds at the latest: a wait
// without a bound then shows as a slow call instead of a test that hangs.
class StoppedProcess {
public:
    StoppedProcess(pid_t pid, double bound) : pid_(pid) {
        kill(pid_, SIGSTOP);
        watchdog_ = std::thread([this, bound] {
            std::unique_lock lock(mutex_);
            cv_.wait_for(lock, std::chrono::duration<double>(bound), [this] { return released_; });
            kill(pid_, SIGCONT);
        });
    }
    ~StoppedProcess() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
        watchdog_.join();
    }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;

private:
    pid_t pid_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    std::thread watchdog_;
};

TEST(X11HotKeys, AServerThatDoesNotAnswerCannotHoldUpARegistration) {
    XSession session; // its own: the test stops its server
    ASSERT_TRUE(session.ok()) << session.error();
    platform::x11::X11DesktopOptions options;
    options.replyTimeout = 0.3;
    Backend backend(options);
    ASSERT_TRUE(backend.x11->isConnected());
    std::vector<std::string> notices;
    backend.x11->setNoticeHandler([&](const std::string& text) { notices.push_back(text); });
    auto& hotKeys = backend.desktop().hotKeys;
    constexpr std::uint32_t kLeftArrow = 123;

    std::optional<platform::HotKeyRegistrationId> whileStopped;
    double took = 0;
    {
        StoppedProcess stopped(session.serverPid(), 10.0);
        auto start = std::chrono::steady_clock::now();
        whileStopped = hotKeys.registerHotKey(kLeftArrow, platform::carbonModifier::control, [] {});
        took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    EXPECT_FALSE(whileStopped);
    EXPECT_LT(took, 3.0) << "a few waits of 0.3 s each";

    // Answering again, the server gets the keyboard questions once more, and the grab goes through.
    EXPECT_TRUE(hotKeys.registerHotKey(kLeftArrow, platform::carbonModifier::control, [] {}));
    EXPECT_TRUE(backend.x11->isConnected());
    EXPECT_TRUE(notices.empty()) << "this server has the keyboard extension: " << notices.front();
}

} // namespace
