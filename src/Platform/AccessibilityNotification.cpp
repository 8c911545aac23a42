/*
 * Maps each notification case to its accessibility name and back. kAll lists the nine cases in
 * declaration order; allCases hands it out, and fromRaw scans it, comparing each case's rawValue
 * with the given text.
 */
#include "Platform/AccessibilityNotification.h"

#include <array>

namespace platform {

namespace {

constexpr std::array<AccessibilityNotification, 9> kAll{
    AccessibilityNotification::windowMoved,
    AccessibilityNotification::windowResized,
    AccessibilityNotification::focusedWindowChanged,
    AccessibilityNotification::mainWindowChanged,
    AccessibilityNotification::windowMiniaturized,
    AccessibilityNotification::windowDeminiaturized,
    AccessibilityNotification::uiElementDestroyed,
    AccessibilityNotification::applicationHidden,
    AccessibilityNotification::applicationDeactivated,
};

} // namespace

std::string_view AccessibilityNotification::rawValue() const {
    switch (value_) {
    case windowMoved:
        return "AXWindowMoved";
    case windowResized:
        return "AXWindowResized";
    case focusedWindowChanged:
        return "AXFocusedWindowChanged";
    case mainWindowChanged:
        return "AXMainWindowChanged";
    case windowMiniaturized:
        return "AXWindowMiniaturized";
    case windowDeminiaturized:
        return "AXWindowDeminiaturized";
    case uiElementDestroyed:
        return "AXUIElementDestroyed";
    case applicationHidden:
        return "AXApplicationHidden";
    case applicationDeactivated:
        return "AXApplicationDeactivated";
    }
    // Reached only when value_ holds none of the nine cases, since every case returns above.
    return {};
}

std::span<const AccessibilityNotification> AccessibilityNotification::allCases() {
    return kAll;
}

std::optional<AccessibilityNotification> AccessibilityNotification::fromRaw(std::string_view raw) {
    // Linear scan; the comparison is exact and case-sensitive, so "AXWindowMoved" gives
    // windowMoved while "axwindowmoved" gives nullopt.
    for (auto n : kAll)
        if (n.rawValue() == raw) return n;
    return std::nullopt;
}

} // namespace platform
