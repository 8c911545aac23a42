#pragma once
// The screen edge a parked window hides behind. Raw values are persisted and form record ids.

#include "KelKit/KelTitledEnum.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tilary {

struct StashedWindowEdgeTable {
    enum Case : std::uint8_t { left, right };
    struct Row {
        Case value;
        std::string_view raw;
        std::string_view titleEn;
        std::string_view titleTr;
    };
    static constexpr std::array<Row, 2> rows{{
        {left, "left", "Left Edge", "Sol Kenar"},
        {right, "right", "Right Edge", "Sağ Kenar"},
    }};
};

class StashedWindowEdge : public kel::KelTitledEnum<StashedWindowEdge, StashedWindowEdgeTable> {
public:
    using KelTitledEnum::KelTitledEnum;
};

} // namespace tilary
