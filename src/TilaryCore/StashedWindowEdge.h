#pragma once
// The screen edge a parked window hides behind. Raw values are persisted and form record ids.

#include "KelKit/KelLanguage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tilary {

class StashedWindowEdge {
public:
    enum Case : std::uint8_t { left, right };
    static constexpr std::size_t caseCount = 2;

    constexpr StashedWindowEdge(Case c) : value_(c) {}
    constexpr operator Case() const { return value_; }

    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    std::string title(kel::KelLanguage language) const;

    static std::span<const StashedWindowEdge> allCases();
    // Exact raw value only; unknown or differently-cased text gives nothing.
    static std::optional<StashedWindowEdge> fromRaw(std::string_view raw);

    friend constexpr bool operator==(StashedWindowEdge a, StashedWindowEdge b) {
        return a.value_ == b.value_;
    }
    friend constexpr bool operator==(StashedWindowEdge a, Case b) { return a.value_ == b; }

private:
    Case value_;
};

} // namespace tilary

template <> struct std::hash<tilary::StashedWindowEdge> {
    std::size_t operator()(tilary::StashedWindowEdge e) const noexcept {
        return static_cast<std::size_t>(tilary::StashedWindowEdge::Case(e));
    }
};
