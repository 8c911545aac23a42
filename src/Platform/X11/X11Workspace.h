#pragma once
// Running applications on X11: the managed clients grouped by _NET_WM_PID, identified through the
// desktop entries. Regular = has a normal (or untyped) window not marked skip-taskbar; hidden = all
// its windows iconic; frontmost = owner of _NET_ACTIVE_WINDOW. Hiding iconifies every window;
// unhiding restores the windows hidden that way (all of them when the application was hidden by
// other means). Launching runs a desktop entry's command without a shell and completes when the
// application shows a window (or its process ends), within the launch timeout.

#include "Platform/Lifetime.h"
#include "Platform/WorkspacePort.h"
#include "Platform/X11/ProcessLauncher.h"
#include "Platform/X11/X11Applications.h"
#include "Platform/X11/X11Clients.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace platform::x11 {

class X11Workspace final : public WorkspacePort {
public:
    X11Workspace(X11Session& session, X11Clients& clients, X11Applications& apps, ProcessLauncher& launcher,
                 std::optional<std::string> ownApplicationId, double launchTimeout);
    ~X11Workspace() override;

    std::vector<RunningApplicationInfo> runningApplications() override;
    std::optional<RunningApplicationInfo> frontmostApplication() override;
    std::optional<RunningApplicationInfo> runningApplication(ProcessId pid) override;
    bool activateApplication(ProcessId pid) override;
    bool unhideApplication(ProcessId pid) override;
    bool hideApplication(ProcessId pid) override;
    bool terminateApplication(ProcessId pid) override;
    bool forceTerminateApplication(ProcessId pid) override;
    std::optional<std::string> applicationLocation(std::string_view applicationId) override;
    std::optional<std::string> applicationIdAtLocation(std::string_view location) override;
    bool launchApplication(std::string_view applicationId, LaunchCompletion completion) override;
    ProcessId ownProcessId() override;
    std::optional<std::string> ownApplicationId() override;
    std::vector<ProcessId> dockProcessIds() override;
    // From _NET_WM_ICON of the process's client windows.
    std::optional<IconImage> applicationIconImage(ProcessId pid, int side) override;
    // Every window's request is sent before the first reply is read.
    std::map<ProcessId, IconImage> applicationIconImages(const std::vector<ProcessId>& pids,
                                                         int side) override;
    WorkspaceObserverId addObserver(WorkspaceEvent event, WorkspaceNotificationHandler handler) override;
    void removeObserver(WorkspaceObserverId id) override;

    // Called by the screens when the screen list changed.
    void screensChanged();

private:
    struct Observer {
        WorkspaceEvent event;
        std::shared_ptr<WorkspaceNotificationHandler> handler;
    };
    struct Launch {
        std::string applicationId;
        std::optional<pid_t> pid;
        bool exited = false;
        LoopHandle timeout;
        LaunchCompletion completion;
    };

    // The windows of a process, front first.
    std::vector<WindowFacts> windowFacts(ProcessId pid);
    // What the registry knows of these windows (identity, kind, state), with the state read from
    // the server where a change is still unread. Windows that are gone are left out.
    std::vector<WindowFacts> factsFor(const std::vector<xcb_window_t>& windows);
    std::optional<RunningApplicationInfo> infoFor(ProcessId pid, const std::vector<WindowFacts>& windows);
    // Fresh information, or what was last known about a process whose windows are gone.
    RunningApplicationInfo infoOrLast(ProcessId pid);
    void notify(WorkspaceEvent event, std::optional<RunningApplicationInfo> app);
    void finishLaunch(std::uint64_t id, std::optional<ProcessId> result);
    void clientAdded(xcb_window_t window, ProcessId pid);
    bool isLocal(const std::vector<WindowFacts>& windows) const;

    X11Session& s_;
    X11Clients& clients_;
    X11Applications& apps_;
    ProcessLauncher& launcher_;
    std::optional<std::string> ownApplicationId_;
    double launchTimeout_;
    std::map<WorkspaceObserverId, Observer> observers_;
    WorkspaceObserverId nextObserver_ = 1;
    std::map<std::uint64_t, Launch> launches_;
    std::uint64_t nextLaunch_ = 1;
    std::map<ProcessId, std::set<xcb_window_t>> hiddenByUs_;
    std::map<ProcessId, RunningApplicationInfo> lastKnown_;
    // Processes we launched, with the entry they came from: that entry names them even when their
    // window class matches no entry.
    std::map<ProcessId, std::string> launchedIds_;
    std::vector<Subscription> subscriptions_;
    Lifetime lifetime_; // last: dies first
};

} // namespace platform::x11
