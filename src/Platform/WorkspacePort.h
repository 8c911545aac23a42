#pragma once
// Running applications, the frontmost one, launching, and the workspace's notifications.
// Application ids are the desktop's application identity (X11: the desktop-entry id, else the
// window class); locations are where the application is installed (X11: its desktop-entry file).

#include "Platform/WindowRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ActivationPolicy {
    regular,    // has ordinary windows and shows in the Dock / task bar
    accessory,  // panels, tray utilities: no task-bar entry
    prohibited, // background only
};

struct RunningApplicationInfo {
    ProcessId pid = 0;
    std::optional<std::string> applicationId;
    std::optional<std::string> localizedName;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isHidden = false;
    bool isTerminated = false;
    std::optional<std::string> bundleLocation;
    // A theme icon name or an icon file path; empty when unknown.
    std::optional<std::string> iconName;
    friend bool operator==(const RunningApplicationInfo&, const RunningApplicationInfo&) = default;
};

enum class WorkspaceEvent {
    didActivateApplication,    // carries the activated application
    didDeactivateApplication,  // carries the application that lost the front
    didHideApplication,        // carries the hidden application
    activeSpaceDidChange,      // the current virtual desktop changed
    screenParametersDidChange, // screens added, removed, resized or their reserved areas changed
    willTerminate,             // this application is about to quit
};

struct WorkspaceNotification {
    WorkspaceEvent event = WorkspaceEvent::didActivateApplication;
    std::optional<RunningApplicationInfo> application;
};

using WorkspaceObserverId = std::uint64_t;

// An icon as pixels: width x height values of 0xAARRGGBB (not premultiplied), row by row.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    friend bool operator==(const IconImage&, const IconImage&) = default;
};

class WorkspacePort {
public:
    using WorkspaceNotificationHandler = std::function<void(const WorkspaceNotification&)>;
    // Called once, on the main loop, with the launched process or empty when the launch failed.
    using LaunchCompletion = std::function<void(std::optional<ProcessId>)>;
    virtual ~WorkspacePort() = default;

    // Running applications in the system's order; empty when none can be seen.
    virtual std::vector<RunningApplicationInfo> runningApplications() = 0;
    // The application owning the active window; empty when none.
    virtual std::optional<RunningApplicationInfo> frontmostApplication() = 0;
    // One running application; empty when the pid runs no application.
    virtual std::optional<RunningApplicationInfo> runningApplication(ProcessId pid) = 0;

    // Brings every window of the application forward and makes it frontmost. False when not running.
    virtual bool activateApplication(ProcessId pid) = 0;
    // False when not running.
    virtual bool unhideApplication(ProcessId pid) = 0;
    // False when not running.
    virtual bool hideApplication(ProcessId pid) = 0;
    // Asks the application to quit (it may refuse later). False when not running.
    virtual bool terminateApplication(ProcessId pid) = 0;
    // Ends the process. False when not running or not allowed.
    virtual bool forceTerminateApplication(ProcessId pid) = 0;

    // Where an installed application lives; empty when it is not installed.
    virtual std::optional<std::string> applicationLocation(std::string_view applicationId) = 0;
    // The id of the application installed at a location; empty when there is none.
    virtual std::optional<std::string> applicationIdAtLocation(std::string_view location) = 0;
    // Starts the application without bringing it forward. False (and completion never called)
    // when it is not installed or its command is refused (a program named by a relative path);
    // otherwise completion runs later with the result.
    virtual bool launchApplication(std::string_view applicationId, LaunchCompletion completion) = 0;

    // This process.
    virtual ProcessId ownProcessId() = 0;
    // This application's id; empty when it has none.
    virtual std::optional<std::string> ownApplicationId() = 0;
    // Processes that draw a dock or panel of the desktop as such (X11: owners of dock-type
    // windows); empty when the desktop marks none (its dock is then known by application id).
    virtual std::vector<ProcessId> dockProcessIds() = 0;

    // The icon an application's windows publish themselves, the smallest at least `side` pixels
    // wide (else the largest); empty when they publish none or the backend cannot read it.
    virtual std::optional<IconImage> applicationIconImage(ProcessId pid, int side) {
        (void)pid;
        (void)side;
        return std::nullopt;
    }
    // The same for several applications, with one wait for all where the backend can; only those
    // that publish an icon are in the result.
    virtual std::map<ProcessId, IconImage> applicationIconImages(const std::vector<ProcessId>& pids,
                                                                 int side) {
        std::map<ProcessId, IconImage> out;
        for (ProcessId pid : pids)
            if (auto image = applicationIconImage(pid, side)) out.emplace(pid, std::move(*image));
        return out;
    }

    // Delivers one kind of notification on the main loop until removed.
    virtual WorkspaceObserverId addObserver(WorkspaceEvent event, WorkspaceNotificationHandler handler) = 0;
    // Unknown ids are ignored. No handler of it runs afterwards.
    virtual void removeObserver(WorkspaceObserverId id) = 0;
};

} // namespace platform
