/*
 * Drives workspace capture and apply end to end against a simulated desktop. ManualMainLoop
 * supplies time, SimDesktop simulates displays, applications and windows,
 * AccessibilityWindowService lists and moves them, and WorkspaceOrchestrator captures profiles
 * into a store folder and applies them. Applying is queued on the loop, so each test calls apply,
 * then runPending or advance to let the task and any launch waits run. Only after that does it
 * read the count handed to the callback and the window frames. Expected frames come from the
 * standard display with the default padding unless a test changes them.
 */
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/WorkspaceOrchestrator.h"
#include "WorkspaceStoreTestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace tilary;
using platform::ManualMainLoop;
using platform::WindowRef;
using platform::sim::SimCallKind;
using platform::sim::SimDesktop;
using platform::sim::SimDisplay;
using platform::sim::SimInstalledApplication;
using platform::sim::SimWindow;
using tilary::testing::TempFolder;

namespace {

// A frame no rule in these tests targets, so a window still at kElsewhere after an apply was not
// moved.
constexpr Rect kElsewhere{300, 200, 500, 400};
// The standard display's visible frame (0, 25, 1440, 875) less the default padding of 8.
constexpr double kPaddedLeft = 8, kPaddedTop = 33, kPaddedWidth = 1424, kPaddedHeight = 859;

// The full and visible frames are the same rect, and the name is built from the id.
DisplayGeometry display(std::uint32_t id, Rect visible, bool primary) {
    return {id, "Display " + std::to_string(id), visible, visible, primary};
}

// Capture input for one window; its id is made from the pid and 1, and its title is fixed.
ManagedWindowInfo window(std::int32_t pid, std::string bundleID, std::string appName, Rect frame,
                         std::uint32_t displayID) {
    ManagedWindowInfo w;
    w.id = ManagedWindowInfo::makeId(pid, 1);
    w.pid = pid;
    w.appName = std::move(appName);
    w.bundleID = std::move(bundleID);
    w.title = "Window";
    w.frameAX = frame;
    w.displayID = displayID;
    return w;
}

// The bundle id also serves as the rule's app name; x, y, width and height are fractions of the
// display, and the display index defaults to 0, the first display.
WorkspaceWindowRule rule(std::string bundleID, double x, double y, double width, double height,
                         int displayIndex = 0) {
    return {Uuid::generate(), bundleID, bundleID, x, y, width, height, displayIndex};
}

// A fresh id, launching of missing applications on unless turned off, and no auto-apply display
// signature.
WorkspaceProfile profileOf(std::vector<WorkspaceWindowRule> rules, bool launchMissingApps = true) {
    return {Uuid::generate(), "Test", "macwindow", std::move(rules), launchMissingApps, std::nullopt};
}

class WorkspaceApplyTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Loop time starts at 0; queued tasks and timers run when the test calls runPending or
    // advance.
    ManualMainLoop loop{0};
    SimDesktop sim{loop};
    AccessibilityWindowService service{sim.desktop()};
    WorkspaceOrchestrator store{folder.path()};
    // The count the apply callback reports; empty until that callback has run.
    std::optional<int> applied;

    // One 1440-wide display, plus pid 1 registered as the program's own running application.
    void SetUp() override {
        sim.addStandardDisplay(1, "Built-in");
        sim.setOwnApplication(1, "org.kelvanor.tilary");
        sim.addApplication({.pid = 1, .applicationId = "org.kelvanor.tilary", .name = "Tilary"});
    }

    // Starts a running application whose bundle id doubles as its name, with one window at frame,
    // and returns that window.
    WindowRef addApp(std::int32_t pid, std::string id, Rect frame = kElsewhere) {
        sim.addApplication({.pid = pid, .applicationId = id, .name = id});
        return sim.addWindow({.pid = pid, .title = "Document", .frame = frame});
    }

    // An installed application that is not running: a launch takes 0.2 s of loop time, gives pid
    // 500 and opens windowsOnLaunch when launchSucceeds is set.
    void install(std::string id, bool launchSucceeds, std::vector<SimWindow> windowsOnLaunch) {
        SimInstalledApplication app;
        app.applicationId = id;
        app.location = "/usr/share/applications/" + id + ".desktop";
        app.name = id;
        app.launchSucceeds = launchSucceeds;
        app.launchDuration = 0.2;
        app.pidOnLaunch = 500;
        app.windowsOnLaunch = std::move(windowsOnLaunch);
        sim.addInstalledApplication(std::move(app));
    }

    // Clearing applied first keeps a count from an earlier apply in the same test from passing a
    // later check.
    void apply(const WorkspaceProfile& profile) {
        applied.reset();
        store.applyProfile(profile, service, sim.desktop(), [this](int n) { applied = n; });
    }

    Rect frame(WindowRef w) { return sim.window(w)->frame; }

    // The arguments of each recorded launchApplication call, which are the launched application
    // ids.
    std::vector<std::string> launches() const {
        std::vector<std::string> out;
        for (const auto& c : sim.calls(SimCallKind::workspace))
            if (c.operation == "launchApplication") out.push_back(c.arguments);
        return out;
    }
};

} // namespace

// ----- capture ----------------------------------------------------------------------------------

TEST_F(WorkspaceApplyTest, CaptureKeepsEachApplicationsFrontmostWindowAsFractionsOfItsDisplay) {
    // Display 1 is index 0 and display 7 is index 1 in the captured rules.
    const std::vector<DisplayGeometry> displays{display(1, {0, 25, 1440, 875}, true),
                                                display(7, {1440, 0, 1920, 1080}, false)};
    // Windows are given frontmost first: the second editor window is left out, the window with an
    // empty bundle id gives no rule, and the terminal on unknown display 99 is measured against
    // the first display.
    const std::vector<ManagedWindowInfo> windows{
        window(10, "org.example.editor", "Editor", {1920, 270, 960, 540}, 7),
        window(10, "org.example.editor", "Editor", {0, 25, 1440, 875}, 1), // behind: left out
        window(11, "", "No id", {0, 25, 700, 400}, 1),
        window(12, "org.example.term", "Terminal", {0, 25, 720, 437.5}, 99), // unknown display: index 0
    };
    const WorkspaceProfile p = store.captureSnapshotProfile("Desk", "desktopcomputer", windows, displays);

    EXPECT_FALSE(p.id.isNil());
    EXPECT_EQ(p.name, "Desk");
    EXPECT_EQ(p.symbolName, "desktopcomputer");
    EXPECT_TRUE(p.launchMissingApps);
    EXPECT_EQ(p.autoApplyDisplaySignature, std::nullopt);
    ASSERT_EQ(p.rules.size(), 2u);
    const auto& editor = p.rules[0];
    EXPECT_EQ(editor.bundleID, "org.example.editor");
    EXPECT_EQ(editor.appName, "Editor");
    EXPECT_EQ(editor.displayIndex, 1);
    // Editor on display 7 at (1440, 0, 1920, 1080): x (1920−1440)/1920 = 0.25, y 270/1080 = 0.25,
    // width 960/1920 = 0.5, height 540/1080 = 0.5.
    EXPECT_EQ((std::vector<double>{editor.normalizedX, editor.normalizedY, editor.normalizedWidth,
                                   editor.normalizedHeight}),
              (std::vector<double>{0.25, 0.25, 0.5, 0.5}));
    const auto& term = p.rules[1];
    EXPECT_EQ(term.bundleID, "org.example.term");
    EXPECT_EQ(term.displayIndex, 0);
    // Terminal against display 1's visible frame: x 0/1440, y (25−25)/875, width 720/1440 = 0.5,
    // height 437.5/875 = 0.5.
    EXPECT_EQ((std::vector<double>{term.normalizedX, term.normalizedY, term.normalizedWidth,
                                   term.normalizedHeight}),
              (std::vector<double>{0, 0, 0.5, 0.5}));
    EXPECT_NE(editor.id, term.id);

    // A second store opened on the same folder after flushSaves reads the captured profile back.
    EXPECT_EQ(store.currentSnapshot().profiles.back(), p);
    store.flushSaves();
    EXPECT_EQ(WorkspaceOrchestrator(folder.path()).currentSnapshot().profiles.back(), p) << "saved at once";

    // Without displays every window is skipped, yet the empty profile is still added to the
    // snapshot.
    const WorkspaceProfile none = store.captureSnapshotProfile("No displays", "display", windows, {});
    EXPECT_TRUE(none.rules.empty());
    EXPECT_EQ(store.currentSnapshot().profiles.back(), none) << "stored even without rules";
}

// ----- apply ------------------------------------------------------------------------------------

TEST_F(WorkspaceApplyTest, CaptureThenApplyComesBackInsideThePaddingWithoutUndo) {
    struct Case {
        double outerPadding;
        Rect expected;
    };
    // Captured flush with the visible frame's left edge as (0, 0, 0.5, 1).
    for (const Case& c : {Case{8, {8, 33, 712, 859}}, Case{20, {20, 45, 700, 835}}}) {
        SCOPED_TRACE(c.outerPadding);
        TilaSettings settings;
        settings.outerPadding = c.outerPadding;
        store.updateSettings(settings);
        // The window fills the left half of the visible frame, so the capture is (0, 0, 0.5, 1)
        // whatever the padding.
        WindowRef w = addApp(40, "org.example.browser", {0, 25, 720, 875});
        const auto p = store.captureSnapshotProfile("Round trip", "macwindow", service.listVisibleWindows(),
                                                    service.connectedDisplays());
        ASSERT_EQ(p.rules.size(), 1u);
        // Moving the window away first means the expected frame can only come from the apply.
        sim.window(w)->frame = kElsewhere;

        apply(p);
        EXPECT_EQ(applied, std::nullopt) << "runs as a task on the main loop";
        loop.runPending();
        EXPECT_EQ(applied, 1);
        EXPECT_EQ(frame(w), c.expected);
        EXPECT_TRUE(service.undoBatches().empty());
        // Removing the window keeps it out of the next case's capture, which starts pid 40 again.
        sim.destroyWindow(w);
    }
}

TEST_F(WorkspaceApplyTest, ADisplayIndexOutsideTheListMeansTheFirstDisplay) {
    WindowRef a = addApp(41, "org.example.a");
    WindowRef b = addApp(42, "org.example.b");
    // Index 3 is past the single display and −1 is below 0, so both rules use display 0 and split
    // its padded width of 1424 into halves of 712.
    apply(profileOf({rule("org.example.a", 0, 0, 0.5, 1, 3), rule("org.example.b", 0.5, 0, 0.5, 1, -1)}));
    loop.runPending();
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(frame(a), (Rect{kPaddedLeft, kPaddedTop, kPaddedWidth / 2, kPaddedHeight}));
    EXPECT_EQ(frame(b), (Rect{kPaddedLeft + kPaddedWidth / 2, kPaddedTop, kPaddedWidth / 2, kPaddedHeight}));

    // The second display, at index 1, is padded to (1448, 8, 1904, 1064); half of 1904 is 952.
    sim.addDisplay({{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 2, "Side"});
    apply(profileOf({rule("org.example.a", 0, 0, 0.5, 1, 1)}));
    loop.runPending();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(frame(a), (Rect{1448, 8, 952, 1064})) << "index 1 is the second display";
}

TEST_F(WorkspaceApplyTest, ApplicationsThatCannotBeStartedAreSkippedAtOnce) {
    struct Case {
        const char* name;
        bool launchMissingApps;
    };
    // In the second case this installed application is the missing one, but the profile turns
    // launching off.
    install("org.example.installed", true, {{.title = "New", .frame = kElsewhere}});
    for (const Case& c : {Case{"not installed", true}, Case{"launching turned off", false}}) {
        SCOPED_TRACE(c.name);
        sim.clearCalls();
        WindowRef running = addApp(43, "org.example.running");
        const std::string missing = c.launchMissingApps ? "org.example.uninstalled" : "org.example.installed";
        // Comparing loop time before and after shows that no launch wait was scheduled.
        const double start = loop.now();
        apply(profileOf({rule(missing, 0, 0, 1, 1), rule("org.example.running", 0, 0, 0.5, 1)},
                        c.launchMissingApps));
        loop.runPending();
        EXPECT_EQ(applied, 1) << "only the running application counts";
        EXPECT_EQ(loop.now(), start) << "no waiting";
        EXPECT_TRUE(launches().empty());
        EXPECT_EQ(frame(running), (Rect{kPaddedLeft, kPaddedTop, kPaddedWidth / 2, kPaddedHeight}));
        sim.destroyWindow(running);
    }
}

TEST_F(WorkspaceApplyTest, ALaunchedApplicationIsPlacedAfterTheLaunchAndTheSettleDelay) {
    install("org.example.editor", true, {{.title = "Untitled", .frame = kElsewhere}});
    WindowRef later = addApp(44, "org.example.later");
    const auto frontBefore = sim.frontmostApplication();

    // The launch rule comes first, so the running application's rule waits behind it.
    apply(profileOf({rule("org.example.editor", 0.5, 0, 0.5, 1), rule("org.example.later", 0, 0, 0.5, 1)}));
    loop.runPending();
    EXPECT_EQ(launches(), std::vector<std::string>{"org.example.editor"});
    EXPECT_EQ(applied, std::nullopt);
    EXPECT_EQ(frame(later), kElsewhere) << "a launch holds up the rules after it";

    // At 0.2 s the launch is over and pid 500 exists, but placing still waits for the settle
    // delay.
    loop.advance(0.2); // the launch finishes
    ASSERT_TRUE(sim.application(500));
    EXPECT_EQ(applied, std::nullopt);
    // 0.34 s after the launch ends nothing is reported, and 0.02 s later, 0.36 s after it, both
    // rules are done: the settle delay falls between those two times.
    loop.advance(0.34);
    EXPECT_EQ(applied, std::nullopt) << "0.35 s after the launch finished, not before";
    EXPECT_EQ(frame(later), kElsewhere);
    loop.advance(0.02);
    EXPECT_EQ(applied, 2);

    // The launched application's focused window is the one opened by the launch, now on the right
    // half.
    auto editorWindow = sim.focusedWindow(500);
    ASSERT_TRUE(editorWindow);
    EXPECT_EQ(frame(*editorWindow),
              (Rect{kPaddedLeft + kPaddedWidth / 2, kPaddedTop, kPaddedWidth / 2, kPaddedHeight}));
    EXPECT_EQ(frame(later), (Rect{kPaddedLeft, kPaddedTop, kPaddedWidth / 2, kPaddedHeight}));
    EXPECT_EQ(sim.frontmostApplication(), frontBefore) << "launched without activation";
}

TEST_F(WorkspaceApplyTest, AFailedLaunchOrAnApplicationWithoutAWindowYetLeavesTheRuleUnapplied) {
    struct Case {
        const char* name;
        bool launchSucceeds;
    };
    for (const Case& c : {Case{"launch fails", false}, Case{"no window after the wait", true}}) {
        SCOPED_TRACE(c.name);
        // Each case builds its own folder, loop, simulator, service and store, so one case's
        // installed application and loop time do not reach the next.
        TempFolder caseFolder;
        ManualMainLoop caseLoop{0};
        SimDesktop caseSim{caseLoop};
        AccessibilityWindowService caseService{caseSim.desktop()};
        WorkspaceOrchestrator caseStore{caseFolder.path()};
        caseSim.addStandardDisplay();
        caseSim.addInstalledApplication({.applicationId = "org.example.editor",
                                         .location = "/opt/editor.desktop",
                                         .name = "Editor",
                                         .launchSucceeds = c.launchSucceeds});
        caseSim.addApplication({.pid = 45, .applicationId = "org.example.later", .name = "Later"});
        WindowRef later = caseSim.addWindow({.pid = 45, .title = "Doc", .frame = kElsewhere});

        std::optional<int> result;
        caseStore.applyProfile(
            profileOf({rule("org.example.editor", 0, 0, 1, 1), rule("org.example.later", 0, 0, 0.5, 1)}),
            caseService, caseSim.desktop(), [&](int n) { result = n; });
        caseLoop.runPending();
        // The result arrives between 0.54 and 0.56 s of loop time whether the launch failed or
        // opened no window, and only the running application's rule counts.
        caseLoop.advance(0.54);
        EXPECT_EQ(result, std::nullopt) << "the wait follows a failed launch too";
        caseLoop.advance(0.02);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(caseSim.window(later)->frame,
                  (Rect{kPaddedLeft, kPaddedTop, kPaddedWidth / 2, kPaddedHeight}));
    }
}

TEST_F(WorkspaceApplyTest, NothingIsAppliedWithoutDisplaysPermissionOrStore) {
    WindowRef w = addApp(46, "org.example.a");
    const auto p = profileOf({rule("org.example.a", 0, 0, 1, 1)});

    // Without accessibility permission the callback reports 0 and the window stays put; permission
    // is then restored for the next case.
    sim.setTrusted(false);
    apply(p);
    loop.runPending();
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(frame(w), kElsewhere);
    sim.setTrusted(true);

    // With no displays the callback also reports 0; the display is added back afterwards.
    sim.setDisplays({});
    apply(p);
    loop.runPending();
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(frame(w), kElsewhere);
    sim.addStandardDisplay();

    // The store is destroyed after queuing its apply task and before the loop runs it.
    auto gone = std::make_unique<WorkspaceOrchestrator>(folder.path());
    std::optional<int> result;
    gone->applyProfile(p, service, sim.desktop(), [&](int n) { result = n; });
    gone.reset();
    loop.runPending();
    EXPECT_EQ(result, 0) << "a task whose store is gone finishes without moving anything";
    EXPECT_EQ(frame(w), kElsewhere);
}
