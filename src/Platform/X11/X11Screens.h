#pragma once
// Screens from RandR monitors (primary first), each with a visible frame cut by the struts of the
// dock windows that end inside it. Without RandR 1.5 the root window is the one screen.
//
// Root ConfigureNotify, every RandR notify, a _NET_WORKAREA change, a client list change and a strut
// change mark the list stale (as soon as the event is read); once per drain the list is read again
// and a change is reported when (and only when) it differs from the last list reported. Between
// changes the list is served from memory. (`xrandr --setmonitor` sends no RandR event; the
// work-area update a window manager makes afterwards still brings it in.)
//
// Whether a compositor runs is the compositor watch's answer (X11Compositor).

#include "Platform/ScreenPort.h"
#include "Platform/X11/X11Compositor.h"
#include "Platform/X11/X11Session.h"

#include <functional>
#include <map>
#include <optional>

namespace platform::x11 {

class X11Screens final : public ScreenPort {
public:
    X11Screens(X11Session& session, std::function<void()> onChanged);

    // Takes the current list (and compositor) as the baseline for change reports.
    void start();
    std::vector<ScreenInfo> screens() override;
    bool compositingActive() override { return compositor_.active(); }
    Subscription onCompositingChange(std::function<void(bool active)> handler) override {
        return compositor_.onChange(std::move(handler));
    }

private:
    std::string atomName(xcb_atom_t atom);
    std::vector<ScreenInfo> read();
    bool invalidates(const xcb_generic_event_t& e) const;

    X11Session& s_;
    std::function<void()> onChanged_;
    bool stale_ = false;
    std::vector<ScreenInfo> last_;
    std::optional<std::vector<ScreenInfo>> cache_;
    std::map<xcb_atom_t, std::string> atomNames_;
    Subscription invalidation_, reread_;
    X11Compositor compositor_;
};

} // namespace platform::x11
