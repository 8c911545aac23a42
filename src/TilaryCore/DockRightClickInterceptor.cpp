/*
 * Turns a right click on a running application's dock icon into callbacks for the owner instead of
 * the dock's own handling. A right-mouse event tap feeds handleTapEvent. A press is tested first
 * with cheap display geometry and only then through the accessibility interface, which resolves it
 * to a running process. A press that resolves is swallowed together with its following release,
 * and the callbacks are posted to the main loop. suppressNextRightMouseUp_ and passNextRightPress_
 * carry state from one tap event to the next. The static helpers let the owner ask a dock item for
 * its own menu or expose action.
 */
#include "TilaryCore/DockRightClickInterceptor.h"

#include "KelKit/KelTextUtil.h"
#include "TilaryCore/WindowLayoutCalculator.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tilary {

using platform::RunningApplicationInfo;
using platform::TapEventType;
namespace calc = WindowLayoutCalculator;

namespace {

// One spelling per place, so that "file:///opt/Editor.app/" and "/opt/./Editor.app" compare
// equal. Locations that are not local files are kept as written.
std::string standardizedLocation(std::string_view location) {
    std::string path;
    if (location.starts_with("file:")) {
        auto rest = location.substr(5);
        if (rest.starts_with("//")) {
            rest.remove_prefix(2);
            auto slash = rest.find('/');
            auto host = rest.substr(0, slash);
            // A host other than localhost names a file elsewhere, so the location is returned as
            // written.
            if (!host.empty() && host != "localhost") return std::string(location);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        }
        // The query and fragment are cut before percent decoding, so an encoded "%3F" survives as
        // a literal character of the path.
        rest = rest.substr(0, rest.find_first_of("?#"));
        path = kel::textutil::percentDecoded(rest);
    } else if (location.find("://") != std::string_view::npos) {
        return std::string(location);
    } else {
        path = std::string(location);
    }
    if (path.empty()) return path;
    // lexically_normal removes "." and resolves ".." without touching the disk. The loop then
    // drops trailing slashes: "/opt/Editor.app/" becomes "/opt/Editor.app", while "/" stays.
    auto normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

} // namespace

DockRightClickInterceptor::DockRightClickInterceptor(const AccessibilityWindowService& windowService,
                                                     const platform::Desktop& desktop)
    : windowService_(windowService), accessibility_(desktop.accessibility), workspace_(desktop.workspace),
      input_(desktop.input), loop_(desktop.loop), permissions_(desktop.accessibility) {}

DockRightClickInterceptor::~DockRightClickInterceptor() {
    stop();
}

bool DockRightClickInterceptor::start() {
    stop();
    // isEnabled_ stays true even when permission is missing or the tap cannot be installed; only
    // the return value tells whether a tap exists.
    isEnabled_ = true;
    if (!permissions_.isAccessibilityGranted(false)) return false;
    tap_ = input_.installRightMouseTap(
        lifetime_.guard([this](const platform::TapEvent& event) { return handleTapEvent(event); }));
    return tap_.has_value();
}

void DockRightClickInterceptor::stop() {
    suppressNextRightMouseUp_ = false;
    passNextRightPress_ = false;
    isEnabled_ = false;
    if (tap_) {
        input_.setRightMouseTapEnabled(*tap_, false);
        input_.removeRightMouseTap(*tap_);
    }
    tap_.reset();
}

bool DockRightClickInterceptor::handleTapEvent(const platform::TapEvent& event) {
    switch (event.type) {
    // When the tap reports that it was switched off, it is switched back on only while this
    // interceptor is enabled and holds a tap.
    case TapEventType::tapDisabledByTimeout:
    case TapEventType::tapDisabledByUserInput:
        if (isEnabled_ && tap_) input_.setRightMouseTapEnabled(*tap_, true);
        return false;
    case TapEventType::rightMouseDown:
        return isEnabled_ && handleRightMouseDown(event);
    case TapEventType::rightMouseUp:
        // Only the release after a swallowed press is swallowed. Clearing the flag makes one press
        // swallow exactly one release.
        if (!suppressNextRightMouseUp_) return false;
        suppressNextRightMouseUp_ = false;
        // onSwallowedRelease runs later on the main loop, outside the tap handler.
        loop_.post(lifetime_.guard([this] {
            if (onSwallowedRelease) onSwallowedRelease();
        }));
        return true;
    }
    return false;
}

bool DockRightClickInterceptor::handleRightMouseDown(const platform::TapEvent& event) {
    // Each press first clears any pending suppression, so a release is swallowed only for the
    // press being handled now.
    suppressNextRightMouseUp_ = false;
    // passNextRightPress_ lets exactly one press through untouched, and it is cleared either way.
    if (std::exchange(passNextRightPress_, false)) return false;
    if ((event.flags & passThroughModifiers) != 0) return false;
    // Everything up to the region test stays off the accessibility interface: most right clicks
    // land far from the dock.
    auto displays = windowService_.connectedDisplays();
    auto display = calc::displayContaining(event.locationAX, displays);
    // A press on no connected display passes through unchanged.
    if (!display) return false;
    if (!calc::isPointInDockRegion(event.locationAX, *display, dockAutoHideMargin)) return false;
    auto resolved = resolveRunningDockApp(event.locationAX);
    if (!resolved) return false;

    // This is set before posting because the release may reach the tap before the posted callback
    // runs.
    suppressNextRightMouseUp_ = true;
    // The menu runs its own tracking loop; opening it inside the tap handler would hold the
    // pointer frozen until it closes.
    loop_.post(
        lifetime_.guard([this, hit = resolved->first, item = resolved->second, point = event.locationAX] {
            if (onRightClickRunningDockApp) onRightClickRunningDockApp(hit, item, point);
        }));
    return true;
}

std::optional<std::pair<DockAppHit, platform::ElementRef>>
DockRightClickInterceptor::resolveRunningDockApp(Point pointAX) {
    auto running = workspace_.runningApplications();
    // The dock runs under a known id, or the desktop marks its panels' processes (X11 panels are
    // many programs, each drawing windows of the dock type).
    std::vector<platform::ProcessId> docks = workspace_.dockProcessIds();
    // Processes with the dock's application id are added to those the desktop reports. A duplicate
    // does no harm, since only membership is tested.
    for (const auto& a : running)
        if (!a.isTerminated && a.applicationId == dockApplicationId_) docks.push_back(a.pid);
    if (docks.empty()) return std::nullopt;

    auto element = accessibility_.elementAtPosition(pointAX);
    if (!element) return std::nullopt;
    auto owner = accessibility_.elementProcess(*element);
    // The element under the pointer must belong to a dock process, so an ordinary window lying
    // over the dock region is never taken for an icon.
    if (!owner || std::find(docks.begin(), docks.end(), *owner) == docks.end()) return std::nullopt;
    auto item = accessibility_.readDockItem(*element);
    if (!item || item->subrole != applicationDockItemSubrole) return std::nullopt;
    // Only an explicit true passes; a missing value counts as not running.
    if (item->isApplicationRunning != true) return std::nullopt;

    std::optional<RunningApplicationInfo> app;
    // Several running copies of one program share title and location: the process decides.
    if (item->pid) {
        auto it = std::find_if(running.begin(), running.end(), [&](const RunningApplicationInfo& a) {
            return !a.isTerminated && a.pid == *item->pid;
        });
        if (it != running.end()) app = *it;
    } else {
        // Without a process id, the item's location and then its title identify the application.
        app = matchRunningApplication(item->url, item->title);
    }
    if (!app || !app->applicationId || app->applicationId->empty()) return std::nullopt;
    // Our own icon keeps the dock's menu.
    if (app->applicationId == workspace_.ownApplicationId() || app->pid == workspace_.ownProcessId())
        return std::nullopt;

    DockAppHit hit;
    hit.pid = app->pid;
    hit.bundleID = *app->applicationId;
    if (app->localizedName && !app->localizedName->empty())
        hit.appName = *app->localizedName;
    else
        hit.appName = !item->title.empty() ? item->title : hit.bundleID;
    // A missing icon frame becomes an empty rectangle.
    hit.iconFrameAX = item->frame.value_or(Rect{});
    hit.isHidden = app->isHidden;
    return std::pair{hit, *element};
}

std::optional<RunningApplicationInfo>
DockRightClickInterceptor::matchRunningApplication(const std::optional<std::string>& url,
                                                   const std::string& title) {
    std::vector<RunningApplicationInfo> candidates = workspace_.runningApplications();
    // Terminated processes are removed once here, so no match step below can return one.
    std::erase_if(candidates, [](const RunningApplicationInfo& a) { return a.isTerminated; });

    if (url) {
        auto wanted = standardizedLocation(*url);
        if (!wanted.empty()) {
            for (const auto& app : candidates)
                if (app.bundleLocation && standardizedLocation(*app.bundleLocation) == wanted) return app;
            // The running copy may have been started from another place than the icon's (an
            // updated or moved installation): fall back to the identity installed there.
            if (auto id = workspace_.applicationIdAtLocation(wanted); id && !id->empty())
                for (const auto& app : candidates)
                    if (app.applicationId == id) return app;
        }
    }
    // Regular applications win a title match, so a background process sharing the name loses to
    // them. Only when no regular application has the title does any same-named process match.
    if (!title.empty()) {
        for (const auto& app : candidates)
            if (app.activationPolicy == platform::ActivationPolicy::regular && app.localizedName == title)
                return app;
        for (const auto& app : candidates)
            if (app.localizedName == title) return app;
    }
    return std::nullopt;
}

// Asks the dock item itself for its menu; returns whether the accessibility action was performed.
bool DockRightClickInterceptor::showNativeDockMenu(platform::AccessibilityPort& accessibility,
                                                   platform::ElementRef item) {
    return accessibility.performAction(item, platform::ElementAction::showMenu);
}

// Asks the dock item for its expose action; returns whether the action was performed.
bool DockRightClickInterceptor::showNativeAppExpose(platform::AccessibilityPort& accessibility,
                                                    platform::ElementRef item) {
    return accessibility.performAction(item, platform::ElementAction::showExpose);
}

} // namespace tilary
