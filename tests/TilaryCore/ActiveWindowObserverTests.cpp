/*
 * Exercises ActiveWindowObserver against a simulated desktop whose main loop runs in virtual time,
 * so every hide and settle can be checked to the millisecond. The Scene fixture creates the host,
 * an editor and a viewer application, wires the observer's callbacks into a timestamped log of
 * "hide", "settled" and "quiet" entries, and offers helpers that move the editor's window and
 * inject accessibility notifications. Tests then inject accessibility, workspace and mouse events
 * and call loop.advance to check when callbacks fire. Most tests first call startTracking, which
 * starts the observer and gives it the editor's frame; a stopped observer attaches to nothing.
 */
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/ActiveWindowObserver.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tilary;
using platform::AccessibilityNotification;
using platform::ActivationPolicy;
using platform::ManualMainLoop;
using platform::MonitorScope;
using platform::MouseEventType;
using platform::WindowRef;
using platform::WorkspaceEvent;
using platform::sim::SimApplication;
using platform::sim::SimCallKind;
using platform::sim::SimDesktop;
using platform::sim::SimWindow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The host's own pid; the attach test expects the observer to skip this application when it is
// frontmost.
constexpr std::int32_t kOwnPid = 1;
constexpr std::int32_t kEditorPid = 100;
constexpr std::int32_t kViewerPid = 200;
// Tall enough that its middle lies well below the 76-point title-bar band.
constexpr Rect kEditorFrame{200, 150, 600, 400};

// The editor is frontmost with one window; the viewer runs behind it.
struct Scene {
    ManualMainLoop loop; // virtual time starts at 1000: no rule may rely on timestamps starting at 0
    SimDesktop sim{loop};
    // Built on the same simulated desktop as the observer, so frames it reads are the ones
    // moveEditor writes.
    AccessibilityWindowService service{sim.desktop()};
    std::unique_ptr<ActiveWindowObserver> observer;
    WindowRef editorWindow;
    bool paused = false;
    std::optional<Rect> badgeAppKit; // where the pill sits, AppKit space
    // Every point passed to isPointOnBadge, in call order, so a test can check the coordinate
    // conversion done before the query.
    std::vector<Point> badgeQueries;
    // "hide", "settled" (fade in) and "quiet" (the watchdog's refresh), with the virtual time.
    std::vector<std::pair<std::string, double>> log;

    // Defaults to one 1440 x 900 display; the badge test passes other display lists, including an
    // empty one.
    explicit Scene(std::vector<platform::sim::SimDisplay> displays = {standardDisplay()}) {
        sim.setDisplays(std::move(displays));
        sim.setOwnApplication(kOwnPid, "org.kelvanor.tilary");
        sim.addApplication({.pid = kOwnPid, .applicationId = "org.kelvanor.tilary", .name = "Tilary"});
        sim.addApplication({.pid = kEditorPid, .applicationId = "org.example.editor", .name = "Editor"});
        sim.addApplication({.pid = kViewerPid, .applicationId = "org.example.viewer", .name = "Viewer"});
        sim.addWindow({.pid = kViewerPid, .title = "Photo", .frame = {900, 300, 400, 300}});
        // Its handle is kept because notify and moveEditor address this window directly.
        editorWindow = sim.addWindow({.pid = kEditorPid, .title = "Notes", .frame = kEditorFrame});
        sim.setFrontmost(kEditorPid);
        // Created but not started: registrations, observations and the watchdog timer only exist
        // after start().
        observer = makeObserver();
    }

    // Each callback captures this Scene, so the observer must not outlive it. isInteractionPaused
    // reads the paused field on every call, so tests can flip it in the middle of a run.
    std::unique_ptr<ActiveWindowObserver> makeObserver() {
        auto o = std::make_unique<ActiveWindowObserver>(sim.desktop(), service);
        o->onHideForMotion = [this] { log.emplace_back("hide", loop.now()); };
        // The flag separates a real settle (fade in, logged as "settled") from the watchdog's
        // refresh of a visible pill (logged as "quiet").
        o->onWindowSettled = [this](bool fadeIn) {
            log.emplace_back(fadeIn ? "settled" : "quiet", loop.now());
        };
        o->isInteractionPaused = [this] { return paused; };
        o->isPointOnBadge = [this](Point p) {
            badgeQueries.push_back(p);
            // Reports a hit only once a test has placed the badge; with no badge every press goes
            // on to the window checks.
            return badgeAppKit && badgeAppKit->contains(p);
        };
        return o;
    }

    // Started and sitting on the editor's window, as the pill controller leaves it.
    void startTracking() {
        // start() must come first: the test that updates a tracked window on a stopped observer
        // expects no observation at all.
        observer->start();
        // Gives the observer the frame it compares later reads against and uses for title-bar and
        // border tests.
        observer->updateTrackedWindow(kEditorPid, kEditorFrame);
    }

    // The log without the watchdog's quiet refreshes.
    std::vector<std::string> motion() const {
        // Tests compare this against exact sequences, since watchdog ticks add "quiet" entries at
        // times that depend on when the test began.
        std::vector<std::string> out;
        for (const auto& [what, when] : log)
            if (what != "quiet") out.push_back(what);
        return out;
    }
    // Virtual times of every log entry with the given name, in the order they were logged; used to
    // measure delays such as hide-to-settle.
    std::vector<double> timesOf(const std::string& what) const {
        std::vector<double> out;
        for (const auto& [w, when] : log)
            if (w == what) out.push_back(when);
        return out;
    }

    // Offsets are applied to kEditorFrame, not to the current frame, so successive calls replace
    // each other. For example, moveEditor(0.75, -0.75, 0.75) yields {200.75, 149.25, 600.75, 400}.
    // Only the simulated window changes; the observer sees it on its next read.
    void moveEditor(double dx, double dy = 0, double dw = 0, double dh = 0) {
        auto* w = sim.window(editorWindow);
        w->frame = {kEditorFrame.x + dx, kEditorFrame.y + dy, kEditorFrame.width + dw,
                    kEditorFrame.height + dh};
    }
    void notify(AccessibilityNotification name) {
        // Names both the editor pid and its window, so the same notification arrives through both
        // observations.
        sim.injectAccessibilityNotification(kEditorPid, editorWindow, name);
    }
    std::size_t observeApplicationCalls() const {
        // Counts only the attach calls for an application, not window observations or removals, so
        // a test can tell whether the observer re-attached.
        std::size_t n = 0;
        for (const auto& c : sim.calls(SimCallKind::accessibilityObservation))
            if (c.operation == "observeApplication") ++n;
        return n;
    }

    static platform::sim::SimDisplay standardDisplay() {
        // Full frame is 1440 x 900 at the origin; the visible frame starts 25 points lower and is
        // 875 points tall.
        return {{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1, "Built-in Display"};
    }
};

// Each test gets a fresh Scene and reaches its members directly through protected inheritance.
class ObserverTest : public ::testing::Test, protected Scene {};

// ----- attaching ---------------------------------------------------------------------------------

TEST_F(ObserverTest, StartAttachesToTheFrontmostApplicationAndItsFocusedWindow) {
    observer->start();
    EXPECT_EQ(observer->observedPID(), kEditorPid);
    EXPECT_EQ(observer->observedWindow(), editorWindow);
    // Application first, then its focused window; the trailing numbers are compared as recorded by
    // the simulation.
    EXPECT_THAT(sim.describeCalls(SimCallKind::accessibilityObservation),
                ElementsAre("observeApplication 100 9 ok",
                            "observeWindow 100/" + std::to_string(editorWindow.id) + " 4 ok"));
    // Both counts must stay at 4 across restarts; the lifetime test checks the same numbers after
    // stop() and a double start().
    EXPECT_EQ(sim.mouseMonitorCount(), 4u);
    EXPECT_EQ(sim.workspaceObserverCount(), 4u);
    // Starting alone hides nothing and, before any watchdog tick, settles nothing.
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(ObserverTest, AttachingFollowsOnlyRegularForeignApplicationsWithPermission) {
    struct Case {
        const char* name;
        std::function<void(SimDesktop&)> scene;
        std::optional<std::int32_t> observedPid;
        bool windowObserved;
    };
    const std::vector<Case> cases{
        {"no frontmost application", [](SimDesktop& s) { s.setFrontmost(0); }, std::nullopt, false},
        {"accessory application",
         [](SimDesktop& s) { s.application(kEditorPid)->policy = ActivationPolicy::accessory; }, std::nullopt,
         false},
        {"this application", [](SimDesktop& s) { s.setFrontmost(kOwnPid); }, std::nullopt, false},
        {"no permission", [](SimDesktop& s) { s.setTrusted(false); }, std::nullopt, false},
        {"process refuses observation", [](SimDesktop& s) { s.application(kEditorPid)->observable = false; },
         std::nullopt, false},
        {"application without an id is followed",
         [](SimDesktop& s) { s.application(kEditorPid)->applicationId.reset(); }, kEditorPid, true},
        {"no focused window: application notifications only",
         [](SimDesktop& s) {
             s.application(kEditorPid)->reportsFocusedWindow = false;
             s.application(kEditorPid)->reportsWindows = false;
         },
         kEditorPid, false},
    };
    // Each case builds its own loop and desktop instead of a Scene, so c.scene can alter the setup
    // before the service and observer exist.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualMainLoop l;
        SimDesktop s{l};
        s.addStandardDisplay();
        s.setOwnApplication(kOwnPid, "org.kelvanor.tilary");
        s.addApplication({.pid = kOwnPid, .applicationId = "org.kelvanor.tilary"});
        s.addApplication({.pid = kEditorPid, .applicationId = "org.example.editor"});
        s.addWindow({.pid = kEditorPid, .frame = kEditorFrame});
        s.setFrontmost(kEditorPid);
        // Runs after setFrontmost so a case can replace the frontmost application or clear it with
        // pid 0.
        c.scene(s);
        AccessibilityWindowService svc{s.desktop()};
        ActiveWindowObserver o{s.desktop(), svc};
        o.start();
        EXPECT_EQ(o.observedPID(), c.observedPid);
        EXPECT_EQ(o.observedWindow().has_value(), c.windowObserved);
        // One live observation for an attached application plus one for its window, e.g. 1 for the
        // case without a focused window and 0 for every refused case.
        EXPECT_EQ(s.accessibilityObservationCount(),
                  (c.observedPid ? 1u : 0u) + (c.windowObserved ? 1u : 0u));
    }
}

TEST_F(ObserverTest, UpdateTrackedWindowMovesTheObservationOnlyForANewProcess) {
    startTracking();
    // Snapshot taken after the first attach, so the next update can be checked against it without
    // the start-up calls.
    const auto attachesBefore = observeApplicationCalls();
    observer->updateTrackedWindow(kEditorPid, Rect{210, 150, 600, 400});
    // Same pid: only the tracked frame changes, with no new attach call.
    EXPECT_EQ(observeApplicationCalls(), attachesBefore);
    EXPECT_EQ(observer->trackedFrameAX(), (Rect{210, 150, 600, 400}));

    observer->updateTrackedWindow(kViewerPid, Rect{900, 300, 400, 300});
    EXPECT_EQ(observer->observedPID(), kViewerPid);
    // Still two live observations after switching to the viewer, so the editor's were released
    // rather than kept alongside.
    EXPECT_EQ(sim.accessibilityObservationCount(), 2u);

    // Clearing both arguments detaches completely: no observed or tracked pid and no live
    // observation.
    observer->updateTrackedWindow(std::nullopt, std::nullopt);
    EXPECT_EQ(observer->observedPID(), std::nullopt);
    EXPECT_EQ(observer->trackedPID(), std::nullopt);
    EXPECT_EQ(sim.accessibilityObservationCount(), 0u);
}

// ----- accessibility notifications ---------------------------------------------------------------

TEST(ActiveWindowObserver, FrameNotificationWithinHalfAPointIsTheTrackedFrameAndIgnored) {
    struct Case {
        const char* name;
        double dx, dy, dw, dh;
        AccessibilityNotification notification;
        bool hides;
    };
    // Each frame component may differ by up to 0.5 point from the tracked frame and still count as
    // unchanged; 0.6 in any one component is a real move.
    const std::vector<Case> cases{
        {"unchanged", 0, 0, 0, 0, AccessibilityNotification::windowMoved, false},
        {"x by 0.5", 0.5, 0, 0, 0, AccessibilityNotification::windowMoved, false},
        {"every component by 0.5", -0.5, 0.5, -0.5, 0.5, AccessibilityNotification::windowResized, false},
        {"x by 0.6", 0.6, 0, 0, 0, AccessibilityNotification::windowMoved, true},
        {"height by 0.6", 0, 0, 0, 0.6, AccessibilityNotification::windowResized, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.startTracking();
        // Moves virtual time off the start instant before the window changes.
        s.loop.advance(0.01);
        s.moveEditor(c.dx, c.dy, c.dw, c.dh);
        s.notify(c.notification); // reaches both the application and the window observation
        if (!c.hides) {
            EXPECT_THAT(s.motion(), IsEmpty());
            EXPECT_FALSE(s.observer->hasPendingSettle());
            continue;
        }
        EXPECT_THAT(s.motion(), ElementsAre("hide"));
        // A frame change settles 0.14 s after its hide: still hidden at 0.13 s, settled by 0.15 s.
        s.loop.advance(0.13);
        EXPECT_THAT(s.motion(), ElementsAre("hide"));
        s.loop.advance(0.02);
        EXPECT_THAT(s.motion(), ElementsAre("hide", "settled"));
        EXPECT_NEAR(s.timesOf("settled").front() - s.timesOf("hide").front(), 0.14, 1e-9);
        EXPECT_FALSE(s.observer->isHiddenForMotion());
    }
}

TEST_F(ObserverTest, FrameNotificationWithoutPermissionAlwaysHides) {
    startTracking();
    // Revoking trust after attaching leaves the observations in place while frame reads fail.
    sim.setTrusted(false);
    notify(AccessibilityNotification::windowMoved); // frame unchanged, but it cannot be read
    EXPECT_THAT(motion(), ElementsAre("hide"));
}

TEST_F(ObserverTest, WhileHiddenFrameNotificationsSkipTheReadAndPushTheSettleBack) {
    startTracking();
    observer->beginExternalTransition();
    // Arms an 0.08 s settle from this instant.
    observer->endExternalTransition(); // settles 0.08 s later unless motion goes on
    loop.advance(0.05);
    const auto reads = sim.accessibilityReads();
    notify(AccessibilityNotification::windowMoved); // the frame equals the tracked one
    // No frame read at all, because the pill is already hidden.
    EXPECT_EQ(sim.accessibilityReads(), reads);
    // Without the notification the settle would have come at 0.08 s; the notification at 0.05 s
    // plus its 0.14 s delay moves it to 0.19 s, so nothing shows at 0.15 s and the settle is
    // logged by 0.20 s.
    loop.advance(0.1);
    EXPECT_THAT(motion(), ElementsAre("hide"));
    loop.advance(0.05);
    EXPECT_THAT(motion(), ElementsAre("hide", "settled"));
}

TEST_F(ObserverTest, EachNotificationHidesAndSettlesAfterItsOwnDelay) {
    struct Case {
        AccessibilityNotification name;
        bool hides;
        double delay;
    };
    // Focus changes settle after 0.05 s, disappearance-type events after 0.08 s; a deminiaturized
    // window does not hide but still schedules a settle 0.14 s later.
    const std::vector<Case> cases{
        {AccessibilityNotification::focusedWindowChanged, true, 0.05},
        {AccessibilityNotification::mainWindowChanged, true, 0.05},
        {AccessibilityNotification::windowMiniaturized, true, 0.08},
        {AccessibilityNotification::uiElementDestroyed, true, 0.08},
        {AccessibilityNotification::applicationHidden, true, 0.08},
        {AccessibilityNotification::applicationDeactivated, true, 0.08},
        {AccessibilityNotification::windowDeminiaturized, false, 0.14},
    };
    startTracking();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name.rawValue()));
        // Clearing the log isolates each case; only the last entry is checked for "settled", which
        // also covers the non-hiding case.
        log.clear();
        // No window is named, so the notification reaches only the application observation.
        sim.injectAccessibilityNotification(kEditorPid, std::nullopt, c.name);
        EXPECT_EQ(motion(), c.hides ? std::vector<std::string>{"hide"} : std::vector<std::string>{});
        // Checks 5 ms before and 5 ms after the expected delay, which pins the settle to that
        // window.
        loop.advance(c.delay - 0.005);
        EXPECT_EQ(motion().size(), c.hides ? 1u : 0u);
        loop.advance(0.01);
        EXPECT_EQ(motion().back(), "settled");
        // Spaces the cases out so each one starts well after the previous settle.
        loop.advance(0.5);
    }
}

TEST_F(ObserverTest, FocusedWindowChangeMovesTheWindowObservationToTheNewWindow) {
    startTracking();
    auto second = sim.addWindow({.pid = kEditorPid, .title = "Second", .frame = {100, 100, 500, 500}});
    // Drops the start-up calls so only the calls made by the focus change are described.
    sim.clearCalls();
    sim.injectAccessibilityNotification(kEditorPid, std::nullopt,
                                        AccessibilityNotification::focusedWindowChanged);
    EXPECT_EQ(observer->observedWindow(), second);
    const auto observations = sim.describeCalls(SimCallKind::accessibilityObservation);
    // The two removals are old observations being released before the two new ones are added; the
    // last call must attach to the new window.
    ASSERT_EQ(observations.size(), 4u); // two removed, two added
    EXPECT_EQ(observations.back(), "observeWindow 100/" + std::to_string(second.id) + " 4 ok");
    EXPECT_EQ(sim.accessibilityObservationCount(), 2u);
    // The focus change also counts as motion, so the pill hides.
    EXPECT_THAT(motion(), ElementsAre("hide"));
}

// ----- hiding and settling -----------------------------------------------------------------------

TEST_F(ObserverTest, OneHidePerMotionEpisodeAndExternalTransitions) {
    startTracking();
    observer->beginExternalTransition();
    // Two begins and a notification produce a single hide: hiding happens once per episode until a
    // settle ends it.
    observer->beginExternalTransition();
    notify(AccessibilityNotification::uiElementDestroyed);
    EXPECT_THAT(motion(), ElementsAre("hide"));
    // The notification's settle is cancelled by the transition that is still under way.
    observer->beginExternalTransition();
    // Beginning another transition drops the settle the notification had scheduled; 0.3 s later
    // the pill is still hidden.
    EXPECT_FALSE(observer->hasPendingSettle());
    loop.advance(0.3);
    EXPECT_THAT(motion(), ElementsAre("hide"));

    // One end after three begins is enough to settle 0.08 s later: hidden at 0.075 s, settled by
    // 0.085 s.
    observer->endExternalTransition();
    loop.advance(0.075);
    EXPECT_THAT(motion(), ElementsAre("hide"));
    loop.advance(0.01);
    EXPECT_THAT(motion(), ElementsAre("hide", "settled"));

    // A new episode hides again.
    observer->beginExternalTransition();
    // After the settle a new begin logs a fresh hide.
    EXPECT_THAT(motion(), ElementsAre("hide", "settled", "hide"));
}

TEST_F(ObserverTest, SettleDuringAPressReportsNothingUntilMouseUpPlusSixtyMilliseconds) {
    startTracking();
    moveEditor(20);
    // The window really moved by 20 points, so the frame read differs from the tracked one.
    notify(AccessibilityNotification::windowMoved); // hides; settle due 0.14 s later
    loop.advance(0.05);
    // y 400 lies below the 76-point title-bar band that ends at 226, so this is a body press.
    sim.injectMouse(MouseEventType::leftMouseDown, {500, 400}); // in the window body
    EXPECT_TRUE(observer->isLeftMouseDown());
    // The settle timer runs while the button is down but logs nothing and leaves the pill hidden;
    // the watchdog does not settle it either.
    loop.advance(1.0); // the settle fires and the watchdog ticks twice while the button is down
    EXPECT_THAT(motion(), ElementsAre("hide"));
    EXPECT_TRUE(observer->isHiddenForMotion());
    EXPECT_FALSE(observer->hasPendingSettle());

    // A notification during the press hides but leaves settling to the release.
    notify(AccessibilityNotification::windowResized);
    // No settle is scheduled while the button is down; the release schedules it.
    EXPECT_FALSE(observer->hasPendingSettle());

    sim.injectMouse(MouseEventType::leftMouseUp, {500, 400});
    EXPECT_FALSE(observer->isLeftMouseDown());
    const double up = loop.now();
    // Release-driven settles come 0.06 s after mouse-up: not by 0.055 s, done by 0.065 s.
    loop.advance(0.055);
    EXPECT_THAT(motion(), ElementsAre("hide"));
    loop.advance(0.01);
    EXPECT_THAT(motion(), ElementsAre("hide", "settled"));
    EXPECT_NEAR(timesOf("settled").front() - up, 0.06, 1e-9);
}

TEST_F(ObserverTest, ButtonHeldOutsideOurMonitorsAlsoBlocksTheSettle) {
    startTracking();
    observer->beginExternalTransition();
    observer->endExternalTransition(0.08);
    // Only the system's pressed-button state changes; no mouse event reaches the observer's
    // monitors.
    sim.setPressedButtons(platform::mouseButton::left); // e.g. pressed before the observer started
    loop.advance(0.1);
    // The 0.08 s settle fired at 0.08 s while the system reported the button down, so nothing was
    // logged.
    EXPECT_THAT(motion(), ElementsAre("hide"));
    EXPECT_TRUE(observer->isHiddenForMotion());
    sim.setPressedButtons(0);
    // After release the watchdog tick at 0.4 s sees 0.4 s of quiet and settles.
    loop.advance(0.4); // the watchdog's quiet rule then settles it
    EXPECT_THAT(motion(), ElementsAre("hide", "settled"));
}

// ----- workspace notifications -------------------------------------------------------------------

TEST_F(ObserverTest, ActivatingAnotherApplicationHidesAttachesAndSettlesAfterThirtyMilliseconds) {
    startTracking();
    sim.userActivate(kViewerPid); // posts deactivation of the editor and activation of the viewer
    // Delivers the posted workspace notifications, which the observer handles before the next line
    // checks.
    loop.runPending();
    EXPECT_THAT(motion(), ElementsAre("hide"));
    // Activation moves the attachment to the newly active application.
    EXPECT_EQ(observer->observedPID(), kViewerPid);
    // Activation settles 0.03 s after the hide: not at 0.025 s, done at 0.035 s.
    loop.advance(0.025);
    EXPECT_THAT(motion(), ElementsAre("hide"));
    loop.advance(0.01);
    EXPECT_THAT(motion(), ElementsAre("hide", "settled"));
}

TEST_F(ObserverTest, ActivationDuringAPressOnlyMarksTheButtonDown) {
    startTracking();
    // The button is held in the system state, so the observer's own flag has not been set yet.
    sim.setPressedButtons(platform::mouseButton::left);
    sim.setFrontmost(kViewerPid);
    sim.injectWorkspaceNotification(WorkspaceEvent::didActivateApplication, kViewerPid);
    // Seeing the button held during activation sets the flag and defers the settle to the release.
    EXPECT_TRUE(observer->isLeftMouseDown());
    EXPECT_FALSE(observer->hasPendingSettle());
    sim.injectMouse(MouseEventType::leftMouseUp, {10, 10});
    loop.advance(0.07);
    // The activation still hid the pill; the release settles it 0.06 s later, within the 0.07 s
    // advance.
    EXPECT_THAT(motion(), ElementsAre("hide", "settled"));
}

TEST_F(ObserverTest, HideSpaceAndDeactivationNotifications) {
    struct Case {
        WorkspaceEvent event;
        std::optional<double> settleDelay; // empty: hidden until the watchdog settles it
    };
    // Hiding settles after 0.08 s, a space change after 0.2 s; a deactivation schedules no settle
    // and waits for the watchdog.
    const std::vector<Case> cases{
        {WorkspaceEvent::didHideApplication, 0.08},
        {WorkspaceEvent::activeSpaceDidChange, 0.2},
        {WorkspaceEvent::didDeactivateApplication, std::nullopt},
    };
    startTracking();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event));
        // Spaces cases apart so the previous case has settled before the next event.
        loop.advance(0.5);
        log.clear();
        sim.injectWorkspaceNotification(c.event, kEditorPid);
        EXPECT_THAT(motion(), ElementsAre("hide"));
        if (c.settleDelay) {
            loop.advance(*c.settleDelay - 0.005);
            EXPECT_THAT(motion(), ElementsAre("hide"));
            loop.advance(0.01);
            EXPECT_THAT(motion(), ElementsAre("hide", "settled"));
        } else {
            EXPECT_FALSE(observer->hasPendingSettle());
            // Ticks come every 0.4 s and need a quarter second of quiet, so a tick that comes too
            // soon after the hide is followed by one that settles it within 0.81 s.
            loop.advance(0.81); // the first tick may come less than 0.22 s after the hide
            EXPECT_THAT(motion(), ElementsAre("hide", "settled"));
        }
    }
}

// ----- mouse -------------------------------------------------------------------------------------

TEST_F(ObserverTest, PressInTitleBarBandOrResizeBorderCountsAsChrome) {
    struct Case {
        const char* name;
        Rect window;
        Point pressAX;
        bool chrome;
    };
    // With kEditorFrame (x 200..800, y 150..550) the title-bar band covers y 150..226: 225 is
    // chrome, 227 is not. Up to 10 points outside an edge counts as a resize border (139 is 11
    // above a top at 150, 189 is 11 left of 200). The 40-point window ends at 190, so a press at
    // 185 is still chrome.
    const std::vector<Case> cases{
        {"5 points above the top edge", kEditorFrame, {500, 145}, true},
        {"inside the 76-point title-bar band", kEditorFrame, {500, 225}, true},
        {"80 points below the top edge, mid-width", kEditorFrame, {500, 230}, false},
        {"77 points below the top edge", kEditorFrame, {500, 227}, false},
        {"5 points inside the left edge at mid-height", kEditorFrame, {205, 350}, true},
        {"11 points outside the left edge", kEditorFrame, {189, 350}, false},
        {"40-point window: its bottom", {200, 150, 600, 40}, {500, 185}, true},
        {"40-point window: 10 points above it", {200, 150, 600, 40}, {500, 140}, true},
        {"40-point window: 11 points above it", {200, 150, 600, 40}, {500, 139}, false},
    };
    // Only started: each case sets its own tracked frame below.
    observer->start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Same pid every time, so only the frame changes between cases.
        observer->updateTrackedWindow(kEditorPid, c.window);
        sim.injectMouse(MouseEventType::leftMouseDown, c.pressAX);
        EXPECT_TRUE(observer->isLeftMouseDown());
        EXPECT_EQ(observer->isMouseDownInWindowChrome(), c.chrome);
        sim.injectMouse(MouseEventType::leftMouseUp, c.pressAX);
        // Release clears the chrome state along with the press.
        EXPECT_FALSE(observer->isMouseDownInWindowChrome());
    }
    observer->updateTrackedWindow(std::nullopt, std::nullopt);
    sim.injectMouse(MouseEventType::leftMouseDown, {500, 145});
    // Without a tracked frame nothing can be chrome, even a press that was chrome above.
    EXPECT_FALSE(observer->isMouseDownInWindowChrome()) << "no tracked frame, no chrome";
}

TEST(ActiveWindowObserver, PressOnTheBadgeIsNotWindowMotionAndUsesAppKitPoints) {
    struct Case {
        const char* name;
        std::vector<platform::sim::SimDisplay> displays;
        double screenHeight;
    };
    // A display 1000 points high converts AX y 170 to AppKit y 830; with no screens the conversion
    // uses 900.
    const std::vector<Case> cases{
        {"1440 x 1000 primary", {{{0, 0, 1440, 1000}, {0, 25, 1440, 975}, 1, "A"}}, 1000},
        {"no screens", {}, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s{c.displays};
        s.startTracking();
        // The pill sits over the title bar at AX (480..540, 160..180).
        s.badgeAppKit = Rect{480, c.screenHeight - 180, 60, 20};
        s.sim.injectMouse(MouseEventType::leftMouseDown, {500, 170});
        ASSERT_EQ(s.badgeQueries.size(), 1u);
        EXPECT_EQ(s.badgeQueries.front(), (Point{500, c.screenHeight - 170}));
        // A press on the badge is not recorded as a press at all.
        EXPECT_FALSE(s.observer->isLeftMouseDown());
        s.sim.injectMouse(MouseEventType::leftMouseUp, {500, 170});
        // y 190 is below the badge's 160..180 but inside the title-bar band, so the press counts
        // as chrome.
        s.sim.injectMouse(MouseEventType::leftMouseDown, {500, 190});
        EXPECT_TRUE(s.observer->isLeftMouseDown());
        EXPECT_TRUE(s.observer->isMouseDownInWindowChrome());
    }
}

TEST_F(ObserverTest, ChromeDragHidesAtOneAndAHalfPointsWithoutReadingTheWindow) {
    startTracking();
    // y 170 lies in the title-bar band of a window whose top is at 150.
    sim.injectMouse(MouseEventType::leftMouseDown, {500, 170});
    ASSERT_TRUE(observer->isMouseDownInWindowChrome());
    const auto reads = sim.accessibilityReads();
    // Moved only 1.4 points from the press point: below the 1.5-point threshold, so no hide.
    sim.injectMouse(MouseEventType::leftMouseDragged, {501.4, 170});
    EXPECT_THAT(motion(), IsEmpty());
    // 1.5 points vertically from the press point reaches the threshold and hides, decided from
    // pointer motion alone with no frame read.
    sim.injectMouse(MouseEventType::leftMouseDragged, {500, 168.5});
    EXPECT_THAT(motion(), ElementsAre("hide"));
    EXPECT_EQ(sim.accessibilityReads(), reads);
    // Once hidden, drags only keep the motion fresh: no polls, no second hide.
    loop.advance(0.1);
    // A large drag after the hide triggers neither reads nor a second hide.
    sim.injectMouse(MouseEventType::leftMouseDragged, {700, 300});
    EXPECT_EQ(sim.accessibilityReads(), reads);
    EXPECT_THAT(motion(), ElementsAre("hide"));
}

TEST_F(ObserverTest, BodyDragPollsTheFrameEvery25MillisecondsWithAThreeQuarterPointTolerance) {
    startTracking();
    // y 400 is far below the title-bar band, so drags here must poll the frame to detect motion.
    sim.injectMouse(MouseEventType::leftMouseDown, {500, 400});
    ASSERT_FALSE(observer->isMouseDownInWindowChrome());
    const auto reads = sim.accessibilityReads();

    // Within 25 ms of the press: no read at all.
    moveEditor(5);
    loop.advance(0.02);
    sim.injectMouse(MouseEventType::leftMouseDragged, {505, 400});
    EXPECT_EQ(sim.accessibilityReads(), reads);

    // 0.75 is still the same frame.
    moveEditor(0.75, -0.75, 0.75);
    loop.advance(0.01);
    sim.injectMouse(MouseEventType::leftMouseDragged, {506, 400});
    // 0.03 s after the press, past 25 ms, the drag reads the frame.
    EXPECT_GT(sim.accessibilityReads(), reads);
    EXPECT_THAT(motion(), IsEmpty());

    // The next poll must wait another 25 ms.
    moveEditor(0.8);
    const auto afterPoll = sim.accessibilityReads();
    loop.advance(0.02);
    sim.injectMouse(MouseEventType::leftMouseDragged, {507, 400});
    // Only 0.02 s since the last poll, so no read and the move stays unseen.
    EXPECT_EQ(sim.accessibilityReads(), afterPoll);
    EXPECT_THAT(motion(), IsEmpty());
    loop.advance(0.01);
    sim.injectMouse(MouseEventType::leftMouseDragged, {508, 400});
    // 0.03 s after the last poll: the read sees the 0.8-point change and hides.
    EXPECT_THAT(motion(), ElementsAre("hide"));

    // Release settles 0.06 s later.
    sim.injectMouse(MouseEventType::leftMouseUp, {508, 400});
    loop.advance(0.065);
    EXPECT_THAT(motion(), ElementsAre("hide", "settled"));
}

TEST_F(ObserverTest, MouseUpWithoutMotionSchedulesNothing) {
    startTracking();
    sim.injectMouse(MouseEventType::leftMouseDown, {500, 400});
    // The release arrives through the local monitor; it still clears the press flag.
    sim.injectMouse(MouseEventType::leftMouseUp, {500, 400}, MonitorScope::local);
    EXPECT_FALSE(observer->isLeftMouseDown());
    // Nothing was hidden, so the release has nothing to settle.
    EXPECT_FALSE(observer->hasPendingSettle());
}

// ----- watchdog ----------------------------------------------------------------------------------

TEST_F(ObserverTest, WatchdogRefreshesQuietlyEveryFourTenthsOfASecond) {
    // Captured before start(); ticks are expected at 0.4 s multiples from this time.
    const double t0 = loop.now();
    startTracking();
    loop.advance(1.25);
    const auto quiet = timesOf("quiet");
    // Ticks at 0.4, 0.8 and 1.2 s fall inside 1.25 s, each a quiet refresh of a visible pill.
    ASSERT_EQ(quiet.size(), 3u);
    EXPECT_NEAR(quiet[0] - t0, 0.4, 1e-9);
    EXPECT_NEAR(quiet[1] - t0, 0.8, 1e-9);
    EXPECT_NEAR(quiet[2] - t0, 1.2, 1e-9);
    EXPECT_THAT(motion(), IsEmpty());
}

TEST_F(ObserverTest, WatchdogSettlesAHiddenPillOnlyAfterAQuietQuarterSecond) {
    const double t0 = loop.now();
    startTracking();
    loop.advance(0.3);
    // Hidden at 0.3 s with no settle scheduled.
    sim.injectWorkspaceNotification(WorkspaceEvent::didDeactivateApplication, kEditorPid); // no settle timer
    loop.advance(0.15); // tick at 0.4: 0.1 s quiet only
    EXPECT_THAT(motion(), ElementsAre("hide"));
    loop.advance(0.4); // tick at 0.8: 0.5 s quiet
    EXPECT_THAT(motion(), ElementsAre("hide", "settled"));
    // The tick at 0.8 s settles, exactly on the tick, not a quarter second after the hide.
    EXPECT_NEAR(timesOf("settled").front() - t0, 0.8, 1e-9);
    EXPECT_EQ(timesOf("quiet").size(), 0u) << "a hidden pill gets no quiet refresh";

    // A pending settle keeps the watchdog out of the way.
    loop.advance(0.45); // just past the tick at 1.2
    observer->beginExternalTransition();
    observer->endExternalTransition(0.5);
    loop.advance(0.4); // tick at 1.6, 0.35 s quiet but the settle is pending
    // At the 1.6 s tick the pill is hidden with a settle pending, so the tick leaves it alone.
    EXPECT_THAT(motion(), ElementsAre("hide", "settled", "hide"));
    loop.advance(0.2);
    // The pending settle fires at 1.75 s, inside this advance.
    EXPECT_THAT(motion(), ElementsAre("hide", "settled", "hide", "settled"));
}

TEST_F(ObserverTest, WatchdogKeepsMotionFreshWhileTheButtonIsDown) {
    startTracking();
    sim.injectMouse(MouseEventType::leftMouseDown, {500, 170});
    // 20 points along a chrome drag, well past 1.5, so this hides.
    sim.injectMouse(MouseEventType::leftMouseDragged, {520, 170}); // chrome drag hides
    loop.advance(2.0);
    EXPECT_THAT(motion(), ElementsAre("hide"));
    // No quiet refresh either, while the pill is hidden.
    EXPECT_THAT(timesOf("quiet"), IsEmpty());
    sim.setPressedButtons(0); // released without our monitors seeing it
    loop.advance(0.4);
    // The system shows no pressed button, but the observer's own flag, set by its monitors, still
    // blocks the watchdog.
    EXPECT_THAT(motion(), ElementsAre("hide")) << "the press flag is still set";
    sim.injectMouse(MouseEventType::leftMouseUp, {520, 170});
    loop.advance(0.07);
    // The release seen by the monitors clears the flag and settles 0.06 s later.
    EXPECT_THAT(motion(), ElementsAre("hide", "settled"));
}

TEST_F(ObserverTest, WatchdogRepairsTheAttachment) {
    sim.application(kEditorPid)->observable = false;
    observer->start();
    // The refusing process leaves the observer with no attachment after start.
    EXPECT_EQ(observer->observedPID(), std::nullopt);
    sim.application(kEditorPid)->observable = true;
    // The first tick at 0.4 s retries the attachment and succeeds.
    loop.advance(0.41);
    EXPECT_EQ(observer->observedPID(), kEditorPid);

    // A silent switch to an accessory application is followed too: no filter here.
    sim.application(kViewerPid)->policy = ActivationPolicy::accessory;
    // Frontmost changes with no workspace notification, so only the watchdog can notice.
    sim.setFrontmost(kViewerPid);
    loop.advance(0.4);
    EXPECT_EQ(observer->observedPID(), kViewerPid);
}

// ----- pause -------------------------------------------------------------------------------------

TEST_F(ObserverTest, PausedObserverIgnoresMostEventsButStillHidesForHideAndSpaceChange) {
    startTracking();
    // Read live by isInteractionPaused, so pausing after start takes effect at once.
    paused = true;
    moveEditor(30);
    notify(AccessibilityNotification::windowMoved);
    sim.injectWorkspaceNotification(WorkspaceEvent::didActivateApplication, kViewerPid);
    sim.injectWorkspaceNotification(WorkspaceEvent::didDeactivateApplication, kEditorPid);
    // While paused, a press is not recorded and a chrome drag does not hide.
    sim.injectMouse(MouseEventType::leftMouseDown, {500, 170});
    sim.injectMouse(MouseEventType::leftMouseDragged, {560, 170});
    EXPECT_FALSE(observer->isLeftMouseDown());
    sim.injectMouse(MouseEventType::leftMouseUp, {560, 170});
    loop.advance(1.0);
    // Nothing logged, not even quiet refreshes over a full second.
    EXPECT_THAT(log, IsEmpty());
    // The paused activation did not move the attachment to the viewer.
    EXPECT_EQ(observer->observedPID(), kEditorPid);

    sim.injectWorkspaceNotification(WorkspaceEvent::didHideApplication, kEditorPid);
    sim.injectWorkspaceNotification(WorkspaceEvent::activeSpaceDidChange);
    // Exactly one entry at the current time: hide and space change both hide while paused, but the
    // second adds no hide.
    EXPECT_THAT(log, ElementsAre(std::pair<std::string, double>{"hide", loop.now()}));
    loop.advance(1.0); // the settle fires but reports nothing while paused
    EXPECT_THAT(motion(), ElementsAre("hide"));
    EXPECT_TRUE(observer->isHiddenForMotion());
    // The settle fired while paused and dropped without logging, leaving no settle pending.
    EXPECT_FALSE(observer->hasPendingSettle());

    paused = false;
    loop.advance(0.4);
    // Once unpaused, the next watchdog tick settles the still-hidden pill.
    EXPECT_THAT(motion(), ElementsAre("hide", "settled"));
}

// ----- lifetime ----------------------------------------------------------------------------------

TEST_F(ObserverTest, StopCancelsEverythingAndCallsNothing) {
    startTracking();
    moveEditor(10);
    // Leaves a hide and a pending settle that stop() must cancel.
    notify(AccessibilityNotification::windowMoved);
    log.clear();
    observer->stop();
    EXPECT_FALSE(observer->isRunning());
    EXPECT_EQ(sim.mouseMonitorCount(), 0u);
    EXPECT_EQ(sim.workspaceObserverCount(), 0u);
    EXPECT_EQ(sim.accessibilityObservationCount(), 0u);
    // Even the watchdog timer is gone; 2 s later nothing has been logged.
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
    EXPECT_EQ(observer->trackedPID(), std::nullopt);
    // Stopping also clears the hidden state, so a restart begins visible.
    EXPECT_FALSE(observer->isHiddenForMotion());
    loop.advance(2.0);
    EXPECT_THAT(log, IsEmpty());

    // Restarting twice leaves one set of registrations.
    observer->start();
    observer->start();
    EXPECT_EQ(sim.mouseMonitorCount(), 4u);
    EXPECT_EQ(sim.workspaceObserverCount(), 4u);
    EXPECT_EQ(sim.accessibilityObservationCount(), 2u);
    // A second start adds no duplicate registrations; the one pending timer is the watchdog.
    EXPECT_EQ(loop.pendingTimerCount(), 1u);
}

TEST_F(ObserverTest, DestroyedObserverLeavesNothingBehind) {
    startTracking();
    observer->beginExternalTransition();
    observer->endExternalTransition();
    // The pill controller may drop the observer from inside a report.
    observer->onWindowSettled = [this](bool) { observer.reset(); };
    loop.advance(0.1);
    // The settle at 0.08 s ran the report and the observer was destroyed during it.
    EXPECT_EQ(observer, nullptr);
    EXPECT_EQ(sim.mouseMonitorCount(), 0u);
    EXPECT_EQ(sim.accessibilityObservationCount(), 0u);
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
    // These events must reach no monitor or observer registered by the destroyed observer.
    sim.injectMouse(MouseEventType::leftMouseDown, {500, 170});
    sim.injectWorkspaceNotification(WorkspaceEvent::activeSpaceDidChange);
    loop.advance(1.0);
}

TEST_F(ObserverTest, AStoppedObserverDoesNotAttachForATrackedWindow) {
    // Not started, so updating the tracked window makes no observation.
    observer->updateTrackedWindow(kEditorPid, kEditorFrame);
    EXPECT_EQ(sim.accessibilityObservationCount(), 0u);
}

} // namespace
