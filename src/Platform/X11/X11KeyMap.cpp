/*
 * Converts the macOS-style hot-key vocabulary to X11 and back: keysyms come from the shared
 * key-code table, Carbon modifier masks become core modifier bits, and core state becomes event
 * flags. Both modifier functions cover the same four modifiers; Lock and the other bits are
 * dropped.
 */
#include "Platform/X11/X11KeyMap.h"

#include "Platform/HotKeyPort.h"
#include "Platform/InputPort.h"
#include "Platform/KeyCodes.h"

namespace platform::x11 {

std::optional<std::uint32_t> keysymForKeyCode(std::uint32_t macKeyCode) {
    if (const auto key = keyCodeInfo(macKeyCode)) return key->keysym;
    return std::nullopt;
}

// Example: command|shift gives mod4|shift, 0x40|0x01 = 0x41.
std::uint16_t xModifiersForCarbon(std::uint32_t m) {
    std::uint16_t x = 0;
    if (m & carbonModifier::command) x |= xModifier::mod4;
    if (m & carbonModifier::option) x |= xModifier::mod1;
    if (m & carbonModifier::control) x |= xModifier::control;
    if (m & carbonModifier::shift) x |= xModifier::shift;
    return x;
}

std::uint64_t eventFlagsForXState(std::uint16_t state) {
    std::uint64_t f = 0;
    if (state & xModifier::shift) f |= modifierFlag::shift;
    if (state & xModifier::control) f |= modifierFlag::control;
    if (state & xModifier::mod1) f |= modifierFlag::option;
    if (state & xModifier::mod4) f |= modifierFlag::command;
    return f;
}

} // namespace platform::x11
