#pragma once
// What the X11 backend's tests add to the X test harness: the backend under test on a poll loop,
// and a test suite that shares one private X session.

#include "Platform/PollMainLoop.h"
#include "Platform/X11/X11Desktop.h"
#include "support/x11/ChildProcess.h"
#include "support/x11/TestWindow.h"
#include "support/x11/XClient.h"
#include "support/x11/XSession.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tilary::xtest {

// The backend under test on a real loop.
struct Backend {
    explicit Backend(platform::x11::X11DesktopOptions options = {});
    platform::PollMainLoop loop;
    std::unique_ptr<platform::x11::X11Desktop> x11;
    platform::Desktop desktop() { return x11->desktop(); }
    // Runs the loop until pred holds, at most `timeout`.
    bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = kWait);
    // Waits until the backend lists the window on screen as a managed window.
    bool waitManaged(const TestWindow& w);
    // Runs the loop until the server has nothing more for us (two drains around a round trip).
    void settle();
};

// A test suite with its own X session, started once for the suite.
template <int Monitors> class SessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sessionSlot() = std::make_unique<XSession>(XSessionOptions{.monitors = Monitors});
    }
    static void TearDownTestSuite() { sessionSlot().reset(); }
    void SetUp() override {
        ASSERT_TRUE(sessionSlot() && sessionSlot()->ok()) << (sessionSlot() ? sessionSlot()->error() : "");
    }
    static XSession& session() { return *sessionSlot(); }

private:
    static std::unique_ptr<XSession>& sessionSlot() {
        static std::unique_ptr<XSession> s;
        return s;
    }
};

} // namespace tilary::xtest
