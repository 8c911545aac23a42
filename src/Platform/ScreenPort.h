#pragma once
// The ordered list of screens. Frames are given in AX space directly (origin at the top-left of
// the primary display, y down), which is what X11 reports natively; the AppKit space is derived
// from them where a view needs it.

#include "Platform/Geometry.h"
#include "Platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ScreenInfo {
    // The whole screen, AX space.
    Rect frame;
    // The screen minus the menu bar, docks and panels that reserve space on it, AX space.
    Rect visibleFrame;
    // A stable number for the screen; empty when the system has none for it.
    std::optional<std::uint32_t> number;
    std::string localizedName;
    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

class ScreenPort {
public:
    virtual ~ScreenPort() = default;
    // Every screen, the primary one first; empty when there is none (or no display connection).
    // Changes are announced by the workspace notification screenParametersDidChange.
    virtual std::vector<ScreenInfo> screens() = 0;

    // Whether a compositing manager runs, so that translucent windows blend with what lies below;
    // false when none runs or it cannot be told (no display connection).
    virtual bool compositingActive() = 0;
    // Calls `handler` on the main loop with the new answer whenever compositingActive() changes,
    // until the handle ends. An empty handle when changes cannot be followed (no display connection).
    virtual Subscription onCompositingChange(std::function<void(bool active)> handler) = 0;
};

} // namespace platform
