#pragma once
// The layouts that tile several windows at once. Raw values are persisted.

#include "KelKit/KelLanguage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tilary {

class SmartTileLayout {
public:
    enum Case : std::uint8_t { masterStack, equalColumns, bentoGrid, focusCascade };
    static constexpr std::size_t caseCount = 4;

    constexpr SmartTileLayout(Case c) : value_(c) {}
    constexpr operator Case() const { return value_; }

    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    std::string title(kel::KelLanguage language) const;
    std::string subtitle(kel::KelLanguage language) const;
    std::string_view symbolName() const;

    static std::span<const SmartTileLayout> allCases();
    // Exact raw value only; unknown or differently-cased text gives nothing.
    static std::optional<SmartTileLayout> fromRaw(std::string_view raw);

    friend constexpr bool operator==(SmartTileLayout a, SmartTileLayout b) { return a.value_ == b.value_; }
    friend constexpr bool operator==(SmartTileLayout a, Case b) { return a.value_ == b; }

private:
    Case value_;
};

} // namespace tilary

template <> struct std::hash<tilary::SmartTileLayout> {
    std::size_t operator()(tilary::SmartTileLayout l) const noexcept {
        return static_cast<std::size_t>(tilary::SmartTileLayout::Case(l));
    }
};
