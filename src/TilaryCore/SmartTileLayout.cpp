/*
 * Gives each smart tile layout its persisted raw value, English or Turkish title and subtitle, and
 * symbol name, all read from the kInfo table by the layout's case number. allCases and fromRaw
 * walk kAllCases, so both tables must list the four layouts in the enum's order.
 */
#include "TilaryCore/SmartTileLayout.h"

#include <array>

namespace tilary {
namespace {

struct LayoutInfo {
    std::string_view raw;
    std::string_view titleEN;
    std::string_view titleTR;
    std::string_view subtitleEN;
    std::string_view subtitleTR;
    std::string_view symbol;
};

constexpr std::array<LayoutInfo, SmartTileLayout::caseCount> kInfo{{
    {"masterStack", "Master + Stack", "Ana + Sağ Yığın", "60% primary left + stacked apps right",
     "%60 ana pencere solda + diğerleri sağda", "rectangle.split.2x2"},
    {"equalColumns", "Equal Columns", "Eşit Sütunlar", "Side-by-side equal width columns",
     "Tüm pencereler eşit genişlikte yan yana", "rectangle.split.3x1"},
    {"bentoGrid", "Bento Grid", "Bento Izgara", "Balanced 2×2 or 3×2 desktop grid",
     "Dengeli 2×2 veya 3×2 masaüstü ızgarası", "square.grid.2x2"},
    {"focusCascade", "Clean Cascade", "Düzenli Basamak", "Stepped overlap keeping titlebars visible",
     "Başlıklar görünür temiz basamak düzeni", "square.on.square"},
}};

// The order here is the order allCases hands out.
constexpr std::array<SmartTileLayout, SmartTileLayout::caseCount> kAllCases{
    SmartTileLayout::masterStack, SmartTileLayout::equalColumns, SmartTileLayout::bentoGrid,
    SmartTileLayout::focusCascade};

// Indexes by the case's numeric value, so masterStack reads row 0 and focusCascade row 3; a
// reordered kInfo would give every case another layout's texts.
const LayoutInfo& info(SmartTileLayout l) {
    return kInfo[static_cast<std::size_t>(SmartTileLayout::Case(l))];
}

} // namespace

std::string_view SmartTileLayout::rawValue() const {
    return info(*this).raw;
}
std::string SmartTileLayout::title(kel::KelLanguage language) const {
    return kel::kelText(info(*this).titleEN, info(*this).titleTR, language);
}
std::string SmartTileLayout::subtitle(kel::KelLanguage language) const {
    return kel::kelText(info(*this).subtitleEN, info(*this).subtitleTR, language);
}
std::string_view SmartTileLayout::symbolName() const {
    return info(*this).symbol;
}

std::span<const SmartTileLayout> SmartTileLayout::allCases() {
    return kAllCases;
}

// Linear, case-sensitive match against each raw value; any other text, such as "MasterStack",
// gives nullopt.
std::optional<SmartTileLayout> SmartTileLayout::fromRaw(std::string_view raw) {
    for (SmartTileLayout l : kAllCases)
        if (l.rawValue() == raw) return l;
    return std::nullopt;
}

} // namespace tilary
