#pragma once
// The focused window of the frontmost application at one moment.

#include "Platform/Geometry.h"
#include "TilaryCore/DisplayGeometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tilary {

using platform::Rect;

struct FocusedWindowSnapshot {
    std::int32_t pid = 0;
    std::string appName;
    // Never empty: applications without one give no snapshot.
    std::string bundleID;
    std::string title;
    Rect frameAX;
    // Present only when the button could be read and measures 8 to 32 points both ways.
    std::optional<Rect> zoomButtonFrameAX;
    DisplayGeometry display;
    bool isFullScreen = false;

    friend bool operator==(const FocusedWindowSnapshot&, const FocusedWindowSnapshot&) = default;
};

} // namespace tilary
