#pragma once
// System-wide keyboard shortcuts. The vocabulary is the macOS one on every backend: virtual key
// codes (123 = left arrow, 49 = space) and Carbon modifier masks; each backend maps them (X11:
// Command -> Super, Option -> Alt).

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

namespace carbonModifier {
constexpr std::uint32_t command = 0x0100;
constexpr std::uint32_t shift = 0x0200;
constexpr std::uint32_t option = 0x0800;
constexpr std::uint32_t control = 0x1000;
} // namespace carbonModifier

using HotKeyRegistrationId = std::uint32_t;

class HotKeyPort {
public:
    using PressedHandler = std::function<void()>;
    virtual ~HotKeyPort() = default;

    // Calls onPressed on the main loop for each press. Empty when refused: another client owns the
    // combination, or the key code has no key here.
    virtual std::optional<HotKeyRegistrationId>
    registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers, PressedHandler onPressed) = 0;
    // Unknown ids are ignored.
    virtual void unregisterHotKey(HotKeyRegistrationId id) = 0;
};

} // namespace platform
