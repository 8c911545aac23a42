/*
 * Turns XInput 2 raw events on the root and a synchronous passive grab of button 3 into
 * mouse-monitor and right-tap callbacks. Every event reaches dispatch through the session
 * listener. updateSelection keeps the XI2 event mask in step with the registered monitors and
 * taps, and updateGrab keeps the button-3 grab in step with the enabled taps. Raw motion only sets
 * a flag, and flushMotion, run at the end of each drain, reports it once as a move or a drag
 * depending on leftDown_. Handlers are copied out before any is called and looked up again before
 * each call, so a handler may add or remove registrations while events are being delivered.
 */
#include "Platform/X11/X11Input.h"

#include "Platform/X11/X11KeyMap.h"

#include <vector>
#include <xcb/xinput.h>

namespace platform::x11 {

namespace {

// Raw motion is selected only when some global monitor asks for either of these types.
constexpr std::uint32_t kWantsMotion =
    maskOf(MouseEventType::mouseMoved) | maskOf(MouseEventType::leftMouseDragged);

struct PointerState {
    Point location;
    std::uint16_t mask = 0;
    bool ok = false;
};

// One QueryPointer round trip on the root. On an unusable session or a failed reply, ok stays
// false and the caller gets a default location and an empty mask, so no buttons are reported as
// pressed.
PointerState queryPointer(X11Session& s) {
    PointerState out;
    if (!s.usable()) return out;
    auto r = s.conn().reply<xcb_query_pointer_reply_t>(xcb_query_pointer(s.c(), s.root()).sequence);
    if (!r) return out;
    out.location = {static_cast<double>(r->root_x), static_cast<double>(r->root_y)};
    out.mask = r->mask;
    out.ok = true;
    return out;
}

} // namespace

X11Input::X11Input(X11Session& session) : s_(session) {
    dispatching_ = s_.addListener([this](const xcb_generic_event_t& e) { dispatch(e); });
    motionFlush_ = s_.addDrainEndHook([this] { flushMotion(); });
}

// Clearing both maps before updateSelection brings the wanted mask to 0, which unselects the raw
// events on the root unless nothing was selected.
X11Input::~X11Input() {
    if (!s_.usable()) return;
    if (grabbed_) xcb_ungrab_button(s_.c(), 3, s_.root(), XCB_MOD_MASK_ANY);
    monitors_.clear();
    taps_.clear();
    updateSelection();
    s_.conn().flush();
}

// Raw press and release are wanted while any monitor or tap exists, because taps need the raw
// release of a replayed press. Raw motion is wanted only for global monitors that ask for it. An
// unchanged mask sends nothing.
void X11Input::updateSelection() {
    if (!s_.usable() || !s_.hasXInput2()) return;
    std::uint32_t bits = 0;
    if (!monitors_.empty() || !taps_.empty())
        bits |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    for (const auto& [id, m] : monitors_)
        if (m.scope == MonitorScope::global && (m.mask & kWantsMotion))
            bits |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    if (bits == selectedMask_) return;
    selectedMask_ = bits;
    // The XI2 mask head is followed by mask_len 32-bit words; this struct places the single word
    // right after the head, matching the length of 1.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, bits};
    xcb_input_xi_select_events(s_.c(), s_.root(), 1, &mask.head);
    s_.conn().flush();
}

std::optional<MouseMonitorId> X11Input::addMouseMonitor(MonitorScope scope, MouseEventMask mask,
                                                        MouseHandler handler) {
    // Without XInput 2 a monitor would never see an event, so none is registered.
    if (!s_.usable() || !s_.hasXInput2() || !handler) return std::nullopt;
    auto id = nextId_++;
    monitors_.emplace(id, Monitor{scope, mask, std::make_shared<MouseHandler>(std::move(handler))});
    updateSelection();
    return id;
}

void X11Input::removeMouseMonitor(MouseMonitorId id) {
    if (monitors_.erase(id)) updateSelection();
}

Point X11Input::pointerLocation() {
    return queryPointer(s_).location;
}

std::uint32_t X11Input::pressedMouseButtons() {
    auto p = queryPointer(s_);
    std::uint32_t buttons = 0;
    if (p.mask & XCB_BUTTON_MASK_1) buttons |= mouseButton::left;
    if (p.mask & XCB_BUTTON_MASK_2) buttons |= mouseButton::middle;
    if (p.mask & XCB_BUTTON_MASK_3) buttons |= mouseButton::right;
    return buttons;
}

bool X11Input::updateGrab() {
    if (!s_.usable()) return false;
    bool want = false;
    for (const auto& [id, t] : taps_)
        want = want || t.enabled;
    if (want && !grabbed_) {
        // Sync pointer mode freezes the pointer at each press until xcb_allow_events answers it.
        // The keyboard stays async, and XCB_MOD_MASK_ANY catches button 3 under any modifier
        // state.
        auto cookie = xcb_grab_button_checked(
            s_.c(), 0, s_.root(), XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
            XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE, 3, XCB_MOD_MASK_ANY);
        // BadAccess: another client holds the button on the root.
        if (!s_.conn().sync() || s_.conn().check(cookie)) return false;
        grabbed_ = true;
    } else if (!want && grabbed_) {
        xcb_ungrab_button(s_.c(), 3, s_.root(), XCB_MOD_MASK_ANY);
        grabbed_ = false;
        // A replayed press whose release comes after the grab is gone will not be reported as a
        // tap release.
        replayedPress_ = false;
        // Once this returns, presses no longer wait for us.
        s_.conn().sync();
    }
    // Tap existence also decides the raw button selection, so the selection is recomputed on every
    // success path.
    updateSelection();
    s_.conn().flush();
    return true;
}

std::optional<RightMouseTapId> X11Input::installRightMouseTap(TapHandler handler) {
    if (!s_.usable() || !handler) return std::nullopt;
    auto id = nextId_++;
    taps_.emplace(id, Tap{true, std::make_shared<TapHandler>(std::move(handler))});
    // A refused grab returns before updateSelection, so the tap is erased and the selection is
    // recomputed here.
    if (!updateGrab()) {
        taps_.erase(id);
        updateSelection();
        return std::nullopt;
    }
    return id;
}

bool X11Input::setRightMouseTapEnabled(RightMouseTapId id, bool enabled) {
    auto it = taps_.find(id);
    if (it == taps_.end()) return false;
    it->second.enabled = enabled;
    // On refusal the tap stays registered but disabled, whatever it was before.
    if (!updateGrab()) {
        it->second.enabled = false;
        return false;
    }
    return true;
}

void X11Input::removeRightMouseTap(RightMouseTapId id) {
    if (taps_.erase(id)) updateGrab();
}

// Only global monitors whose mask includes this type are collected, so local monitors never
// receive anything. The pointer is queried once, and only when someone listens.
void X11Input::deliverMouse(MouseEventType type) {
    std::vector<std::pair<MouseMonitorId, std::shared_ptr<MouseHandler>>> targets;
    for (const auto& [id, m] : monitors_)
        if (m.scope == MonitorScope::global && (m.mask & maskOf(type))) targets.emplace_back(id, m.handler);
    if (targets.empty()) return;
    MouseEvent event{type, pointerLocation()};
    for (auto& [id, handler] : targets)
        if (monitors_.count(id)) (*handler)(event);
}

void X11Input::flushMotion() {
    if (!motionPending_) return;
    motionPending_ = false;
    deliverMouse(leftDown_ ? MouseEventType::leftMouseDragged : MouseEventType::mouseMoved);
}

// Enabled taps are asked in id order; the first handler that returns true consumes the event and
// stops the loop.
bool X11Input::deliverTap(TapEventType type, Point location, std::uint64_t flags) {
    std::vector<std::pair<RightMouseTapId, std::shared_ptr<TapHandler>>> targets;
    for (const auto& [id, t] : taps_)
        if (t.enabled) targets.emplace_back(id, t.handler);
    TapEvent event{type, location, flags};
    for (auto& [id, handler] : targets) {
        auto it = taps_.find(id);
        if (it == taps_.end() || !it->second.enabled) continue;
        if ((*handler)(event)) return true;
    }
    return false;
}

void X11Input::dispatch(const xcb_generic_event_t& e) {
    // Clears the high bit, which marks events sent by SendEvent.
    std::uint8_t type = e.response_type & 0x7f;
    if (type == XCB_GE_GENERIC) {
        const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(e);
        if (!s_.hasXInput2() || ge.extension != s_.xinputOpcode()) return;
        // Motion is coalesced: fifty raw motions read in one drain produce a single mouseMoved or
        // leftMouseDragged from flushMotion.
        if (ge.event_type == XCB_INPUT_RAW_MOTION) {
            motionPending_ = true;
            return;
        }
        if (ge.event_type != XCB_INPUT_RAW_BUTTON_PRESS && ge.event_type != XCB_INPUT_RAW_BUTTON_RELEASE)
            return;
        const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(e);
        bool press = ge.event_type == XCB_INPUT_RAW_BUTTON_PRESS;
        if (raw.detail == 1) {
            // Pending motion is reported before leftDown_ changes, so it is typed as a move or
            // drag by the state before this press.
            flushMotion();
            leftDown_ = press;
            deliverMouse(press ? MouseEventType::leftMouseDown : MouseEventType::leftMouseUp);
        } else if (raw.detail == 3 && !press && replayedPress_) {
            replayedPress_ = false;
            auto p = queryPointer(s_);
            deliverTap(TapEventType::rightMouseUp, p.location, eventFlagsForXState(p.mask));
        }
        return;
    }
    if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
        const auto& b = reinterpret_cast<const xcb_button_press_event_t&>(e);
        // Only button-3 events on the root, which come from this grab, are handled.
        if (b.event != s_.root() || b.detail != 3) return;
        Point location{static_cast<double>(b.root_x), static_cast<double>(b.root_y)};
        std::uint64_t flags = eventFlagsForXState(b.state);
        if (type == XCB_BUTTON_PRESS) {
            // With no grab no tap is asked, so the press is replayed.
            bool swallow = grabbed_ && deliverTap(TapEventType::rightMouseDown, location, flags);
            // The pointer is frozen until this answer: replay hands the press on to its window.
            xcb_allow_events(s_.c(), swallow ? XCB_ALLOW_ASYNC_POINTER : XCB_ALLOW_REPLAY_POINTER, b.time);
            s_.conn().flush();
            // A replayed press leaves its release to the raw-event path above.
            replayedPress_ = !swallow;
        } else {
            // Only the release of a swallowed press reaches us here; it ends the grab.
            deliverTap(TapEventType::rightMouseUp, location, flags);
        }
    }
}

} // namespace platform::x11
