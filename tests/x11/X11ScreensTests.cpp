// Two monitors on the dummy Xorg server: DUMMY0 1600x900 at the origin (primary) and DUMMY1
// 1280x1024 to its right, so the root is 2880x1024 and the left monitor is shorter than the root.

#include "X11TestSupport.h"

using platform::Rect;
using platform::ScreenInfo;
using platform::WindowRef;
using platform::WorkspaceEvent;
using namespace tilary::xtest;

namespace {

class X11Screens : public SessionTest<2> {
protected:
    void SetUp() override {
        SessionTest<2>::SetUp();
        backend = std::make_unique<Backend>();
        ASSERT_TRUE(backend->x11->isConnected());
    }
    void TearDown() override {
        // Later tests of the suite expect the full layout.
        xrandr({"--output", "DUMMY1", "--mode", "1280x1024", "--right-of", "DUMMY0"});
    }
    static bool xrandr(std::vector<std::string> args) {
        args.insert(args.begin(), "xrandr");
        ChildProcess p(args);
        return p.waitForExit().has_value();
    }
    std::unique_ptr<TestWindow> open(std::vector<std::string> args) {
        auto w = startTestClient(args);
        if (w && !backend->waitManaged(*w)) return nullptr;
        return w;
    }
    std::unique_ptr<Backend> backend;
};

TEST_F(X11Screens, PrimaryFirstWithVisibleFramesCutByTheStrutsThatEndInside) {
    auto screens = backend->desktop().screens.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].localizedName, "DUMMY0");
    EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1600, 900}));
    EXPECT_EQ(screens[0].visibleFrame, screens[0].frame);
    EXPECT_EQ(screens[1].localizedName, "DUMMY1");
    EXPECT_EQ(screens[1].frame, (Rect{1600, 0, 1280, 1024}));
    ASSERT_TRUE(screens[0].number && screens[1].number);
    EXPECT_NE(*screens[0].number, *screens[1].number);

    // A bottom panel on the shorter left monitor reserves from the root's bottom edge (1024), and a
    // left panel on the right monitor reserves from the root's left edge up to its own right side.
    auto bottom = open({"--type", "dock", "--pos", "0,860", "--size", "1600x40", "--strut-partial",
                        "0,0,0,164,0,0,0,0,0,0,0,1599"});
    auto left = open({"--type", "dock", "--pos", "1600,0", "--size", "50x1024", "--strut-partial",
                      "1650,0,0,0,0,1023,0,0,0,0,0,0"});
    ASSERT_TRUE(bottom && left);
    std::vector<ScreenInfo> now;
    ASSERT_TRUE(backend->waitFor([&] {
        now = backend->desktop().screens.screens();
        return now.size() == 2 && now[0].visibleFrame != now[0].frame && now[1].visibleFrame != now[1].frame;
    }));
    EXPECT_EQ(now[0].visibleFrame, (Rect{0, 0, 1600, 860}));
    EXPECT_EQ(now[1].visibleFrame, (Rect{1650, 0, 1230, 1024}));
}

TEST_F(X11Screens, ExactPlacementOnBothMonitorsAndAcrossAStrut) {
    auto dock = open({"--type", "dock", "--pos", "0,860", "--size", "1600x40", "--strut-partial",
                      "0,0,0,164,0,0,0,0,0,0,0,1599"});
    auto w = open({"--title", "traveller"});
    ASSERT_TRUE(dock && w);
    auto& ax = backend->x11->desktop().accessibility;
    WindowRef ref{w->pid(), w->window};
    const Rect targets[] = {
        {8, 8, 792, 852},      // left half of the left monitor's visible frame
        {1608, 8, 1264, 1008}, // the right monitor
        {100, 700, 600, 300},  // down over the panel's strut
        {1400, 300, 500, 400}, // across the boundary between the monitors
        {2240, 512, 640, 512}, // the right monitor's bottom-right quarter
    };
    for (const auto& t : targets) {
        ASSERT_TRUE(ax.writePosition(ref, t.origin()));
        ASSERT_TRUE(ax.writeSize(ref, t.size()));
        ASSERT_TRUE(ax.writePosition(ref, t.origin()));
        auto p = ax.readPosition(ref);
        auto s = ax.readSize(ref);
        ASSERT_TRUE(p && s);
        EXPECT_EQ((Rect{p->x, p->y, s->width, s->height}), t) << t.x << "," << t.y;
    }
}

TEST_F(X11Screens, MonitorsRemovedAddedAndResizedAreReportedOnceEach) {
    auto& ws = backend->x11->desktop().workspace;
    int reports = 0;
    ws.addObserver(WorkspaceEvent::screenParametersDidChange, [&](const auto&) { ++reports; });
    XClient x;
    // The window manager reacts to each change too (its desktop geometry follows the root);
    // waiting for it makes sure every event of the change has reached the backend.
    auto settledAt = [&](std::uint32_t w, std::uint32_t h) {
        return backend->waitFor([&] {
            return x.windows.rootProperty("_NET_DESKTOP_GEOMETRY") == std::vector<std::uint32_t>{w, h};
        });
    };

    ASSERT_TRUE(xrandr({"--output", "DUMMY1", "--off"}));
    ASSERT_TRUE(backend->waitFor([&] { return reports >= 1; }));
    ASSERT_TRUE(settledAt(1600, 900));
    backend->settle();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(backend->desktop().screens.screens().size(), 1u);

    ASSERT_TRUE(xrandr({"--output", "DUMMY1", "--mode", "1280x1024", "--right-of", "DUMMY0"}));
    ASSERT_TRUE(backend->waitFor([&] { return reports >= 2; }));
    ASSERT_TRUE(settledAt(2880, 1024));
    backend->settle();
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(backend->desktop().screens.screens().size(), 2u);

    ASSERT_TRUE(xrandr({"--output", "DUMMY1", "--mode", "1024x768"}));
    ASSERT_TRUE(backend->waitFor([&] { return reports >= 3; }));
    ASSERT_TRUE(settledAt(2624, 900));
    backend->settle();
    EXPECT_EQ(reports, 3);
    auto screens = backend->desktop().screens.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[1].frame, (Rect{1600, 0, 1024, 768}));
}

} // namespace
