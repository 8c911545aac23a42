/*
 * Owns the X connection and ties it to the main loop: a readable-descriptor watch and a
 * before-sleep hook both drain events to listeners, while preprocessors see each event as soon as
 * the connection reads it. The constructor detects RandR 1.5 and XInput 2 once, then selects
 * property and structure events on the root. Connection loss is found by usable() and drain, and
 * is reported once by posting lostHandler_. Whether a window manager announces itself is cached
 * and refreshed by events or expiry.
 */
#include "Platform/X11/X11Session.h"

#include <cstdio>
#include <xcb/randr.h>
#include <xcb/xinput.h>

namespace platform::x11 {

X11Session::X11Session(MainLoop& loop, SessionOptions options)
    : loop_(loop), options_(std::move(options)), conn_(options_.displayName, options_.replyTimeout) {
    // On a connection that never worked, everUsable_ stays false, no watch is set, and checkLost
    // never reports a loss.
    if (!conn_.isUsable()) return;
    everUsable_ = true;
    conn_.setPreprocessor([this](const xcb_generic_event_t& e) { preprocessors_.notify(e); });

    xcb_connection_t* c = conn_.raw();
    // The extension queries go out together; after the sync their answers are in, so the lookups
    // below do not block.
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    xcb_prefetch_extension_data(c, &xcb_input_id);
    conn_.sync();
    if (const auto* randr = xcb_get_extension_data(c, &xcb_randr_id); randr && randr->present) {
        auto version =
            conn_.reply<xcb_randr_query_version_reply_t>(xcb_randr_query_version(c, 1, 5).sequence);
        // Any version of 1.5 or later passes, for example 1.6 or 2.0; 1.4 leaves randrEventBase_
        // unset and no RandR input selected.
        if (version && (version->major_version > 1 || version->minor_version >= 5)) {
            randrEventBase_ = randr->first_event;
            xcb_randr_select_input(c, root(),
                                   XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        }
    }
    if (const auto* xi = xcb_get_extension_data(c, &xcb_input_id); xi && xi->present) {
        auto version =
            conn_.reply<xcb_input_xi_query_version_reply_t>(xcb_input_xi_query_version(c, 2, 2).sequence);
        // The opcode is stored only for XInput 2 or later, and XI2 events are matched against it.
        if (version && version->major_version >= 2) xinputOpcode_ = xi->major_opcode;
    }
    // Property changes carry work-area and client-list updates; structure notify carries root
    // ConfigureNotify.
    setEventMask(root(), XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);

    wmWatch_ = addListener([this](const xcb_generic_event_t& e) {
        std::uint8_t type = e.response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
            // A change to the root's check property forces a fresh lookup.
            if (p.window == root() && p.atom == atoms().NET_SUPPORTING_WM_CHECK) wmCache_.reset();
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto& d = reinterpret_cast<const xcb_destroy_notify_event_t&>(e);
            // The check window being destroyed means its window manager is gone.
            if (d.window == wmCheckWindow_ && wmCheckWindow_ != XCB_WINDOW_NONE) wmCache_.reset();
        }
    });

    watch_ = loop_.watchReadable(conn_.fd(), [this] { drain(); });
    // Replies read elsewhere pull events into the queue without making the descriptor readable, so
    // a drain before sleeping picks them up.
    hook_ = loop_.addBeforeSleepHook([this] { drain(); });
    conn_.flush();
}

X11Session::~X11Session() {
    watch_.cancel();
    hook_.cancel();
}

bool X11Session::usable() {
    if (conn_.isUsable()) return true;
    checkLost();
    return false;
}

std::string X11Session::failureText() {
    return conn_.failureText();
}

void X11Session::notice(const std::string& text) {
    // Each distinct text is passed on only once per session.
    if (!noticed_.insert(text).second) return;
    if (noticeHandler_)
        noticeHandler_(text);
    else
        std::fprintf(stderr, "X11 backend: %s\n", text.c_str());
}

void X11Session::checkLost() {
    if (!everUsable_ || lostReported_ || conn_.isUsable()) return;
    lostReported_ = true;
    // A dead descriptor stays readable forever; without these the loop would spin.
    watch_.cancel();
    hook_.cancel();
    if (lostHandler_) loop_.post(lostHandler_);
}

bool X11Session::windowManagerAnnounced() {
    if (!usable()) return false;
    // Events keep the answer current; the short expiry covers an announcement whose end we
    // could not watch.
    if (wmCache_ && XcbConnection::now() - wmCheckedAt_ < kWindowManagerRecheck) return *wmCache_;
    const auto& a = atoms();
    auto readCheck = [&](xcb_window_t w) -> xcb_window_t {
        auto cookie = xcb_get_property(c(), 0, w, a.NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1);
        auto r = conn_.reply<xcb_get_property_reply_t>(cookie.sequence);
        // The property must be format 32 and at least 4 bytes long, or it counts as absent.
        if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
    };
    xcb_window_t check = readCheck(root());
    // The check window must name itself, or the root property is a leftover of a window manager that died.
    bool announced = check != XCB_WINDOW_NONE && readCheck(check) == check;
    // The connection may have died during these round trips; then nothing is cached.
    if (!usable()) return false;
    wmCheckWindow_ = announced ? check : xcb_window_t{XCB_WINDOW_NONE};
    if (announced) {
        // Sent at once: a window manager that quits right now must still tell us it went.
        setEventMask(check, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        conn_.flush();
    }
    wmCache_ = announced;
    wmCheckedAt_ = XcbConnection::now();
    return announced;
}

std::optional<Size> X11Session::rootSize() {
    if (!usable()) return std::nullopt;
    auto g = conn_.reply<xcb_get_geometry_reply_t>(xcb_get_geometry(c(), root()).sequence);
    if (!g) return std::nullopt;
    return Size{static_cast<double>(g->width), static_cast<double>(g->height)};
}

void X11Session::drain() {
    if (!conn_.isUsable()) {
        checkLost();
        return;
    }
    // draining_ counts nested drains; drain-end hooks run only at the outermost level.
    ++draining_;
    // Hooks may read replies (and with them more events); a few rounds leave nothing behind.
    for (int round = 0; round < 8; ++round) {
        while (auto e = conn_.nextEvent())
            listeners_.notify(*e);
        if (draining_ == 1) drainEndHooks_.notify();
        conn_.pullAvailable();
        if (!conn_.hasQueuedEvents()) break;
    }
    --draining_;
    // Sends requests queued by listeners and hooks.
    conn_.flush();
    checkLost();
}

void X11Session::setEventMask(xcb_window_t window, std::uint32_t mask) {
    if (!usable()) return;
    xcb_change_window_attributes(c(), window, XCB_CW_EVENT_MASK, &mask);
}

// The event goes to the root with the substructure redirect and notify masks, and propagate set to
// 0.
void X11Session::sendRootMessage(xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 5> data) {
    if (!usable()) return;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = type;
    for (std::size_t i = 0; i < data.size(); ++i)
        e.data.data32[i] = data[i];
    // The event struct is 32 bytes, as SendEvent requires.
    xcb_send_event(c(), 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
}

} // namespace platform::x11
