#pragma once
// The window and application notifications that the accessibility port delivers. Raw values are
// the names the observers of the frontmost window switch on.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

class AccessibilityNotification {
public:
    enum Case : std::uint8_t {
        windowMoved,
        windowResized,
        focusedWindowChanged,
        mainWindowChanged,
        windowMiniaturized,
        windowDeminiaturized,
        uiElementDestroyed,
        applicationHidden,
        applicationDeactivated,
    };

    constexpr AccessibilityNotification(Case c) : value_(c) {}
    constexpr operator Case() const { return value_; }

    // "AXWindowMoved", "AXWindowResized", ...
    std::string_view rawValue() const;
    static std::span<const AccessibilityNotification> allCases();
    // Exact raw value only.
    static std::optional<AccessibilityNotification> fromRaw(std::string_view raw);

    friend constexpr bool operator==(AccessibilityNotification a, AccessibilityNotification b) {
        return a.value_ == b.value_;
    }
    friend constexpr bool operator==(AccessibilityNotification a, Case b) { return a.value_ == b; }

private:
    Case value_;
};

} // namespace platform
