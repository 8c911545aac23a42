/*
 * Describes the four smart tile layouts as a table of rows handed to the KelTitledEnum base, and
 * adds symbolName, which reads the symbol column of this value's row.
 */
#pragma once
// The layouts that tile several windows at once. Raw values are persisted.

#include "KelKit/KelTitledEnum.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tilary {

struct SmartTileLayoutTable {
    enum Case : std::uint8_t { masterStack, equalColumns, bentoGrid, focusCascade };
    struct Row {
        Case value;
        std::string_view raw;
        std::string_view titleEn;
        std::string_view titleTr;
        std::string_view subtitleEn;
        std::string_view subtitleTr;
        std::string_view symbol;
    };
    // One row per case, in the enum's order and each naming its own Case value; each row's raw
    // string equals its enumerator's name, e.g. "bentoGrid" for bentoGrid.
    static constexpr std::array<Row, 4> rows{{
        {masterStack, "masterStack", "Master + Stack", "Ana + Sağ Yığın",
         "60% primary left + stacked apps right", "%60 ana pencere solda + diğerleri sağda",
         "rectangle.split.2x2"},
        {equalColumns, "equalColumns", "Equal Columns", "Eşit Sütunlar", "Side-by-side equal width columns",
         "Tüm pencereler eşit genişlikte yan yana", "rectangle.split.3x1"},
        {bentoGrid, "bentoGrid", "Bento Grid", "Bento Izgara", "Balanced 2×2 or 3×2 desktop grid",
         "Dengeli 2×2 veya 3×2 masaüstü ızgarası", "square.grid.2x2"},
        {focusCascade, "focusCascade", "Clean Cascade", "Düzenli Basamak",
         "Stepped overlap keeping titlebars visible", "Başlıklar görünür temiz basamak düzeni",
         "square.on.square"},
    }};
};

class SmartTileLayout : public kel::KelTitledEnum<SmartTileLayout, SmartTileLayoutTable> {
public:
    using KelTitledEnum::KelTitledEnum;

    // Names the symbol shown for the layout, such as "square.grid.2x2" for bentoGrid.
    constexpr std::string_view symbolName() const { return row().symbol; }
};

} // namespace tilary
