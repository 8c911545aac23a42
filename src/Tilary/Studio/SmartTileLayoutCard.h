#pragma once
// One card of the smart-tiling grid on the "Auto-Tile & Rules" tab, as shown.

#include "KelKit/KelLanguage.h"
#include "TilaryCore/SmartTileLayout.h"

#include <string>
#include <vector>

namespace tilary {

struct SmartTileLayoutCard {
    SmartTileLayout layout = SmartTileLayout::masterStack;
    std::string symbolName;
    std::string title;
    std::string subtitle;
    // The layout's global shortcut; empty for layouts without one.
    std::string shortcutTag;

    friend bool operator==(const SmartTileLayoutCard&, const SmartTileLayoutCard&) = default;

    // One card per layout, in case order.
    static std::vector<SmartTileLayoutCard> cards(kel::KelLanguage language);
};

} // namespace tilary
