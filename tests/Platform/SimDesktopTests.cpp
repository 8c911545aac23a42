/*
 * Exercises the simulated desktop, which answers the platform ports from in-memory applications,
 * windows, displays and input. Before each test the fixture adds a standard display and two
 * applications, pid 100 and pid 200; tests then add windows and items, drive writes, clicks and
 * injected input, and check return values together with the state the simulation keeps, such as
 * z-order, the frontmost application, observer counts and the record of port calls.
 */
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::sim;
using ::testing::ElementsAre;

namespace {

// loop is declared before sim, so it already exists when sim is built from it; each test gets a
// fresh pair with the clock at zero.
class SimDesktopTest : public ::testing::Test {
protected:
    ManualMainLoop loop{0};
    SimDesktop sim{loop};

    void SetUp() override {
        sim.addStandardDisplay();
        sim.addApplication({.pid = 100, .applicationId = "org.example.editor", .name = "Editor"});
        sim.addApplication({.pid = 200, .applicationId = "org.example.term", .name = "Term"});
    }
};

// fromRaw is case-sensitive, so the lower-case spelling fails, and all nine cases round-trip
// through their raw values.
TEST(AccessibilityNotificationTest, RawValuesRoundTrip) {
    EXPECT_EQ(AccessibilityNotification(AccessibilityNotification::windowMoved).rawValue(), "AXWindowMoved");
    EXPECT_EQ(AccessibilityNotification(AccessibilityNotification::uiElementDestroyed).rawValue(),
              "AXUIElementDestroyed");
    for (auto n : AccessibilityNotification::allCases())
        EXPECT_EQ(AccessibilityNotification::fromRaw(n.rawValue()), n);
    EXPECT_EQ(AccessibilityNotification::allCases().size(), 9u);
    EXPECT_FALSE(AccessibilityNotification::fromRaw("axwindowmoved"));
}

TEST_F(SimDesktopTest, SizeWritesFollowTheWindowsRules) {
    struct Case {
        const char* name;
        SimWindow window;
        Size requested;
        bool accepted;
        Size result;
    };
    const Rect start{100, 100, 600, 400};
    // Increments case: width 4 + 7 x 100 = 704 and height 2 + 15 x 57 = 857, the most whole steps
    // from the base that fit within 708 x 859. The minimum case lifts 708 x 400 to 800 x 500;
    // refused and NaN requests return false and leave 600 x 400.
    std::vector<Case> cases{
        {"plain", {.pid = 100, .frame = start}, {708, 859}, true, {708, 859}},
        {"minimum size clamps up",
         {.pid = 100, .frame = start, .minimumSize = {800, 500}},
         {708, 400},
         true,
         {800, 500}},
        {"maximum size clamps down",
         {.pid = 100, .frame = start, .maximumSize = Size{650, 450}},
         {708, 859},
         true,
         {650, 450}},
        {"increments round down from the base",
         {.pid = 100, .frame = start, .baseSize = {4, 2}, .sizeIncrement = {7, 15}},
         {708, 859},
         true,
         {704, 857}},
        {"refused size changes nothing",
         {.pid = 100, .frame = start, .refusesSize = true},
         {708, 859},
         false,
         {600, 400}},
        {"non-finite size is refused", {.pid = 100, .frame = start}, {std::nan(""), 10}, false, {600, 400}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ref = sim.addWindow(c.window);
        EXPECT_EQ(sim.writeSize(ref, c.requested), c.accepted);
        EXPECT_EQ(sim.window(ref)->frame.size(), c.result);
        EXPECT_EQ(sim.window(ref)->frame.origin(), start.origin()); // the top-left corner stays
    }
    // A window that refuses position writes still takes size writes, and its origin stays at 100,
    // 100.
    auto fixed = sim.addWindow({.pid = 100, .frame = start, .refusesPosition = true});
    EXPECT_FALSE(sim.writePosition(fixed, {0, 0}));
    EXPECT_TRUE(sim.writeSize(fixed, {300, 300}));
    EXPECT_EQ(sim.window(fixed)->frame, (Rect{100, 100, 300, 300}));
}

TEST_F(SimDesktopTest, FocusedWindowAndWindowListFollowZOrder) {
    // Each added window goes on top, so Front is the top unminimized window, while Mini,
    // minimized, is newer still.
    sim.addWindow({.pid = 100, .title = "Elsewhere", .frame = {10, 30, 500, 400}, .onScreen = false});
    auto back = sim.addWindow({.pid = 100, .title = "Back", .frame = {0, 25, 500, 400}});
    auto term = sim.addWindow({.pid = 200, .title = "Shell", .frame = {50, 50, 500, 400}});
    auto front = sim.addWindow({.pid = 100, .title = "Front", .frame = {10, 30, 500, 400}});
    auto mini = sim.addWindow({.pid = 100, .title = "Mini", .frame = {10, 30, 500, 400}, .minimized = true});

    EXPECT_EQ(sim.focusedWindow(100), front); // front-most unminimized
    // An explicit focusedWindowId overrides the z-order choice, and with reportsFocusedWindow off
    // the query fails regardless.
    sim.application(100)->focusedWindowId = back.id;
    EXPECT_EQ(sim.focusedWindow(100), back);
    sim.application(100)->reportsFocusedWindow = false;
    EXPECT_FALSE(sim.focusedWindow(100));
    // windows() lists all four of pid 100's windows, off-screen and minimized ones included,
    // newest first.
    auto all = sim.windows(100);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 4u);
    EXPECT_EQ(all->front(), mini);

    // The on-screen list leaves out the off-screen and minimized windows and interleaves
    // applications in z-order, named here as window@owner.
    auto list = sim.onScreenWindows();
    ASSERT_TRUE(list);
    std::vector<std::string> names;
    for (const auto& e : *list)
        names.push_back(e.name + "@" + e.ownerName);
    EXPECT_THAT(names, ElementsAre("Front@Editor", "Shell@Term", "Back@Editor"));
    EXPECT_EQ(list->at(1).number, term.id);
    EXPECT_EQ(list->at(1).bounds, (Rect{50, 50, 500, 400}));

    // Missing bounds empties only that entry's bounds; hiding pid 200 drops its window from the
    // list, and an unavailable window list makes the whole query fail.
    sim.window(term)->listBoundsMissing = true;
    EXPECT_FALSE(sim.onScreenWindows()->at(1).bounds);
    sim.application(200)->hidden = true;
    EXPECT_EQ(sim.onScreenWindows()->size(), 2u);
    sim.setWindowListAvailable(false);
    EXPECT_FALSE(sim.onScreenWindows());
}

// After a window is destroyed or its process ends, every read, write, action and observation shown
// here returns empty or false.
TEST_F(SimDesktopTest, VanishedWindowsAndProcessesFailCleanly) {
    auto w = sim.addWindow({.pid = 100, .frame = {0, 25, 500, 400}});
    sim.destroyWindow(w);
    EXPECT_FALSE(sim.readPosition(w));
    EXPECT_FALSE(sim.readSize(w));
    EXPECT_FALSE(sim.writePosition(w, {1, 1}));
    EXPECT_FALSE(sim.pressCloseButton(w));
    EXPECT_FALSE(sim.observeWindow(w, AccessibilityNotification::allCases(), [](auto) {}));

    auto t = sim.addWindow({.pid = 200, .frame = {0, 25, 500, 400}});
    sim.terminateProcess(200);
    EXPECT_FALSE(sim.readSize(t));
    EXPECT_FALSE(sim.focusedWindow(200));
    EXPECT_FALSE(sim.runningApplication(200));
    EXPECT_FALSE(sim.activateApplication(200));
    // A handle for the wrong process never reaches another process's window.
    auto other = sim.addWindow({.pid = 100, .frame = {0, 25, 500, 400}});
    // The window belongs to pid 100, so a ref pairing its id with pid 200 finds nothing.
    EXPECT_FALSE(sim.readPosition(WindowRef{200, other.id}));
}

TEST_F(SimDesktopTest, WritesPostMoveAndResizeNotificationsOnTheLoop) {
    auto w = sim.addWindow({.pid = 100, .frame = {0, 25, 500, 400}});
    auto sibling = sim.addWindow({.pid = 100, .frame = {0, 25, 500, 400}});
    std::vector<std::string> app, win;
    std::vector<AccessibilityNotification> appNames{AccessibilityNotification::windowMoved,
                                                    AccessibilityNotification::windowResized};
    // The application observation hears moves and resizes of all of pid 100's windows; the window
    // observation hears only moves of w.
    auto appObs = sim.observeApplication(100, appNames, [&](auto n) { app.emplace_back(n.rawValue()); });
    auto winObs =
        sim.observeWindow(w, std::vector<AccessibilityNotification>{AccessibilityNotification::windowMoved},
                          [&](auto n) { win.emplace_back(n.rawValue()); });
    ASSERT_TRUE(appObs && winObs);

    sim.writePosition(w, {0, 25}); // no change: nothing posted
    // Three writes change something: w moves, w resizes, sibling moves; the application observer
    // gets all three in that order, the window observer only w's move.
    sim.writePosition(w, {10, 25});
    sim.writeSize(w, {300, 300});
    sim.writePosition(sibling, {40, 40});
    EXPECT_TRUE(app.empty()); // delivered by the loop, not inside the write
    loop.runPending();
    EXPECT_THAT(app, ElementsAre("AXWindowMoved", "AXWindowResized", "AXWindowMoved"));
    EXPECT_THAT(win, ElementsAre("AXWindowMoved"));

    // A removed observation gets nothing more, not even a notification posted before the removal
    // but still waiting for the loop; afterwards no observations remain.
    sim.removeObservation(*appObs);
    sim.writePosition(w, {20, 25});
    sim.removeObservation(*winObs); // removed before the loop runs: not delivered
    loop.runPending();
    EXPECT_EQ(app.size(), 3u);
    EXPECT_EQ(win.size(), 1u);
    EXPECT_EQ(sim.accessibilityObservationCount(), 0u);
}

TEST_F(SimDesktopTest, ActivationHidingAndLaunching) {
    auto editor = sim.addWindow({.pid = 100, .frame = {0, 25, 500, 400}});
    auto term = sim.addWindow({.pid = 200, .frame = {0, 25, 500, 400}});
    // Starting with pid 200 frontmost makes activating 100 also report a deactivate for 200, ahead
    // of the activate.
    sim.setFrontmost(200);
    std::vector<std::string> events;
    auto note = [&](std::string tag) {
        return [&, tag](const WorkspaceNotification& n) {
            events.push_back(tag + ":" + (n.application ? std::to_string(n.application->pid) : "-"));
        };
    };
    sim.addObserver(WorkspaceEvent::didActivateApplication, note("activate"));
    sim.addObserver(WorkspaceEvent::didDeactivateApplication, note("deactivate"));
    sim.addObserver(WorkspaceEvent::didHideApplication, note("hide"));

    EXPECT_TRUE(sim.activateApplication(100));
    EXPECT_EQ(sim.zOrder().front(), editor.id);
    EXPECT_EQ(sim.frontmostApplication()->pid, 100);
    EXPECT_TRUE(sim.hideApplication(100));
    EXPECT_EQ(sim.frontmostApplication()->pid, 200); // the next visible application takes the front
    // The workspace events were queued during the calls and arrive in call order only when the
    // loop runs.
    loop.runPending();
    EXPECT_THAT(events, ElementsAre("deactivate:200", "activate:100", "hide:100"));
    EXPECT_EQ(sim.zOrder().at(1), term.id);

    // An installed application describes what a launch does: after 0.5 s it reports pid 300 and
    // opens one Inbox window.
    sim.addInstalledApplication(
        {.applicationId = "org.example.mail",
         .location = "/usr/share/applications/mail.desktop",
         .name = "Mail",
         .launchDuration = 0.5,
         .pidOnLaunch = 300,
         .windowsOnLaunch = {SimWindow{.title = "Inbox", .frame = {0, 25, 800, 600}}}});
    sim.addInstalledApplication(
        {.applicationId = "org.example.broken", .location = "/x/broken.desktop", .launchSucceeds = false});
    std::vector<std::optional<ProcessId>> results;
    // An unknown application id is refused at once and its callback never runs, so results ends
    // with just two entries.
    EXPECT_FALSE(sim.launchApplication("org.example.missing", [&](auto pid) { results.push_back(pid); }));
    EXPECT_TRUE(sim.launchApplication("org.example.mail", [&](auto pid) { results.push_back(pid); }));
    EXPECT_TRUE(sim.launchApplication("org.example.broken", [&](auto pid) { results.push_back(pid); }));
    // At 0.4 s only the broken launch has answered; by 0.6 s mail has as well, giving nullopt then
    // 300.
    loop.advance(0.4);
    EXPECT_EQ(results.size(), 1u); // the broken one answers after 0.2 s, mail after 0.5 s
    loop.advance(0.2);
    EXPECT_THAT(results, ElementsAre(std::nullopt, std::optional<ProcessId>(300)));
    EXPECT_EQ(sim.frontmostApplication()->pid, 200);      // launched without activation
    EXPECT_NE(sim.zOrder().front(), sim.zOrder().back()); // and behind the others
    EXPECT_EQ(sim.window(sim.zOrder().back())->title, "Inbox");
    // Installed applications are found both ways, from location to id and from id to location; an
    // unknown id gives nullopt.
    EXPECT_EQ(sim.applicationIdAtLocation("/usr/share/applications/mail.desktop"), "org.example.mail");
    EXPECT_EQ(sim.applicationLocation("org.example.nope"), std::nullopt);
}

// Monitors filter by scope and by event-type mask: the global one takes left down and left up, the
// local one only left up.
TEST_F(SimDesktopTest, MouseMonitorsByScopeAndMask) {
    std::vector<std::string> seen;
    auto global = sim.addMouseMonitor(
        MonitorScope::global, maskOf(MouseEventType::leftMouseDown) | maskOf(MouseEventType::leftMouseUp),
        [&](const MouseEvent& e) { seen.push_back("g" + std::to_string(int(e.type))); });
    sim.addMouseMonitor(MonitorScope::local, maskOf(MouseEventType::leftMouseUp),
                        [&](const MouseEvent&) { seen.push_back("local-up"); });
    ASSERT_TRUE(global);
    // The global monitor records the down as "g0", the event type's integer value; the drag
    // matches no mask but still moves the pointer.
    sim.injectMouse(MouseEventType::leftMouseDown, {10, 20});
    EXPECT_EQ(sim.pressedMouseButtons() & mouseButton::left, mouseButton::left);
    sim.injectMouse(MouseEventType::leftMouseDragged, {30, 40}); // not in any mask
    EXPECT_EQ(sim.pointerLocation(), (Point{30, 40}));
    // Injected with local scope, this up reaches only the local monitor and clears the left
    // button; the last up, injected without local scope after the global monitor is removed,
    // reaches neither.
    sim.injectMouse(MouseEventType::leftMouseUp, {30, 40}, MonitorScope::local);
    EXPECT_EQ(sim.pressedMouseButtons(), 0u);
    sim.removeMouseMonitor(*global);
    sim.injectMouse(MouseEventType::leftMouseUp, {30, 40});
    EXPECT_THAT(seen, ElementsAre("g0", "local-up"));
}

TEST_F(SimDesktopTest, RightMouseTapSwallowsAndIsReenabledAfterTheSystemDisablesIt) {
    std::vector<TapEventType> seen;
    std::optional<RightMouseTapId> tap;
    // The tap swallows a right-down only when Option is not held, and turns itself back on after a
    // timeout disable; tap is assigned before any event arrives, so *tap is set inside.
    tap = sim.installRightMouseTap([&](const TapEvent& e) {
        seen.push_back(e.type);
        if (e.type == TapEventType::tapDisabledByTimeout) sim.setRightMouseTapEnabled(*tap, true);
        return e.type == TapEventType::rightMouseDown && (e.flags & modifierFlag::option) == 0;
    });
    ASSERT_TRUE(tap);
    EXPECT_TRUE(sim.injectRightMouse(TapEventType::rightMouseDown, {5, 890}));
    EXPECT_FALSE(sim.injectRightMouse(TapEventType::rightMouseDown, {5, 890}, modifierFlag::option));
    // The system disable delivers a timeout event to the tap, whose handler re-enables it.
    sim.disableTapsBySystem();
    EXPECT_TRUE(sim.isTapEnabled(*tap));
    sim.setRightMouseTapEnabled(*tap, false);
    EXPECT_FALSE(sim.injectRightMouse(TapEventType::rightMouseDown, {5, 890})); // disabled taps see nothing
    // Two right-downs plus the timeout event; the disabled tap saw nothing further.
    EXPECT_EQ(seen.size(), 3u);
    sim.removeRightMouseTap(*tap);
    EXPECT_EQ(sim.installedTapCount(), 0u);
    sim.setTrusted(false);
    EXPECT_FALSE(sim.installRightMouseTap([](const TapEvent&) { return false; }));
}

TEST_F(SimDesktopTest, HotKeysRefusalsAndOwnership) {
    int left = 0;
    // A refused combination fails to register just like a taken one, and the first registration of
    // code 123 with control and option keeps it.
    sim.refuseHotKey(49, carbonModifier::command | carbonModifier::option);
    auto a = sim.registerHotKey(123, carbonModifier::control | carbonModifier::option, [&] { ++left; });
    EXPECT_FALSE(sim.registerHotKey(49, carbonModifier::command | carbonModifier::option, [] {}));
    EXPECT_FALSE(sim.registerHotKey(123, carbonModifier::control | carbonModifier::option, [] {})); // taken
    ASSERT_TRUE(a);
    // Only the first modifier value reaches the handler, the second does not, and after
    // unregistering nothing does, so left ends at 1.
    EXPECT_TRUE(sim.injectHotKey(123, 0x1800));
    EXPECT_FALSE(sim.injectHotKey(123, 0x1000));
    sim.unregisterHotKey(*a);
    EXPECT_FALSE(sim.injectHotKey(123, 0x1800));
    EXPECT_EQ(left, 1);
}

TEST_F(SimDesktopTest, StatusItemsSystemAndTrust) {
    // After removal every setter on the item returns false, and with the status area unavailable
    // creation fails.
    auto item = sim.createStatusItem(14);
    ASSERT_TRUE(item);
    int clicks = 0;
    sim.setTitle(*item, "│");
    sim.setImage(*item, "chevron.right.2", "Toggle Menu Bar");
    sim.setAction(*item, [&] { ++clicks; });
    sim.setLength(*item, 10000);
    EXPECT_TRUE(sim.clickStatusItem(*item));
    EXPECT_EQ(clicks, 1);
    auto items = sim.statusItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].length, 10000);
    EXPECT_EQ(items[0].symbolName, "chevron.right.2");
    sim.removeStatusItem(*item);
    EXPECT_FALSE(sim.setTitle(*item, "x"));
    sim.setStatusAreaAvailable(false);
    EXPECT_FALSE(sim.createStatusItem(StatusItemPort::variableLength));

    // Opened URLs are recorded in order; an empty one is refused and not recorded.
    EXPECT_TRUE(sim.openURL("https://example.org/feedback"));
    EXPECT_FALSE(sim.openURL(""));
    EXPECT_THAT(sim.openedURLs(), ElementsAre("https://example.org/feedback"));

    // While untrusted, asking without a prompt returns false and counts no prompt; with
    // grantsTrustOnPrompt set, asking with a prompt counts one and grants trust.
    sim.setTrusted(false);
    EXPECT_FALSE(sim.isProcessTrusted(false));
    EXPECT_EQ(sim.trustPromptCount(), 0);
    sim.setGrantsTrustOnPrompt(true);
    EXPECT_TRUE(sim.isProcessTrusted(true));
    EXPECT_EQ(sim.trustPromptCount(), 1);
}

TEST_F(SimDesktopTest, CompositorFlipsReachObserversOnlyOnChangeAndWhileSubscribed) {
    ScreenPort& screens = sim;
    EXPECT_TRUE(screens.compositingActive()); // the default scene has one
    std::vector<bool> first, second;
    Subscription a = screens.onCompositingChange([&](bool on) { first.push_back(on); });
    Subscription b = screens.onCompositingChange([&](bool on) { second.push_back(on); });
    EXPECT_EQ(sim.compositingObserverCount(), 2u);

    sim.setCompositingActive(false);
    EXPECT_FALSE(screens.compositingActive());
    sim.setCompositingActive(false); // no change: no report
    // Resetting b removes only that observer, so first sees both changes, second only the first,
    // and one observer remains.
    b.reset();
    sim.setCompositingActive(true);
    EXPECT_THAT(first, ElementsAre(false, true));
    EXPECT_THAT(second, ElementsAre(false));
    EXPECT_EQ(sim.compositingObserverCount(), 1u);
    EXPECT_TRUE(sim.calls(SimCallKind::screens).empty()); // a flag for views, not a recorded call
}

TEST_F(SimDesktopTest, CallRecordDescribesEveryPortCall) {
    // The window refuses size writes, so the size write is recorded as fail while the position
    // write is ok.
    auto w = sim.addWindow({.pid = 100, .frame = {0, 25, 500, 400}, .refusesSize = true});
    sim.clearCalls();
    sim.readPosition(w);
    sim.writePosition(w, {8, 33});
    sim.writeSize(w, {708, 859});
    sim.screens();
    auto id = std::to_string(w.id);
    // Each record gives the call, the pid/window id, its argument and the outcome; the read and
    // the screens() query are recorded too, four calls in all since clearCalls().
    EXPECT_THAT(
        sim.describeCalls(SimCallKind::accessibilityWrite),
        ElementsAre("writePosition 100/" + id + " (8, 33) ok", "writeSize 100/" + id + " (708 x 859) fail"));
    EXPECT_EQ(sim.accessibilityReads(), 1u);
    EXPECT_EQ(sim.accessibilityWrites(), 2u);
    EXPECT_EQ(sim.calls().size(), 4u);
}

TEST_F(SimDesktopTest, DockItemsUnderThePointer) {
    // Dock items belong to an application process, here pid 50 with accessory policy.
    sim.addApplication({.pid = 50,
                        .applicationId = "com.apple.dock",
                        .name = "Dock",
                        .policy = ActivationPolicy::accessory});
    sim.addDockItem({.ownerPid = 50,
                     .hitArea = {600, 850, 50, 50},
                     .info = {.subrole = "AXApplicationDockItem",
                              .isApplicationRunning = true,
                              .title = "Editor",
                              .frame = Rect{600, 850, 50, 50}}});
    // Hit-testing finds the item only inside its 600..650 x 850..900 area, and the element reports
    // pid 50 as its process.
    EXPECT_FALSE(sim.elementAtPosition({10, 10}));
    auto e = sim.elementAtPosition({620, 870});
    ASSERT_TRUE(e);
    EXPECT_EQ(sim.elementProcess(*e), 50);
    EXPECT_EQ(sim.readDockItem(*e)->title, "Editor");
    EXPECT_TRUE(sim.performAction(*e, ElementAction::showMenu));
    // Ending the owning process makes its dock items unreadable.
    sim.terminateProcess(50);
    EXPECT_FALSE(sim.readDockItem(*e));
}

} // namespace
