#pragma once
// The window and application notifications that the accessibility port delivers. Raw values are
// the names the observers of the frontmost window switch on.

#include "Platform/RawEnum.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

struct AccessibilityNotificationTable {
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
    struct Row {
        Case value;
        std::string_view raw;
    };
    static constexpr std::array<Row, 9> rows{{
        {windowMoved, "AXWindowMoved"},
        {windowResized, "AXWindowResized"},
        {focusedWindowChanged, "AXFocusedWindowChanged"},
        {mainWindowChanged, "AXMainWindowChanged"},
        {windowMiniaturized, "AXWindowMiniaturized"},
        {windowDeminiaturized, "AXWindowDeminiaturized"},
        {uiElementDestroyed, "AXUIElementDestroyed"},
        {applicationHidden, "AXApplicationHidden"},
        {applicationDeactivated, "AXApplicationDeactivated"},
    }};
};

class AccessibilityNotification : public RawEnum<AccessibilityNotification, AccessibilityNotificationTable> {
public:
    using RawEnum::RawEnum;
};

} // namespace platform
