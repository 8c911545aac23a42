#pragma once
// The X11 backend's shared state: the connection, its place in the main loop, the extensions it
// found, event dispatch to the port objects, the window-manager check and the report of a lost
// connection. Main thread only.
//
// Events are drained when the connection's descriptor wakes the loop and again just before the
// loop sleeps (events read while waiting for a reply sit in xcb's queue otherwise). Listeners run
// in registration order for each event, then the drain-end hooks once per drain. Each registration
// lasts as long as the Subscription it returns, which its owner keeps as a member; a registration
// may end while events are being delivered, its own included.

#include "Platform/CallbackList.h"
#include "Platform/Geometry.h"
#include "Platform/MainLoop.h"
#include "Platform/Subscription.h"
#include "Platform/X11/XcbConnection.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::x11 {

struct SessionOptions {
    std::string displayName;              // empty: $DISPLAY
    double replyTimeout = 2.0;            // seconds for any reply of the server
    double acknowledgementTimeout = 0.25; // seconds for the window manager to carry out a write
};

class X11Session {
public:
    using Listener = std::function<void(const xcb_generic_event_t&)>;

    X11Session(MainLoop& loop, SessionOptions options);
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    MainLoop& loop() { return loop_; }
    XcbConnection& conn() { return conn_; }
    const SessionOptions& options() const { return options_; }
    const Atoms& atoms() const { return conn_.atoms(); }
    xcb_window_t root() const { return conn_.root(); }
    xcb_connection_t* c() const { return conn_.raw(); }

    // Connected and not lost. Every port operation asks this first.
    bool usable();
    // Why the backend cannot work, empty while it can.
    std::string failureText();
    // Runs once, on the main loop, after the connection broke (never for a connection that never came up).
    void setConnectionLostHandler(std::function<void()> handler) { lostHandler_ = std::move(handler); }
    bool connectionLost() const { return lostReported_; }
    // Where conditions go that lose a feature but stop nothing (a missing extension), each text
    // once; without a handler they go to standard error.
    void setNoticeHandler(std::function<void(const std::string&)> handler) {
        noticeHandler_ = std::move(handler);
    }
    void notice(const std::string& text);

    // An EWMH window manager announces itself on the root window. Cached; the cache is dropped when
    // the announcement changes or the window manager's check window goes away.
    bool windowManagerAnnounced();

    // Root-window size in pixels; empty when unavailable.
    std::optional<Size> rootSize();

    // --- extensions ---
    bool hasRandr() const { return randrEventBase_ >= 0; }
    int randrEventBase() const { return randrEventBase_; }
    bool hasXInput2() const { return xinputOpcode_ >= 0; }
    int xinputOpcode() const { return xinputOpcode_; }

    // --- events ---
    // Sees each event the moment it is read, also inside a bounded wait: bookkeeping only, no calls out.
    Subscription addPreprocessor(Listener fn) { return preprocessors_.add(std::move(fn)); }
    // Sees each event in order when the main loop drains the connection.
    Subscription addListener(Listener fn) { return listeners_.add(std::move(fn)); }
    // Runs once at the end of each drain.
    Subscription addDrainEndHook(std::function<void()> fn) { return drainEndHooks_.add(std::move(fn)); }
    // Dispatches every event read so far. Safe to call from a listener (it continues the same queue).
    void drain();

    // --- requests ---
    // Sets the events this connection receives from a window (other clients' selections are
    // separate). Errors of a window that is already gone are dropped with the other stray errors.
    void setEventMask(xcb_window_t window, std::uint32_t mask);
    // An EWMH client message about `window`, sent to the root for the window manager.
    void sendRootMessage(xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 5> data);

private:
    void checkLost();

    MainLoop& loop_;
    SessionOptions options_;
    XcbConnection conn_;
    int randrEventBase_ = -1;
    int xinputOpcode_ = -1;
    LoopHandle watch_;
    LoopHandle hook_;
    std::function<void()> lostHandler_;
    std::function<void(const std::string&)> noticeHandler_;
    std::set<std::string> noticed_;
    bool lostReported_ = false;
    bool everUsable_ = false;
    int draining_ = 0;
    static constexpr double kWindowManagerRecheck = 1.0;
    std::optional<bool> wmCache_;
    double wmCheckedAt_ = 0;
    xcb_window_t wmCheckWindow_ = XCB_WINDOW_NONE;
    CallbackList<const xcb_generic_event_t&> preprocessors_;
    CallbackList<const xcb_generic_event_t&> listeners_;
    CallbackList<> drainEndHooks_;
    Subscription wmWatch_;
};

} // namespace platform::x11
