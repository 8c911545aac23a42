// Trust, a missing display, a window manager that goes away and a connection that breaks.

#include "X11TestSupport.h"

#include <csignal>

using platform::MonitorScope;
using namespace tilary::xtest;

namespace {

void expectEverythingFails(platform::Desktop d) {
    EXPECT_FALSE(d.accessibility.isProcessTrusted(false));
    EXPECT_EQ(d.accessibility.focusedWindow(1234), std::nullopt);
    EXPECT_EQ(d.accessibility.readPosition({1234, 0x600000}), std::nullopt);
    EXPECT_FALSE(d.accessibility.writePosition({1234, 0x600000}, {1, 1}));
    EXPECT_EQ(d.windowList.onScreenWindows(), std::nullopt);
    EXPECT_TRUE(d.screens.screens().empty());
    EXPECT_TRUE(d.workspace.runningApplications().empty());
    EXPECT_EQ(d.workspace.frontmostApplication(), std::nullopt);
    EXPECT_FALSE(d.workspace.activateApplication(1234));
    EXPECT_EQ(d.input.addMouseMonitor(MonitorScope::global, 1, [](const auto&) {}), std::nullopt);
    EXPECT_EQ(d.input.installRightMouseTap([](const auto&) { return false; }), std::nullopt);
    EXPECT_EQ(d.input.pointerLocation(), (platform::Point{0, 0}));
    EXPECT_EQ(d.input.pressedMouseButtons(), 0u);
    EXPECT_EQ(d.hotKeys.registerHotKey(123, platform::carbonModifier::control, [] {}), std::nullopt);
    EXPECT_EQ(d.statusItems.createStatusItem(-1), std::nullopt);
}

TEST(X11Connection, WithoutADisplayEveryOperationFailsCleanly) {
    platform::x11::X11DesktopOptions options;
    options.displayName = ":987"; // no server there
    Backend backend(options);
    EXPECT_FALSE(backend.x11->isConnected());
    EXPECT_FALSE(backend.x11->failureText().empty());
    EXPECT_FALSE(backend.x11->connectionLost()) << "never connected is not lost";
    expectEverythingFails(backend.desktop());
    backend.loop.runOnce(0);
}

TEST(X11Connection, AWindowManagerThatLeavesAndALostConnection) {
    XSession session; // its own: this test ends it
    ASSERT_TRUE(session.ok()) << session.error();
    Backend backend;
    ASSERT_TRUE(backend.x11->isConnected());
    int lost = 0;
    backend.x11->setConnectionLostHandler([&] { ++lost; });
    auto d = backend.desktop();
    EXPECT_TRUE(d.accessibility.isProcessTrusted(false));
    EXPECT_TRUE(backend.x11->failureText().empty());

    // Trust follows the window manager: once it is gone, the answer changes without a new connection.
    kill(session.windowManagerPid(), SIGTERM);
    EXPECT_TRUE(backend.waitFor([&] { return !d.accessibility.isProcessTrusted(false); }));
    EXPECT_NE(backend.x11->failureText(), "");
    EXPECT_TRUE(backend.x11->isConnected());

    kill(session.serverPid(), SIGKILL);
    ASSERT_TRUE(backend.waitFor([&] { return lost > 0; }));
    EXPECT_TRUE(backend.x11->connectionLost());
    EXPECT_FALSE(backend.x11->isConnected());
    expectEverythingFails(d);
    // Reported once, and the dead connection does not keep the loop busy.
    for (int i = 0; i < 5; ++i)
        backend.loop.runOnce(0.01);
    EXPECT_EQ(lost, 1);
}

} // namespace
