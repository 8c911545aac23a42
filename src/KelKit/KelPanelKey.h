#pragma once
// The keys a panel that takes the keyboard reacts to, without any toolkit's key codes, so that the
// controllers behind panels are tested without a user interface.

#include <cstdint>

namespace kel {

enum class KelPanelKey : std::uint8_t {
    escape,
    enter,
    up,
    down,
    left,
    right,
    tab,
    backtab, // Shift+Tab
    space,
    other,
};

} // namespace kel
