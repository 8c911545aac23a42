#pragma once
// Replaces the dock's context menu of running applications with this application's own menu: a
// right press on a running application's dock icon is swallowed together with its release, and
// the application is reported. Every other right click passes untouched, and so does any right
// click with Control, Option or Command held, so the dock's own menu stays one key away.
// Main thread only.

#include "KelKit/KelPermissionCenter.h"
#include "Platform/Desktop.h"
#include "Platform/Lifetime.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/DockAppHit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tilary {

class DockRightClickInterceptor {
public:
    using RightClickHandler =
        std::function<void(const DockAppHit& hit, platform::ElementRef dockItem, Point pointerAX)>;

    // Control, Option or Command: leave the click to the dock.
    static constexpr std::uint64_t passThroughModifiers =
        platform::modifierFlag::control | platform::modifierFlag::option | platform::modifierFlag::command;
    // How far from a screen edge an automatically hidden dock slides in.
    static constexpr double dockAutoHideMargin = 115;
    // The application id under which the desktop runs its dock.
    static constexpr const char* defaultDockApplicationId = "com.apple.dock";
    static constexpr const char* applicationDockItemSubrole = "AXApplicationDockItem";

    DockRightClickInterceptor(const AccessibilityWindowService& windowService,
                              const platform::Desktop& desktop);
    ~DockRightClickInterceptor();
    DockRightClickInterceptor(const DockRightClickInterceptor&) = delete;
    DockRightClickInterceptor& operator=(const DockRightClickInterceptor&) = delete;

    // Restarts interception. False without the accessibility permission or when the desktop
    // refuses the tap; the interceptor then counts as enabled but sees no click.
    bool start();
    void stop();
    // A tap is installed.
    bool isRunning() const { return tap_.has_value(); }
    bool isEnabled() const { return isEnabled_; }
    // The last swallowed press still waits for its release.
    bool isSuppressingRelease() const { return suppressNextRightMouseUp_; }

    // The tap's handler; true swallows the event.
    bool handleTapEvent(const platform::TapEvent& event);

    // The running application whose dock icon lies under the point, with the icon's element.
    std::optional<std::pair<DockAppHit, platform::ElementRef>> resolveRunningDockApp(Point pointAX);
    // The running application a dock item stands for: by its location first, then by its name.
    std::optional<platform::RunningApplicationInfo>
    matchRunningApplication(const std::optional<std::string>& url, const std::string& title);

    // Requests to the dock for one of its items; what it shows is the dock's business. False when
    // the item is gone or refuses.
    static bool showNativeDockMenu(platform::AccessibilityPort& accessibility, platform::ElementRef item);
    static bool showNativeAppExpose(platform::AccessibilityPort& accessibility, platform::ElementRef item);

    void setDockApplicationId(std::string id) { dockApplicationId_ = std::move(id); }
    const std::string& dockApplicationId() const { return dockApplicationId_; }

    // Lets the next right press through untouched, whatever it lands on: the dock's own menu for
    // a desktop whose dock cannot be asked for it. Any right press ends it.
    void passNextRightPress() { passNextRightPress_ = true; }

    // Runs on the main loop after the tap handler has returned, never inside it.
    RightClickHandler onRightClickRunningDockApp;
    // Runs on the main loop once the release of a swallowed press has been swallowed too (the
    // pointer is no longer held for us).
    std::function<void()> onSwallowedRelease;

private:
    bool handleRightMouseDown(const platform::TapEvent& event);

    const AccessibilityWindowService& windowService_;
    platform::AccessibilityPort& accessibility_;
    platform::WorkspacePort& workspace_;
    platform::InputPort& input_;
    platform::MainLoop& loop_;
    kel::KelPermissionCenter permissions_;
    std::string dockApplicationId_ = defaultDockApplicationId;
    std::optional<platform::RightMouseTapId> tap_;
    bool suppressNextRightMouseUp_ = false;
    bool passNextRightPress_ = false;
    bool isEnabled_ = false;
    platform::Lifetime lifetime_; // last: dies first
};

} // namespace tilary
