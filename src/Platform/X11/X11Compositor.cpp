#include "Platform/X11/X11Compositor.h"

#include <cstdio>
#include <string>
#include <xcb/xfixes.h>

namespace platform::x11 {

namespace {

// The index of the connection's screen: the selection's name carries it.
int screenIndex(xcb_connection_t* c, xcb_window_t root) {
    int i = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it), ++i)
        if (it.data->root == root) return i;
    return 0;
}

} // namespace

X11Compositor::X11Compositor(X11Session& session, CompositorOptions options)
    : s_(session), options_(options) {
    invalidation_ = s_.addPreprocessor([this](const xcb_generic_event_t& e) {
        if (xfixesEventBase_ < 0 ||
            (e.response_type & 0x7f) != xfixesEventBase_ + XCB_XFIXES_SELECTION_NOTIFY)
            return;
        if (reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(e).selection != selection_) return;
        stale_ = true;
        cache_.reset();
    });
    reread_ = s_.addDrainEndHook([this] {
        if (!stale_) return;
        stale_ = false;
        recheck();
    });
}

X11Compositor::~X11Compositor() {
    lifetime_.end();
    poll_.cancel();
}

void X11Compositor::start() {
    if (!s_.usable()) return;
    selection_ = s_.conn().intern("_NET_WM_CM_S" + std::to_string(screenIndex(s_.c(), s_.root())));
    if (selection_ == XCB_ATOM_NONE) return;
    if (options_.useXFixes) selectSelectionEvents();
    // Read after the selection of events: a change from now on is either in this answer or reported.
    reported_ = active();
    s_.conn().flush();
}

void X11Compositor::selectSelectionEvents() {
    xcb_connection_t* c = s_.c();
    xcb_prefetch_extension_data(c, &xcb_xfixes_id);
    if (!s_.conn().sync()) return;
    const auto* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!ext || !ext->present) return;
    // The server serves no XFixes request to a client that has not said which version it speaks.
    auto version = s_.conn().reply<xcb_xfixes_query_version_reply_t>(
        xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION).sequence);
    if (!version || version->major_version < 1) return;
    xcb_xfixes_select_selection_input(c, s_.root(), selection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xfixesEventBase_ = ext->first_event;
}

std::optional<bool> X11Compositor::readOwner() {
    if (selection_ == XCB_ATOM_NONE || !s_.usable()) return std::nullopt;
    auto r = s_.conn().reply<xcb_get_selection_owner_reply_t>(
        xcb_get_selection_owner(s_.c(), selection_).sequence);
    if (!r) return std::nullopt;
    return r->owner != XCB_WINDOW_NONE;
}

std::optional<bool> X11Compositor::current() {
    if (!s_.usable()) return std::nullopt;
    // Selection events already sent count before the memory is trusted.
    s_.conn().pullAvailable();
    if (cache_) return *cache_;
    auto owned = readOwner();
    // A failed read is not remembered, and without events nothing would tell us to forget.
    if (owned && followsEvents() && s_.usable()) cache_ = owned;
    return owned;
}

bool X11Compositor::active() {
    return current().value_or(false);
}

Subscription X11Compositor::onChange(std::function<void(bool)> handler) {
    if (!s_.usable() || selection_ == XCB_ATOM_NONE) return {};
    if (!followsEvents() && !poll_.isActive()) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", options_.pollInterval);
        s_.notice(std::string("the X server has no XFixes extension: a compositor that starts or stops is "
                              "noticed by asking every ") +
                  seconds + " s");
        // Reads from the loop only while someone listens, so an idle backend sends nothing.
        poll_ = s_.loop().every(options_.pollInterval, lifetime_.guard([this] {
            if (observers_.empty()) return;
            recheck();
        }));
    }
    return observers_.add(std::move(handler));
}

void X11Compositor::recheck() {
    // An unanswered read (a lost connection, a server too slow) is no compositor that stopped.
    auto now = current();
    if (!now || *now == reported_) return;
    reported_ = *now;
    observers_.notify(*now);
}

} // namespace platform::x11
