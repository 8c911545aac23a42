/*
 * Declares the anchor as a titled enum whose three cases, raw strings and English and Turkish
 * titles all come from WindowBadgeAnchorTable.
 */
#pragma once
// Where the layout pill sits on the active window's title bar. Raw values are persisted.

#include "KelKit/KelTitledEnum.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tilary {

struct WindowBadgeAnchorTable {
    enum Case : std::uint8_t { topLeftAfterTrafficLights, topCenter, topRight };
    struct Row {
        Case value;
        std::string_view raw;
        std::string_view titleEn;
        std::string_view titleTr;
    };
    // Rows follow enumerator order, and each raw string is distinct, so reading one back finds a
    // single case.
    static constexpr std::array<Row, 3> rows{{
        {topLeftAfterTrafficLights, "topLeftAfterTrafficLights", "Titlebar Left (Next to Green Button)",
         "Başlık Sol (Yeşil Butonun Yanı)"},
        {topCenter, "topCenter", "Titlebar Center", "Başlık Orta"},
        {topRight, "topRight", "Titlebar Right", "Başlık Sağ"},
    }};
};

// Inherits its constructors from KelTitledEnum, which receives the table as its second argument.
class WindowBadgeAnchor : public kel::KelTitledEnum<WindowBadgeAnchor, WindowBadgeAnchorTable> {
public:
    using KelTitledEnum::KelTitledEnum;
};

} // namespace tilary
