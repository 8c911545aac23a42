#pragma once
// The studio's tabs, in the order the studio shows them. Raw values are the case names.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tilary {

class TilaTab {
public:
    enum Case : std::uint8_t {
        snapGrid,
        smartTileAndRules,
        workspaces,
        windows,
        menuBarSettings,
        versionLogs
    };
    static constexpr std::size_t caseCount = 6;

    constexpr TilaTab(Case c) : value_(c) {}
    constexpr operator Case() const { return value_; }

    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }

    static std::span<const TilaTab> allCases();
    // Exact raw value only.
    static std::optional<TilaTab> fromRaw(std::string_view raw);

    friend constexpr bool operator==(TilaTab a, TilaTab b) { return a.value_ == b.value_; }
    friend constexpr bool operator==(TilaTab a, Case b) { return a.value_ == b; }

private:
    Case value_;
};

} // namespace tilary
