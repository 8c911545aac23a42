#pragma once
// The desktop's list of on-screen windows, front to back, without desktop elements.

#include "Platform/Geometry.h"
#include "Platform/WindowRef.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct WindowListEntry {
    // 0 for ordinary application windows; panels, docks, menus and overlays have other layers.
    int layer = 0;
    ProcessId ownerPid = 0;
    // Outer frame in AX space; empty when the system gave no usable bounds.
    std::optional<Rect> bounds;
    // The system's window number (X11: the client window id); 0 when it has none.
    std::uint32_t number = 0;
    // Window name, empty when it has none.
    std::string name;
    // The owning application's name as the list reports it, empty when unknown.
    std::string ownerName;
    friend bool operator==(const WindowListEntry&, const WindowListEntry&) = default;
};

class WindowListPort {
public:
    virtual ~WindowListPort() = default;
    // Windows that are on screen (not minimized, not hidden, on the current workspace), front to
    // back. Empty optional when the list is unavailable.
    virtual std::optional<std::vector<WindowListEntry>> onScreenWindows() = 0;
};

} // namespace platform
