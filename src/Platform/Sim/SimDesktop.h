#pragma once
// A desktop in memory that implements every port, for tests. A test builds the scene through
// the control interface (displays, applications, windows with their size rules and refusals),
// drives input, and reads back every port call that the code under test made.
//
// Timing: inject...() calls deliver synchronously, as if the main loop dispatched that event
// right now. Everything that follows from a port call or a scene change (a window moved by a
// write, an application activated, a launch finishing) is posted on the main loop and delivered
// when the test runs it (runPending() / advance()).

#include "Platform/CallbackList.h"
#include "Platform/Desktop.h"
#include "Platform/Lifetime.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sim {

struct SimDisplay {
    Rect frame;        // AX space
    Rect visibleFrame; // AX space
    std::optional<std::uint32_t> number;
    std::string name;
};

struct SimApplication {
    ProcessId pid = 0;
    std::optional<std::string> applicationId;
    std::optional<std::string> name;
    ActivationPolicy policy = ActivationPolicy::regular;
    bool hidden = false;
    bool terminated = false;
    std::optional<std::string> bundleLocation;
    std::optional<std::string> iconName;
    // Empty: the application does not support the attribute.
    std::optional<bool> enhancedUserInterface;
    // Fixed focused window; without one the application's front-most unminimized window is focused.
    std::optional<std::uint64_t> focusedWindowId;
    bool reportsFocusedWindow = true; // false: focusedWindow() answers nothing
    bool reportsWindows = true;       // false: windows() cannot be read
    bool observable = true;           // false: observeApplication() is refused
    bool refusesTermination = false;  // terminateApplication() is answered but the process stays
};

struct SimWindow {
    ProcessId pid = 0;
    std::string title;
    // Window-list name when it differs from the title.
    std::optional<std::string> listName;
    Rect frame; // AX space
    int layer = 0;
    // Window-list number; empty gives the window id (an explicit 0 is a window without one).
    std::optional<std::uint32_t> number;
    Size minimumSize;
    std::optional<Size> maximumSize;
    // Resizes land on base + k * increment (each axis with an increment above 0), rounded down.
    Size baseSize;
    Size sizeIncrement;
    bool refusesSize = false;     // writeSize fails and changes nothing
    bool refusesPosition = false; // writePosition fails and changes nothing
    bool frameReadable = true;    // false: position and size reads fail
    bool fullScreen = false;
    bool minimized = false;
    bool onScreen = true;           // false: off the current workspace, not in the window list
    bool listBoundsMissing = false; // the window list gives no usable bounds
    // Zoom button relative to the window's top-left corner; empty when the window has none.
    std::optional<Rect> zoomButtonOffset;
    bool hasCloseButton = true;
    bool closesOnPress = true; // pressing the close button destroys the window
};

struct SimInstalledApplication {
    std::string applicationId;
    std::string location;
    std::string name;
    bool launchSucceeds = true;
    double launchDuration = 0.2; // virtual seconds until the completion runs
    ProcessId pidOnLaunch = 0;   // 0: the next free pid
    ActivationPolicy policy = ActivationPolicy::regular;
    // Windows opened by a successful launch (pid is filled in).
    std::vector<SimWindow> windowsOnLaunch;
};

struct SimDockItem {
    ProcessId ownerPid = 0; // the Dock's pid
    Rect hitArea;           // AX space
    DockItemInfo info;
};

struct SimStatusItem {
    StatusItemId id = 0;
    double length = 0;
    std::string title;
    std::string symbolName;
    std::string accessibilityDescription;
    std::string toolTip;
    bool appearsDisabled = false;
    bool hasAction = false;
};

// What kind of port a recorded call went to.
enum class SimCallKind {
    trust,
    accessibilityRead,   // focused window, windows, every read*, hit tests and element reads
    accessibilityWrite,  // every write*
    accessibilityAction, // close button, element actions
    accessibilityObservation,
    windowList,
    screens,
    workspace,
    input,
    hotKeys,
    statusItems,
    system,
};

struct SimCall {
    SimCallKind kind = SimCallKind::trust;
    std::string operation; // the port method's name, e.g. "writePosition"
    ProcessId pid = 0;
    std::uint64_t window = 0; // window id (or element / item id), 0 when none
    std::string arguments;    // values passed, e.g. "(8, 33)"
    bool succeeded = false;
    // "writePosition 412/7 (8, 33) ok"
    std::string describe() const;
};

class SimDesktop final : public AccessibilityPort,
                         public WindowListPort,
                         public ScreenPort,
                         public WorkspacePort,
                         public InputPort,
                         public HotKeyPort,
                         public StatusItemPort,
                         public SystemPort {
public:
    explicit SimDesktop(MainLoop& loop);
    ~SimDesktop() override;
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    Desktop desktop();
    MainLoop& loop() { return loop_; }

    // ===== Control interface: the scene =====
    void addDisplay(SimDisplay display);
    void setDisplays(std::vector<SimDisplay> displays);
    // A 1440 x 900 primary display with a 25-point top bar: visible frame (0, 25, 1440, 875).
    void addStandardDisplay(std::uint32_t number = 1, std::string name = "Built-in Display");

    void addApplication(SimApplication app);
    SimApplication* application(ProcessId pid);
    // Adds the window in front of every other one and returns its handle.
    WindowRef addWindow(SimWindow window);
    SimWindow* window(WindowRef ref);
    SimWindow* window(std::uint64_t id);
    // Ids front to back (every window, listed or not).
    std::vector<std::uint64_t> zOrder() const;
    void raiseWindow(WindowRef ref);
    // The window disappears (posts uiElementDestroyed).
    void destroyWindow(WindowRef ref);
    // Silently sets the frontmost application (none with 0).
    void setFrontmost(ProcessId pid);
    // As if the user switched applications: frontmost, raised, notifications posted.
    void userActivate(ProcessId pid);
    // The process ends: windows gone, marked terminated, notifications posted.
    void terminateProcess(ProcessId pid);

    void addInstalledApplication(SimInstalledApplication app);
    void setOwnApplication(ProcessId pid, std::optional<std::string> applicationId);

    void addDockItem(SimDockItem item);
    // Processes the desktop marks as drawing its dock (none by default).
    void setDockProcesses(std::vector<ProcessId> pids) { dockProcesses_ = std::move(pids); }

    void setTrusted(bool trusted);
    // A prompt grants trust (as if the user agreed at once).
    void setGrantsTrustOnPrompt(bool grants);
    int trustPromptCount() const { return trustPrompts_; }

    void setWindowListAvailable(bool available);
    // Writes post windowMoved / windowResized (default true).
    void setPostsFrameNotifications(bool posts);

    // ===== Control interface: input and notifications (delivered synchronously) =====
    // Moves the pointer, updates the buttons and delivers to the monitors of that scope.
    void injectMouse(MouseEventType type, Point locationAX, MonitorScope scope = MonitorScope::global);
    void setPointer(Point locationAX) { pointer_ = locationAX; }
    void setPressedButtons(std::uint32_t buttons) { buttons_ = buttons; }
    // Delivers a right-button event to the enabled taps; true when one swallowed it.
    bool injectRightMouse(TapEventType type, Point locationAX, std::uint64_t flags = 0);
    // The system turns every tap off and tells each handler (timeout or user input).
    void disableTapsBySystem(TapEventType reason = TapEventType::tapDisabledByTimeout);
    bool isTapEnabled(RightMouseTapId id) const;
    std::size_t installedTapCount() const { return taps_.size(); }
    // Runs the handler of a registered combination; false when none is registered.
    bool injectHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers);
    // Registering this combination will be refused.
    void refuseHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers);
    std::size_t registeredHotKeyCount() const { return hotKeys_.size(); }
    // Delivers a notification to the observers of the application (and of the window, if given).
    void injectAccessibilityNotification(ProcessId pid, std::optional<WindowRef> window,
                                         AccessibilityNotification name);
    void injectWorkspaceNotification(WorkspaceEvent event, std::optional<ProcessId> pid = std::nullopt);
    // Runs a status item's action; false when it has none.
    bool clickStatusItem(StatusItemId id);
    // A compositor starts or stops (one runs at first); the observers hear of a change at once.
    void setCompositingActive(bool active);
    std::size_t mouseMonitorCount() const { return mouseMonitors_.size(); }
    std::size_t accessibilityObservationCount() const { return axObservations_.size(); }
    std::size_t workspaceObserverCount() const { return workspaceObservers_.size(); }
    std::size_t compositingObserverCount() const { return compositingObservers_.size(); }

    // ===== Control interface: read back =====
    const std::vector<SimCall>& calls() const { return calls_; }
    std::vector<SimCall> calls(SimCallKind kind) const;
    // describe() of every call of that kind, in order.
    std::vector<std::string> describeCalls(SimCallKind kind) const;
    void clearCalls();
    std::size_t accessibilityReads() const;
    std::size_t accessibilityWrites() const;
    std::vector<SimStatusItem> statusItems() const;
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    const std::vector<std::string>& revealedFiles() const { return revealedFiles_; }
    void setStatusAreaAvailable(bool available) { statusAreaAvailable_ = available; }

    // ===== AccessibilityPort =====
    bool isProcessTrusted(bool prompt) override;
    std::optional<WindowRef> focusedWindow(ProcessId pid) override;
    std::optional<std::vector<WindowRef>> windows(ProcessId pid) override;
    std::optional<Point> readPosition(WindowRef window) override;
    std::optional<Size> readSize(WindowRef window) override;
    std::optional<std::string> readTitle(WindowRef window) override;
    std::optional<bool> readFullScreen(WindowRef window) override;
    std::optional<bool> readMinimized(WindowRef window) override;
    std::optional<Rect> readZoomButtonFrame(WindowRef window) override;
    std::optional<bool> readEnhancedUserInterface(ProcessId pid) override;
    bool writePosition(WindowRef window, Point positionAX) override;
    bool writeSize(WindowRef window, Size size) override;
    bool writeMinimized(WindowRef window, bool minimized) override;
    bool writeEnhancedUserInterface(ProcessId pid, bool enabled) override;
    bool pressCloseButton(WindowRef window) override;
    std::optional<ElementRef> elementAtPosition(Point pointAX) override;
    std::optional<ProcessId> elementProcess(ElementRef element) override;
    std::optional<DockItemInfo> readDockItem(ElementRef element) override;
    bool performAction(ElementRef element, ElementAction action) override;
    std::optional<AccessibilityObservationId>
    observeApplication(ProcessId pid, std::span<const AccessibilityNotification> names,
                       AccessibilityNotificationHandler handler) override;
    std::optional<AccessibilityObservationId>
    observeWindow(WindowRef window, std::span<const AccessibilityNotification> names,
                  AccessibilityNotificationHandler handler) override;
    void removeObservation(AccessibilityObservationId id) override;

    // ===== WindowListPort =====
    std::optional<std::vector<WindowListEntry>> onScreenWindows() override;

    // ===== ScreenPort =====
    std::vector<ScreenInfo> screens() override;
    bool compositingActive() override { return compositingActive_; }
    Subscription onCompositingChange(std::function<void(bool active)> handler) override;

    // ===== WorkspacePort =====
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
    WorkspaceObserverId addObserver(WorkspaceEvent event, WorkspaceNotificationHandler handler) override;
    void removeObserver(WorkspaceObserverId id) override;

    // ===== InputPort =====
    std::optional<MouseMonitorId> addMouseMonitor(MonitorScope scope, MouseEventMask mask,
                                                  MouseHandler handler) override;
    void removeMouseMonitor(MouseMonitorId id) override;
    Point pointerLocation() override;
    std::uint32_t pressedMouseButtons() override;
    std::optional<RightMouseTapId> installRightMouseTap(TapHandler handler) override;
    bool setRightMouseTapEnabled(RightMouseTapId id, bool enabled) override;
    void removeRightMouseTap(RightMouseTapId id) override;

    // ===== HotKeyPort =====
    std::optional<HotKeyRegistrationId> registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers,
                                                       PressedHandler onPressed) override;
    void unregisterHotKey(HotKeyRegistrationId id) override;

    // ===== StatusItemPort =====
    std::optional<StatusItemId> createStatusItem(double length) override;
    void removeStatusItem(StatusItemId id) override;
    bool setLength(StatusItemId id, double length) override;
    bool setTitle(StatusItemId id, const std::string& title) override;
    bool setImage(StatusItemId id, const std::string& symbolName,
                  const std::string& accessibilityDescription) override;
    bool setToolTip(StatusItemId id, const std::string& toolTip) override;
    bool setAppearsDisabled(StatusItemId id, bool disabled) override;
    bool setAction(StatusItemId id, Action action) override;

    // ===== SystemPort =====
    bool openURL(std::string_view url) override;
    bool revealFile(std::string_view path) override;

private:
    struct WindowState {
        std::uint64_t id;
        SimWindow window;
    };
    struct AxObservation {
        ProcessId pid;
        std::optional<std::uint64_t> windowId; // empty: the whole application
        std::vector<AccessibilityNotification> names;
        std::shared_ptr<AccessibilityNotificationHandler> handler;
    };
    struct WorkspaceObserver {
        WorkspaceEvent event;
        std::shared_ptr<WorkspaceNotificationHandler> handler;
    };
    struct MouseMonitor {
        MonitorScope scope;
        MouseEventMask mask;
        std::shared_ptr<MouseHandler> handler;
    };
    struct Tap {
        bool enabled;
        std::shared_ptr<TapHandler> handler;
    };
    struct HotKey {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        std::shared_ptr<PressedHandler> handler;
    };
    struct StatusItemState {
        SimStatusItem item;
        std::shared_ptr<Action> action;
    };

    bool record(SimCallKind kind, std::string_view op, ProcessId pid, std::uint64_t target,
                std::string arguments, bool ok);
    WindowState* live(WindowRef ref);
    const SimApplication* liveApp(ProcessId pid) const;
    std::optional<std::uint64_t> focusedWindowId(ProcessId pid) const;
    RunningApplicationInfo info(const SimApplication& app) const;
    void raiseApplicationWindows(ProcessId pid);
    void removeWindowsOf(ProcessId pid);
    void activate(ProcessId pid);
    void hide(ProcessId pid);
    void endProcess(ProcessId pid);
    // Posts `name` to the observers of the window and of its application.
    void postAccessibility(ProcessId pid, std::optional<std::uint64_t> windowId,
                           AccessibilityNotification name);
    void postWorkspace(WorkspaceEvent event, std::optional<ProcessId> pid);
    void deliverAccessibility(ProcessId pid, std::optional<std::uint64_t> windowId,
                              AccessibilityNotification name);
    void deliverWorkspace(WorkspaceEvent event, std::optional<ProcessId> pid);

    MainLoop& loop_;
    std::vector<SimDisplay> displays_;
    std::vector<SimApplication> apps_; // system order
    std::vector<WindowState> windows_; // front to back
    std::vector<SimInstalledApplication> installed_;
    std::vector<std::pair<std::uint64_t, SimDockItem>> dockItems_;
    std::vector<ProcessId> dockProcesses_;
    std::optional<ProcessId> frontmost_;
    ProcessId ownPid_ = 1;
    std::optional<std::string> ownApplicationId_;
    bool trusted_ = true;
    bool grantsOnPrompt_ = false;
    int trustPrompts_ = 0;
    bool windowListAvailable_ = true;
    bool postsFrameNotifications_ = true;
    bool statusAreaAvailable_ = true;
    Point pointer_;
    std::uint32_t buttons_ = 0;
    bool compositingActive_ = true;
    CallbackList<bool> compositingObservers_;

    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, AxObservation> axObservations_;
    std::map<std::uint64_t, WorkspaceObserver> workspaceObservers_;
    std::map<std::uint64_t, MouseMonitor> mouseMonitors_;
    std::map<std::uint64_t, Tap> taps_;
    std::map<HotKeyRegistrationId, HotKey> hotKeys_;
    HotKeyRegistrationId nextHotKeyId_ = 1;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> refusedHotKeys_;
    std::map<std::uint64_t, StatusItemState> statusItems_;
    std::vector<std::string> openedURLs_;
    std::vector<std::string> revealedFiles_;
    std::vector<SimCall> calls_;
    Lifetime lifetime_; // last: dies first
};

} // namespace platform::sim
