/*
 * Keeps a registry of the managed client windows, with a second map from each frame to its client,
 * and reports additions, moves, resizes, minimizes, destructions, active-window and desktop
 * changes to handlers. Every event goes through preprocess, which keeps the frame map and the
 * acknowledgement records current so the waits can end, and through dispatch, which refreshes the
 * registry and emits changes. New clients are read in batches of WindowProbes after their event
 * masks are selected. The expect/wait pairs let a caller record a requested geometry or minimize
 * state, then block on the connection until matching events arrive, the window is destroyed or a
 * deadline passes.
 */
#include "Platform/X11/X11Clients.h"

#include <algorithm>

namespace platform::x11 {

namespace {

// Clients are watched for their own structure events and property changes (state, type, extents);
// frames only for structure events.
constexpr std::uint32_t kClientMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr std::uint32_t kFrameMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// Fields read when a window is first tracked: enough to fill a Client, including the outer frame
// and the parent that tells which window is its frame.
constexpr std::uint32_t kTrackFields = probe::pid | probe::wmState | probe::netState | probe::frame |
                                       probe::type | probe::wmClass | probe::machine | probe::tree;

// Frame position as reported plus the border on both sides, so a 100x50 frame with border 2 gives
// 104x54.
Rect frameOuter(const xcb_configure_notify_event_t& e) {
    double bw = e.border_width;
    return {static_cast<double>(e.x), static_cast<double>(e.y), e.width + 2 * bw, e.height + 2 * bw};
}

} // namespace

X11Clients::X11Clients(X11Session& session) : s_(session) {
    preprocessing_ = s_.addPreprocessor([this](const xcb_generic_event_t& e) { preprocess(e); });
    dispatching_ = s_.addListener([this](const xcb_generic_event_t& e) { dispatch(e); });
}

// Without a usable connection nothing is tracked.
void X11Clients::start() {
    if (!s_.usable()) return;
    if (auto list = managedWindows()) track(*list);
    active_ = readActiveWindow();
    if (active_ != XCB_WINDOW_NONE)
        activePid_ = WindowProbe(s_, active_, probe::pid).collect().pid.value_or(0);
    // Called once per iconic client; the hiddenPids_ set keeps a process with several iconic
    // windows from being notified more than once.
    for (const auto& [w, c] : clients_)
        if (c.iconic) updateHidden(c.pid);
}

X11Clients::Client* X11Clients::find(xcb_window_t window) {
    auto it = clients_.find(window);
    // Destroyed clients stay in the map until their DestroyNotify is dispatched, but lookups no
    // longer return them.
    return it == clients_.end() || it->second.destroyed ? nullptr : &it->second;
}

X11Clients::Client* X11Clients::byFrame(xcb_window_t frame) {
    auto it = frames_.find(frame);
    // An unframed client maps to itself in frames_; that entry is not a frame, so its events take
    // the client path instead.
    if (it == frames_.end() || it->second == frame) return nullptr;
    return find(it->second);
}

// Returns the tracked client, or tracks it and emits added first when the window manager lists it;
// null for none or an unlisted window.
X11Clients::Client* X11Clients::ensure(xcb_window_t window) {
    if (window == XCB_WINDOW_NONE) return nullptr;
    if (auto* c = find(window)) return c;
    auto list = managedWindows();
    if (!list || std::find(list->begin(), list->end(), window) == list->end()) return nullptr;
    track({window});
    if (auto* c = find(window)) {
        Client copy = *c; // handlers may change the registry
        emit(ClientChange::Kind::added, copy);
    }
    // Looked up again, since the added handlers may have changed the registry.
    return find(window);
}

void X11Clients::track(const std::vector<xcb_window_t>& windows) {
    std::vector<xcb_window_t> fresh;
    for (auto w : windows)
        if (!find(w)) fresh.push_back(w);
    if (fresh.empty()) return;
    // Select first, read after: a change between the two is then reported, not lost.
    for (auto w : fresh)
        s_.setEventMask(w, kClientMask);
    // Every probe is created before any is collected, so the whole batch costs about one round
    // trip.
    std::vector<WindowProbe> probes;
    probes.reserve(fresh.size());
    for (auto w : fresh)
        probes.emplace_back(s_, w, kTrackFields);
    for (auto& p : probes) {
        WindowFacts f = p.collect();
        // Windows already gone by the time of the reply are not registered.
        if (!f.exists) continue;
        Client c;
        c.window = f.window;
        // Pid 0 stands for a window without a readable process id.
        c.pid = f.pid.value_or(0);
        c.instance = f.instance;
        c.wmClass = f.wmClass;
        c.machine = f.machine;
        c.kind = f.kind;
        c.iconic = f.iconic();
        c.currentIconic = c.iconic;
        c.skipTaskbar = f.skipTaskbar;
        c.extentLeft = f.extentLeft;
        c.extentRight = f.extentRight;
        c.extentTop = f.extentTop;
        c.extentBottom = f.extentBottom;
        c.border = f.border;
        c.outer = f.outer;
        if (auto old = clients_.find(c.window); old != clients_.end()) {
            // The id was reused: the old window's destruction is still to be reported.
            frames_.erase(old->second.frame);
            replaced_[c.window] = std::move(old->second);
        }
        auto& stored = clients_[c.window] = std::move(c);
        // The frame is the parent unless the parent is the root or unknown; then the client is its
        // own frame.
        setFrame(stored, f.parent != XCB_WINDOW_NONE && f.parent != s_.root() ? f.parent : f.window);
    }
}

// Keeps frames_ the inverse of each client's frame: drops the old entry, maps the new frame to the
// client, and selects structure events on a real frame so its moves and resizes arrive.
void X11Clients::setFrame(Client& client, xcb_window_t frame) {
    if (client.frame != XCB_WINDOW_NONE) frames_.erase(client.frame);
    client.frame = frame;
    frames_[frame] = client.window;
    if (frame != client.window) s_.setEventMask(frame, kFrameMask);
}

// Erases the entry (destroyed or not) and its frame mapping, reports destroyed, then clears the
// active window if it was this one.
void X11Clients::remove(xcb_window_t window) {
    auto it = clients_.find(window);
    if (it == clients_.end()) return;
    Client gone = std::move(it->second);
    frames_.erase(gone.frame);
    clients_.erase(it);
    emit(ClientChange::Kind::destroyed, gone);
    if (active_ == window) {
        // The active window went away without a new one yet; the next _NET_ACTIVE_WINDOW change
        // reports the switch, from this process.
        active_ = XCB_WINDOW_NONE;
    }
    // The process may now have no windows left, which unhides it, or only iconic ones, which hides
    // it.
    updateHidden(gone.pid);
}

// Gives the process's windows in reverse order of the stacking list, which that list holds bottom
// to top, so topmost first; pid 0 or an unreadable list gives an empty result.
std::vector<xcb_window_t> X11Clients::windowsOf(ProcessId pid) {
    std::vector<xcb_window_t> out;
    if (pid == 0) return out;
    auto order = stacking();
    if (!order) return out;
    // Process ids come from the registry: windows destroyed before the stacking list was read have
    // their DestroyNotify in already (events before a reply are taken with it), so a reused id is
    // looked up afresh.
    for (auto it = order->rbegin(); it != order->rend(); ++it) {
        auto* c = find(*it);
        // A listed window not yet tracked is tracked on the spot, which also emits added.
        if (!c) c = ensure(*it);
        if (c && c->pid == pid) out.push_back(*it);
    }
    return out;
}

std::optional<std::vector<xcb_window_t>> X11Clients::stacking() {
    return WindowProbe::rootWindowList(s_, s_.atoms().NET_CLIENT_LIST_STACKING);
}

xcb_window_t X11Clients::readActiveWindow() {
    return WindowProbe::rootCardinal(s_, s_.atoms().NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW)
        .value_or(XCB_WINDOW_NONE);
}

void X11Clients::emit(ClientChange::Kind kind, const Client& client) {
    // Handlers receive only kind, window and pid, so the client passed may be a copy or already
    // erased.
    ClientChange change{kind, client.window, client.pid};
    changeHandlers_.notify(change);
}

// A process is hidden when it has at least one live window other than a dock or desktop and all of
// those are iconic. Only the move into hidden is notified; leaving it just drops the pid, so the
// next full minimize notifies again.
void X11Clients::updateHidden(ProcessId pid) {
    if (pid == 0) return;
    bool any = false, allIconic = true;
    for (const auto& [w, c] : clients_) {
        if (c.pid != pid || c.destroyed || c.kind == WindowKind::dock || c.kind == WindowKind::desktop)
            continue;
        any = true;
        allIconic = allIconic && c.iconic;
    }
    bool hidden = any && allIconic;
    if (!hidden) {
        hiddenPids_.erase(pid);
        return;
    }
    if (!hiddenPids_.insert(pid).second) return;
    hiddenHandlers_.notify(pid);
}

// Adds the frame extents around the client plus its border. E.g. at (100,80), 640x480, border 0,
// extents left 1, right 1, top 24, bottom 1 gives (99,56) 642x505.
std::optional<Rect> X11Clients::outerFromClientEvent(const Client& c,
                                                     const xcb_configure_notify_event_t& e) const {
    // A synthetic event carries root coordinates; a real one coordinates in the parent, which is
    // the root only for a window without a frame.
    bool synthetic = (e.response_type & 0x80) != 0;
    // A real event of a framed client is relative to its frame, so no root rectangle follows from
    // it.
    if (!synthetic && c.frame != c.window) return std::nullopt;
    double bw = e.border_width;
    return Rect{e.x - c.extentLeft, e.y - c.extentTop, e.width + 2 * bw + c.extentLeft + c.extentRight,
                e.height + 2 * bw + c.extentTop + c.extentBottom};
}

void X11Clients::preprocess(const xcb_generic_event_t& e) {
    // The top bit only marks events sent by another client; masking it lets synthetic events match
    // too.
    switch (e.response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto& ce = reinterpret_cast<const xcb_configure_notify_event_t&>(e);
        if (ce.event != ce.window) break; // the root's substructure view of a child
        if (auto* c = byFrame(ce.window)) {
            auto& a = c->ack;
            if (!a.active) break;
            // A frame event restarts the pair: the client event that follows must come after this
            // one for the geometry to count as landed.
            a.frameSeen = frameOuter(ce);
            a.clientAfterFrame = false;
            if (a.framesNeeded > 0) --a.framesNeeded;
        } else if (auto* client = find(ce.window)) {
            auto& a = client->ack;
            if (!a.active) break;
            // An unframed client is its own frame, so one event of it counts for both halves of a
            // pair.
            if (client->frame == client->window) {
                a.frameSeen = outerFromClientEvent(*client, ce);
                if (a.framesNeeded > 0) --a.framesNeeded;
            }
            a.clientSeen = Size{static_cast<double>(ce.width), static_cast<double>(ce.height)};
            a.clientAfterFrame = true;
            if (a.clientsNeeded > 0) --a.clientsNeeded;
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& de = reinterpret_cast<const xcb_destroy_notify_event_t&>(e);
        if (de.event != de.window) break;
        if (auto* c = find(de.window)) {
            // Marked, not erased: waits end on gone, and dispatch removes the client only when it
            // sees this flag.
            c->ack.gone = true;
            c->destroyed = true;
        }
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        // Handled here, not at dispatch, so that the frame's events that follow are recognised
        // even in the middle of a wait.
        const auto& re = reinterpret_cast<const xcb_reparent_notify_event_t&>(e);
        if (re.event != re.window) break;
        // Reparenting to the root means the client is unframed again and becomes its own frame.
        if (auto* c = find(re.window)) setFrame(*c, re.parent != s_.root() ? re.parent : re.window);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& pe = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        if (pe.atom != s_.atoms().WM_STATE && pe.atom != s_.atoms().NET_WM_STATE) break;
        auto* c = find(pe.window);
        if (!c) break;
        // Our own minimize or restore tells what the new state is; any other change is read later.
        if (c->ack.stateActive)
            c->currentIconic = c->ack.expectIconic;
        else
            c->currentIconic.reset();
        // Only WM_STATE ends a state wait; a _NET_WM_STATE change alone does not.
        if (pe.atom == s_.atoms().WM_STATE) c->ack.stateSeen = true;
        break;
    }
    default:
        break;
    }
}

void X11Clients::dispatch(const xcb_generic_event_t& e) {
    const auto& a = s_.atoms();
    switch (e.response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto& ce = reinterpret_cast<const xcb_configure_notify_event_t&>(e);
        if (ce.event != ce.window) break;
        // Frame events are checked first; they give the outer rectangle directly.
        Client* c = byFrame(ce.window);
        std::optional<Rect> outer;
        if (c) {
            outer = frameOuter(ce);
        } else if ((c = find(ce.window)) != nullptr && c->frame == c->window) {
            outer = outerFromClientEvent(*c, ce);
        }
        if (!c || !outer) break;
        std::optional<Rect> before = c->outer;
        c->outer = outer;
        Client copy = *c; // handlers may change the registry
        // Moves and resizes are reported separately, and both on the first known geometry.
        if (!before || before->origin() != outer->origin()) emit(ClientChange::Kind::moved, copy);
        if (!before || before->size() != outer->size()) emit(ClientChange::Kind::resized, copy);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& de = reinterpret_cast<const xcb_destroy_notify_event_t&>(e);
        if (de.event != de.window) break;
        // A reused id: the destruction belongs to the displaced entry kept in replaced_, and the
        // current client is left in place.
        if (auto it = replaced_.find(de.window); it != replaced_.end()) {
            Client gone = std::move(it->second);
            replaced_.erase(it);
            emit(ClientChange::Kind::destroyed, gone);
            updateHidden(gone.pid);
        } else if (auto c = clients_.find(de.window); c != clients_.end() && c->second.destroyed) {
            remove(de.window);
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& pe = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        // Root properties: the client list, the active window and the current desktop.
        if (pe.window == s_.root()) {
            if (pe.atom == a.NET_CLIENT_LIST)
                refreshList();
            else if (pe.atom == a.NET_ACTIVE_WINDOW)
                refreshActive();
            else if (pe.atom == a.NET_CURRENT_DESKTOP)
                desktopHandlers_.notify();
            break;
        }
        // Property changes of untracked windows are ignored.
        if (!find(pe.window)) break;
        if (pe.atom == a.WM_STATE || pe.atom == a.NET_WM_STATE)
            refreshState(pe.window);
        else if (pe.atom == a.NET_WM_WINDOW_TYPE)
            refreshProperties(pe.window, probe::type);
        else if (pe.atom == a.NET_FRAME_EXTENTS)
            refreshProperties(pe.window, probe::extents);
        break;
    }
    default:
        break;
    }
}

std::optional<std::vector<xcb_window_t>> X11Clients::managedWindows() {
    // The window manager updates the two lists one after the other; a window in either is managed.
    auto list = WindowProbe::rootWindowList(s_, s_.atoms().NET_CLIENT_LIST);
    auto stacking = WindowProbe::rootWindowList(s_, s_.atoms().NET_CLIENT_LIST_STACKING);
    // Either list alone suffices; only when both fail is the result empty.
    if (!list) return stacking;
    if (stacking)
        for (auto w : *stacking)
            if (std::find(list->begin(), list->end(), w) == list->end()) list->push_back(w);
    return list;
}

// Compares the registry with the managed lists: tracks new windows, removes missing ones (each
// reported destroyed), and reports added only after all of this, for the new windows that could be
// read.
void X11Clients::refreshList() {
    auto list = managedWindows();
    if (!list) return;
    std::vector<xcb_window_t> gone;
    for (const auto& [w, c] : clients_)
        if (std::find(list->begin(), list->end(), w) == list->end()) gone.push_back(w);
    std::vector<xcb_window_t> added;
    for (auto w : *list)
        if (!find(w)) added.push_back(w);
    track(added);
    for (auto w : gone)
        remove(w);
    for (auto w : added)
        if (auto* c = find(w)) {
            Client copy = *c;
            emit(ClientChange::Kind::added, copy);
        }
}

// Reports old and new window with their pids, only when either differs from what was last
// reported.
void X11Clients::refreshActive() {
    xcb_window_t now = readActiveWindow();
    ProcessId pid = 0;
    if (auto* c = ensure(now)) {
        pid = c->pid;
    } else if (now != XCB_WINDOW_NONE) {
        // The window manager may name a window active before it lists it.
        pid = WindowProbe(s_, now, probe::pid).collect().pid.value_or(0);
    }
    // A change of pid alone, with the same window, is also reported.
    if (now == active_ && pid == activePid_) return;
    ActiveChange change{active_, activePid_, now, pid};
    active_ = now;
    activePid_ = pid;
    activeHandlers_.notify(change);
}

// Rereads both state properties, since either may change whether the window counts as iconic.
void X11Clients::refreshState(xcb_window_t window) {
    WindowFacts f = WindowProbe(s_, window, probe::wmState | probe::netState).collect();
    auto* c = find(window);
    if (!c || !f.exists) return;
    // Withdrawn (no WM_STATE): the list change that follows reports it as gone.
    if (!f.wmState) return;
    bool iconic = f.iconic();
    // The read state is stored even when the reported iconic flag stays the same.
    c->currentIconic = iconic;
    c->skipTaskbar = f.skipTaskbar;
    if (iconic == c->iconic) return;
    c->iconic = iconic;
    Client copy = *c;
    emit(iconic ? ClientChange::Kind::minimized : ClientChange::Kind::deminimized, copy);
    // Minimizing or restoring one window may hide or unhide its whole process.
    updateHidden(copy.pid);
}

// Copies only the requested fields; the rest of the client is left as it was.
void X11Clients::refreshProperties(xcb_window_t window, std::uint32_t fields) {
    WindowFacts f = WindowProbe(s_, window, fields).collect();
    auto* c = find(window);
    if (!c || !f.exists) return;
    if (fields & probe::type) c->kind = f.kind;
    if (fields & probe::extents) {
        c->extentLeft = f.extentLeft;
        c->extentRight = f.extentRight;
        c->extentTop = f.extentTop;
        c->extentBottom = f.extentBottom;
    }
}

// Each pair is one frame and one client ConfigureNotify to wait for. A wait not yet active starts
// from a fresh record but keeps any state wait in progress; an active one adds its pairs to those
// still outstanding and takes the new target. Without an outer rectangle only the counts can end
// the wait.
void X11Clients::expectConfigure(Client& client, std::optional<Rect> outer, Size clientSize, int pairs) {
    auto& a = client.ack;
    // Any grace period running is cancelled by the new expectation.
    a.graceDeadline = 0;
    if (!a.active) {
        bool stateActive = a.stateActive, stateSeen = a.stateSeen;
        double stateDeadline = a.stateDeadline;
        a = Ack{};
        a.active = true;
        a.stateActive = stateActive;
        a.stateSeen = stateSeen;
        a.stateDeadline = stateDeadline;
    }
    a.framesNeeded += pairs;
    a.clientsNeeded += pairs;
    a.geometryKnown = outer.has_value();
    a.expectedOuter = outer.value_or(Rect{});
    a.expectedClient = clientSize;
    // The deadline is restarted on every call, also for a wait that was already active.
    a.deadline = XcbConnection::now() + s_.options().acknowledgementTimeout;
}

// Settled when the client is gone, when the last frame event equals the expected outer rectangle
// and was followed by a client event of the expected size, at the deadline, or when all pairs
// arrived and there is no geometry to compare. Returns true and disarms the wait when settled.
bool X11Clients::configureSettled(Client& client) {
    auto& a = client.ack;
    if (!a.active) return true;
    const double now = XcbConnection::now();
    bool landed = a.geometryKnown && a.frameSeen && *a.frameSeen == a.expectedOuter && a.clientAfterFrame &&
                  a.clientSeen == a.expectedClient;
    bool counted = a.framesNeeded <= 0 && a.clientsNeeded <= 0;
    bool done = a.gone || landed || now >= a.deadline || (counted && !a.geometryKnown);
    if (!done && counted) {
        // The pairs are in but the frame is not the one expected: the window manager adjusted the
        // request, or an earlier change of the window was counted. Give late events a moment.
        if (a.graceDeadline == 0) a.graceDeadline = now + kGrace;
        done = now >= a.graceDeadline;
    }
    if (done) a.active = false;
    return done;
}

// Loops because a check can start a grace period, which gives an earlier deadline for the next
// wait.
void X11Clients::waitConfigured(xcb_window_t window) {
    for (;;) {
        auto* c = find(window);
        if (!c || configureSettled(*c)) return;
        double grace = c->ack.graceDeadline;
        // The wait ends at the earlier of the grace deadline and the overall deadline.
        double deadline = grace > 0 ? std::min(grace, c->ack.deadline) : c->ack.deadline;
        s_.conn().waitFor(
            [&] {
                auto* now = find(window);
                // A grace period that starts shortens the wait: look again.
                return !now || configureSettled(*now) || now->ack.graceDeadline != grace;
            },
            deadline);
    }
}

// Windows are collected first and waited on after, so the map is not iterated while waits process
// events.
void X11Clients::waitAllConfigured() {
    std::vector<xcb_window_t> pending;
    for (auto& [w, c] : clients_)
        if (c.ack.active && !configureSettled(c)) pending.push_back(w);
    for (auto w : pending)
        waitConfigured(w);
}

// From now until the wait ends, preprocess assumes the expected state on each state property
// change instead of marking it unknown.
void X11Clients::expectStateChange(Client& client, bool iconic) {
    client.ack.stateActive = true;
    client.ack.expectIconic = iconic;
    client.ack.stateSeen = false;
    client.ack.stateDeadline = XcbConnection::now() + s_.options().acknowledgementTimeout;
}

// Waits until a WM_STATE change arrives, the window is destroyed or the deadline passes, then
// disarms the state wait so later changes are read again rather than assumed.
void X11Clients::waitStateSettled(xcb_window_t window) {
    auto* c = find(window);
    if (!c || !c->ack.stateActive) return;
    double deadline = c->ack.stateDeadline;
    s_.conn().waitFor(
        [&] {
            auto* now = find(window);
            return !now || now->ack.stateSeen || now->ack.gone;
        },
        deadline);
    if (auto* now = find(window)) now->ack.stateActive = false;
}

} // namespace platform::x11
