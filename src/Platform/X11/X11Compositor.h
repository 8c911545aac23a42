#pragma once
// Whether a compositing manager runs on our screen: it owns the selection _NET_WM_CM_S<screen>
// while it does. Changes of the owner come as XFixes selection events (a new owner, its window
// destroyed, its client gone), which mark the answer stale as soon as they are read; once per
// drain it is read again and a change is reported when it differs from the last answer reported.
// Without XFixes the owner is read again on a slow timer while anyone listens.

#include "Platform/CallbackList.h"
#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"
#include "Platform/Subscription.h"
#include "Platform/X11/X11Session.h"

#include <functional>
#include <optional>

namespace platform::x11 {

struct CompositorOptions {
    // False behaves as if the server had no XFixes (to exercise the timer).
    bool useXFixes = true;
    // Seconds between reads of the owner without XFixes.
    double pollInterval = 2.0;
};

class X11Compositor {
public:
    explicit X11Compositor(X11Session& session, CompositorOptions options = {});
    ~X11Compositor();
    X11Compositor(const X11Compositor&) = delete;
    X11Compositor& operator=(const X11Compositor&) = delete;

    // Starts following the owner and takes the current answer as the baseline for change reports.
    void start();
    // False when no compositor runs or the owner cannot be read.
    bool active();
    // Called from the main loop with each new answer; empty handle when the connection is unusable.
    Subscription onChange(std::function<void(bool)> handler);
    // True when XFixes selection events keep the answer current (else the timer does, once anyone listens).
    bool followsEvents() const { return xfixesEventBase_ >= 0; }

private:
    // Empty when the owner cannot be read.
    std::optional<bool> readOwner();
    std::optional<bool> current();
    void selectSelectionEvents();
    void recheck();

    X11Session& s_;
    CompositorOptions options_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    int xfixesEventBase_ = -1;
    bool stale_ = false;
    std::optional<bool> cache_;
    bool reported_ = false;
    CallbackList<bool> observers_;
    LoopHandle poll_;
    Subscription invalidation_, reread_;
    Lifetime lifetime_; // last: dies first
};

} // namespace platform::x11
