#pragma once
// A running application found under the pointer on the dock.

#include "Platform/Geometry.h"

#include <cstdint>
#include <string>

namespace tilary {

using platform::Rect;

struct DockAppHit {
    std::int32_t pid = 0;
    std::string bundleID;
    std::string appName;
    Rect iconFrameAX;
    bool isHidden = false;

    friend bool operator==(const DockAppHit&, const DockAppHit&) = default;
};

} // namespace tilary
