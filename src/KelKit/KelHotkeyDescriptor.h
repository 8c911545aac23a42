#pragma once
// One system-wide shortcut: a macOS virtual key code and a Carbon modifier mask, the vocabulary
// every hot-key backend maps from.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kel {

struct KelHotkeyDescriptor {
    std::uint32_t keyCode = 0;         // e.g. 123 = left arrow, 49 = space
    std::uint32_t carbonModifiers = 0; // Command 0x0100, Shift 0x0200, Option 0x0800, Control 0x1000

    static constexpr std::uint32_t cmdShiftFlag = 0x0300;  // 768
    static constexpr std::uint32_t cmdOptionFlag = 0x0900; // 2304

    // {"carbonModifiers":2304,"keyCode":123}; both keys are required when reading, and both must
    // be unsigned 32-bit integers.
    std::string toJson() const;
    static std::optional<KelHotkeyDescriptor> fromJson(std::string_view json);

    friend bool operator==(const KelHotkeyDescriptor&, const KelHotkeyDescriptor&) = default;
};

} // namespace kel

template <> struct std::hash<kel::KelHotkeyDescriptor> {
    std::size_t operator()(const kel::KelHotkeyDescriptor& d) const noexcept {
        return std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(d.keyCode) << 32) | d.carbonModifiers);
    }
};
