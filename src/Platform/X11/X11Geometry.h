#pragma once
// Pure geometry of the X11 backend: the space that dock struts take from a monitor, and the size a
// window manager gives a window with size hints. No X calls; tested from tables of cases.

#include "Platform/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::x11 {

// A reserved border of the root window (_NET_WM_STRUT_PARTIAL layout): widths measured from the
// root's edges, each with the span along that edge it covers (inclusive end).
struct Strut {
    double left = 0, right = 0, top = 0, bottom = 0;
    double leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    double topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;

    static Strut fromPartial(std::span<const std::uint32_t> values); // 12 values
    // The older four-value form covers each edge's whole length.
    static Strut fromFull(std::span<const std::uint32_t> values, Size root);
    bool isEmpty() const { return left <= 0 && right <= 0 && top <= 0 && bottom <= 0; }
};

// The monitor minus the struts that end inside it. A strut band that covers the monitor's whole
// width (or height) belongs to a monitor further in and is ignored here, because a panel on an
// inner edge of a multi-monitor layout reserves everything from the root's edge up to itself.
Rect visibleFrame(const Rect& monitor, Size root, std::span<const Strut> struts);

// WM_NORMAL_HINTS fields that decide a window's size (client area, pixels).
struct SizeHints {
    std::optional<Size> minimum;
    std::optional<Size> maximum;
    std::optional<Size> base;
    std::optional<Size> increment;
    friend bool operator==(const SizeHints&, const SizeHints&) = default;
};

// Parses the WM_SIZE_HINTS property (18 cardinals, shorter when old clients write it).
SizeHints parseSizeHints(std::span<const std::uint32_t> values);

// The client size a window manager grants for a requested client size: the base plus whole
// increments (rounded down), then within minimum and maximum, at least 1 x 1. The base defaults
// to the minimum and the minimum to the base, as the hints' rules say.
Size grantedClientSize(Size requested, const SizeHints& hints);

} // namespace platform::x11
