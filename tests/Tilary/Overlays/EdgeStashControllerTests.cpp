#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Tilary/Overlays/EdgeStashController.h"
#include "TilaryCore/ParkedWindowsFile.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

using namespace tilary;
using platform::Point;
using platform::Rect;
using platform::WindowRef;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::TempFolder;
using Edge = StashedWindowEdge;

namespace {

// The standard display: frame (0, 0, 1440, 900), visible (0, 25, 1440, 875). The first handle slot
// sits round(25 + 875 * 0.22) = 218 below the top.
constexpr double kFirstSlotTop = 218;
// The centre x of this frame is 200 + 300 = 500, left of the display's centre at 720, so with no
// requested edge it parks on the left edge.
constexpr Rect kLeftish{200, 150, 600, 400};
// The centre x is 900 + 200 = 1100, right of 720, so with no requested edge it parks on the right
// edge.
constexpr Rect kRightish{900, 200, 400, 300};

class EdgeStashTest : public ::testing::Test {
protected:
    // Every fixture test starts with the 1440 x 900 display (id 1) whose visible area starts 25
    // points down; all slot and clamp numbers below are worked from it.
    void SetUp() override { sim.addStandardDisplay(1, "Built-in"); }

    // Builds the controller on first use, so a test can add apps and windows before it exists.
    // After controller.reset(), the next call builds a fresh controller on the same file, which
    // acts as a restart. Both callbacks append to vectors, so tests can count record reports and
    // notices.
    EdgeStashController& stash() {
        if (!controller) {
            controller = std::make_unique<EdgeStashController>(
                service, sim.desktop(), [this] { return language; }, file());
            controller->onRecordsChanged = [this](const std::vector<StashedWindowRecord>& r) {
                reports.push_back(r);
            };
            controller->onNotice = [this](const std::string& text) { notices.push_back(text); };
        }
        return *controller;
    }
    // Parked-window state lives under the test's temporary folder, so every test starts with no
    // file.
    std::filesystem::path file() const { return tmp / "Tilary" / "parked-windows.json"; }

    // Registers the application only once per pid, so calling this again with the same pid adds a
    // second window to the same application.
    WindowRef addApp(platform::ProcessId pid, const std::string& name, Rect frame) {
        if (!sim.application(pid))
            sim.addApplication({.pid = pid, .applicationId = "org.example." + name, .name = name});
        return sim.addWindow({.pid = pid, .title = name + " window", .frame = frame});
    }
    Rect frame(WindowRef w) { return sim.window(w)->frame; }
    // Looks up a handle by record id in the current UI state. Returns null when no handle matches,
    // so callers must only use ids that are still parked.
    const StashHandleUIState* handle(const std::string& id) {
        for (const auto& h : stash().state().handles)
            if (h.recordID == id) return &h;
        return nullptr;
    }
    // A missing or undecodable file reads as an empty list, so a test cannot tell an absent file
    // from an empty one through this helper.
    std::vector<ParkedWindowEntry> fileEntries() {
        return ParkedWindowsFile::decode(testsupport::readFile(file()))
            .value_or(std::vector<ParkedWindowEntry>{});
    }

    TempFolder tmp;
    platform::ManualMainLoop loop{1000};
    platform::sim::SimDesktop sim{loop};
    AccessibilityWindowService service{sim.desktop()};
    kel::KelLanguage language = kel::KelLanguage::en;
    // Stays null until stash() is first called. Tests reset it to drop the controller without
    // restoring anything.
    std::unique_ptr<EdgeStashController> controller;
    // Each entry is the full record list as it stood when onRecordsChanged fired.
    std::vector<std::vector<StashedWindowRecord>> reports;
    std::vector<std::string> notices;
};

} // namespace

TEST_F(EdgeStashTest, ParkingLeavesSixPointsAtTheNearerOrRequestedEdgeAndKeepsTwelveInsideVertically) {
    struct Case {
        const char* name;
        Rect window;
        std::optional<Edge> requested;
        Edge edge;
        Rect parked;
    };
    // Each case parks the window so 6 points stay visible: left x = 6 - 600 = -594 and right x =
    // 1440 - 6 = 1434. Vertically the top is kept at least 12 inside the visible area: y 0 becomes
    // 25 + 12 = 37, and y 700 becomes 900 - 12 - 300 = 588. For the 1000-tall window the bottom
    // rule would give -112, but the top stays at 37. The centred window's centre is 420 + 300 =
    // 720, exactly mid-screen, and goes left.
    const std::vector<Case> cases{
        {"left of centre goes left", kLeftish, std::nullopt, Edge::left, {-594, 150, 600, 400}},
        {"right of centre goes right", kRightish, std::nullopt, Edge::right, {1434, 200, 400, 300}},
        {"exactly centred goes left", {420, 300, 600, 300}, std::nullopt, Edge::left, {-594, 300, 600, 300}},
        {"the requested edge wins", kLeftish, Edge::right, Edge::right, {1434, 150, 600, 400}},
        {"too high is pushed down", {200, 0, 600, 400}, std::nullopt, Edge::left, {-594, 37, 600, 400}},
        {"too low is lifted", {900, 700, 400, 300}, std::nullopt, Edge::right, {1434, 588, 400, 300}},
        {"taller than the screen keeps its top inside",
         {900, 30, 400, 1000},
         std::nullopt,
         Edge::right,
         {1434, 37, 400, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own loop, desktop and controller, so handles and records from earlier
        // cases cannot shift the slot position or the record id.
        platform::ManualMainLoop caseLoop{1000};
        platform::sim::SimDesktop s{caseLoop};
        s.addStandardDisplay(1, "Built-in");
        s.addApplication({.pid = 10, .applicationId = "org.example.editor", .name = "Editor"});
        const auto w = s.addWindow({.pid = 10, .title = "Doc", .frame = c.window});
        AccessibilityWindowService svc{s.desktop()};
        EdgeStashController stash(svc, s.desktop(), [] { return kel::KelLanguage::en; });
        // Parks the focused window of pid 10. The returned record carries both frames, the chosen
        // edge and the display id.
        const auto record = stash.stashWindow(10, c.requested);
        ASSERT_TRUE(record);
        EXPECT_EQ(s.window(w)->frame, c.parked);
        EXPECT_EQ(record->edge(), c.edge);
        // Record ids combine the pid and the edge's raw value, for example "10-left". Other tests
        // look handles and records up by these ids.
        EXPECT_EQ(record->id(), "10-" + std::string(c.edge.rawValue()));
        EXPECT_EQ(record->originalFrameAX(), c.window);
        EXPECT_EQ(record->stashedFrameAX(), c.parked);
        EXPECT_EQ(record->appName(), "Editor");
        EXPECT_EQ(record->bundleID(), "org.example.editor");
        EXPECT_EQ(record->displayID(), 1u);
        EXPECT_FALSE(record->isPeeking());
        ASSERT_EQ(stash.state().handles.size(), 1u);
        // Handles are 34 wide and sit flush against the parking edge, at x 0 on the left or 1440 -
        // 34 = 1406 on the right.
        const double handleX = c.edge == Edge::left ? 0 : 1440 - 34;
        EXPECT_EQ(stash.state().handles[0].frameRoot, (Rect{handleX, kFirstSlotTop, 34, 74}));
    }
}

// Toggling decides by whether the application already has a parked window. The second toggle
// brings it back even though it asks for the right edge.
TEST_F(EdgeStashTest, TogglingAParkedApplicationBringsItBackAndTogglingAgainParksIt) {
    const auto w = addApp(10, "Editor", kLeftish);
    using Outcome = EdgeStashController::ToggleOutcome;
    EXPECT_EQ(stash().toggleStash(10, std::nullopt), (Outcome{"stashed", "Editor"}));
    EXPECT_EQ(frame(w).x, -594);
    EXPECT_EQ(stash().toggleStash(10, Edge::right), (Outcome{"unstashed", "Editor"}));
    EXPECT_EQ(frame(w), kLeftish);
    EXPECT_THAT(stash().state().handles, IsEmpty());
    EXPECT_FALSE(stash().isMonitorRunning());
    EXPECT_EQ(stash().toggleStash(10, std::nullopt), (Outcome{"stashed", "Editor"}));
    EXPECT_EQ(frame(w).x, -594);
    // There is one report per change: parked (one record), restored (empty) and parked again (one
    // record).
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].size(), 1u);
    EXPECT_THAT(reports[1], IsEmpty());
    EXPECT_EQ(reports[2].size(), 1u);
}

// Parking a second window of an application that already has one parked restores the first, so an
// application holds at most one record here.
TEST_F(EdgeStashTest, ASecondWindowOfTheSameApplicationBringsTheFirstBack) {
    const auto first = addApp(10, "Editor", kLeftish);
    const auto second = addApp(10, "Editor", kRightish);
    sim.raiseWindow(first);
    ASSERT_TRUE(stash().stashWindow(10, std::nullopt));
    sim.raiseWindow(second);
    const auto record = stash().stashWindow(10, std::nullopt);
    ASSERT_TRUE(record);
    EXPECT_EQ(frame(first), kLeftish);
    EXPECT_EQ(frame(second).x, 1434);
    ASSERT_EQ(stash().records().size(), 1u);
    // The id follows the new edge, right, because the second window's centre lies right of
    // mid-screen.
    EXPECT_EQ(stash().records()[0].id(), "10-right");
    // Clicking the handle brings back the window that was parked, whichever the application focuses.
    sim.raiseWindow(first);
    // The first window is focused, yet the click restores the second: restoring goes by the parked
    // record, not by what the application focuses.
    stash().handleClicked("10-right");
    EXPECT_EQ(frame(second), kRightish);
    EXPECT_EQ(frame(first), kLeftish);
}

// Handles on the same display and edge take slots 84 apart, 74 tall plus a 10-point gap. The
// left-edge handle starts again at the first slot.
TEST_F(EdgeStashTest, HandlesStackEightyFourPointsApartPerDisplayAndEdge) {
    for (int pid = 20; pid < 23; ++pid) {
        addApp(pid, "App" + std::to_string(pid), kRightish);
        ASSERT_TRUE(stash().stashWindow(pid, std::nullopt));
    }
    addApp(30, "Left", kLeftish);
    ASSERT_TRUE(stash().stashWindow(30, std::nullopt));
    std::vector<Rect> frames;
    // Collects the handle frames in state order; right-edge handles come first here, in the order
    // they were parked.
    for (const auto& h : stash().state().handles)
        frames.push_back(h.frameRoot);
    EXPECT_THAT(frames, ElementsAre(Rect{1406, kFirstSlotTop, 34, 74}, Rect{1406, kFirstSlotTop + 84, 34, 74},
                                    Rect{1406, kFirstSlotTop + 168, 34, 74}, Rect{0, kFirstSlotTop, 34, 74}));

    // Unparking the first closes the gap.
    stash().unstash("20-right");
    // After unstashing "20-right" the remaining right-edge handles move up one slot each, so there
    // are no gaps.
    frames.clear();
    for (const auto& h : stash().state().handles)
        frames.push_back(h.frameRoot);
    EXPECT_THAT(frames, ElementsAre(Rect{1406, kFirstSlotTop, 34, 74}, Rect{1406, kFirstSlotTop + 84, 34, 74},
                                    Rect{0, kFirstSlotTop, 34, 74}));
}

// Cleanup happens on the monitor timer: terminating a process changes nothing until a
// tuckBackInterval has passed.
TEST_F(EdgeStashTest, QuittingAParkedApplicationDropsItsHandleWithinOneTick) {
    addApp(10, "Editor", kLeftish);
    const auto mail = addApp(11, "Mail", kRightish);
    ASSERT_TRUE(stash().stashWindow(10, std::nullopt));
    ASSERT_TRUE(stash().stashWindow(11, std::nullopt));
    reports.clear();
    sim.terminateProcess(10);
    // One interval is enough to drop the terminated app's record and report the remaining list
    // exactly once.
    loop.advance(EdgeStashController::tuckBackInterval);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].size(), 1u);
    EXPECT_EQ(reports[0][0].id(), "11-right");
    ASSERT_EQ(stash().state().handles.size(), 1u);
    EXPECT_EQ(stash().state().handles[0].recordID, "11-right");
    // The timer keeps running while at least one record is parked.
    EXPECT_TRUE(stash().isMonitorRunning());

    // A closed window goes the same way, and with nothing left the timer stops.
    sim.destroyWindow(mail);
    loop.advance(EdgeStashController::tuckBackInterval);
    EXPECT_THAT(stash().records(), IsEmpty());
    EXPECT_THAT(stash().state().handles, IsEmpty());
    EXPECT_FALSE(stash().isMonitorRunning());
    EXPECT_THAT(reports.back(), IsEmpty());
}

// A hover puts the window out 42 points from the edge. It stays out while the pointer is on the
// handle, on the window, or 15 points beyond its far side. It tucks back on the first tick after
// the pointer leaves all of these.
TEST_F(EdgeStashTest, PeekStaysWhileThePointerIsOnTheHandleOrTheWindowAndTucksBackWhenItLeavesBoth) {
    struct Case {
        const char* name;
        Rect window;
        Rect peekFrame;
        Point onHandle, onWindow, nearWindow, away;
    };
    // Left: peek x 42, and the window's right side is 42 + 600 = 642, so near means 657. Right:
    // peek x = 1440 - 400 - 42 = 998, and near means 998 - 15 = 983.
    const std::vector<Case> cases{
        {"left edge", kLeftish, {42, 150, 600, 400}, {10, 250}, {300, 300}, {42 + 600 + 15, 300}, {900, 600}},
        {"right edge",
         kRightish,
         {1440 - 400 - 42, 200, 400, 300},
         {1430, 250},
         {1100, 300},
         {998 - 15, 300},
         {300, 700}},
    };
    platform::ProcessId pid = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++pid;
        const auto w = addApp(pid, "Editor", c.window);
        const auto record = stash().stashWindow(pid, std::nullopt);
        ASSERT_TRUE(record);
        const Rect parked = frame(w);

        // The pointer is placed on the handle before the hover ends, so the tick below sees it
        // there.
        sim.setPointer(c.onHandle);
        stash().setHandleHovered(record->id(), true);
        EXPECT_EQ(frame(w), c.peekFrame);
        EXPECT_TRUE(handle(record->id())->isHovered);
        EXPECT_TRUE(handle(record->id())->isPeeking);
        EXPECT_TRUE(stash().records()[0].isPeeking());
        stash().setHandleHovered(record->id(), false);
        // Un-hovering alone does not tuck the window back; the next tick checks the pointer, which
        // is still on the handle.
        loop.advance(EdgeStashController::tuckBackInterval);
        EXPECT_EQ(frame(w), c.peekFrame) << "on the handle";

        for (const Point p : {c.onWindow, c.nearWindow}) {
            sim.setPointer(p);
            loop.advance(EdgeStashController::tuckBackInterval);
            EXPECT_EQ(frame(w), c.peekFrame) << "on or near the window at " << p.x << ", " << p.y;
        }
        // The away points are well outside both the handle and the peeked window, so the next tick
        // returns the window to its parked frame.
        sim.setPointer(c.away);
        loop.advance(EdgeStashController::tuckBackInterval);
        EXPECT_EQ(frame(w), parked);
        EXPECT_FALSE(handle(record->id())->isPeeking);
        EXPECT_FALSE(stash().records()[0].isPeeking());

        // A second hover peeks again.
        stash().setHandleHovered(record->id(), true);
        EXPECT_EQ(frame(w), c.peekFrame);
        // Restoring from the peek state goes to the original frame, not the parked one.
        stash().restoreAllStashedWindows();
        EXPECT_EQ(frame(w), c.window);
    }
}

// The external display sits right of the built-in one: frame (1440, 0, 1920, 1080), with no
// menu-bar inset.
TEST_F(EdgeStashTest, ARecordWhoseDisplayDisappearedUsesTheFirstDisplay) {
    sim.addDisplay({{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 2, "External"});
    const auto w = addApp(10, "Editor", {2000, 100, 800, 600});
    const auto record = stash().stashWindow(10, Edge::right);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->displayID(), 2u);
    // Parked at 1440 + 1920 - 6 = 3354, leaving 6 points on the external display.
    EXPECT_EQ(frame(w), (Rect{3354, 100, 800, 600}));
    // AppKit y = 900 - (74 + round(0 + 1080 * 0.22)); back in root coordinates: 238.
    EXPECT_EQ(stash().state().handles[0].frameRoot, (Rect{3360 - 34, 238, 34, 74}));

    // The external display is removed, leaving only display 1.
    sim.setDisplays({{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1, "Built-in"}});
    stash().setHandleHovered(record->id(), true);
    // The peek uses the first display, since the record's display 2 is gone: x = 1440 - 800 - 42 =
    // 598.
    EXPECT_EQ(frame(w), (Rect{1440 - 800 - 42, 100, 800, 600}));
    // The handle moves there with the next rebuild.
    addApp(11, "Mail", kLeftish);
    ASSERT_TRUE(stash().stashWindow(11, std::nullopt));
    // Parking another app triggers a rebuild, which moves the old handle to slot one on the
    // built-in right edge, x 1406.
    EXPECT_EQ(handle("10-right")->frameRoot, (Rect{1406, kFirstSlotTop, 34, 74}));
}

// Restore-all puts every window back and clears handles and the timer. The workspace call log
// shows no activate call. A willTerminate notification, once the loop runs, does the same restore.
TEST_F(EdgeStashTest, RestoreAllBringsEveryWindowBackWithoutFocusingAndSoDoesTheEndOfTheApplication) {
    const auto a = addApp(10, "Editor", kLeftish);
    const auto b = addApp(11, "Mail", kRightish);
    ASSERT_TRUE(stash().stashWindow(10, std::nullopt));
    ASSERT_TRUE(stash().stashWindow(11, std::nullopt));
    sim.clearCalls();
    stash().restoreAllStashedWindows();
    EXPECT_EQ(frame(a), kLeftish);
    EXPECT_EQ(frame(b), kRightish);
    EXPECT_THAT(sim.describeCalls(platform::sim::SimCallKind::workspace),
                ::testing::Not(::testing::Contains(::testing::HasSubstr("activate"))));
    EXPECT_THAT(stash().state().handles, IsEmpty());
    EXPECT_FALSE(stash().isMonitorRunning());
    EXPECT_THAT(reports.back(), IsEmpty());

    ASSERT_TRUE(stash().stashWindow(10, std::nullopt));
    // The notification only takes effect after runPending delivers it on the loop.
    sim.injectWorkspaceNotification(platform::WorkspaceEvent::willTerminate);
    loop.runPending();
    EXPECT_EQ(frame(a), kLeftish);
    EXPECT_THAT(stash().records(), IsEmpty());
}

// There are four failure paths: an app with no windows (12), an unknown pid (99), a window
// refusing both position and size (13), and no accessibility trust. None of them reports records
// or writes the file.
TEST_F(EdgeStashTest, ParkingFailsWithoutPermissionWindowOrAnyMove) {
    addApp(10, "Editor", kLeftish);
    sim.addApplication({.pid = 12, .applicationId = "org.example.empty", .name = "Empty"});
    const auto stuck = addApp(13, "Stuck", kLeftish);
    sim.window(stuck)->refusesPosition = true;
    sim.window(stuck)->refusesSize = true;
    EXPECT_FALSE(stash().stashWindow(12, std::nullopt));
    EXPECT_FALSE(stash().stashWindow(99, std::nullopt));
    EXPECT_FALSE(stash().toggleStash(13, std::nullopt));
    sim.setTrusted(false);
    EXPECT_FALSE(stash().toggleStash(10, std::nullopt));
    EXPECT_THAT(stash().records(), IsEmpty());
    EXPECT_THAT(reports, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(file()));
}

// When a move is refused but the size is taken, parking still counts as done and gets a handle.
// The notice compares the frame that landed with the intended one, and it is sent only once across
// both windows.
TEST_F(EdgeStashTest, AWindowManagerThatKeepsTheWindowOnScreenStillGetsAHandleAndOneLogLine) {
    const auto w = addApp(10, "Editor", kLeftish);
    const auto v = addApp(11, "Mail", kRightish);
    // Moves refused, sizes taken: the frame that lands is the window's own.
    sim.window(w)->refusesPosition = true;
    sim.window(v)->refusesPosition = true;
    const auto record = stash().stashWindow(10, std::nullopt);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->stashedFrameAX(), kLeftish);
    EXPECT_EQ(stash().state().handles.size(), 1u);
    ASSERT_TRUE(stash().stashWindow(11, std::nullopt));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_THAT(notices[0], ::testing::HasSubstr("(200, 150, 600 x 400) instead of (-594, 150, 600 x 400)"));
}

// The file is rewritten on every change, with entries in record order, each paired with its window
// id.
TEST_F(EdgeStashTest, TheFileFollowsEveryChangeAndKeepsWindowsWhoseWayBackFailed) {
    const auto a = addApp(10, "Editor", kLeftish);
    const auto b = addApp(11, "Mail", kRightish);
    ASSERT_TRUE(stash().stashWindow(10, std::nullopt));
    ASSERT_TRUE(stash().stashWindow(11, std::nullopt));
    auto entries = fileEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].windowID, a.id);
    EXPECT_EQ(entries[0].record, stash().records()[0]);
    EXPECT_EQ(entries[1].windowID, b.id);
    // The file must be readable and writable by the owner only, with no group or other bits.
    EXPECT_EQ(std::filesystem::status(file()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    stash().unstash("10-left");
    ASSERT_EQ(fileEntries().size(), 1u);
    // A display connection that is gone at quit: the window cannot be moved back now.
    sim.window(b)->refusesPosition = true;
    sim.window(b)->refusesSize = true;
    // The restore fails for b because it refuses every move. Its entry stays in the file while the
    // in-memory records are still cleared.
    stash().restoreAllStashedWindows();
    entries = fileEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].record.id(), "11-right");
    EXPECT_THAT(stash().records(), IsEmpty());
}

// The record is written before the move and removed again if the move fails, so a failed park
// leaves no file behind.
TEST_F(EdgeStashTest, TheWindowIsInTheFileBeforeItMovesAndOutOfItWhenTheMoveFails) {
    const auto w = addApp(10, "Editor", kLeftish);
    // The desktop refuses the move: nothing remains of the attempt.
    sim.window(w)->refusesPosition = true;
    sim.window(w)->refusesSize = true;
    ASSERT_FALSE(stash().stashWindow(10, std::nullopt));
    EXPECT_FALSE(std::filesystem::exists(file()));
    sim.window(w)->refusesPosition = false;
    sim.window(w)->refusesSize = false;
    ASSERT_TRUE(stash().stashWindow(10, std::nullopt));
    ASSERT_EQ(fileEntries().size(), 1u);
    EXPECT_EQ(fileEntries()[0].record.stashedFrameAX(), (Rect{-594, 150, 600, 400}));
}

TEST_F(EdgeStashTest, StartUpBringsBackWindowsStillParkedAndDropsTheMovedAndTheGone) {
    const auto stays = addApp(10, "Editor", kLeftish);
    const auto moves = addApp(11, "Mail", kRightish);
    addApp(12, "Notes", {300, 300, 500, 300});
    const auto clamped = addApp(13, "Clock", {900, 400, 300, 200});
    const auto peeking = addApp(14, "Terminal", {200, 500, 400, 300});
    for (int pid : {10, 11, 12, 13, 14})
        ASSERT_TRUE(stash().stashWindow(pid, std::nullopt));
    // The process ends without restoring anything (kill -9).
    controller.reset();
    // All five entries survive the reset, because dropping the controller does not restore
    // anything or clear the file.
    ASSERT_EQ(fileEntries().size(), 5u);
    sim.window(moves)->frame = {500, 500, 400, 300};
    sim.terminateProcess(12);
    // Mostly off the right edge, as a window manager that keeps a tenth on screen leaves it.
    sim.window(clamped)->frame = {1410, 400, 300, 200};
    // Out for a peek when the process died: it is on screen, and left there.
    sim.window(peeking)->frame = {42, 500, 400, 300};

    // Still parked (Editor) and clamped off-screen (Clock) are moved back, giving 2 restored. The
    // user-moved window, the terminated Notes and the one left peeking on screen are dropped,
    // giving 3. The file is then removed.
    const auto recovery = stash().recoverFromStateFile();
    EXPECT_EQ(recovery.restored, 2);
    EXPECT_EQ(recovery.dropped, 3);
    EXPECT_EQ(recovery.problem, "");
    EXPECT_EQ(frame(stays), kLeftish);
    EXPECT_EQ(frame(clamped), (Rect{900, 400, 300, 200}));
    EXPECT_EQ(frame(peeking), (Rect{42, 500, 400, 300}));
    EXPECT_EQ(frame(moves), (Rect{500, 500, 400, 300}));
    EXPECT_FALSE(std::filesystem::exists(file()));
    // Nothing to do the next time.
    EXPECT_EQ(stash().recoverFromStateFile().restored, 0);
}

// The inputs are unparsable text, an entry with only a pid, another version number, and a
// top-level array. Each file is renamed to ".damaged" with its text unchanged, and nothing is
// written through accessibility.
TEST_F(EdgeStashTest, ADamagedFileIsSetAsideAndNothingMoves) {
    const auto w = addApp(10, "Editor", kLeftish);
    std::filesystem::create_directories(file().parent_path());
    for (const std::string text : {"{not json", R"({"version": 1, "windows": [{"pid": 10}]})",
                                   R"({"version": 2, "windows": []})", "[]"}) {
        SCOPED_TRACE(text);
        testsupport::writeFile(file(), text);
        sim.clearCalls();
        const auto recovery = stash().recoverFromStateFile();
        EXPECT_THAT(recovery.problem, ::testing::HasSubstr("damaged"));
        EXPECT_THAT(recovery.problem, ::testing::HasSubstr("set aside"));
        EXPECT_FALSE(std::filesystem::exists(file()));
        EXPECT_EQ(testsupport::readFile(file().string() + ".damaged"), text);
        // The call log is cleared before each recovery, so this counts only that recovery's
        // writes.
        EXPECT_EQ(sim.accessibilityWrites(), 0u);
        EXPECT_EQ(frame(w), kLeftish);
    }
}
