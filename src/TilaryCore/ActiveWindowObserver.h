#pragma once
// Watches the frontmost application's focused window for the title-bar pill: tells its owner the
// moment the window starts moving, resizing, changing or going away (once per motion episode), and
// again when it has come to rest, after a delay that depends on what happened. Three sources feed
// it: accessibility notifications of the observed application and its focused window, the
// workspace's application and desktop notifications, and global mouse monitors that see a
// title-bar drag before any window notification arrives. A 0.4 s watchdog repairs missed
// notifications and refreshes the pill while nothing moves. Main loop only.

#include "Platform/Desktop.h"
#include "Platform/Lifetime.h"
#include "TilaryCore/AccessibilityWindowService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tilary {

class ActiveWindowObserver {
public:
    static constexpr double watchdogInterval = 0.4;
    // The watchdog settles a hidden pill only after this long without motion.
    static constexpr double watchdogQuietPeriod = 0.22;
    static constexpr double frameMovedSettleDelay = 0.14;
    static constexpr double focusChangedSettleDelay = 0.05;
    static constexpr double windowGoneSettleDelay = 0.08;
    static constexpr double deminiaturizedSettleDelay = 0.14;
    static constexpr double activationSettleDelay = 0.03;
    static constexpr double applicationHiddenSettleDelay = 0.08;
    static constexpr double spaceChangedSettleDelay = 0.2;
    static constexpr double mouseUpSettleDelay = 0.06;
    static constexpr double externalTransitionSettleDelay = 0.08;
    // A moved or resized notification within this of the tracked frame is the pill's own echo.
    static constexpr double unchangedFrameTolerance = 0.5;
    static constexpr double framePollInterval = 0.025;
    static constexpr double framePollTolerance = 0.75;
    static constexpr double chromeDragDistance = 1.5;
    static constexpr double chromeTitlebarHeight = 76;
    static constexpr double chromeEdgeMargin = 10;

    // Both must outlive the observer.
    ActiveWindowObserver(const platform::Desktop& desktop, AccessibilityWindowService& windowService);
    ~ActiveWindowObserver();
    ActiveWindowObserver(const ActiveWindowObserver&) = delete;
    ActiveWindowObserver& operator=(const ActiveWindowObserver&) = delete;

    // Restarts from scratch: workspace observers, mouse monitors, the frontmost application, the
    // watchdog.
    void start();
    // Cancels every timer, observation and monitor and forgets the tracked window; calls nothing.
    void stop();
    bool isRunning() const { return isRunning_; }

    // The window the pill now sits on (no pid: it sits nowhere). A new pid moves the observation
    // to that process; the same pid again keeps it.
    void updateTrackedWindow(std::optional<std::int32_t> pid, std::optional<Rect> frameAX);
    // Brackets a move made by this application itself: hidden at once, settled `delay` after the end.
    void beginExternalTransition();
    void endExternalTransition(double delay = externalTransitionSettleDelay);

    // Entry point of the accessibility notifications; a platform with another source of window
    // events feeds it the same names. Unknown names are ignored.
    void handleAXNotification(platform::AccessibilityNotification name);
    void handleAXNotification(std::string_view name);

    // Hide the pill now.
    std::function<void()> onHideForMotion;
    // Re-place the pill; fadeIn is true after motion, false for the watchdog's quiet refresh.
    std::function<void(bool fadeIn)> onWindowSettled;
    // True while the user works in the pill's popover; most events are then ignored. Unset: false.
    std::function<bool()> isInteractionPaused;
    // True when a point in AppKit space lies on the visible pill. Unset: false.
    std::function<bool(Point pointAppKit)> isPointOnBadge;

    // --- state, for the owner and for tests ---
    bool isHiddenForMotion() const { return isHiddenForMotion_; }
    bool isLeftMouseDown() const { return isLeftMouseDown_; }
    bool isMouseDownInWindowChrome() const { return mouseDownInWindowChrome_; }
    bool hasPendingSettle() const { return settleTimer_.isActive(); }
    std::optional<std::int32_t> observedPID() const { return observedPID_; }
    std::optional<platform::WindowRef> observedWindow() const { return observedWindow_; }
    std::optional<std::int32_t> trackedPID() const { return trackedPID_; }
    std::optional<Rect> trackedFrameAX() const { return trackedFrameAX_; }

private:
    void attachAXObserverToFrontmostApp();
    void attachAXObserver(std::int32_t pid);
    void detachAXObserver();
    void installWorkspaceObservers();
    void installMouseMonitors();

    void settleTail(double delay);
    void hideNowForMotion();
    void scheduleSettle(double delay, bool fadeIn);
    void cancelSettle();
    void settleTimerFired(bool fadeIn);

    void handleWorkspace(platform::WorkspaceEvent event);
    void handleGlobalMouseDown(Point pointAX);
    void handleGlobalMouseDragged(Point pointAX);
    void handleMouseUp();
    void handleWatchdogTick();

    bool paused() const;
    bool leftButtonPressed() const;
    bool isGranted() const;

    platform::Desktop desktop_;
    AccessibilityWindowService& windowService_;

    std::optional<platform::AccessibilityObservationId> applicationObservation_;
    std::optional<platform::AccessibilityObservationId> windowObservation_;
    std::optional<std::int32_t> observedPID_;
    std::optional<platform::WindowRef> observedWindow_;
    std::vector<platform::WorkspaceObserverId> workspaceObservers_;
    std::vector<platform::MouseMonitorId> mouseMonitors_;
    platform::LoopHandle settleTimer_;
    platform::LoopHandle watchdogTimer_;

    std::optional<std::int32_t> trackedPID_;
    std::optional<Rect> trackedFrameAX_;
    bool isLeftMouseDown_ = false;
    Point mouseDownPointAppKit_;
    bool mouseDownInWindowChrome_ = false;
    std::optional<Rect> frameAtMouseDownAX_;
    double lastFramePollTimestamp_ = 0;
    bool isHiddenForMotion_ = false;
    double lastMotionTimestamp_ = 0;
    bool isRunning_ = false;
    platform::Lifetime lifetime_; // last, and ended first in the destructor
};

} // namespace tilary
