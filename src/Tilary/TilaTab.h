#pragma once
// The studio's tabs, in the order the studio shows them. Raw values are the case names.

#include "Platform/RawEnum.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tilary {

struct TilaTabTable {
    enum Case : std::uint8_t {
        snapGrid,
        smartTileAndRules,
        workspaces,
        windows,
        menuBarSettings,
        versionLogs
    };
    struct Row {
        Case value;
        std::string_view raw;
    };
    static constexpr std::array<Row, 6> rows{{
        {snapGrid, "snapGrid"},
        {smartTileAndRules, "smartTileAndRules"},
        {workspaces, "workspaces"},
        {windows, "windows"},
        {menuBarSettings, "menuBarSettings"},
        {versionLogs, "versionLogs"},
    }};
};

class TilaTab : public platform::RawEnum<TilaTab, TilaTabTable> {
public:
    using RawEnum::RawEnum;
};

} // namespace tilary
