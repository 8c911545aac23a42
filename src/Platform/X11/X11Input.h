#pragma once
// Pointer input on X11. Mouse monitors read XInput 2 raw events on the root (every master device),
// with the position from QueryPointer; motion is coalesced to one report per drain. We cannot tell
// which events go to our own windows, so every event reaches global monitors and local monitors
// see nothing. The right-button tap is a synchronous passive grab of button 3 on the root: each
// press is held until the handlers answer, then replayed to its window or swallowed (the release of
// a swallowed press is swallowed with the grab; the release of a replayed one is reported from the
// raw events).

#include "Platform/InputPort.h"
#include "Platform/X11/X11Session.h"

#include <map>
#include <memory>

namespace platform::x11 {

class X11Input final : public InputPort {
public:
    explicit X11Input(X11Session& session);
    ~X11Input() override;

    std::optional<MouseMonitorId> addMouseMonitor(MonitorScope scope, MouseEventMask mask,
                                                  MouseHandler handler) override;
    void removeMouseMonitor(MouseMonitorId id) override;
    Point pointerLocation() override;
    std::uint32_t pressedMouseButtons() override;
    std::optional<RightMouseTapId> installRightMouseTap(TapHandler handler) override;
    bool setRightMouseTapEnabled(RightMouseTapId id, bool enabled) override;
    void removeRightMouseTap(RightMouseTapId id) override;

private:
    struct Monitor {
        MonitorScope scope;
        MouseEventMask mask;
        std::shared_ptr<MouseHandler> handler;
    };
    struct Tap {
        bool enabled;
        std::shared_ptr<TapHandler> handler;
    };

    void dispatch(const xcb_generic_event_t& e);
    void updateSelection();
    // Grabs or releases button 3 to match the enabled taps; false when the grab is refused.
    bool updateGrab();
    void deliverMouse(MouseEventType type);
    void flushMotion();
    bool deliverTap(TapEventType type, Point location, std::uint64_t flags);

    X11Session& s_;
    std::map<MouseMonitorId, Monitor> monitors_;
    std::map<RightMouseTapId, Tap> taps_;
    std::uint64_t nextId_ = 1;
    std::uint32_t selectedMask_ = 0;
    bool grabbed_ = false;
    bool leftDown_ = false;
    bool motionPending_ = false;
    bool replayedPress_ = false; // the last right press went on to its window
    Subscription dispatching_, motionFlush_;
};

} // namespace platform::x11
