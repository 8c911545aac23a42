/*
 * Builds one card per smart-tile layout in allCases order, with title and subtitle in the given
 * language; only masterStack gets a shortcut tag, converted to this desktop's key names.
 */
#include "Tilary/Studio/SmartTileLayoutCard.h"

#include "Tilary/Studio/StudioKeyNotation.h"

namespace tilary {

std::vector<SmartTileLayoutCard> SmartTileLayoutCard::cards(kel::KelLanguage language) {
    std::vector<SmartTileLayoutCard> out;
    for (const SmartTileLayout layout : SmartTileLayout::allCases())
        out.push_back(
            {layout, std::string(layout.symbolName()), layout.title(language), layout.subtitle(language),
             layout == SmartTileLayout::masterStack ? StudioKeyNotation::shown("\u2303\u2325M") : ""});
    return out;
}

} // namespace tilary
