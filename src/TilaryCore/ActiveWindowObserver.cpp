/*
 * Turns activity around the frontmost application's window into two callbacks: onHideForMotion
 * when something starts moving or changing, and onWindowSettled once things are quiet again.
 * start() installs workspace observers, mouse monitors, an accessibility observation of the
 * frontmost application and a repeating watchdog, and stop() removes them all and clears the
 * tracked state. Motion hides at once, only once per burst, and then a single settle timer,
 * re-armed by each later event, reports the settled state unless the left button is still down.
 * The watchdog forces a settle after a quiet period and re-attaches to the frontmost process when
 * the observation is missing. Every installed handler is wrapped by lifetime_.guard.
 */
#include "TilaryCore/ActiveWindowObserver.h"

#include "KelKit/KelPermissionCenter.h"
#include "TilaryCore/WindowLayoutCalculator.h"

#include <array>
#include <cmath>
#include <utility>

namespace tilary {

using platform::AccessibilityNotification;
using platform::MonitorScope;
using platform::MouseEvent;
using platform::MouseEventType;
using platform::WorkspaceEvent;
using platform::WorkspaceNotification;
namespace calc = WindowLayoutCalculator;

namespace {

// Registered on the application element; focus, hide and deactivation changes belong to the
// application, not to one window.
constexpr std::array<AccessibilityNotification, 9> kApplicationNotifications{
    AccessibilityNotification::windowMoved,
    AccessibilityNotification::windowResized,
    AccessibilityNotification::focusedWindowChanged,
    AccessibilityNotification::mainWindowChanged,
    AccessibilityNotification::windowMiniaturized,
    AccessibilityNotification::windowDeminiaturized,
    AccessibilityNotification::uiElementDestroyed,
    AccessibilityNotification::applicationHidden,
    AccessibilityNotification::applicationDeactivated,
};

// The smaller set registered on the focused window element itself, which is re-resolved whenever
// focus changes.
constexpr std::array<AccessibilityNotification, 4> kWindowNotifications{
    AccessibilityNotification::windowMoved,
    AccessibilityNotification::windowResized,
    AccessibilityNotification::windowMiniaturized,
    AccessibilityNotification::uiElementDestroyed,
};

constexpr std::array<WorkspaceEvent, 4> kWorkspaceEvents{
    WorkspaceEvent::didDeactivateApplication,
    WorkspaceEvent::didActivateApplication,
    WorkspaceEvent::didHideApplication,
    WorkspaceEvent::activeSpaceDidChange,
};

// The closures are copied before the call: one of them may stop or even destroy the observer.
void call(const std::function<void()>& fn) {
    if (auto copy = fn) copy();
}
void call(const std::function<void(bool)>& fn, bool value) {
    if (auto copy = fn) copy(value);
}

} // namespace

ActiveWindowObserver::ActiveWindowObserver(const platform::Desktop& desktop,
                                           AccessibilityWindowService& windowService)
    : desktop_(desktop), windowService_(windowService) {}

// lifetime_ is ended before stop() runs its teardown.
ActiveWindowObserver::~ActiveWindowObserver() {
    lifetime_.end();
    stop();
}

// ----- start and stop ----------------------------------------------------------------------------

void ActiveWindowObserver::start() {
    // Stopping first means a repeated start() never stacks a second set of observers, monitors or
    // timers.
    stop();
    isRunning_ = true;
    installWorkspaceObservers();
    installMouseMonitors();
    attachAXObserverToFrontmostApp();
    watchdogTimer_ = desktop_.loop.every(watchdogInterval, lifetime_.guard([this] { handleWatchdogTick(); }));
}

void ActiveWindowObserver::stop() {
    // Cleared first: every handler and the settle timer check isRunning_ and return when it is
    // false.
    isRunning_ = false;
    settleTimer_.cancel();
    settleTimer_ = {};
    watchdogTimer_.cancel();
    watchdogTimer_ = {};
    detachAXObserver();
    // std::exchange empties the list before the removals, so the member is already empty when each
    // observer is removed.
    for (auto id : std::exchange(workspaceObservers_, {}))
        desktop_.workspace.removeObserver(id);
    for (auto id : std::exchange(mouseMonitors_, {}))
        desktop_.input.removeMouseMonitor(id);
    trackedPID_.reset();
    trackedFrameAX_.reset();
    isLeftMouseDown_ = false;
    mouseDownInWindowChrome_ = false;
    isHiddenForMotion_ = false;
}

void ActiveWindowObserver::installWorkspaceObservers() {
    for (auto event : kWorkspaceEvents)
        workspaceObservers_.push_back(desktop_.workspace.addObserver(
            event, lifetime_.guard([this, event](const WorkspaceNotification&) { handleWorkspace(event); })));
}

void ActiveWindowObserver::installMouseMonitors() {
    auto add = [&](MonitorScope scope, MouseEventType type, auto handler) {
        // A monitor that fails to install returns no id and is not recorded, so stop() only
        // removes monitors that exist.
        if (auto id = desktop_.input.addMouseMonitor(scope, platform::maskOf(type),
                                                     lifetime_.guard(std::move(handler))))
            mouseMonitors_.push_back(*id);
    };
    add(MonitorScope::global, MouseEventType::leftMouseDown,
        [this](const MouseEvent& e) { handleGlobalMouseDown(e.locationAX); });
    add(MonitorScope::global, MouseEventType::leftMouseDragged,
        [this](const MouseEvent& e) { handleGlobalMouseDragged(e.locationAX); });
    // Mouse-up is watched in both scopes so that a release in either one clears the button state.
    add(MonitorScope::global, MouseEventType::leftMouseUp, [this](const MouseEvent&) { handleMouseUp(); });
    add(MonitorScope::local, MouseEventType::leftMouseUp, [this](const MouseEvent&) { handleMouseUp(); });
}

// ----- the tracked window and external transitions -----------------------------------------------

void ActiveWindowObserver::updateTrackedWindow(std::optional<std::int32_t> pid, std::optional<Rect> frameAX) {
    // With no pid the tracked frame is still stored, but the process and its observation are
    // dropped.
    if (!pid) {
        trackedPID_.reset();
        trackedFrameAX_ = frameAX;
        detachAXObserver();
        return;
    }
    const auto previous = trackedPID_;
    trackedPID_ = pid;
    trackedFrameAX_ = frameAX;
    // A stopped observer holds no observation; start() attaches afresh.
    if (isRunning_ && previous != pid) attachAXObserver(*pid);
}

// Pairs with endExternalTransition: the caller hides now, and the settle comes later, after the
// given delay.
void ActiveWindowObserver::beginExternalTransition() {
    hideNowForMotion();
    cancelSettle();
}

void ActiveWindowObserver::endExternalTransition(double delay) {
    scheduleSettle(delay, true);
}

// ----- accessibility observation -----------------------------------------------------------------

void ActiveWindowObserver::attachAXObserverToFrontmostApp() {
    auto app = desktop_.workspace.frontmostApplication();
    // An application without an id is still followed; only our own is not.
    if (!app || app->activationPolicy != platform::ActivationPolicy::regular ||
        (app->applicationId && app->applicationId == desktop_.workspace.ownApplicationId())) {
        detachAXObserver();
        return;
    }
    attachAXObserver(app->pid);
}

void ActiveWindowObserver::attachAXObserver(std::int32_t pid) {
    detachAXObserver();
    // Without the permission observedPID_ stays empty, so the watchdog retries the attach on each
    // tick until it succeeds.
    if (!isGranted()) return;
    auto handler = lifetime_.guard([this](AccessibilityNotification name) { handleAXNotification(name); });
    auto application = desktop_.accessibility.observeApplication(pid, kApplicationNotifications, handler);
    // If the application observation fails, the detach above has already left every observation
    // field empty.
    if (!application) return;
    std::optional<platform::AccessibilityObservationId> window;
    auto focused = windowService_.focusedWindowElement(pid);
    // The window observation is optional; the application observation is kept even when no focused
    // window can be found or observed.
    if (focused) window = desktop_.accessibility.observeWindow(*focused, kWindowNotifications, handler);
    applicationObservation_ = application;
    windowObservation_ = window;
    observedPID_ = pid;
    // observedWindow_ is set only when its observation was actually installed.
    observedWindow_ = window ? focused : std::nullopt;
}

void ActiveWindowObserver::detachAXObserver() {
    if (applicationObservation_) desktop_.accessibility.removeObservation(*applicationObservation_);
    if (windowObservation_) desktop_.accessibility.removeObservation(*windowObservation_);
    applicationObservation_.reset();
    windowObservation_.reset();
    observedPID_.reset();
    observedWindow_.reset();
}

void ActiveWindowObserver::handleAXNotification(std::string_view name) {
    // Raw names that do not map to a known notification are ignored.
    if (auto known = AccessibilityNotification::fromRaw(name)) handleAXNotification(*known);
}

void ActiveWindowObserver::handleAXNotification(AccessibilityNotification name) {
    if (!isRunning_ || paused()) return;
    switch (name) {
    case AccessibilityNotification::windowMoved:
    case AccessibilityNotification::windowResized:
        // While visible, a move or resize that leaves the focused frame within
        // unchangedFrameTolerance of the tracked frame counts as no change and is dropped.
        if (!isHiddenForMotion_ && trackedPID_ && trackedFrameAX_) {
            auto current = windowService_.focusedWindowFrameAX(*trackedPID_);
            if (current && !calc::framesDiffer(*current, *trackedFrameAX_, unchangedFrameTolerance)) return;
        }
        hideNowForMotion();
        settleTail(frameMovedSettleDelay);
        return;
    case AccessibilityNotification::focusedWindowChanged:
    case AccessibilityNotification::mainWindowChanged:
        hideNowForMotion();
        // Re-attaching moves the window notifications to the newly focused window.
        if (observedPID_) attachAXObserver(*observedPID_);
        settleTail(focusChangedSettleDelay);
        return;
    case AccessibilityNotification::windowMiniaturized:
    case AccessibilityNotification::uiElementDestroyed:
    case AccessibilityNotification::applicationHidden:
    case AccessibilityNotification::applicationDeactivated:
        hideNowForMotion();
        settleTail(windowGoneSettleDelay);
        return;
    // De-miniaturizing does not hide; it only schedules a settle.
    case AccessibilityNotification::windowDeminiaturized:
        settleTail(deminiaturizedSettleDelay);
        return;
    }
}

void ActiveWindowObserver::settleTail(double delay) {
    // With the button down the mouse-up settles instead.
    if (!isLeftMouseDown_ && !leftButtonPressed()) scheduleSettle(delay, true);
}

// ----- hiding and settling -----------------------------------------------------------------------

void ActiveWindowObserver::hideNowForMotion() {
    lastMotionTimestamp_ = desktop_.loop.now();
    cancelSettle();
    // The timestamp and the cancel happen even when already hidden, so continuous motion keeps
    // pushing the settle back.
    if (isHiddenForMotion_) return;
    isHiddenForMotion_ = true;
    call(onHideForMotion);
}

void ActiveWindowObserver::scheduleSettle(double delay, bool fadeIn) {
    cancelSettle();
    // There is only one settle timer; each call replaces it, so only the latest delay counts.
    settleTimer_ = desktop_.loop.after(delay, lifetime_.guard([this, fadeIn] { settleTimerFired(fadeIn); }));
}

void ActiveWindowObserver::cancelSettle() {
    settleTimer_.cancel();
    settleTimer_ = {};
}

void ActiveWindowObserver::settleTimerFired(bool fadeIn) {
    if (!isRunning_) return;
    settleTimer_ = {};
    if (paused()) return;
    // Still pressed: the observer stays hidden and the mouse-up schedules the next settle.
    if (isLeftMouseDown_ || leftButtonPressed()) {
        isHiddenForMotion_ = true;
        return;
    }
    isHiddenForMotion_ = false;
    call(onWindowSettled, fadeIn);
}

// ----- workspace notifications -------------------------------------------------------------------

void ActiveWindowObserver::handleWorkspace(WorkspaceEvent event) {
    if (!isRunning_) return;
    switch (event) {
    case WorkspaceEvent::didDeactivateApplication:
        // Deactivation hides but does not settle; the activation that usually follows does.
        if (!paused()) hideNowForMotion();
        return;
    case WorkspaceEvent::didActivateApplication:
        if (paused()) return;
        hideNowForMotion();
        attachAXObserverToFrontmostApp();
        // Activated by a click still held down: the button is marked down so that handleMouseUp
        // does the settling.
        if (isLeftMouseDown_ || leftButtonPressed())
            isLeftMouseDown_ = true;
        else
            scheduleSettle(activationSettleDelay, true);
        return;
    case WorkspaceEvent::didHideApplication:
        hideNowForMotion();
        scheduleSettle(applicationHiddenSettleDelay, true);
        return;
    case WorkspaceEvent::activeSpaceDidChange:
        hideNowForMotion();
        scheduleSettle(spaceChangedSettleDelay, true);
        return;
    default:
        return;
    }
}

// ----- mouse -------------------------------------------------------------------------------------

void ActiveWindowObserver::handleGlobalMouseDown(Point pointAX) {
    if (!isRunning_ || paused()) return;
    const double h = windowService_.primaryScreenHeight();
    // Flips y against the primary screen height, e.g. height 900 and AX y 100 give 800.
    const Point p{pointAX.x, h - pointAX.y};
    // A press on the badge is not tracked at all, so it neither hides nor records a frame.
    if (auto onBadge = isPointOnBadge; onBadge && onBadge(p)) return;
    isLeftMouseDown_ = true;
    mouseDownPointAppKit_ = p;
    frameAtMouseDownAX_ = trackedFrameAX_;
    lastFramePollTimestamp_ = desktop_.loop.now();
    // The chrome test uses the unflipped AX point, matching the AX frame.
    mouseDownInWindowChrome_ =
        trackedFrameAX_ && calc::isPointInTitlebarOrResizeEdge(pointAX, *trackedFrameAX_,
                                                               chromeTitlebarHeight, chromeEdgeMargin);
}

void ActiveWindowObserver::handleGlobalMouseDragged(Point pointAX) {
    if (!isRunning_ || paused()) return;
    const double now = desktop_.loop.now();
    // Once hidden, a drag only keeps the motion timestamp fresh so the watchdog does not settle in
    // the middle of it.
    if (isHiddenForMotion_) {
        lastMotionTimestamp_ = now;
        return;
    }
    if (mouseDownInWindowChrome_) {
        const double h = windowService_.primaryScreenHeight();
        const Point p{pointAX.x, h - pointAX.y};
        // A drag that starts in the title bar or on a resize edge hides once it has covered
        // chromeDragDistance, without waiting for the frame poll.
        if (std::hypot(p.x - mouseDownPointAppKit_.x, p.y - mouseDownPointAppKit_.y) >= chromeDragDistance) {
            hideNowForMotion();
            return;
        }
    }
    // Frame polling is throttled to one read per framePollInterval and needs a frame taken at
    // mouse-down.
    if (now - lastFramePollTimestamp_ < framePollInterval || !trackedPID_ || !frameAtMouseDownAX_) return;
    lastFramePollTimestamp_ = now;
    // The service answers nothing without the permission.
    auto current = windowService_.focusedWindowFrameAX(*trackedPID_);
    // Hides once the window has moved or resized beyond framePollTolerance since the press.
    if (current && calc::framesDiffer(*current, *frameAtMouseDownAX_, framePollTolerance)) hideNowForMotion();
}

void ActiveWindowObserver::handleMouseUp() {
    if (!isRunning_) return;
    // Button state is cleared even while paused, so a release during a pause does not leave the
    // button recorded as down.
    isLeftMouseDown_ = false;
    mouseDownInWindowChrome_ = false;
    frameAtMouseDownAX_.reset();
    if (paused()) return;
    // Only a hidden observer needs a settle; otherwise nothing changed.
    if (isHiddenForMotion_) scheduleSettle(mouseUpSettleDelay, true);
}

// ----- watchdog ----------------------------------------------------------------------------------

void ActiveWindowObserver::handleWatchdogTick() {
    if (!isRunning_ || paused()) return;
    const double now = desktop_.loop.now();
    if (isLeftMouseDown_ || leftButtonPressed()) {
        // A held button keeps the quiet period from elapsing.
        if (isHiddenForMotion_) lastMotionTimestamp_ = now;
        return;
    }
    if (isHiddenForMotion_) {
        // A hidden observer with no pending settle timer is settled by force once it has been
        // quiet for watchdogQuietPeriod.
        if (now - lastMotionTimestamp_ >= watchdogQuietPeriod && !settleTimer_.isActive()) {
            isLeftMouseDown_ = false;
            isHiddenForMotion_ = false;
            call(onWindowSettled, true);
        }
        return;
    }
    // Repairs a missed activation or a failed attach; any frontmost process is followed here.
    if (auto app = desktop_.workspace.frontmostApplication(); app && observedPID_ != app->pid)
        attachAXObserver(app->pid);
    // In the visible state each tick reports a settle without fade-in.
    call(onWindowSettled, false);
}

// ----- helpers -----------------------------------------------------------------------------------

bool ActiveWindowObserver::paused() const {
    // With no predicate set the observer is never paused.
    return isInteractionPaused && isInteractionPaused();
}

bool ActiveWindowObserver::leftButtonPressed() const {
    return (desktop_.input.pressedMouseButtons() & platform::mouseButton::left) != 0;
}

bool ActiveWindowObserver::isGranted() const {
    // A permission center is built from the accessibility interface on each call; nothing is
    // cached.
    return kel::KelPermissionCenter(desktop_.accessibility).isAccessibilityGranted(false);
}

} // namespace tilary
