// The window service on real windows through the X11 backend: listing, snapping with size cycling,
// undo, swapping and smart tiling, checked against the frames the layout calculator asks for.

#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/WindowLayoutCalculator.h"
#include "X11TestSupport.h"

#include <csignal>

using platform::Rect;
using namespace tilary;
using namespace tilary::xtest;
namespace calc = tilary::WindowLayoutCalculator;

namespace {

// Each test gets a fresh backend on the suite's shared one-monitor session, plus a window service
// built on that backend's desktop. The service therefore moves real windows under the real window
// manager, and what the tests compare against is what that manager actually allowed.
class X11WindowService : public SessionTest<1> {
protected:
    // The suite's session check runs first. The service is then created only after the new backend
    // has been checked as connected, so it never starts on a dead connection.
    void SetUp() override {
        SessionTest<1>::SetUp();
        backend = std::make_unique<Backend>();
        ASSERT_TRUE(backend->x11->isConnected());
        service = std::make_unique<AccessibilityWindowService>(backend->desktop());
    }
    // Returns null if the client fails to start, or if the backend does not list it as a managed
    // on-screen window within the wait. A test can then assert on all of its windows in one line.
    std::unique_ptr<TestWindow> open(std::vector<std::string> args) {
        auto w = startTestClient(args);
        if (w && !backend->waitManaged(*w)) return nullptr;
        return w;
    }
    // Frames are read back through the service itself, so each expectation checks the service's
    // own view of the window.
    std::optional<Rect> frame(const TestWindow& w) { return service->frameOf({w.pid(), w.window}); }
    // Activation is only a request, so this runs the loop until the workspace reports the client's
    // pid as frontmost. The snap test acts on the frontmost window and needs that in place first.
    bool activate(const TestWindow& w) {
        auto d = backend->desktop();
        return d.workspace.activateApplication(w.pid()) && backend->waitFor([&] {
            auto front = d.workspace.frontmostApplication();
            return front && front->pid == w.pid();
        });
    }
    // Uses the first connected display, or a default-constructed geometry when none is reported.
    // Expected frames come from the layout calculator on this same display.
    DisplayGeometry display() {
        auto displays = service->connectedDisplays();
        return displays.empty() ? DisplayGeometry{} : displays.front();
    }
    std::unique_ptr<Backend> backend;
    std::unique_ptr<AccessibilityWindowService> service;
    // Default settings; the same padding and gap are handed to both the service and the
    // calculator, so the expected frames match the frames the service aims for.
    WindowServiceSettings settings;
};

// Five windows. The listing should keep the normal window and the one exactly 180 pixels wide with
// its frame, and drop the 170-wide one, the dock and the one that skips the task bar.
TEST_F(X11WindowService, ListsNormalWindowsOfRegularApplicationsOnly) {
    auto normal = open({"--title", "listed", "--class", "listed,Listed"});
    auto narrow = open({"--title", "narrow", "--size", "168x300"});   // 170 wide with its frame
    auto wideEnough = open({"--title", "edge", "--size", "178x300"}); // exactly 180
    auto dock = open({"--type", "dock", "--pos", "0,0", "--size", "2560x40"});
    auto tool = open({"--title", "tool", "--skip-taskbar"});
    ASSERT_TRUE(normal && narrow && wideEnough && dock && tool);
    auto windows = service->listVisibleWindows();
    // Windows are matched by the id built from pid and window number, not by title, so two windows
    // with the same title cannot be confused.
    auto has = [&](const TestWindow& w) {
        return std::any_of(windows.begin(), windows.end(), [&](const ManagedWindowInfo& i) {
            return i.id == ManagedWindowInfo::makeId(w.pid(), w.window);
        });
    };
    EXPECT_TRUE(has(*normal));
    EXPECT_TRUE(has(*wideEnough));
    EXPECT_FALSE(has(*narrow));
    EXPECT_FALSE(has(*dock));
    EXPECT_FALSE(has(*tool)) << "an application without a task-bar window is not regular";
    // The class hint "listed,Listed" should supply its second part as both the application name
    // and the bundle id.
    for (const auto& i : windows)
        if (i.pid == normal->pid()) {
            EXPECT_EQ(i.appName, "Listed");
            EXPECT_EQ(i.bundleID, "Listed");
            EXPECT_EQ(i.title, "listed");
            EXPECT_EQ(i.displayID, display().id);
        }
}

// Left half is asked for three times in a row on the same window, and the applied preset should
// cycle through left half, left two thirds and left third. Each undo then steps back one snap and
// reports one window moved.
TEST_F(X11WindowService, SnappingCyclesThroughSizesAndUndoRestores) {
    auto w = open({"--title", "snapper"});
    ASSERT_TRUE(w);
    ASSERT_TRUE(activate(*w));
    auto start = frame(*w);
    ASSERT_TRUE(start);
    auto d = display();
    const WindowSnapPreset expected[] = {WindowSnapPreset::leftHalf, WindowSnapPreset::leftTwoThirds,
                                         WindowSnapPreset::leftThird};
    for (auto preset : expected) {
        // The request is always left half. The service returns the preset it actually applied, and
        // that is checked against the cycle order in the array.
        auto applied = service->snapFrontmostWindow(WindowSnapPreset::leftHalf, settings);
        ASSERT_TRUE(applied);
        EXPECT_EQ(*applied, preset);
        EXPECT_EQ(frame(*w), calc::targetFrame(preset, d, settings.outerPadding, settings.innerGap))
            << preset.rawValue();
    }
    // The first undo only reverses the last snap (left third), so the window sits on the
    // left-two-thirds frame afterwards.
    EXPECT_EQ(service->undoLastSnap(), 1);
    EXPECT_EQ(frame(*w), calc::targetFrame(WindowSnapPreset::leftTwoThirds, d, settings.outerPadding,
                                           settings.innerGap));
    EXPECT_EQ(service->undoLastSnap(), 1);
    EXPECT_EQ(service->undoLastSnap(), 1);
    EXPECT_EQ(frame(*w), start) << "back where it was";
    // Three snaps were undone by three undos, so a fourth finds nothing recorded and moves zero
    // windows.
    EXPECT_EQ(service->undoLastSnap(), 0);

    // A snapshot of the front window carries its real frame and title.
    auto snapshot = service->focusedWindowSnapshot({});
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->pid, w->pid());
    EXPECT_EQ(snapshot->title, "snapper");
    // After all the undos, the snapshot's frame equals the frame read before the first snap.
    EXPECT_EQ(snapshot->frameAX, start);
    EXPECT_EQ(snapshot->zoomButtonFrameAX, std::nullopt);
    EXPECT_FALSE(snapshot->isFullScreen);
    EXPECT_FALSE(service->focusedWindowSnapshot({"TilaryTest"})) << "an excluded application";
}

// Two windows of different applications, each with its own position and size. The swap gives each
// the other's frame, and one undo reports two windows moved and puts both back.
TEST_F(X11WindowService, SwappingExchangesTheFramesOfTwoApplications) {
    auto a = open({"--title", "A", "--class", "a,AppA", "--pos", "100,100", "--size", "600x400"});
    auto b = open({"--title", "B", "--class", "b,AppB", "--pos", "1200,500", "--size", "900x700"});
    ASSERT_TRUE(a && b);
    auto fa = frame(*a), fb = frame(*b);
    ASSERT_TRUE(fa && fb);
    ASSERT_TRUE(service->swapWindows(a->pid(), b->pid()));
    EXPECT_EQ(frame(*a), fb);
    EXPECT_EQ(frame(*b), fa);
    EXPECT_EQ(service->undoLastSnap(), 2);
    EXPECT_EQ(frame(*a), fa);
    EXPECT_EQ(frame(*b), fb);
}

// Once b is active and raised, the listing puts b first. Master-stack tiling of the three windows
// should then give each window the calculator's frame for its listing position, so b lands in the
// first tile.
TEST_F(X11WindowService, SmartTilingPutsTheFrontWindowInTheMasterTile) {
    auto a = open({"--title", "one", "--class", "one,One"});
    auto b = open({"--title", "two", "--class", "two,Two"});
    auto c = open({"--title", "three", "--class", "three,Three"});
    ASSERT_TRUE(a && b && c);
    ASSERT_TRUE(activate(*b));
    std::vector<ManagedWindowInfo> order;
    // Raised a moment after it becomes active.
    ASSERT_TRUE(backend->waitFor([&] {
        order = service->listVisibleWindows();
        return order.size() >= 3 && order.front().pid == b->pid();
    }));
    EXPECT_EQ(service->smartTileVisibleWindows(SmartTileLayout::masterStack, settings, 6), 3);
    auto frames = calc::smartTileFrames(3, SmartTileLayout::masterStack, display(), settings.outerPadding,
                                        settings.innerGap);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& info = order[i];
        // The listing id ends in the window number after its first dash, and that part is parsed
        // back; an id such as 1234-4194305 yields window 4194305.
        EXPECT_EQ(service->frameOf({info.pid, std::stoull(info.id.substr(info.id.find('-') + 1))}), frames[i])
            << info.title;
    }
    EXPECT_EQ(service->undoLastSnap(), 3);
}

// The window accepts client sizes of 4 + 7k by 2 + 13k. Asking the service for 1001x601 should
// keep the origin and shrink each side by less than one cell (at most 6 and 12 pixels), and never
// make the window wider than asked.
TEST_F(X11WindowService, AWindowInCellsEndsWithinOneCellOfTheTarget) {
    auto w = open({"--size", "396x288", "--inc", "7x13", "--base", "4x2"});
    ASSERT_TRUE(w);
    Rect target{300, 200, 1001, 601};
    ASSERT_TRUE(service->setApplicationWindowFrame(w->pid(), target));
    auto got = frame(*w);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->origin(), target.origin());
    EXPECT_LE(target.width - got->width, 6);
    EXPECT_LE(target.height - got->height, 12);
    EXPECT_GE(target.width - got->width, 0);
}

// Focusing the application of a minimized window should bring the window back; closing the focused
// window afterwards makes the client process exit.
TEST_F(X11WindowService, AFocusedWindowThatIsMinimizedComesBack) {
    auto w = open({"--title", "sleepy"});
    ASSERT_TRUE(w);
    auto& ax = backend->x11->desktop().accessibility;
    ASSERT_TRUE(ax.writeMinimized({w->pid(), w->window}, true));
    ASSERT_EQ(ax.readMinimized({w->pid(), w->window}), true);
    EXPECT_TRUE(service->focusApplication(w->pid()));
    EXPECT_TRUE(backend->waitFor([&] { return ax.readMinimized({w->pid(), w->window}) == false; }));
    EXPECT_TRUE(service->closeFocusedWindow(w->pid()));
    EXPECT_TRUE(w->process->waitForExit());
}

} // namespace
