/*
 * Turns the window manager's managed clients into running applications, and hides, activates and
 * closes them through EWMH and ICCCM root messages. It also launches desktop entries and relays
 * workspace notifications. Each query takes a process's windows from the client registry,
 * refreshes their state in factsFor and condenses them in infoFor, which stores the result in
 * lastKnown_ for notifications about processes whose windows are gone. A launch stays in launches_
 * until one of three things ends it: a new client of the same process or application, a failing
 * exit of the launcher, or the timeout.
 */
#include "Platform/X11/X11Workspace.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::x11 {

namespace {

// Source indication put in _NET_ACTIVE_WINDOW and _NET_CLOSE_WINDOW: it marks the request as
// coming from a pager rather than from an application.
constexpr std::uint32_t kSourcePager = 2;
// ICCCM IconicState, the state WM_CHANGE_STATE asks for to iconify a window.
constexpr std::uint32_t kIconicState = 3;

std::string hostName() {
    // The buffer is zero-filled and gethostname gets one byte less than its size, so the name
    // stays terminated even when truncated; a failure yields an empty name.
    char buf[HOST_NAME_MAX + 1] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

} // namespace

X11Workspace::X11Workspace(X11Session& session, X11Clients& clients, X11Applications& apps,
                           ProcessLauncher& launcher, std::optional<std::string> ownApplicationId,
                           double launchTimeout)
    : s_(session), clients_(clients), apps_(apps), launcher_(launcher),
      ownApplicationId_(std::move(ownApplicationId)), launchTimeout_(launchTimeout) {
    // The old process's deactivation is reported before the new one's activation. A change within
    // one process reports nothing, and pid 0 (no active client) is skipped on either side.
    subscriptions_.push_back(clients_.onActiveChange([this](const ActiveChange& change) {
        if (change.previousPid == change.pid) return;
        if (change.previousPid != 0)
            notify(WorkspaceEvent::didDeactivateApplication, infoOrLast(change.previousPid));
        if (change.pid != 0) notify(WorkspaceEvent::didActivateApplication, infoOrLast(change.pid));
    }));
    subscriptions_.push_back(clients_.onApplicationHidden(
        [this](ProcessId pid) { notify(WorkspaceEvent::didHideApplication, infoOrLast(pid)); }));
    subscriptions_.push_back(
        clients_.onDesktopChange([this] { notify(WorkspaceEvent::activeSpaceDidChange, std::nullopt); }));
    // Only additions matter here: a new client may be the window a pending launch is waiting for.
    subscriptions_.push_back(clients_.onClientChange([this](const ClientChange& change) {
        if (change.kind == ClientChange::Kind::added) clientAdded(change.window, change.pid);
    }));
}

X11Workspace::~X11Workspace() {
    // Pending timeouts are cancelled so that none fires into a destroyed workspace.
    for (auto& [id, launch] : launches_)
        launch.timeout.cancel();
}

// ===== applications =====

std::vector<WindowFacts> X11Workspace::factsFor(const std::vector<xcb_window_t>& windows) {
    std::vector<WindowFacts> out;
    // Windows whose WM_STATE the registry has not read yet. Every probe is created in the first
    // loop before any is collected in the second; i is the window's index in out.
    std::vector<std::pair<std::size_t, WindowProbe>> unread;
    out.reserve(windows.size());
    for (auto w : windows) {
        auto* c = clients_.find(w);
        // A window the registry does not hold yet is added on demand; when even that fails, the
        // window is skipped.
        if (!c) c = clients_.ensure(w);
        if (!c) continue;
        WindowFacts f;
        f.window = w;
        f.exists = true;
        f.pid = c->pid;
        f.kind = c->kind;
        f.instance = c->instance;
        f.wmClass = c->wmClass;
        f.machine = c->machine;
        if (c->currentIconic) {
            // ICCCM values: 3 is IconicState and 1 is NormalState.
            f.wmState = *c->currentIconic ? 3u : 1u;
            f.skipTaskbar = c->skipTaskbar;
        } else {
            unread.emplace_back(out.size(), WindowProbe(s_, w, probe::wmState | probe::netState));
        }
        out.push_back(std::move(f));
    }
    for (auto& [i, p] : unread) {
        WindowFacts g = p.collect();
        // A probed window counts only if it still exists and carries WM_STATE, that is, while the
        // window manager still manages it.
        out[i].exists = g.exists && g.wmState.has_value();
        out[i].wmState = g.wmState;
        out[i].hidden = g.hidden;
        out[i].skipTaskbar = g.skipTaskbar;
    }
    // Windows taken from the registry keep exists = true, so only probed windows can drop out
    // here.
    std::erase_if(out, [](const WindowFacts& f) { return !f.exists; });
    return out;
}

std::vector<WindowFacts> X11Workspace::windowFacts(ProcessId pid) {
    if (!s_.usable() || pid == 0) return {};
    auto out = factsFor(clients_.windowsOf(pid));
    // Drops any window whose recorded process is not the one asked for.
    std::erase_if(out, [&](const WindowFacts& f) { return f.pid != pid; });
    return out;
}

std::optional<RunningApplicationInfo> X11Workspace::infoFor(ProcessId pid,
                                                            const std::vector<WindowFacts>& windows) {
    if (windows.empty()) return std::nullopt;
    // The naming window is the first application window with a class or instance. Failing that, it
    // is the first window of any kind that has one.
    const WindowFacts* named = nullptr;
    bool anyAppWindow = false, regular = false, allIconic = true;
    for (const auto& f : windows) {
        if (!f.isApplicationWindow()) continue;
        anyAppWindow = true;
        if (f.kind == WindowKind::normal && !f.skipTaskbar) regular = true;
        // allIconic starts true, so isHidden also needs anyAppWindow: a process without
        // application windows is never reported hidden.
        allIconic = allIconic && f.iconic();
        if (!named && (!f.wmClass.empty() || !f.instance.empty())) named = &f;
    }
    if (!named)
        for (const auto& f : windows)
            if (!f.wmClass.empty() || !f.instance.empty()) {
                named = &f;
                break;
            }
    RunningApplicationInfo info;
    info.pid = pid;
    const DesktopEntry* launchedFrom = nullptr;
    // A process launched here is named after its desktop entry, with the naming window's class
    // passed along (or an empty one). Otherwise instance and class decide. With neither, the
    // identity fields stay empty.
    if (auto it = launchedIds_.find(pid); it != launchedIds_.end())
        launchedFrom = apps_.entries().find(it->second);
    if (named || launchedFrom) {
        AppIdentity id = launchedFrom
                             ? X11Applications::identityOf(*launchedFrom, named ? named->wmClass : "")
                             : apps_.identity(named->instance, named->wmClass);
        info.applicationId = id.id;
        info.localizedName = id.name;
        info.bundleLocation = id.location;
        info.iconName = id.icon;
    }
    // Accessory when there is no normal window outside the taskbar, e.g. a process that has only a
    // dock window.
    info.activationPolicy = regular ? ActivationPolicy::regular : ActivationPolicy::accessory;
    info.isHidden = anyAppWindow && allIconic;
    lastKnown_[pid] = info;
    return info;
}

RunningApplicationInfo X11Workspace::infoOrLast(ProcessId pid) {
    apps_.refresh();
    if (auto info = infoFor(pid, windowFacts(pid))) return *info;
    RunningApplicationInfo info;
    if (auto it = lastKnown_.find(pid); it != lastKnown_.end()) info = it->second;
    info.pid = pid;
    // Signal 0 only probes. ESRCH means no such process; EPERM (the process exists but is not
    // ours) leaves it counted as running.
    info.isTerminated = kill(pid, 0) != 0 && errno == ESRCH;
    return info;
}

std::vector<RunningApplicationInfo> X11Workspace::runningApplications() {
    std::vector<RunningApplicationInfo> out;
    if (!s_.usable()) return out;
    apps_.refresh();
    // Built from _NET_CLIENT_LIST rather than the registry, so clients the registry has not read
    // yet are included too.
    auto list = WindowProbe::rootWindowList(s_, s_.atoms().NET_CLIENT_LIST);
    if (!list) return out;
    // Applications in the order their first window was mapped.
    std::vector<ProcessId> order;
    std::map<ProcessId, std::vector<WindowFacts>> byPid;
    for (auto& f : factsFor(*list)) {
        // Windows without a known process (a missing or zero pid) cannot be grouped and are left
        // out.
        if (!f.pid || *f.pid == 0) continue;
        if (!byPid.count(*f.pid)) order.push_back(*f.pid);
        byPid[*f.pid].push_back(std::move(f));
    }
    for (auto pid : order)
        if (auto info = infoFor(pid, byPid[pid])) out.push_back(std::move(*info));
    return out;
}

std::optional<RunningApplicationInfo> X11Workspace::frontmostApplication() {
    if (!s_.usable()) return std::nullopt;
    // The active window is read from the server and its client ensured; no active window or no pid
    // gives nothing.
    auto* c = clients_.ensure(clients_.readActiveWindow());
    if (!c || c->pid == 0) return std::nullopt;
    return runningApplication(c->pid);
}

std::optional<RunningApplicationInfo> X11Workspace::runningApplication(ProcessId pid) {
    if (!s_.usable()) return std::nullopt;
    apps_.refresh();
    return infoFor(pid, windowFacts(pid));
}

bool X11Workspace::activateApplication(ProcessId pid) {
    auto windows = windowFacts(pid);
    // Returns true whenever the process has windows, even when all of them are iconic and no
    // message goes out.
    if (windows.empty()) return false;
    // Back to front, so that the front window ends up on top and focused.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (it->isApplicationWindow() && !it->iconic())
            s_.sendRootMessage(it->window, s_.atoms().NET_ACTIVE_WINDOW,
                               {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
    // The root messages are buffered; this flush sends them without waiting for any reply.
    s_.conn().flush();
    return true;
}

bool X11Workspace::unhideApplication(ProcessId pid) {
    auto windows = windowFacts(pid);
    if (windows.empty()) return false;
    // The entry is copied and erased, so a later unhide falls back to the all-iconic rule until
    // the next hide.
    auto ours = hiddenByUs_[pid];
    hiddenByUs_.erase(pid);
    bool allIconic = std::all_of(windows.begin(), windows.end(),
                                 [](const WindowFacts& f) { return !f.isApplicationWindow() || f.iconic(); });
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!it->isApplicationWindow() || !it->iconic()) continue;
        // Windows this workspace iconified are restored exactly. Without that record, iconic
        // windows are restored only if every application window is iconic, so a process that
        // merely minimized some windows keeps them minimized.
        if (!ours.empty() ? !ours.count(it->window) : !allIconic) continue;
        s_.sendRootMessage(it->window, s_.atoms().NET_ACTIVE_WINDOW,
                           {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
        if (auto* c = clients_.ensure(it->window)) clients_.expectStateChange(*c, false);
    }
    s_.conn().flush();
    return true;
}

bool X11Workspace::hideApplication(ProcessId pid) {
    auto windows = windowFacts(pid);
    if (windows.empty()) return false;
    for (const auto& f : windows) {
        if (!f.isApplicationWindow() || f.iconic()) continue;
        // Windows that are already iconic are not recorded, so unhiding leaves them minimized.
        s_.sendRootMessage(f.window, s_.atoms().WM_CHANGE_STATE, {kIconicState, 0, 0, 0, 0});
        hiddenByUs_[pid].insert(f.window);
        if (auto* c = clients_.ensure(f.window)) clients_.expectStateChange(*c, true);
    }
    s_.conn().flush();
    return true;
}

bool X11Workspace::terminateApplication(ProcessId pid) {
    auto windows = windowFacts(pid);
    if (windows.empty()) return false;
    for (const auto& f : windows)
        if (f.isApplicationWindow())
            s_.sendRootMessage(f.window, s_.atoms().NET_CLOSE_WINDOW,
                               {XCB_CURRENT_TIME, kSourcePager, 0, 0, 0});
    s_.conn().flush();
    return true;
}

bool X11Workspace::isLocal(const std::vector<WindowFacts>& windows) const {
    // _NET_WM_PID names a process on the client's machine: only a window from this machine makes
    // the number safe to signal.
    std::string host = hostName();
    bool any = false;
    for (const auto& f : windows) {
        // Windows without WM_CLIENT_MACHINE neither prove nor disprove locality; at least one must
        // name this host. If gethostname fails the host is empty, and any named machine fails the
        // test.
        if (f.machine.empty()) continue;
        if (f.machine != host) return false;
        any = true;
    }
    return any;
}

bool X11Workspace::forceTerminateApplication(ProcessId pid) {
    // kill treats 0 and negative numbers as process groups, and 1 is init, so these are refused,
    // as is this process.
    if (pid <= 1 || pid == getpid()) return false;
    auto windows = windowFacts(pid);
    if (windows.empty() || !isLocal(windows)) return false;
    return kill(pid, SIGKILL) == 0;
}

// ===== installed applications =====

std::optional<std::string> X11Workspace::applicationLocation(std::string_view applicationId) {
    apps_.refresh();
    if (const auto* e = apps_.entries().find(applicationId)) return e->path;
    return std::nullopt;
}

std::optional<std::string> X11Workspace::applicationIdAtLocation(std::string_view location) {
    apps_.refresh();
    if (const auto* e = apps_.entries().atPath(location)) return e->id;
    return std::nullopt;
}

bool X11Workspace::launchApplication(std::string_view applicationId, LaunchCompletion completion) {
    apps_.refresh();
    const auto* entry = apps_.entries().find(applicationId);
    if (!entry) return false;
    // The program must be an absolute path or a bare name looked up in PATH: "./prog" would run
    // whatever sits in our working folder.
    auto argv = splitExec(entry->exec);
    // A program containing a slash must start with one: "/opt/x/prog" and "prog" pass, while
    // "bin/prog" is refused before any launch is recorded.
    if (argv && argv->front().front() != '/' && argv->front().find('/') != std::string::npos) return false;
    auto id = nextLaunch_++;
    // Recorded before spawning so that the exit callback and the timeout can find it by id.
    Launch& launch = launches_[id];
    launch.applicationId = entry->id;
    launch.completion = std::move(completion);
    if (argv) {
        auto onExit = lifetime_.guard([this, id](pid_t pid, int status) {
            launchedIds_.erase(pid);
            auto it = launches_.find(id);
            if (it == launches_.end()) return;
            it->second.exited = true;
            // A launcher that exits cleanly may have handed over to another process: keep waiting
            // for a window of the application until the timeout.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) finishLaunch(id, std::nullopt);
        });
        // Without a parsed command nothing is spawned, and launch.pid stays empty.
        launch.pid = launcher_.spawn(*argv, entry->workingDirectory, std::move(onExit));
    }
    if (launch.pid) {
        launchedIds_[*launch.pid] = entry->id;
    } else {
        // A failed launch still returns true. The completion gets an empty result, run as a loop
        // task after this call returns.
        s_.loop().post(lifetime_.guard([this, id] { finishLaunch(id, std::nullopt); }));
        return true;
    }
    launch.timeout = s_.loop().after(launchTimeout_, lifetime_.guard([this, id] {
        auto it = launches_.find(id);
        if (it == launches_.end()) return;
        // Still running without a window: the launch worked; a launcher that exited left nothing.
        finishLaunch(id, it->second.exited ? std::nullopt : std::optional<ProcessId>(*it->second.pid));
    }));
    return true;
}

void X11Workspace::clientAdded(xcb_window_t window, ProcessId pid) {
    if (launches_.empty()) return;
    std::optional<std::string> appId;
    if (auto* c = clients_.find(window)) appId = apps_.identity(c->instance, c->wmClass).id;
    std::vector<std::uint64_t> done;
    // Matches are collected first because finishLaunch erases entries from launches_, which the
    // loop iterates.
    for (const auto& [id, launch] : launches_)
        if ((launch.pid && *launch.pid == pid) || (appId && *appId == launch.applicationId))
            done.push_back(id);
    for (auto id : done)
        finishLaunch(id, pid);
}

void X11Workspace::finishLaunch(std::uint64_t id, std::optional<ProcessId> result) {
    auto it = launches_.find(id);
    if (it == launches_.end()) return;
    // Moved out and erased before anything else runs, so a second finish for the same id (a
    // timeout after a window, say) returns at once.
    Launch launch = std::move(it->second);
    launches_.erase(it);
    launch.timeout.cancel();
    // A process that took over from the launcher is named after the entry too (not pruned when it
    // ends, as we cannot see that; the map is only a naming aid and stays small).
    if (result && launchedIds_.size() < 256) launchedIds_[*result] = launch.applicationId;
    if (!launch.completion) return;
    // Completions run as their own loop task: they may call back into the ports freely.
    s_.loop().post(
        lifetime_.guard([completion = std::move(launch.completion), result] { completion(result); }));
}

// ===== this process =====

ProcessId X11Workspace::ownProcessId() {
    return static_cast<ProcessId>(getpid());
}

std::optional<std::string> X11Workspace::ownApplicationId() {
    return ownApplicationId_;
}

std::vector<ProcessId> X11Workspace::dockProcessIds() {
    std::vector<ProcessId> out;
    if (!s_.usable()) return out;
    // From the server's list: the registry may not have read the newest clients yet.
    auto list = WindowProbe::rootWindowList(s_, s_.atoms().NET_CLIENT_LIST);
    if (!list) return out;
    // Dock-type clients in list order, each process listed once.
    for (auto window : *list) {
        const auto* c = clients_.ensure(window);
        if (c && c->kind == WindowKind::dock && c->pid != 0 &&
            std::find(out.begin(), out.end(), c->pid) == out.end())
            out.push_back(c->pid);
    }
    return out;
}

// ===== icons =====

std::optional<IconImage> X11Workspace::applicationIconImage(ProcessId pid, int side) {
    auto images = applicationIconImages({pid}, side);
    if (images.empty()) return std::nullopt;
    return std::move(images.begin()->second);
}

std::map<ProcessId, IconImage> X11Workspace::applicationIconImages(const std::vector<ProcessId>& pids,
                                                                   int side) {
    std::map<ProcessId, IconImage> out;
    if (!s_.usable() || s_.atoms().NET_WM_ICON == XCB_ATOM_NONE) return out;
    // Icons of up to 256 x 256 pixels, several sizes in one property.
    constexpr std::uint32_t maxLongs = 4 * 65536 + 64;
    std::vector<std::pair<ProcessId, unsigned>> requests;
    for (ProcessId pid : pids) {
        if (pid == 0) continue;
        // One request for every window of every process, all sent before the first reply is read.
        for (xcb_window_t w : clients_.windowsOf(pid))
            requests.emplace_back(
                pid, xcb_get_property(s_.c(), 0, w, s_.atoms().NET_WM_ICON, XCB_ATOM_CARDINAL, 0, maxLongs)
                         .sequence);
    }
    // Every reply is read, also those of processes already served by an earlier window.
    for (const auto& [pid, sequence] : requests) {
        auto r = s_.conn().reply<xcb_get_property_reply_t>(sequence);
        // Already served processes, failed requests and non-32-bit properties are skipped only
        // after their reply has been taken.
        if (out.count(pid) || !r || r->format != 32) continue;
        const auto n = static_cast<std::size_t>(xcb_get_property_value_length(r.get())) / 4;
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
        std::optional<IconImage> best;
        // (width, height, pixels...) repeated; a damaged entry ends the walk.
        for (std::size_t i = 0; i + 2 <= n;) {
            const std::uint32_t w = v[i], h = v[i + 1];
            // The walk stops on a zero side, a side over 1024, or a pixel count beyond what
            // remains; the loop's i + 2 <= n keeps n - i - 2 from underflowing.
            if (w == 0 || h == 0 || w > 1024 || h > 1024 || std::size_t(w) * h > n - i - 2) break;
            // Grows toward side while the best is smaller, then keeps the smallest width still at
            // least side. With side 48 and entries 16, 32, 64, 128 the picks are 16, 32 and then
            // 64; 128 is not taken because 64 already covers 48. Only widths are compared.
            const bool better =
                !best || (best->width < side ? int(w) > best->width : int(w) >= side && int(w) < best->width);
            if (better)
                best = IconImage{int(w), int(h),
                                 std::vector<std::uint32_t>(v + i + 2, v + i + 2 + std::size_t(w) * h)};
            i += 2 + std::size_t(w) * h;
        }
        // The first window of a process that yields a usable icon serves it; later windows are
        // ignored.
        if (best) out.emplace(pid, std::move(*best));
    }
    return out;
}

// ===== notifications =====

WorkspaceObserverId X11Workspace::addObserver(WorkspaceEvent event, WorkspaceNotificationHandler handler) {
    auto id = nextObserver_++;
    observers_.emplace(id,
                       Observer{event, std::make_shared<WorkspaceNotificationHandler>(std::move(handler))});
    return id;
}

void X11Workspace::removeObserver(WorkspaceObserverId id) {
    observers_.erase(id);
}

void X11Workspace::notify(WorkspaceEvent event, std::optional<RunningApplicationInfo> app) {
    // Targets are copied before any call, so handlers may add or remove observers. One removed
    // during dispatch is skipped by the count check, and the shared_ptr keeps a handler alive
    // while it runs even if it removes itself.
    std::vector<std::pair<WorkspaceObserverId, std::shared_ptr<WorkspaceNotificationHandler>>> targets;
    for (const auto& [id, o] : observers_)
        if (o.event == event && *o.handler) targets.emplace_back(id, o.handler);
    WorkspaceNotification note{event, std::move(app)};
    for (auto& [id, handler] : targets)
        if (observers_.count(id)) (*handler)(note);
}

void X11Workspace::screensChanged() {
    notify(WorkspaceEvent::screenParametersDidChange, std::nullopt);
}

} // namespace platform::x11
