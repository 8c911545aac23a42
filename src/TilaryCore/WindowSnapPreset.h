#pragma once
// The snap targets a window can be sent to. Raw values are persisted and must never change;
// declaration order is the order of every preset list shown to the user.

#include "KelKit/KelLanguage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tilary {

class WindowSnapPreset {
public:
    enum Case : std::uint8_t {
        leftHalf,
        rightHalf,
        topHalf,
        bottomHalf,
        leftThird,
        centerThird,
        rightThird,
        leftTwoThirds,
        rightTwoThirds,
        topLeftQuarter,
        topRightQuarter,
        bottomLeftQuarter,
        bottomRightQuarter,
        centerLarge,
        almostMaximize,
        maximize,
        nextDisplay,
        previousDisplay,
    };
    static constexpr std::size_t caseCount = 18;

    constexpr WindowSnapPreset(Case c) : value_(c) {}
    constexpr operator Case() const { return value_; }

    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    std::string title(kel::KelLanguage language) const;
    // Symbol-font name of the icon shown beside the title.
    std::string_view symbolName() const;
    // Display text of the default shortcut (control, option and the key).
    std::string_view shortcutBadge() const;

    static std::span<const WindowSnapPreset> allCases();
    // Exact raw value only; unknown or differently-cased text gives nothing.
    static std::optional<WindowSnapPreset> fromRaw(std::string_view raw);

    friend constexpr bool operator==(WindowSnapPreset a, WindowSnapPreset b) { return a.value_ == b.value_; }
    friend constexpr bool operator==(WindowSnapPreset a, Case b) { return a.value_ == b; }

private:
    Case value_;
};

} // namespace tilary

template <> struct std::hash<tilary::WindowSnapPreset> {
    std::size_t operator()(tilary::WindowSnapPreset p) const noexcept {
        return static_cast<std::size_t>(tilary::WindowSnapPreset::Case(p));
    }
};
