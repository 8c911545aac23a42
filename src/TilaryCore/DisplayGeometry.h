#pragma once
// One connected display, with both frames in AX space.

#include "Platform/Geometry.h"

#include <cstdint>
#include <string>

namespace tilary {

using platform::Point;
using platform::Rect;
using platform::Size;

struct DisplayGeometry {
    // The system's number for the screen, else its position in the screen list plus 1. Also the
    // record's identity.
    std::uint32_t id = 0;
    std::string name;
    // Without the panels and docks that reserve screen space.
    Rect visibleFrameAX;
    Rect fullFrameAX;
    // True for the first screen of the list only.
    bool isPrimary = false;

    friend bool operator==(const DisplayGeometry&, const DisplayGeometry&) = default;
};

} // namespace tilary
