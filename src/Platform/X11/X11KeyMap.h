#pragma once
// The hot-key vocabulary (macOS virtual key codes, Carbon modifier masks) mapped onto X11 keysyms
// and core modifier masks.

#include <cstdint>
#include <optional>

namespace platform::x11 {

// Core protocol modifier bits.
namespace xModifier {
constexpr std::uint16_t shift = 1u << 0;
constexpr std::uint16_t lock = 1u << 1;
constexpr std::uint16_t control = 1u << 2;
constexpr std::uint16_t mod1 = 1u << 3; // Alt
constexpr std::uint16_t mod4 = 1u << 6; // Super
} // namespace xModifier

// The keysym of a virtual key code, from the key-code table (Platform/KeyCodes.h). Empty for keys
// without a counterpart here.
std::optional<std::uint32_t> keysymForKeyCode(std::uint32_t macKeyCode);

// Command -> Super (Mod4), Option -> Alt (Mod1), Control -> Control, Shift -> Shift. Other bits
// are ignored.
std::uint16_t xModifiersForCarbon(std::uint32_t carbonModifiers);

// The macOS event flags (modifierFlag values) of a core modifier state.
std::uint64_t eventFlagsForXState(std::uint16_t state);

} // namespace platform::x11
