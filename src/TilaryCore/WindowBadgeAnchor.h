#pragma once
// Where the layout pill sits on the active window's title bar. Raw values are persisted.

#include "KelKit/KelLanguage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tilary {

class WindowBadgeAnchor {
public:
    enum Case : std::uint8_t { topLeftAfterTrafficLights, topCenter, topRight };
    static constexpr std::size_t caseCount = 3;

    constexpr WindowBadgeAnchor(Case c) : value_(c) {}
    constexpr operator Case() const { return value_; }

    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    std::string title(kel::KelLanguage language) const;

    static std::span<const WindowBadgeAnchor> allCases();
    // Exact raw value only; unknown or differently-cased text gives nothing.
    static std::optional<WindowBadgeAnchor> fromRaw(std::string_view raw);

    friend constexpr bool operator==(WindowBadgeAnchor a, WindowBadgeAnchor b) {
        return a.value_ == b.value_;
    }
    friend constexpr bool operator==(WindowBadgeAnchor a, Case b) { return a.value_ == b; }

private:
    Case value_;
};

} // namespace tilary

template <> struct std::hash<tilary::WindowBadgeAnchor> {
    std::size_t operator()(tilary::WindowBadgeAnchor a) const noexcept {
        return static_cast<std::size_t>(tilary::WindowBadgeAnchor::Case(a));
    }
};
