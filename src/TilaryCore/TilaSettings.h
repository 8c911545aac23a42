#pragma once
// The user's settings, stored with the workspaces and rules in the state file. Every field has a
// default, used for a fresh store and for each key the file lacks.

#include "TilaryCore/WindowBadgeAnchor.h"

#include <string>
#include <vector>

namespace tilary {

struct TilaSettings {
    // Points between a snapped window and the edge of the visible frame.
    double outerPadding = 8;
    // Points between neighbouring tiles.
    double innerGap = 8;
    bool enableDragToSnap = true;
    bool enableTopSnapZonesBar = true;
    bool enableWindowTitlebarBadge = true;
    bool enableDockRightClickMenu = true;
    bool enableSnapSizeCycling = true;
    // A workspace bound to the display topology applies itself when that topology appears.
    bool enableAutoDisplayProfiles = true;
    WindowBadgeAnchor windowBadgeAnchor = WindowBadgeAnchor::topLeftAfterTrafficLights;
    bool enableAutoAppRules = true;
    bool enableMenuBarSeparator = true;
    bool hideMenuBarItemsByDefault = false;
    // Applications that snapping, tiling, swapping and the pill leave alone.
    std::vector<std::string> excludedBundleIDs;

    friend bool operator==(const TilaSettings&, const TilaSettings&) = default;
};

} // namespace tilary
