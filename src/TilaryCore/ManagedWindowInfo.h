#pragma once
// One on-screen window of another application, as a window listing reports it.

#include "Platform/Geometry.h"

#include <cstdint>
#include <string>

namespace tilary {

using platform::Rect;

struct ManagedWindowInfo {
    // "pid-number", unique within one listing (see makeId).
    std::string id;
    std::int32_t pid = 0;
    std::string appName;
    std::string bundleID;
    std::string title;
    Rect frameAX;
    // Display containing the window's centre, 0 when there is none.
    std::uint32_t displayID = 0;

    // The decimal process id, a hyphen and the window number (0 when the listing gives none).
    static std::string makeId(std::int32_t pid, std::uint32_t windowNumber);

    friend bool operator==(const ManagedWindowInfo&, const ManagedWindowInfo&) = default;
};

} // namespace tilary
