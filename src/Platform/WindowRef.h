#pragma once
// Handles that name things owned by other processes. They are plain values: a handle stays
// valid across calls, and once the thing behind it is gone every call that takes it fails
// cleanly (empty result, false), never crashes.

#include <compare>
#include <cstdint>

namespace platform {

// A process identifier as the desktop reports it.
using ProcessId = std::int32_t;

// One top-level window of an application. `id` is the backend's own window identity (on X11 the
// client window id); it is not necessarily the window-list number.
struct WindowRef {
    ProcessId pid = 0;
    std::uint64_t id = 0;
    friend auto operator<=>(const WindowRef&, const WindowRef&) = default;
};

// Any other user-interface element of another process (a Dock item, a panel button).
struct ElementRef {
    std::uint64_t id = 0;
    friend auto operator<=>(const ElementRef&, const ElementRef&) = default;
};

} // namespace platform
