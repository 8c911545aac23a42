#include "Platform/X11/X11Windows.h"

#include <algorithm>
#include <cmath>

namespace platform::x11 {

namespace {

constexpr std::uint32_t kSourcePager = 2; // EWMH source indication: a pager or similar tool
constexpr std::uint32_t kGravityNorthWest = 1;
constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
constexpr double kRestoreSettleSeconds = 0.03; // quiet time after leaving the maximized state

int layerOf(WindowKind kind) {
    switch (kind) {
    case WindowKind::normal:
    case WindowKind::dialog:
        return 0;
    case WindowKind::dock:
        return 20;
    case WindowKind::menu:
        return 24;
    case WindowKind::notification:
        return 25;
    default:
        return 3;
    }
}

constexpr const char* kApplicationDockItem = "AXApplicationDockItem";

// A task button's element: the dock window in the low 32 bits, the client the button stands
// for in the high ones. A plain window's element has nothing in the high bits.
struct ElementParts {
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_window_t taskClient = XCB_WINDOW_NONE;
};

std::optional<ElementParts> elementParts(ElementRef element) {
    ElementParts parts{static_cast<xcb_window_t>(element.id & 0xFFFFFFFFu),
                       static_cast<xcb_window_t>(element.id >> 32)};
    if (parts.window == XCB_WINDOW_NONE) return std::nullopt;
    return parts;
}

std::optional<Rect> rectOf(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 32 || xcb_get_property_value_length(r) < 16) return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    Rect rect{static_cast<double>(static_cast<std::int32_t>(v[0])),
              static_cast<double>(static_cast<std::int32_t>(v[1])), static_cast<double>(v[2]),
              static_cast<double>(v[3])};
    if (rect.width <= 0 || rect.height <= 0) return std::nullopt;
    return rect;
}

double pixel(double v) {
    return std::round(v);
}

// A signed pixel value in a 32-bit client-message field (two's complement, as the protocol has it).
std::uint32_t card32(double v) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)));
}

bool isFinite(std::optional<Point> position, std::optional<Size> size) {
    if (position && (!std::isfinite(position->x) || !std::isfinite(position->y))) return false;
    return !size || (std::isfinite(size->width) && std::isfinite(size->height));
}

// A _NET_MOVERESIZE_WINDOW request: the outer frame it should produce, the client size it carries
// and which of x, y, width and height it sets.
struct FrameRequest {
    Rect target;
    Size clientSize;
    std::uint32_t flags = 0;
};

// Positions and sizes are whole pixels, and a size passes through the size hints the way the window
// manager applies them, so the target is the frame that will arrive.
FrameRequest frameRequest(const Rect& base, std::optional<Point> position, std::optional<Size> size,
                          const WindowFacts& f) {
    // Measured on the frame when it could be; extents and border otherwise.
    const double padX = f.framePadding ? f.framePadding->width : f.extentLeft + f.extentRight + 2 * f.border;
    const double padY = f.framePadding ? f.framePadding->height : f.extentTop + f.extentBottom + 2 * f.border;
    FrameRequest request{base, {}, 0};
    if (position) {
        request.target.x = pixel(position->x);
        request.target.y = pixel(position->y);
        request.flags |= (1u << 8) | (1u << 9);
    }
    if (size) {
        Size requested{std::max(pixel(size->width) - padX, 1.0), std::max(pixel(size->height) - padY, 1.0)};
        Size granted = grantedClientSize(requested, f.hints);
        request.target.width = granted.width + padX;
        request.target.height = granted.height + padY;
        request.flags |= (1u << 10) | (1u << 11);
    }
    request.clientSize = {request.target.width - padX, request.target.height - padY};
    return request;
}

} // namespace

X11Windows::X11Windows(X11Session& session, X11Clients& clients, X11Applications& apps)
    : s_(session), clients_(clients), apps_(apps) {
    subscriptions_.push_back(s_.addPreprocessor([this](const xcb_generic_event_t& e) { preprocess(e); }));
    subscriptions_.push_back(clients_.onClientChange([this](const ClientChange& change) {
        using K = ClientChange::Kind;
        switch (change.kind) {
        case K::moved:
            deliver(change.pid, change.window, AccessibilityNotification::windowMoved);
            break;
        case K::resized:
            deliver(change.pid, change.window, AccessibilityNotification::windowResized);
            break;
        case K::minimized:
            deliver(change.pid, change.window, AccessibilityNotification::windowMiniaturized);
            break;
        case K::deminimized:
            deliver(change.pid, change.window, AccessibilityNotification::windowDeminiaturized);
            break;
        case K::destroyed:
            cache_.erase(change.window);
            deliver(change.pid, change.window, AccessibilityNotification::uiElementDestroyed);
            break;
        case K::added:
            break;
        }
    }));
    subscriptions_.push_back(clients_.onActiveChange([this](const ActiveChange& change) {
        if (change.previousPid != 0 && change.previousPid != change.pid) {
            deliver(change.previousPid, std::nullopt, AccessibilityNotification::applicationDeactivated);
        } else if (change.pid != 0 && change.pid == change.previousPid && change.window != XCB_WINDOW_NONE) {
            deliver(change.pid, std::nullopt, AccessibilityNotification::focusedWindowChanged);
            deliver(change.pid, std::nullopt, AccessibilityNotification::mainWindowChanged);
        }
    }));
    subscriptions_.push_back(clients_.onApplicationHidden(
        [this](ProcessId pid) { deliver(pid, std::nullopt, AccessibilityNotification::applicationHidden); }));
}

// ===== trust =====

bool X11Windows::isProcessTrusted(bool) {
    // Nothing to prompt for on X11: control needs only a connection and an EWMH window manager.
    return s_.usable() && s_.windowManagerAnnounced();
}

// ===== windows of a process =====

std::optional<WindowFacts> X11Windows::live(WindowRef ref, std::uint32_t fields, xcb_window_t frame) {
    if (!s_.usable() || ref.id == 0 || ref.id > 0xFFFFFFFFu) return std::nullopt;
    auto window = static_cast<xcb_window_t>(ref.id);
    WindowFacts f = WindowProbe(s_, window, fields | probe::pid | probe::wmState, frame).collect();
    if (!f.exists || f.pid.value_or(0) != ref.pid) return std::nullopt;
    // No WM_STATE: withdrawn, or just taken and listed by the window manager but not marked yet.
    if (!f.wmState && !clients_.find(window)) return std::nullopt;
    return f;
}

std::optional<WindowFacts> X11Windows::liveCached(WindowRef ref, bool needGeometry) {
    if (!s_.usable() || ref.id == 0 || ref.id > 0xFFFFFFFFu) return std::nullopt;
    auto window = static_cast<xcb_window_t>(ref.id);
    // Whatever the server has sent (a destruction, say) counts before the cache is trusted.
    s_.conn().pullAvailable();
    if (auto it = cache_.find(window); it != cache_.end()) {
        const auto& c = it->second;
        bool fresh = c.properties && (!needGeometry || c.geometry) &&
                     XcbConnection::now() - c.readAt < kCacheLife && clients_.find(window);
        if (fresh) {
            if (c.facts.pid.value_or(0) != ref.pid) return std::nullopt;
            return c.facts;
        }
    }
    const auto* client = clients_.find(window);
    auto f = live(ref, kCachedFields, client ? client->frame : xcb_window_t{XCB_WINDOW_NONE});
    if (f)
        cache_[window] = Cached{*f, XcbConnection::now(), true, true};
    else
        cache_.erase(window);
    return f;
}

void X11Windows::forget(xcb_window_t window, bool geometryOnly) {
    auto it = cache_.find(window);
    if (it == cache_.end()) return;
    if (geometryOnly)
        it->second.geometry = false;
    else
        cache_.erase(it);
}

void X11Windows::preprocess(const xcb_generic_event_t& e) {
    if (cache_.empty()) return;
    switch (e.response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto& ce = reinterpret_cast<const xcb_configure_notify_event_t&>(e);
        forget(ce.window, true);
        if (auto* c = clients_.clientOfFrame(ce.window)) forget(c->window, true);
        break;
    }
    case XCB_PROPERTY_NOTIFY:
        forget(reinterpret_cast<const xcb_property_notify_event_t&>(e).window, false);
        break;
    case XCB_DESTROY_NOTIFY:
        forget(reinterpret_cast<const xcb_destroy_notify_event_t&>(e).window, false);
        break;
    case XCB_UNMAP_NOTIFY:
        forget(reinterpret_cast<const xcb_unmap_notify_event_t&>(e).window, false);
        break;
    case XCB_REPARENT_NOTIFY:
        forget(reinterpret_cast<const xcb_reparent_notify_event_t&>(e).window, false);
        break;
    default:
        break;
    }
}

std::optional<WindowRef> X11Windows::focusedWindow(ProcessId pid) {
    if (!s_.usable() || pid == 0) return std::nullopt;
    // Whether a window shows comes from the registry, or from the server while a state change is
    // still unread (the window manager may name a window active that it has just iconified).
    auto showing = [&](xcb_window_t w, const X11Clients::Client& c) {
        if (c.kind == WindowKind::dock || c.kind == WindowKind::desktop) return false;
        if (c.currentIconic) return !*c.currentIconic;
        WindowFacts f = WindowProbe(s_, w, probe::wmState | probe::netState).collect();
        return f.exists && !f.iconic();
    };
    xcb_window_t active = clients_.readActiveWindow();
    if (auto* c = clients_.ensure(active); c && c->pid == pid && showing(active, *c))
        return WindowRef{pid, active};
    for (auto w : clients_.windowsOf(pid))
        if (auto* c = clients_.find(w); c && showing(w, *c)) return WindowRef{pid, w};
    return std::nullopt;
}

std::optional<std::vector<WindowRef>> X11Windows::windows(ProcessId pid) {
    if (!s_.usable() || pid == 0) return std::nullopt;
    auto order = clients_.windowsOf(pid);
    if (order.empty()) return std::nullopt;
    std::vector<WindowRef> out;
    for (auto w : order)
        if (auto* c = clients_.find(w); c && c->kind != WindowKind::dock && c->kind != WindowKind::desktop)
            out.push_back({pid, w});
    return out;
}

// ===== reads =====

std::optional<Rect> X11Windows::readFrame(WindowRef ref) {
    if (!s_.usable()) return std::nullopt;
    clients_.waitConfigured(static_cast<xcb_window_t>(ref.id));
    auto f = liveCached(ref, true);
    if (!f) return std::nullopt;
    return f->outer;
}

std::optional<Point> X11Windows::readPosition(WindowRef ref) {
    auto frame = readFrame(ref);
    if (!frame) return std::nullopt;
    return frame->origin();
}

std::optional<Size> X11Windows::readSize(WindowRef ref) {
    auto frame = readFrame(ref);
    if (!frame) return std::nullopt;
    return frame->size();
}

std::optional<std::string> X11Windows::readTitle(WindowRef ref) {
    auto f = live(ref, probe::name);
    if (!f) return std::nullopt;
    return f->name;
}

std::optional<bool> X11Windows::readFullScreen(WindowRef ref) {
    auto f = live(ref, probe::netState);
    if (!f) return std::nullopt;
    return f->fullscreen;
}

std::optional<bool> X11Windows::readMinimized(WindowRef ref) {
    if (!s_.usable()) return std::nullopt;
    clients_.waitStateSettled(static_cast<xcb_window_t>(ref.id));
    auto f = live(ref, probe::netState);
    if (!f) return std::nullopt;
    return f->iconic();
}

std::optional<Rect> X11Windows::readZoomButtonFrame(WindowRef) {
    return std::nullopt;
}

std::optional<bool> X11Windows::readEnhancedUserInterface(ProcessId) {
    return std::nullopt;
}

// ===== writes =====

bool X11Windows::writeFrame(WindowRef ref, std::optional<Point> position, std::optional<Size> size) {
    if (!isFinite(position, size)) return false;
    // Null only in the moment between the window manager taking a window and listing it; the
    // write then goes out without an acknowledgement to wait for.
    auto* client = clients_.ensure(static_cast<xcb_window_t>(ref.id));
    // Pending writes describe where the window is going; the server still shows where it was.
    bool pending = client && client->ack.active && !clients_.configureSettled(*client);
    auto f = liveCached(ref, !pending || !client->ack.geometryKnown);
    if (!f || !f->outer || f->fullscreen) return false;
    if (f->maximized()) {
        f = leaveMaximized(ref, *f, client);
        if (!f) return false;
        client = clients_.ensure(f->window);
        pending = false;
    }
    const Rect base = pending && client->ack.geometryKnown ? client->ack.expectedOuter : *f->outer;
    const FrameRequest request = frameRequest(base, position, size, *f);
    if (request.target == base) return true; // nothing would change, and no event would come
    sendMoveResize(f->window, request.target, request.clientSize, request.flags, client);
    return true;
}

std::optional<WindowFacts> X11Windows::leaveMaximized(WindowRef ref, const WindowFacts& f,
                                                      X11Clients::Client* client) {
    const auto& a = s_.atoms();
    s_.sendRootMessage(f.window, a.NET_WM_STATE,
                       {0, a.NET_WM_STATE_MAXIMIZED_VERT, a.NET_WM_STATE_MAXIMIZED_HORZ, kSourcePager, 0});
    if (client) {
        clients_.expectConfigure(*client, std::nullopt, {}, 1);
        clients_.waitConfigured(f.window);
    }
    // The state property can change after the first configure; a move sent while the window
    // manager still sees the window maximized is undone when it restores the old geometry. A
    // window that cannot be read for a moment (the manager redecorating it) is asked again.
    const double deadline = XcbConnection::now() + s_.options().acknowledgementTimeout;
    s_.conn().waitFor(
        [&] {
            forget(f.window, false);
            auto fresh = liveCached(ref, true);
            return fresh && !fresh->maximized();
        },
        deadline);
    // The manager redecorates and reconfigures the restored window in several steps; let them
    // land (events are read meanwhile) so the move is not taken for one of them.
    s_.conn().waitFor([] { return false; }, XcbConnection::now() + kRestoreSettleSeconds);
    forget(f.window, false);
    auto restored = liveCached(ref, true);
    if (!restored || !restored->outer || restored->maximized()) return std::nullopt;
    return restored;
}

void X11Windows::sendMoveResize(xcb_window_t window, const Rect& target, Size clientSize, std::uint32_t flags,
                                X11Clients::Client* client) {
    s_.sendRootMessage(window, s_.atoms().NET_MOVERESIZE_WINDOW,
                       {kGravityNorthWest | flags | (kSourcePager << 12), card32(target.x), card32(target.y),
                        card32(clientSize.width), card32(clientSize.height)});
    s_.conn().flush();
    forget(window, true);
    if (client) clients_.expectConfigure(*client, target, clientSize, 1);
}

bool X11Windows::writePosition(WindowRef ref, Point positionAX) {
    return writeFrame(ref, positionAX, std::nullopt);
}

bool X11Windows::writeSize(WindowRef ref, Size size) {
    return writeFrame(ref, std::nullopt, size);
}

bool X11Windows::writeMinimized(WindowRef ref, bool minimized) {
    auto f = live(ref, probe::netState);
    if (!f) return false;
    if (f->iconic() == minimized) return true;
    auto* client = clients_.ensure(f->window);
    const auto& a = s_.atoms();
    if (minimized)
        s_.sendRootMessage(f->window, a.WM_CHANGE_STATE, {kIconicState, 0, 0, 0, 0});
    else
        s_.sendRootMessage(f->window, a.NET_ACTIVE_WINDOW, {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
    s_.conn().flush();
    forget(f->window, false);
    if (client) clients_.expectStateChange(*client, minimized);
    return true;
}

bool X11Windows::writeEnhancedUserInterface(ProcessId, bool) {
    return false;
}

// ===== actions =====

bool X11Windows::pressCloseButton(WindowRef ref) {
    auto f = live(ref, 0);
    if (!f) return false;
    s_.sendRootMessage(f->window, s_.atoms().NET_CLOSE_WINDOW, {XCB_CURRENT_TIME, kSourcePager, 0, 0, 0});
    s_.conn().flush();
    return true;
}

std::optional<ElementRef> X11Windows::elementAtPosition(Point pointAX) {
    auto list = visibleWindows(probe::frame);
    if (!list) return std::nullopt;
    for (const auto& f : *list) {
        if (!f.outer || !f.outer->contains(pointAX)) continue;
        if (f.kind == WindowKind::dock)
            if (auto client = taskButtonAt(pointAX, *f.outer))
                return ElementRef{(std::uint64_t{*client} << 32) | f.window};
        return ElementRef{f.window};
    }
    return std::nullopt;
}

xcb_atom_t X11Windows::iconGeometryAtom() {
    if (iconGeometryAtom_ == XCB_ATOM_NONE) iconGeometryAtom_ = s_.conn().intern("_NET_WM_ICON_GEOMETRY");
    return iconGeometryAtom_;
}

std::optional<xcb_window_t> X11Windows::taskButtonAt(Point pointAX, const Rect& dockFrame) {
    const xcb_atom_t atom = iconGeometryAtom();
    if (atom == XCB_ATOM_NONE) return std::nullopt;
    auto current = WindowProbe::rootCardinal(s_, s_.atoms().NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL);
    // One batch: every client's button rectangle and desktop, then the replies.
    struct Asked {
        xcb_window_t window;
        unsigned geometry, desktop;
    };
    std::vector<Asked> asked;
    // From the server's list: the registry may not have read the newest clients yet.
    auto list = clients_.stacking();
    if (!list) return std::nullopt;
    for (auto window : *list) {
        const auto* c = clients_.ensure(window);
        if (!c || c->kind == WindowKind::dock || c->kind == WindowKind::desktop) continue;
        asked.push_back(
            {window, xcb_get_property(s_.c(), 0, window, atom, XCB_ATOM_CARDINAL, 0, 4).sequence,
             xcb_get_property(s_.c(), 0, window, s_.atoms().NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 0, 1)
                 .sequence});
    }
    std::optional<xcb_window_t> found;
    for (const auto& a : asked) {
        auto geometry = s_.conn().reply<xcb_get_property_reply_t>(a.geometry);
        auto desktop = s_.conn().reply<xcb_get_property_reply_t>(a.desktop);
        if (found) continue; // the remaining replies are still taken in order
        auto rect = rectOf(geometry.get());
        // The button must belong to this panel, and a panel lists the current desktop's windows:
        // another desktop's rectangles are left over from when it was shown.
        if (!rect || !rect->contains(pointAX) || !dockFrame.contains(pointAX)) continue;
        if (current && desktop && desktop->format == 32 &&
            xcb_get_property_value_length(desktop.get()) >= 4) {
            auto d = *static_cast<const std::uint32_t*>(xcb_get_property_value(desktop.get()));
            if (d != *current && d != kAllDesktops) continue;
        }
        found = a.window;
    }
    return found;
}

std::optional<Rect> X11Windows::iconGeometry(xcb_window_t window) {
    const xcb_atom_t atom = iconGeometryAtom();
    if (atom == XCB_ATOM_NONE) return std::nullopt;
    auto r = s_.conn().reply<xcb_get_property_reply_t>(
        xcb_get_property(s_.c(), 0, window, atom, XCB_ATOM_CARDINAL, 0, 4).sequence);
    return rectOf(r.get());
}

std::optional<ProcessId> X11Windows::elementProcess(ElementRef element) {
    auto parts = elementParts(element);
    if (!s_.usable() || !parts) return std::nullopt;
    WindowFacts f = WindowProbe(s_, parts->window, probe::pid).collect();
    if (!f.exists) return std::nullopt;
    return f.pid;
}

std::optional<DockItemInfo> X11Windows::readDockItem(ElementRef element) {
    auto parts = elementParts(element);
    if (!s_.usable() || !parts) return std::nullopt;
    if (parts->taskClient == XCB_WINDOW_NONE) {
        WindowFacts f = WindowProbe(s_, parts->window, probe::name | probe::frame).collect();
        if (!f.exists) return std::nullopt;
        DockItemInfo info;
        info.title = f.name;
        info.frame = f.outer;
        return info;
    }
    // A task button: it lasts as long as the panel and the client it stands for.
    WindowFacts panel = WindowProbe(s_, parts->window, probe::pid).collect();
    WindowFacts f = WindowProbe(s_, parts->taskClient, probe::pid | probe::name | probe::wmClass).collect();
    if (!panel.exists || !f.exists) return std::nullopt;
    apps_.refresh();
    auto identity = apps_.identity(f.instance, f.wmClass);
    DockItemInfo info;
    info.subrole = kApplicationDockItem;
    info.isApplicationRunning = f.pid.has_value();
    info.title = identity.name.value_or(f.name);
    info.url = identity.location;
    info.frame = iconGeometry(parts->taskClient);
    info.pid = f.pid;
    return info;
}

bool X11Windows::performAction(ElementRef, ElementAction) {
    return false;
}

// ===== notifications =====

std::optional<AccessibilityObservationId>
X11Windows::observeApplication(ProcessId pid, std::span<const AccessibilityNotification> names,
                               AccessibilityNotificationHandler handler) {
    if (!s_.usable() || !handler || pid == 0 || clients_.windowsOf(pid).empty()) return std::nullopt;
    auto id = nextObservation_++;
    observations_.emplace(
        id, Observation{pid,
                        std::nullopt,
                        {names.begin(), names.end()},
                        std::make_shared<AccessibilityNotificationHandler>(std::move(handler))});
    return id;
}

std::optional<AccessibilityObservationId>
X11Windows::observeWindow(WindowRef ref, std::span<const AccessibilityNotification> names,
                          AccessibilityNotificationHandler handler) {
    if (!handler || !live(ref, 0) || !clients_.ensure(static_cast<xcb_window_t>(ref.id))) return std::nullopt;
    auto id = nextObservation_++;
    observations_.emplace(
        id, Observation{ref.pid,
                        static_cast<xcb_window_t>(ref.id),
                        {names.begin(), names.end()},
                        std::make_shared<AccessibilityNotificationHandler>(std::move(handler))});
    return id;
}

void X11Windows::removeObservation(AccessibilityObservationId id) {
    observations_.erase(id);
}

void X11Windows::deliver(ProcessId pid, std::optional<xcb_window_t> window, AccessibilityNotification name) {
    if (pid == 0) return;
    std::vector<std::pair<AccessibilityObservationId, std::shared_ptr<AccessibilityNotificationHandler>>>
        targets;
    for (const auto& [id, o] : observations_) {
        if (o.pid != pid) continue;
        if (o.window && o.window != window) continue;
        if (std::find(o.names.begin(), o.names.end(), name) == o.names.end()) continue;
        targets.emplace_back(id, o.handler);
    }
    for (auto& [id, handler] : targets)
        if (observations_.count(id)) (*handler)(name); // removed by an earlier handler: skipped
}

// ===== window list =====

std::optional<std::vector<WindowFacts>> X11Windows::visibleWindows(std::uint32_t fields) {
    if (!s_.usable()) return std::nullopt;
    clients_.waitAllConfigured();
    auto order = clients_.stacking();
    if (!order) return std::nullopt;
    auto current = WindowProbe::rootCardinal(s_, s_.atoms().NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL);
    // What never changes in a window's life (process, class, type) comes from the registry, and the
    // outer frame from the frame window: a hundred windows cost a few hundred requests, not a thousand.
    constexpr std::uint32_t kKnown =
        probe::pid | probe::type | probe::wmClass | probe::machine | probe::extents;
    struct Pending {
        WindowProbe probe;
        const X11Clients::Client* client;
    };
    std::vector<Pending> pending;
    pending.reserve(order->size());
    for (auto it = order->rbegin(); it != order->rend(); ++it) {
        const auto* c = clients_.find(*it);
        std::uint32_t wanted = fields | probe::type | probe::desktop | probe::attributes;
        if (c)
            pending.push_back({WindowProbe(s_, *it, wanted & ~kKnown, c->frame), c});
        else
            pending.push_back({WindowProbe(s_, *it, wanted), nullptr});
    }
    std::vector<WindowFacts> out;
    out.reserve(pending.size());
    for (auto& p : pending) {
        WindowFacts f = p.probe.collect();
        if (const auto* c = clients_.find(f.window); c && c == p.client) {
            f.pid = c->pid;
            f.kind = c->kind;
            f.instance = c->instance;
            f.wmClass = c->wmClass;
            f.machine = c->machine;
        }
        if (!f.exists || !f.viewable || f.kind == WindowKind::desktop) continue;
        if (current && f.desktop && *f.desktop != *current && *f.desktop != kAllDesktops) continue;
        out.push_back(std::move(f));
    }
    return out;
}

std::optional<std::vector<WindowListEntry>> X11Windows::onScreenWindows() {
    auto list = visibleWindows(probe::pid | probe::frame | probe::name | probe::wmClass);
    if (!list) return std::nullopt;
    apps_.refresh();
    std::vector<WindowListEntry> out;
    out.reserve(list->size());
    for (const auto& f : *list) {
        WindowListEntry e;
        e.layer = layerOf(f.kind);
        e.ownerPid = f.pid.value_or(0);
        e.bounds = f.outer;
        e.number = f.window;
        e.name = f.name;
        e.ownerName = apps_.identity(f.instance, f.wmClass).name.value_or("");
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace platform::x11
