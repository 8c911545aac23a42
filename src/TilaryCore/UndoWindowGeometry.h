#pragma once
// One entry of an undo batch: where a window was before a command moved it.

#include "Platform/Geometry.h"

#include <cstdint>
#include <vector>

namespace tilary {

using platform::Rect;

struct UndoWindowGeometry {
    std::int32_t pid = 0;
    Rect previousFrameAX;

    friend bool operator==(const UndoWindowGeometry&, const UndoWindowGeometry&) = default;
};

// The windows moved by one command, in the order they were moved.
using UndoBatch = std::vector<UndoWindowGeometry>;

} // namespace tilary
