#pragma once
// Where a floating panel goes when it is shown centred on a screen: horizontally centred, 40 points
// above the vertical centre, but never closer than 24 points to the bottom of the visible frame.
// The rule is given in both spaces: y up with the origin at the bottom left (AppKit form, as the
// rule is usually stated) and y down with the origin at the top left (root form, which root
// coordinates and Qt's logical coordinates share, and which the views use).

#include "Platform/Geometry.h"

#include <algorithm>

namespace kel {

struct KelPanelPlacement {
    static constexpr double raiseAboveCentre = 40;
    static constexpr double minimumBottomGap = 24;

    // The panel's bottom-left origin inside `visibleFrame` (y up).
    static constexpr platform::Point centredOriginAppKit(const platform::Rect& visibleFrame,
                                                         const platform::Size& panel) {
        return {visibleFrame.midX() - panel.width / 2,
                std::max(visibleFrame.midY() - panel.height / 2 + raiseAboveCentre,
                         visibleFrame.minY() + minimumBottomGap)};
    }

    // The panel's frame (top-left origin) inside `visibleFrame` (y down): the same placement as
    // centredOriginAppKit mirrored, so it needs no screen height.
    static constexpr platform::Rect centredFrameRoot(const platform::Rect& visibleFrame,
                                                     const platform::Size& panel) {
        return {visibleFrame.midX() - panel.width / 2,
                std::min(visibleFrame.midY() - panel.height / 2 - raiseAboveCentre,
                         visibleFrame.maxY() - panel.height - minimumBottomGap),
                panel.width, panel.height};
    }

    // A panel placed at an anchor shares the anchor's bottom-left corner; in y-down space that puts
    // the panel's bottom edge on the anchor's.
    static constexpr platform::Rect anchoredFrameRoot(const platform::Rect& anchor,
                                                      const platform::Size& panel) {
        return {anchor.x, anchor.maxY() - panel.height, panel.width, panel.height};
    }
};

} // namespace kel
