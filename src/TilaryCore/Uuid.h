#pragma once
// A 128-bit identity for stored records. Printed in the canonical upper-case form
// ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), which is also how the state file keeps it.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tilary {

class Uuid {
public:
    // The nil identity (all zero); records draw fresh ones with generate().
    constexpr Uuid() = default;
    explicit constexpr Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A random (version 4) identity.
    static Uuid generate();
    // Canonical 8-4-4-4-12 hexadecimal form in either letter case; anything else gives nothing.
    static std::optional<Uuid> fromString(std::string_view text);

    std::string uuidString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
    bool isNil() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace tilary

template <> struct std::hash<tilary::Uuid> {
    std::size_t operator()(const tilary::Uuid& u) const noexcept {
        // FNV-1a over the bytes: the random bits already spread well, this only folds them.
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint8_t b : u.bytes()) {
            h ^= b;
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};
