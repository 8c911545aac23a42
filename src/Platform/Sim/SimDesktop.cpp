/*
 * Simulates a desktop in memory: a scene of displays, applications, windows, dock items, taps, hot
 * keys and status items that tests build up, and the port interfaces (accessibility, window list,
 * screens, workspace, input, hot keys, status items, system) answered from that scene. Each port
 * call appends a SimCall to calls_, failures included, so tests can read back what was asked and
 * in what order. windows_ holds the z-order front to back, so index 0 is the frontmost window.
 * Changes made through ports post their notifications to the main loop through lifetime_.guard,
 * while the inject methods deliver at once. Handlers are held by shared_ptr and snapshotted before
 * delivery, so a handler may add or remove registrations while others are being called.
 */
#include "Platform/Sim/SimDesktop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace platform::sim {

namespace {

// Whole finite values below 1e15 print without decimals, e.g. 1440 gives "1440"; fractional, huge
// or non-finite values fall back to %g, e.g. 2.5 gives "2.5". These strings become the arguments
// of recorded calls.
std::string num(double v) {
    char buf[64];
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// e.g. {10, 25.5} gives "(10, 25.5)".
std::string text(Point p) {
    return "(" + num(p.x) + ", " + num(p.y) + ")";
}
// e.g. {800, 600} gives "(800 x 600)".
std::string text(Size s) {
    return "(" + num(s.width) + " x " + num(s.height) + ")";
}
std::string text(bool b) {
    return b ? "true" : "false";
}

// Snaps the request down to base plus a whole number of increments, then caps it at the maximum
// and finally raises it to the minimum, so the minimum wins when the two conflict. Example:
// requested 812, base 5, increment 20 gives 5 + floor(807 / 20) * 20 = 805; a maximum of 700 then
// gives 700. Requests at or below base, or an increment of 0, are not snapped.
double snapAxis(double requested, double minimum, std::optional<double> maximum, double base,
                double increment) {
    double v = requested;
    if (increment > 0 && v > base) v = base + std::floor((v - base) / increment) * increment;
    if (maximum) v = std::min(v, *maximum);
    return std::max(v, minimum);
}

// Copies out the handler pointers of matching entries before any handler runs, so handlers can
// change the map without breaking the loop. An entry removed during delivery leaves only the
// snapshot's copy, so callers skip any pointer whose use_count is 1.
template <class Map, class Handler>
std::vector<std::shared_ptr<Handler>> handlersOf(const Map& map, auto&& keep) {
    std::vector<std::shared_ptr<Handler>> out;
    for (const auto& [id, entry] : map)
        if (keep(entry)) out.push_back(entry.handler);
    return out;
}

} // namespace

// Example: operation "writeSize", pid 42, window 7, arguments "(800 x 600)", succeeded gives
// "writeSize 42/7 (800 x 600) ok". Both ids 0 omit the ids entirely; pid 0 with a window 7 gives
// "0/7".
std::string SimCall::describe() const {
    std::string s = operation;
    if (pid != 0 || window != 0) {
        s += ' ';
        s += std::to_string(pid);
        if (window != 0) s += '/' + std::to_string(window);
    }
    if (!arguments.empty()) s += ' ' + arguments;
    s += succeeded ? " ok" : " fail";
    return s;
}

SimDesktop::SimDesktop(MainLoop& loop) : loop_(loop) {}

SimDesktop::~SimDesktop() = default;

// The same object fills each of the eight port slots, so every port reads and changes one shared
// scene.
Desktop SimDesktop::desktop() {
    return Desktop{loop_, *this, *this, *this, *this, *this, *this, *this, *this};
}

// ===== scene =====

void SimDesktop::addDisplay(SimDisplay display) {
    // Order matters: screens() reports displays in this order, and the port contract treats the
    // first as primary.
    displays_.push_back(std::move(display));
}

void SimDesktop::setDisplays(std::vector<SimDisplay> displays) {
    // Replaces the list silently; no compositing or screen observer is told.
    displays_ = std::move(displays);
}

void SimDesktop::addStandardDisplay(std::uint32_t number, std::string name) {
    // A 1440 x 900 screen at the origin whose visible frame starts at y 25, so the top 25 points
    // are reserved in AX space.
    addDisplay({{0, 0, 1440, 900}, {0, 25, 1440, 875}, number, std::move(name)});
}

void SimDesktop::addApplication(SimApplication app) {
    // Any application with the same pid is replaced, which keeps pids unique in apps_; its windows
    // stay. Pointers from application() taken earlier may dangle afterwards.
    std::erase_if(apps_, [&](const SimApplication& a) { return a.pid == app.pid; });
    apps_.push_back(std::move(app));
}

// Finds terminated applications too, unlike liveApp.
SimApplication* SimDesktop::application(ProcessId pid) {
    for (auto& a : apps_)
        if (a.pid == pid) return &a;
    return nullptr;
}

// The id comes from nextId_, a counter shared with observations, dock items, taps and status
// items, so ids never collide across kinds. A window without a number takes its id as number. The
// window goes in front of all others and no notification is posted.
WindowRef SimDesktop::addWindow(SimWindow window) {
    auto id = nextId_++;
    if (!window.number) window.number = static_cast<std::uint32_t>(id);
    ProcessId pid = window.pid;
    windows_.insert(windows_.begin(), WindowState{id, std::move(window)});
    return {pid, id};
}

SimWindow* SimDesktop::window(WindowRef ref) {
    auto* w = window(ref.id);
    // A ref whose id exists but whose pid differs yields null.
    return w && w->pid == ref.pid ? w : nullptr;
}

// Matches by id only, ignoring pid and whether the owner still runs.
SimWindow* SimDesktop::window(std::uint64_t id) {
    for (auto& w : windows_)
        if (w.id == id) return &w.window;
    return nullptr;
}

std::vector<std::uint64_t> SimDesktop::zOrder() const {
    std::vector<std::uint64_t> ids;
    for (const auto& w : windows_)
        ids.push_back(w.id);
    return ids;
}

// Rotating moves the window to index 0 while the others keep their relative order; an unknown id
// does nothing and the ref's pid is not checked.
void SimDesktop::raiseWindow(WindowRef ref) {
    auto it =
        std::find_if(windows_.begin(), windows_.end(), [&](const WindowState& w) { return w.id == ref.id; });
    if (it != windows_.end()) std::rotate(windows_.begin(), it, it + 1);
}

// The destroyed notification is posted with the window's own pid and reaches observers only when
// the loop runs it, after this call returns.
void SimDesktop::destroyWindow(WindowRef ref) {
    auto it =
        std::find_if(windows_.begin(), windows_.end(), [&](const WindowState& w) { return w.id == ref.id; });
    if (it == windows_.end()) return;
    ProcessId pid = it->window.pid;
    windows_.erase(it);
    postAccessibility(pid, ref.id, AccessibilityNotification::uiElementDestroyed);
}

// Pid 0 clears the frontmost application. Unlike activate, this raises nothing and posts no
// notification.
void SimDesktop::setFrontmost(ProcessId pid) {
    if (pid == 0)
        frontmost_.reset();
    else
        frontmost_ = pid;
}

// Same scene change as activateApplication, but no call is recorded, so it reads as a user action
// rather than a port call.
void SimDesktop::userActivate(ProcessId pid) {
    activate(pid);
}

// Ends the process at once, ignoring refusesTermination and recording no call.
void SimDesktop::terminateProcess(ProcessId pid) {
    endProcess(pid);
}

void SimDesktop::addInstalledApplication(SimInstalledApplication app) {
    installed_.push_back(std::move(app));
}

// These are the values returned by ownProcessId and ownApplicationId.
void SimDesktop::setOwnApplication(ProcessId pid, std::optional<std::string> applicationId) {
    ownPid_ = pid;
    ownApplicationId_ = std::move(applicationId);
}

void SimDesktop::addDockItem(SimDockItem item) {
    // The id given here is the one ElementRef values carry for this dock item.
    dockItems_.emplace_back(nextId_++, std::move(item));
}

// trusted_ decides what isProcessTrusted answers and whether installRightMouseTap succeeds.
void SimDesktop::setTrusted(bool trusted) {
    trusted_ = trusted;
}
// When set, a prompting isProcessTrusted call makes the process trusted.
void SimDesktop::setGrantsTrustOnPrompt(bool grants) {
    grantsOnPrompt_ = grants;
}
// When false, onScreenWindows fails.
void SimDesktop::setWindowListAvailable(bool available) {
    windowListAvailable_ = available;
}
// When false, position and size writes change the frame without posting windowMoved or
// windowResized; minimizing still notifies.
void SimDesktop::setPostsFrameNotifications(bool posts) {
    postsFrameNotifications_ = posts;
}

// ===== injection =====

void SimDesktop::injectMouse(MouseEventType type, Point locationAX, MonitorScope scope) {
    // Pointer and button state are updated before delivery so handlers reading pointerLocation or
    // pressedMouseButtons see the event's state. A drag also sets the left bit in case no down was
    // injected. Only monitors of the same scope whose mask includes this type are called,
    // synchronously.
    pointer_ = locationAX;
    if (type == MouseEventType::leftMouseDown || type == MouseEventType::leftMouseDragged)
        buttons_ |= mouseButton::left;
    if (type == MouseEventType::leftMouseUp) buttons_ &= ~mouseButton::left;
    auto targets =
        handlersOf<decltype(mouseMonitors_), MouseHandler>(mouseMonitors_, [&](const MouseMonitor& m) {
            return m.scope == scope && (m.mask & maskOf(type)) != 0;
        });
    MouseEvent event{type, locationAX};
    for (auto& h : targets)
        if (h.use_count() > 1) (*h)(event); // still registered
}

// Calls enabled taps in turn until one returns true; that consumes the event and the rest are not
// called. The return value tells whether any tap consumed it.
bool SimDesktop::injectRightMouse(TapEventType type, Point locationAX, std::uint64_t flags) {
    pointer_ = locationAX;
    if (type == TapEventType::rightMouseDown) buttons_ |= mouseButton::right;
    if (type == TapEventType::rightMouseUp) buttons_ &= ~mouseButton::right;
    auto targets = handlersOf<decltype(taps_), TapHandler>(taps_, [](const Tap& t) { return t.enabled; });
    TapEvent event{type, locationAX, flags};
    for (auto& h : targets)
        if (h.use_count() > 1 && (*h)(event)) return true;
    return false;
}

// Every enabled tap is disabled first and then told, with an event of type reason at the current
// pointer and flags 0, so a handler can re-enable its tap through setRightMouseTapEnabled. Taps
// already disabled are not told.
void SimDesktop::disableTapsBySystem(TapEventType reason) {
    std::vector<std::shared_ptr<TapHandler>> targets;
    for (auto& [id, tap] : taps_) {
        if (!tap.enabled) continue;
        tap.enabled = false;
        targets.push_back(tap.handler);
    }
    TapEvent event{reason, pointer_, 0};
    for (auto& h : targets)
        if (h.use_count() > 1) (*h)(event);
}

// Unknown ids also read as disabled.
bool SimDesktop::isTapEnabled(RightMouseTapId id) const {
    auto it = taps_.find(id);
    return it != taps_.end() && it->second.enabled;
}

// registerHotKey allows one owner per combination, so at most one entry matches. The handler is
// copied to a local first so it stays alive if it unregisters itself. An unmatched press returns
// false and nothing is recorded.
bool SimDesktop::injectHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers) {
    for (auto& [id, key] : hotKeys_) {
        if (key.keyCode != keyCode || key.modifiers != carbonModifiers) continue;
        auto handler = key.handler;
        (*handler)();
        return true;
    }
    return false;
}

// Later registerHotKey calls for this combination fail; a registration already held is left in
// place.
void SimDesktop::refuseHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers) {
    refusedHotKeys_.emplace_back(keyCode, carbonModifiers);
}

// Delivered synchronously. Without a window, only application-wide observations for the pid match,
// since window observations require their own window id.
void SimDesktop::injectAccessibilityNotification(ProcessId pid, std::optional<WindowRef> window,
                                                 AccessibilityNotification name) {
    deliverAccessibility(pid, window ? std::optional(window->id) : std::nullopt, name);
}

// Delivered synchronously, with the application info filled in when pid names a known application.
void SimDesktop::injectWorkspaceNotification(WorkspaceEvent event, std::optional<ProcessId> pid) {
    deliverWorkspace(event, pid);
}

// False for an unknown item or one without an action. The action is copied first so it survives
// removing its own item.
bool SimDesktop::clickStatusItem(StatusItemId id) {
    auto it = statusItems_.find(id);
    if (it == statusItems_.end() || !it->second.action) return false;
    auto action = it->second.action;
    (*action)();
    return true;
}

// ===== read back =====

std::vector<SimCall> SimDesktop::calls(SimCallKind kind) const {
    std::vector<SimCall> out;
    for (const auto& c : calls_)
        if (c.kind == kind) out.push_back(c);
    return out;
}

std::vector<std::string> SimDesktop::describeCalls(SimCallKind kind) const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.kind == kind) out.push_back(c.describe());
    return out;
}

// Counters such as accessibilityReads start again from zero; trustPrompts_ is not reset.
void SimDesktop::clearCalls() {
    calls_.clear();
}

// Counts failed reads as well as successful ones.
std::size_t SimDesktop::accessibilityReads() const {
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [](const SimCall& c) {
        return c.kind == SimCallKind::accessibilityRead;
    }));
}

std::size_t SimDesktop::accessibilityWrites() const {
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [](const SimCall& c) {
        return c.kind == SimCallKind::accessibilityWrite;
    }));
}

std::vector<SimStatusItem> SimDesktop::statusItems() const {
    std::vector<SimStatusItem> out;
    for (const auto& [id, s] : statusItems_)
        out.push_back(s.item);
    return out;
}

// ===== internals =====

bool SimDesktop::record(SimCallKind kind, std::string_view op, ProcessId pid, std::uint64_t target,
                        std::string arguments, bool ok) {
    calls_.push_back({kind, std::string(op), pid, target, std::move(arguments), ok});
    return ok;
}

// Pids are unique in apps_ because addApplication replaces duplicates, so the first match is the
// only one.
const SimApplication* SimDesktop::liveApp(ProcessId pid) const {
    for (const auto& a : apps_)
        if (a.pid == pid && !a.terminated) return &a;
    return nullptr;
}

// A window counts as live only while its owner runs and the pid matches; hidden and minimized
// windows still count.
SimDesktop::WindowState* SimDesktop::live(WindowRef ref) {
    if (!liveApp(ref.pid)) return nullptr;
    for (auto& w : windows_)
        if (w.id == ref.id && w.window.pid == ref.pid) return &w;
    return nullptr;
}

// Null when the application is not live or does not report focus. An application that names a
// focused window gets that window only if it still exists and belongs to pid, with no fallback;
// otherwise the frontmost non-minimized window of pid in z-order is used.
std::optional<std::uint64_t> SimDesktop::focusedWindowId(ProcessId pid) const {
    const auto* app = liveApp(pid);
    if (!app || !app->reportsFocusedWindow) return std::nullopt;
    if (app->focusedWindowId) {
        for (const auto& w : windows_)
            if (w.id == *app->focusedWindowId && w.window.pid == pid) return w.id;
        return std::nullopt;
    }
    for (const auto& w : windows_)
        if (w.window.pid == pid && !w.window.minimized) return w.id;
    return std::nullopt;
}

RunningApplicationInfo SimDesktop::info(const SimApplication& app) const {
    return {app.pid,    app.applicationId, app.name,           app.policy,
            app.hidden, app.terminated,    app.bundleLocation, app.iconName};
}

// Moves all of pid's windows to the front, keeping order within both groups, e.g. [A1, B1, A2, B2]
// for A gives [A1, A2, B1, B2].
void SimDesktop::raiseApplicationWindows(ProcessId pid) {
    std::stable_partition(windows_.begin(), windows_.end(),
                          [&](const WindowState& w) { return w.window.pid == pid; });
}

// Unknown and terminated applications are ignored. The application is unhidden and its windows
// raised even when it is already frontmost. Deactivation of a different previous application and
// activation are posted only when the frontmost application changes; when they run, frontmost_
// already holds pid.
void SimDesktop::activate(ProcessId pid) {
    auto* app = application(pid);
    if (!app || app->terminated) return;
    auto previous = frontmost_;
    frontmost_ = pid;
    app->hidden = false;
    raiseApplicationWindows(pid);
    if (previous && *previous != pid) {
        postWorkspace(WorkspaceEvent::didDeactivateApplication, *previous);
        postAccessibility(*previous, std::nullopt, AccessibilityNotification::applicationDeactivated);
    }
    if (!previous || *previous != pid) postWorkspace(WorkspaceEvent::didActivateApplication, pid);
}

// Already hidden applications are left alone. When pid was frontmost, the new frontmost is the
// owner of the first window in z-order that belongs to another live, visible application and is
// not minimized; none leaves no frontmost, and no activation is posted for it.
void SimDesktop::hide(ProcessId pid) {
    auto* app = application(pid);
    if (!app || app->terminated || app->hidden) return;
    app->hidden = true;
    if (frontmost_ == pid) {
        frontmost_.reset();
        for (const auto& w : windows_) {
            const auto* other = liveApp(w.window.pid);
            if (other && !other->hidden && other->pid != pid && !w.window.minimized) {
                frontmost_ = other->pid;
                break;
            }
        }
    }
    postWorkspace(WorkspaceEvent::didHideApplication, pid);
    postAccessibility(pid, std::nullopt, AccessibilityNotification::applicationHidden);
}

// Ids are collected before erasing so one destroyed notification can be posted per window, in
// front-to-back order.
void SimDesktop::removeWindowsOf(ProcessId pid) {
    std::vector<std::uint64_t> gone;
    for (const auto& w : windows_)
        if (w.window.pid == pid) gone.push_back(w.id);
    std::erase_if(windows_, [&](const WindowState& w) { return w.window.pid == pid; });
    for (auto id : gone)
        postAccessibility(pid, id, AccessibilityNotification::uiElementDestroyed);
}

// Windows go first, posting their destroyed notifications, then the application is marked
// terminated but stays in apps_; calling again does nothing. No workspace termination event is
// posted here.
void SimDesktop::endProcess(ProcessId pid) {
    auto* app = application(pid);
    if (!app || app->terminated) return;
    removeWindowsOf(pid);
    app->terminated = true;
    if (frontmost_ == pid) frontmost_.reset();
}

void SimDesktop::postAccessibility(ProcessId pid, std::optional<std::uint64_t> windowId,
                                   AccessibilityNotification name) {
    // Queued on the loop, so observers hear of a change only after the current call returns.
    loop_.post(lifetime_.guard([this, pid, windowId, name] { deliverAccessibility(pid, windowId, name); }));
}

void SimDesktop::postWorkspace(WorkspaceEvent event, std::optional<ProcessId> pid) {
    loop_.post(lifetime_.guard([this, event, pid] { deliverWorkspace(event, pid); }));
}

void SimDesktop::deliverAccessibility(ProcessId pid, std::optional<std::uint64_t> windowId,
                                      AccessibilityNotification name) {
    auto targets = handlersOf<decltype(axObservations_), AccessibilityNotificationHandler>(
        axObservations_, [&](const AxObservation& o) {
            if (o.pid != pid) return false;
            if (o.windowId && o.windowId != windowId) return false;
            return std::find(o.names.begin(), o.names.end(), name) != o.names.end();
        });
    for (auto& h : targets)
        if (h.use_count() > 1) (*h)(name);
}

// The scan covers terminated applications too, so termination-time events can still carry the
// application's info; an unknown pid leaves application empty. Observers match on the event
// exactly.
void SimDesktop::deliverWorkspace(WorkspaceEvent event, std::optional<ProcessId> pid) {
    WorkspaceNotification note{event, std::nullopt};
    if (pid)
        for (const auto& a : apps_)
            if (a.pid == *pid) note.application = info(a);
    auto targets = handlersOf<decltype(workspaceObservers_), WorkspaceNotificationHandler>(
        workspaceObservers_, [&](const WorkspaceObserver& o) { return o.event == event; });
    for (auto& h : targets)
        if (h.use_count() > 1) (*h)(note);
}

// ===== AccessibilityPort =====

bool SimDesktop::isProcessTrusted(bool prompt) {
    // Only a prompting call while untrusted counts a prompt and may grant trust; a plain query
    // never changes trust. The recorded ok is the trust answer itself.
    if (prompt && !trusted_) {
        ++trustPrompts_;
        if (grantsOnPrompt_) trusted_ = true;
    }
    return record(SimCallKind::trust, "isProcessTrusted", 0, 0, prompt ? "prompt" : "", trusted_);
}

// The recorded target is the focused window id, or 0 when there is none.
std::optional<WindowRef> SimDesktop::focusedWindow(ProcessId pid) {
    auto id = focusedWindowId(pid);
    record(SimCallKind::accessibilityRead, "focusedWindow", pid, id.value_or(0), "", id.has_value());
    if (!id) return std::nullopt;
    return WindowRef{pid, *id};
}

// Null when the application is not live or does not report windows, which differs from an empty
// list for an application with none. The list is front to back and includes minimized windows.
std::optional<std::vector<WindowRef>> SimDesktop::windows(ProcessId pid) {
    const auto* app = liveApp(pid);
    if (!app || !app->reportsWindows) {
        record(SimCallKind::accessibilityRead, "windows", pid, 0, "", false);
        return std::nullopt;
    }
    std::vector<WindowRef> out;
    for (const auto& w : windows_)
        if (w.window.pid == pid) out.push_back({pid, w.id});
    record(SimCallKind::accessibilityRead, "windows", pid, 0, std::to_string(out.size()), true);
    return out;
}

// Position and size also fail when frameReadable is false; title, full screen and minimized reads
// ignore that flag.
std::optional<Point> SimDesktop::readPosition(WindowRef ref) {
    auto* w = live(ref);
    if (!w || !w->window.frameReadable) {
        record(SimCallKind::accessibilityRead, "readPosition", ref.pid, ref.id, "", false);
        return std::nullopt;
    }
    auto p = w->window.frame.origin();
    record(SimCallKind::accessibilityRead, "readPosition", ref.pid, ref.id, text(p), true);
    return p;
}

std::optional<Size> SimDesktop::readSize(WindowRef ref) {
    auto* w = live(ref);
    if (!w || !w->window.frameReadable) {
        record(SimCallKind::accessibilityRead, "readSize", ref.pid, ref.id, "", false);
        return std::nullopt;
    }
    auto s = w->window.frame.size();
    record(SimCallKind::accessibilityRead, "readSize", ref.pid, ref.id, text(s), true);
    return s;
}

std::optional<std::string> SimDesktop::readTitle(WindowRef ref) {
    auto* w = live(ref);
    record(SimCallKind::accessibilityRead, "readTitle", ref.pid, ref.id, "", w != nullptr);
    if (!w) return std::nullopt;
    return w->window.title;
}

std::optional<bool> SimDesktop::readFullScreen(WindowRef ref) {
    auto* w = live(ref);
    record(SimCallKind::accessibilityRead, "readFullScreen", ref.pid, ref.id, "", w != nullptr);
    if (!w) return std::nullopt;
    return w->window.fullScreen;
}

std::optional<bool> SimDesktop::readMinimized(WindowRef ref) {
    auto* w = live(ref);
    record(SimCallKind::accessibilityRead, "readMinimized", ref.pid, ref.id, "", w != nullptr);
    if (!w) return std::nullopt;
    return w->window.minimized;
}

// The offset is relative to the window origin, e.g. a frame at (100, 50) with offset {8, 4, 14,
// 14} gives {108, 54, 14, 14}.
std::optional<Rect> SimDesktop::readZoomButtonFrame(WindowRef ref) {
    auto* w = live(ref);
    bool ok = w && w->window.zoomButtonOffset;
    record(SimCallKind::accessibilityRead, "readZoomButtonFrame", ref.pid, ref.id, "", ok);
    if (!ok) return std::nullopt;
    auto z = *w->window.zoomButtonOffset;
    return Rect{w->window.frame.x + z.x, w->window.frame.y + z.y, z.width, z.height};
}

std::optional<bool> SimDesktop::readEnhancedUserInterface(ProcessId pid) {
    const auto* app = liveApp(pid);
    // Null both for a non-live application and for one that reports no value; the latter also
    // makes writeEnhancedUserInterface fail.
    std::optional<bool> value = app ? app->enhancedUserInterface : std::nullopt;
    record(SimCallKind::accessibilityRead, "readEnhancedUserInterface", pid, 0, value ? text(*value) : "",
           value.has_value());
    return value;
}

// Non-finite coordinates and windows that refuse moves fail, leaving the frame as it was, and the
// attempt is still recorded. Writing the current origin succeeds without posting windowMoved.
bool SimDesktop::writePosition(WindowRef ref, Point positionAX) {
    auto* w = live(ref);
    bool ok = w && !w->window.refusesPosition && std::isfinite(positionAX.x) && std::isfinite(positionAX.y);
    record(SimCallKind::accessibilityWrite, "writePosition", ref.pid, ref.id, text(positionAX), ok);
    if (!ok) return false;
    auto& frame = w->window.frame;
    bool moved = frame.origin() != positionAX;
    frame.x = positionAX.x;
    frame.y = positionAX.y;
    if (moved && postsFrameNotifications_)
        postAccessibility(ref.pid, ref.id, AccessibilityNotification::windowMoved);
    return true;
}

// Each axis goes through snapAxis against the window's limits, so the applied size can differ from
// the request while the call still returns true; callers that need the result must read it back. A
// notification is posted only when the applied size differs from the old one.
bool SimDesktop::writeSize(WindowRef ref, Size size) {
    auto* w = live(ref);
    bool ok = w && !w->window.refusesSize && std::isfinite(size.width) && std::isfinite(size.height);
    record(SimCallKind::accessibilityWrite, "writeSize", ref.pid, ref.id, text(size), ok);
    if (!ok) return false;
    auto& win = w->window;
    Size applied{snapAxis(size.width, win.minimumSize.width,
                          win.maximumSize ? std::optional(win.maximumSize->width) : std::nullopt,
                          win.baseSize.width, win.sizeIncrement.width),
                 snapAxis(size.height, win.minimumSize.height,
                          win.maximumSize ? std::optional(win.maximumSize->height) : std::nullopt,
                          win.baseSize.height, win.sizeIncrement.height)};
    bool resized = win.frame.size() != applied;
    win.frame.width = applied.width;
    win.frame.height = applied.height;
    if (resized && postsFrameNotifications_)
        postAccessibility(ref.pid, ref.id, AccessibilityNotification::windowResized);
    return true;
}

// Notifies only on an actual change, and regardless of postsFrameNotifications_. Frontmost is left
// as it is.
bool SimDesktop::writeMinimized(WindowRef ref, bool minimized) {
    auto* w = live(ref);
    record(SimCallKind::accessibilityWrite, "writeMinimized", ref.pid, ref.id, text(minimized), w != nullptr);
    if (!w) return false;
    if (w->window.minimized != minimized) {
        w->window.minimized = minimized;
        postAccessibility(ref.pid, ref.id,
                          minimized ? AccessibilityNotification::windowMiniaturized
                                    : AccessibilityNotification::windowDeminiaturized);
    }
    return true;
}

// Only applications that already report a value accept a write.
bool SimDesktop::writeEnhancedUserInterface(ProcessId pid, bool enabled) {
    auto* app = application(pid);
    bool ok = app && !app->terminated && app->enhancedUserInterface.has_value();
    record(SimCallKind::accessibilityWrite, "writeEnhancedUserInterface", pid, 0, text(enabled), ok);
    if (ok) app->enhancedUserInterface = enabled;
    return ok;
}

// Success means the button was pressed; the window goes away only when closesOnPress is set, and
// its destroyed notification arrives later through the loop.
bool SimDesktop::pressCloseButton(WindowRef ref) {
    auto* w = live(ref);
    bool ok = w && w->window.hasCloseButton;
    record(SimCallKind::accessibilityAction, "pressCloseButton", ref.pid, ref.id, "", ok);
    if (ok && w->window.closesOnPress) destroyWindow(ref);
    return ok;
}

// Only dock items are hit-tested, in insertion order; an item whose owner no longer runs is
// skipped, so a point over it falls through to the next item.
std::optional<ElementRef> SimDesktop::elementAtPosition(Point pointAX) {
    for (const auto& [id, item] : dockItems_) {
        if (!item.hitArea.contains(pointAX) || !liveApp(item.ownerPid)) continue;
        record(SimCallKind::accessibilityRead, "elementAtPosition", 0, id, text(pointAX), true);
        return ElementRef{id};
    }
    record(SimCallKind::accessibilityRead, "elementAtPosition", 0, 0, text(pointAX), false);
    return std::nullopt;
}

// An existing dock item whose owner has ended fails as if unknown.
std::optional<ProcessId> SimDesktop::elementProcess(ElementRef element) {
    for (const auto& [id, item] : dockItems_) {
        if (id != element.id || !liveApp(item.ownerPid)) continue;
        record(SimCallKind::accessibilityRead, "elementProcess", item.ownerPid, id, "", true);
        return item.ownerPid;
    }
    record(SimCallKind::accessibilityRead, "elementProcess", 0, element.id, "", false);
    return std::nullopt;
}

std::optional<DockItemInfo> SimDesktop::readDockItem(ElementRef element) {
    for (const auto& [id, item] : dockItems_) {
        if (id != element.id || !liveApp(item.ownerPid)) continue;
        record(SimCallKind::accessibilityRead, "readDockItem", item.ownerPid, id, "", true);
        return item.info;
    }
    record(SimCallKind::accessibilityRead, "readDockItem", 0, element.id, "", false);
    return std::nullopt;
}

// Only recorded: success depends on the item existing with a live owner, and the scene is not
// changed.
bool SimDesktop::performAction(ElementRef element, ElementAction action) {
    bool ok = false;
    for (const auto& [id, item] : dockItems_)
        if (id == element.id && liveApp(item.ownerPid)) ok = true;
    record(SimCallKind::accessibilityAction, "performAction", 0, element.id,
           action == ElementAction::showMenu ? "showMenu" : "showExpose", ok);
    return ok;
}

// Fails for a non-live application, one not marked observable, or an empty handler. The names are
// copied; the observation is not removed when the application ends.
std::optional<AccessibilityObservationId>
SimDesktop::observeApplication(ProcessId pid, std::span<const AccessibilityNotification> names,
                               AccessibilityNotificationHandler handler) {
    const auto* app = liveApp(pid);
    bool ok = app && app->observable && handler;
    record(SimCallKind::accessibilityObservation, "observeApplication", pid, 0, std::to_string(names.size()),
           ok);
    if (!ok) return std::nullopt;
    auto id = nextId_++;
    axObservations_.emplace(
        id, AxObservation{pid,
                          std::nullopt,
                          {names.begin(), names.end()},
                          std::make_shared<AccessibilityNotificationHandler>(std::move(handler))});
    return id;
}

// Needs only a live window; the application's observable flag is not checked here.
std::optional<AccessibilityObservationId>
SimDesktop::observeWindow(WindowRef ref, std::span<const AccessibilityNotification> names,
                          AccessibilityNotificationHandler handler) {
    bool ok = live(ref) != nullptr && handler;
    record(SimCallKind::accessibilityObservation, "observeWindow", ref.pid, ref.id,
           std::to_string(names.size()), ok);
    if (!ok) return std::nullopt;
    auto id = nextId_++;
    axObservations_.emplace(
        id, AxObservation{ref.pid,
                          ref.id,
                          {names.begin(), names.end()},
                          std::make_shared<AccessibilityNotificationHandler>(std::move(handler))});
    return id;
}

// Unknown ids are recorded as failures. Removal during delivery is safe for delivery because of
// the use_count check.
void SimDesktop::removeObservation(AccessibilityObservationId id) {
    bool ok = axObservations_.erase(id) > 0;
    record(SimCallKind::accessibilityObservation, "removeObservation", 0, id, "", ok);
}

// ===== WindowListPort =====

std::optional<std::vector<WindowListEntry>> SimDesktop::onScreenWindows() {
    // Front to back, leaving out windows of ended or hidden applications, minimized windows and
    // those not on screen. Bounds stay unset when listBoundsMissing is set, the name falls back to
    // the title and the owner name to "".
    if (!windowListAvailable_) {
        record(SimCallKind::windowList, "onScreenWindows", 0, 0, "", false);
        return std::nullopt;
    }
    std::vector<WindowListEntry> out;
    for (const auto& w : windows_) {
        const auto* app = liveApp(w.window.pid);
        if (!app || app->hidden || w.window.minimized || !w.window.onScreen) continue;
        WindowListEntry e;
        e.layer = w.window.layer;
        e.ownerPid = w.window.pid;
        if (!w.window.listBoundsMissing) e.bounds = w.window.frame;
        e.number = w.window.number.value_or(0);
        e.name = w.window.listName.value_or(w.window.title);
        e.ownerName = app->name.value_or("");
        out.push_back(std::move(e));
    }
    record(SimCallKind::windowList, "onScreenWindows", 0, 0, std::to_string(out.size()), true);
    return out;
}

// ===== ScreenPort =====

std::vector<ScreenInfo> SimDesktop::screens() {
    // Always recorded as a success, even with no displays.
    std::vector<ScreenInfo> out;
    for (const auto& d : displays_)
        out.push_back({d.frame, d.visibleFrame, d.number, d.name});
    record(SimCallKind::screens, "screens", 0, 0, std::to_string(out.size()), true);
    return out;
}

Subscription SimDesktop::onCompositingChange(std::function<void(bool active)> handler) {
    return compositingObservers_.add(std::move(handler));
}

// Observers hear only real changes, called from here rather than posted.
void SimDesktop::setCompositingActive(bool active) {
    if (active == compositingActive_) return;
    compositingActive_ = active;
    compositingObservers_.notify(active);
}

// ===== WorkspacePort =====

std::vector<RunningApplicationInfo> SimDesktop::runningApplications() {
    // Every application not terminated, hidden ones included, in insertion order.
    std::vector<RunningApplicationInfo> out;
    for (const auto& a : apps_)
        if (!a.terminated) out.push_back(info(a));
    record(SimCallKind::workspace, "runningApplications", 0, 0, std::to_string(out.size()), true);
    return out;
}

std::optional<RunningApplicationInfo> SimDesktop::frontmostApplication() {
    // Null when nothing is frontmost or the frontmost pid does not name a live application, as
    // setFrontmost allows.
    const auto* app = frontmost_ ? liveApp(*frontmost_) : nullptr;
    record(SimCallKind::workspace, "frontmostApplication", app ? app->pid : 0, 0, "", app != nullptr);
    if (!app) return std::nullopt;
    return info(*app);
}

std::optional<RunningApplicationInfo> SimDesktop::runningApplication(ProcessId pid) {
    const auto* app = liveApp(pid);
    record(SimCallKind::workspace, "runningApplication", pid, 0, "", app != nullptr);
    if (!app) return std::nullopt;
    return info(*app);
}

// The scene changes at once; the resulting notifications are posted.
bool SimDesktop::activateApplication(ProcessId pid) {
    bool ok = liveApp(pid) != nullptr;
    record(SimCallKind::workspace, "activateApplication", pid, 0, "", ok);
    if (ok) activate(pid);
    return ok;
}

// Only clears the hidden flag: no notification, no raise and no change of frontmost, unlike
// activate. An application that was not hidden also succeeds.
bool SimDesktop::unhideApplication(ProcessId pid) {
    auto* app = application(pid);
    bool ok = app && !app->terminated;
    record(SimCallKind::workspace, "unhideApplication", pid, 0, "", ok);
    if (ok) app->hidden = false;
    return ok;
}

// Succeeds for an already hidden application even though hide() then does nothing.
bool SimDesktop::hideApplication(ProcessId pid) {
    bool ok = liveApp(pid) != nullptr;
    record(SimCallKind::workspace, "hideApplication", pid, 0, "", ok);
    if (ok) hide(pid);
    return ok;
}

// Returns true even when the application refuses; then it keeps running. Otherwise the ending is
// posted, so the application is still live when this returns.
bool SimDesktop::terminateApplication(ProcessId pid) {
    const auto* app = liveApp(pid);
    bool ok = app != nullptr;
    record(SimCallKind::workspace, "terminateApplication", pid, 0, "", ok);
    if (ok && !app->refusesTermination) {
        loop_.post(lifetime_.guard([this, pid] { endProcess(pid); }));
    }
    return ok;
}

// Ends the application at once, ignoring refusesTermination.
bool SimDesktop::forceTerminateApplication(ProcessId pid) {
    bool ok = liveApp(pid) != nullptr;
    record(SimCallKind::workspace, "forceTerminateApplication", pid, 0, "", ok);
    if (ok) endProcess(pid);
    return ok;
}

// The first installed entry with this id answers.
std::optional<std::string> SimDesktop::applicationLocation(std::string_view applicationId) {
    for (const auto& i : installed_) {
        if (i.applicationId != applicationId) continue;
        record(SimCallKind::workspace, "applicationLocation", 0, 0, std::string(applicationId), true);
        return i.location;
    }
    record(SimCallKind::workspace, "applicationLocation", 0, 0, std::string(applicationId), false);
    return std::nullopt;
}

std::optional<std::string> SimDesktop::applicationIdAtLocation(std::string_view location) {
    for (const auto& i : installed_) {
        if (i.location != location) continue;
        record(SimCallKind::workspace, "applicationIdAtLocation", 0, 0, std::string(location), true);
        return i.applicationId;
    }
    record(SimCallKind::workspace, "applicationIdAtLocation", 0, 0, std::string(location), false);
    return std::nullopt;
}

// Fails at once when the id is not installed. Otherwise the entry is copied now, so later scene
// changes do not affect the launch, and after launchDuration it either reports nullopt or creates
// the application and its windows and reports the pid. No workspace notification is posted for the
// launch.
bool SimDesktop::launchApplication(std::string_view applicationId, LaunchCompletion completion) {
    auto it = std::find_if(installed_.begin(), installed_.end(), [&](const SimInstalledApplication& i) {
        return i.applicationId == applicationId;
    });
    bool ok = it != installed_.end();
    record(SimCallKind::workspace, "launchApplication", 0, 0, std::string(applicationId), ok);
    if (!ok) return false;
    SimInstalledApplication spec = *it;
    loop_.after(spec.launchDuration, lifetime_.guard([this, spec, completion = std::move(completion)] {
        if (!spec.launchSucceeds) {
            if (completion) completion(std::nullopt);
            return;
        }
        ProcessId pid = spec.pidOnLaunch;
        // Without a fixed pid, the new one is 1000 or one above the highest pid in apps_,
        // terminated ones included, e.g. pids 1000 and 1003 give 1004.
        if (pid == 0) {
            pid = 1000;
            for (const auto& app : apps_)
                pid = std::max(pid, app.pid + 1);
        }
        SimApplication app;
        app.pid = pid;
        app.applicationId = spec.applicationId;
        app.name = spec.name;
        app.policy = spec.policy;
        app.bundleLocation = spec.location;
        addApplication(std::move(app));
        // Launched without activation: its windows open behind the current ones.
        for (auto w : spec.windowsOnLaunch) {
            w.pid = pid;
            auto ref = addWindow(std::move(w));
            auto itw = std::find_if(windows_.begin(), windows_.end(),
                                    [&](const WindowState& s) { return s.id == ref.id; });
            // addWindow put the window in front; rotating moves it to the back, so launch windows
            // end up behind existing ones in the spec's order.
            std::rotate(itw, itw + 1, windows_.end());
        }
        if (completion) completion(pid);
    }));
    return true;
}

ProcessId SimDesktop::ownProcessId() {
    return ownPid_;
}

std::optional<std::string> SimDesktop::ownApplicationId() {
    return ownApplicationId_;
}

// Dock processes whose application has ended are left out.
std::vector<ProcessId> SimDesktop::dockProcessIds() {
    std::vector<ProcessId> out;
    for (auto pid : dockProcesses_)
        if (liveApp(pid)) out.push_back(pid);
    return out;
}

// Always succeeds; the recorded target is the new observer id.
WorkspaceObserverId SimDesktop::addObserver(WorkspaceEvent event, WorkspaceNotificationHandler handler) {
    auto id = nextId_++;
    workspaceObservers_.emplace(
        id, WorkspaceObserver{event, std::make_shared<WorkspaceNotificationHandler>(std::move(handler))});
    record(SimCallKind::workspace, "addObserver", 0, id, "", true);
    return id;
}

void SimDesktop::removeObserver(WorkspaceObserverId id) {
    bool ok = workspaceObservers_.erase(id) > 0;
    record(SimCallKind::workspace, "removeObserver", 0, id, "", ok);
}

// ===== InputPort =====

std::optional<MouseMonitorId> SimDesktop::addMouseMonitor(MonitorScope scope, MouseEventMask mask,
                                                          MouseHandler handler) {
    // Always succeeds; the scope is recorded as its argument.
    auto id = nextId_++;
    mouseMonitors_.emplace(id, MouseMonitor{scope, mask, std::make_shared<MouseHandler>(std::move(handler))});
    record(SimCallKind::input, "addMouseMonitor", 0, id, scope == MonitorScope::global ? "global" : "local",
           true);
    return id;
}

void SimDesktop::removeMouseMonitor(MouseMonitorId id) {
    bool ok = mouseMonitors_.erase(id) > 0;
    record(SimCallKind::input, "removeMouseMonitor", 0, id, "", ok);
}

// The location of the last injected mouse event.
Point SimDesktop::pointerLocation() {
    record(SimCallKind::input, "pointerLocation", 0, 0, text(pointer_), true);
    return pointer_;
}

// A bitmask of mouseButton bits kept by the inject methods.
std::uint32_t SimDesktop::pressedMouseButtons() {
    record(SimCallKind::input, "pressedMouseButtons", 0, 0, std::to_string(buttons_), true);
    return buttons_;
}

// Trust is checked only here; losing trust later does not disable an installed tap. New taps start
// enabled.
std::optional<RightMouseTapId> SimDesktop::installRightMouseTap(TapHandler handler) {
    bool ok = trusted_ && handler;
    record(SimCallKind::input, "installRightMouseTap", 0, 0, "", ok);
    if (!ok) return std::nullopt;
    auto id = nextId_++;
    taps_.emplace(id, Tap{true, std::make_shared<TapHandler>(std::move(handler))});
    return id;
}

// The way back after disableTapsBySystem has turned a tap off.
bool SimDesktop::setRightMouseTapEnabled(RightMouseTapId id, bool enabled) {
    auto it = taps_.find(id);
    bool ok = it != taps_.end();
    record(SimCallKind::input, "setRightMouseTapEnabled", 0, id, text(enabled), ok);
    if (ok) it->second.enabled = enabled;
    return ok;
}

void SimDesktop::removeRightMouseTap(RightMouseTapId id) {
    bool ok = taps_.erase(id) > 0;
    record(SimCallKind::input, "removeRightMouseTap", 0, id, "", ok);
}

// ===== HotKeyPort =====

std::optional<HotKeyRegistrationId>
SimDesktop::registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers, PressedHandler onPressed) {
    // Recorded as keyCode+modifiers, e.g. 49 with 256 gives "49+256". Registration fails when the
    // combination was refused, is already owned or the handler is empty. Ids come from
    // nextHotKeyId_, separate from nextId_.
    auto args = std::to_string(keyCode) + "+" + std::to_string(carbonModifiers);
    bool refused = std::find(refusedHotKeys_.begin(), refusedHotKeys_.end(),
                             std::pair(keyCode, carbonModifiers)) != refusedHotKeys_.end();
    for (const auto& [id, key] : hotKeys_)
        if (key.keyCode == keyCode && key.modifiers == carbonModifiers)
            refused = true; // one owner per combination
    bool ok = !refused && onPressed;
    record(SimCallKind::hotKeys, "registerHotKey", 0, 0, args, ok);
    if (!ok) return std::nullopt;
    auto id = nextHotKeyId_++;
    hotKeys_.emplace(
        id, HotKey{keyCode, carbonModifiers, std::make_shared<PressedHandler>(std::move(onPressed))});
    return id;
}

void SimDesktop::unregisterHotKey(HotKeyRegistrationId id) {
    bool ok = hotKeys_.erase(id) > 0;
    record(SimCallKind::hotKeys, "unregisterHotKey", 0, id, "", ok);
}

// ===== StatusItemPort =====

std::optional<StatusItemId> SimDesktop::createStatusItem(double length) {
    // New items start without an action, so clickStatusItem fails until setAction gives one.
    record(SimCallKind::statusItems, "createStatusItem", 0, 0, num(length), statusAreaAvailable_);
    if (!statusAreaAvailable_) return std::nullopt;
    auto id = nextId_++;
    SimStatusItem item;
    item.id = id;
    item.length = length;
    statusItems_.emplace(id, StatusItemState{item, nullptr});
    return id;
}

void SimDesktop::removeStatusItem(StatusItemId id) {
    bool ok = statusItems_.erase(id) > 0;
    record(SimCallKind::statusItems, "removeStatusItem", 0, id, "", ok);
}

bool SimDesktop::setLength(StatusItemId id, double length) {
    auto it = statusItems_.find(id);
    bool ok = it != statusItems_.end();
    record(SimCallKind::statusItems, "setLength", 0, id, num(length), ok);
    if (ok) it->second.item.length = length;
    return ok;
}

bool SimDesktop::setTitle(StatusItemId id, const std::string& title) {
    auto it = statusItems_.find(id);
    bool ok = it != statusItems_.end();
    record(SimCallKind::statusItems, "setTitle", 0, id, title, ok);
    if (ok) it->second.item.title = title;
    return ok;
}

bool SimDesktop::setImage(StatusItemId id, const std::string& symbolName,
                          const std::string& accessibilityDescription) {
    auto it = statusItems_.find(id);
    bool ok = it != statusItems_.end();
    record(SimCallKind::statusItems, "setImage", 0, id, symbolName, ok);
    if (ok) {
        it->second.item.symbolName = symbolName;
        it->second.item.accessibilityDescription = accessibilityDescription;
    }
    return ok;
}

bool SimDesktop::setToolTip(StatusItemId id, const std::string& toolTip) {
    auto it = statusItems_.find(id);
    bool ok = it != statusItems_.end();
    record(SimCallKind::statusItems, "setToolTip", 0, id, toolTip, ok);
    if (ok) it->second.item.toolTip = toolTip;
    return ok;
}

bool SimDesktop::setAppearsDisabled(StatusItemId id, bool disabled) {
    auto it = statusItems_.find(id);
    bool ok = it != statusItems_.end();
    record(SimCallKind::statusItems, "setAppearsDisabled", 0, id, text(disabled), ok);
    if (ok) it->second.item.appearsDisabled = disabled;
    return ok;
}

// An empty action clears the item's action and hasAction, after which clickStatusItem returns
// false.
bool SimDesktop::setAction(StatusItemId id, Action action) {
    auto it = statusItems_.find(id);
    bool ok = it != statusItems_.end();
    record(SimCallKind::statusItems, "setAction", 0, id, "", ok);
    if (ok) {
        it->second.item.hasAction = static_cast<bool>(action);
        it->second.action = action ? std::make_shared<Action>(std::move(action)) : nullptr;
    }
    return ok;
}

// ===== SystemPort =====

bool SimDesktop::openURL(std::string_view url) {
    // Only an empty string is rejected; the text is not parsed. Accepted URLs are kept in
    // openedURLs_ for checks.
    bool ok = !url.empty();
    record(SimCallKind::system, "openURL", 0, 0, std::string(url), ok);
    if (ok) openedURLs_.emplace_back(url);
    return ok;
}

bool SimDesktop::revealFile(std::string_view path) {
    // Only an empty path is rejected; accepted paths are kept in revealedFiles_.
    bool ok = !path.empty();
    record(SimCallKind::system, "revealFile", 0, 0, std::string(path), ok);
    if (ok) revealedFiles_.emplace_back(path);
    return ok;
}

} // namespace platform::sim
