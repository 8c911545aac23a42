#pragma once
// Pointer input: mouse monitors, the pointer's position and buttons, and a right-button tap that
// may swallow a click. Positions are AX space (origin at the top-left of the primary display,
// y down); views that need AppKit space convert with the primary screen's height.

#include "Platform/Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

enum class MouseEventType : std::uint8_t { leftMouseDown, leftMouseDragged, leftMouseUp, mouseMoved };

// A set of MouseEventType, one bit each.
using MouseEventMask = std::uint32_t;
constexpr MouseEventMask maskOf(MouseEventType t) {
    return MouseEventMask{1} << static_cast<unsigned>(t);
}

struct MouseEvent {
    MouseEventType type = MouseEventType::mouseMoved;
    Point locationAX;
};

enum class MonitorScope {
    global, // events that go to other applications
    local,  // events that go to this application's own windows
};

// Modifier flags of tapped events, with the values of the macOS event flags so that masks read
// the same everywhere (Control, Option, Command together: 0x1C0000).
namespace modifierFlag {
constexpr std::uint64_t shift = 0x20000;
constexpr std::uint64_t control = 0x40000;
constexpr std::uint64_t option = 0x80000;
constexpr std::uint64_t command = 0x100000;
} // namespace modifierFlag

enum class TapEventType : std::uint8_t {
    rightMouseDown,
    rightMouseUp,
    tapDisabledByTimeout, // the system turned the tap off; re-enable it to go on
    tapDisabledByUserInput,
};

struct TapEvent {
    TapEventType type = TapEventType::rightMouseDown;
    Point locationAX;
    std::uint64_t flags = 0;
};

using MouseMonitorId = std::uint64_t;
using RightMouseTapId = std::uint64_t;

// Bits of pressedMouseButtons().
namespace mouseButton {
constexpr std::uint32_t left = 1u << 0;
constexpr std::uint32_t right = 1u << 1;
constexpr std::uint32_t middle = 1u << 2;
} // namespace mouseButton

class InputPort {
public:
    using MouseHandler = std::function<void(const MouseEvent&)>;
    // Returns true to swallow the event (it then reaches no application). Called synchronously,
    // on the main thread, while the event is held.
    using TapHandler = std::function<bool(const TapEvent&)>;
    virtual ~InputPort() = default;

    // Observes the masked events of one scope (never swallows them) until removed. A backend that
    // cannot tell its own windows apart reports every event to global monitors only. Empty when
    // the system refuses to deliver input.
    virtual std::optional<MouseMonitorId> addMouseMonitor(MonitorScope scope, MouseEventMask mask,
                                                          MouseHandler handler) = 0;
    // Unknown ids are ignored; no handler of it runs afterwards.
    virtual void removeMouseMonitor(MouseMonitorId id) = 0;

    // Current pointer position; (0, 0) when it cannot be read.
    virtual Point pointerLocation() = 0;
    // Buttons held now (mouseButton bits); 0 when unknown.
    virtual std::uint32_t pressedMouseButtons() = 0;

    // Installs an enabled tap on right-button presses and releases. Empty when refused (no
    // permission, the button already grabbed by another client).
    virtual std::optional<RightMouseTapId> installRightMouseTap(TapHandler handler) = 0;
    // False for an unknown tap.
    virtual bool setRightMouseTapEnabled(RightMouseTapId id, bool enabled) = 0;
    // Unknown ids are ignored.
    virtual void removeRightMouseTap(RightMouseTapId id) = 0;
};

} // namespace platform
