#pragma once
// A colour of the kit's look: 8-bit sRGB components and an opacity from 0 to 1.

#include <cstdint>

namespace kel {

struct KelColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    double alpha = 1.0;

    static constexpr KelColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, double a = 1.0) {
        return {r, g, b, a};
    }
    static constexpr KelColor white(double a = 1.0) { return {255, 255, 255, a}; }
    static constexpr KelColor black(double a = 1.0) { return {0, 0, 0, a}; }
    static constexpr KelColor clear() { return {0, 0, 0, 0.0}; }

    // The same colour at another opacity.
    constexpr KelColor withAlpha(double a) const { return {red, green, blue, a}; }

    // Components as fractions (component / 255).
    constexpr double redF() const { return red / 255.0; }
    constexpr double greenF() const { return green / 255.0; }
    constexpr double blueF() const { return blue / 255.0; }

    friend constexpr bool operator==(const KelColor&, const KelColor&) = default;
};

} // namespace kel
