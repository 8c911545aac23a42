#pragma once
// The maker's colour themes. Each has an accent colour and three ground stops (top left, middle,
// bottom right) for the gradient behind panels. This application shows deepAbyss only; the others
// are dark themes of their own hue, kept so that every product of the kit names the same cases.

#include "KelKit/Glass/KelColor.h"
#include "Platform/RawEnum.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kel {

struct KelProductPaletteTable {
    enum Case : std::uint8_t {
        deepViolet,
        deepCrimson,
        deepAmber,
        deepEmerald,
        deepCobalt,
        deepIndigo,
        deepAbyss,
        deepCoral,
        deepCyan,
    };
    struct Row {
        Case value;
        std::string_view raw;
        KelColor accent;
        std::array<KelColor, 3> ground;
    };
    static constexpr std::array<Row, 9> rows{{
        {deepViolet,
         "deepViolet",
         KelColor::rgb(169, 139, 255),
         {KelColor::rgb(58, 38, 110), KelColor::rgb(38, 24, 78), KelColor::rgb(20, 12, 44)}},
        {deepCrimson,
         "deepCrimson",
         KelColor::rgb(255, 100, 124),
         {KelColor::rgb(104, 28, 44), KelColor::rgb(72, 18, 32), KelColor::rgb(38, 8, 18)}},
        {deepAmber,
         "deepAmber",
         KelColor::rgb(255, 184, 77),
         {KelColor::rgb(98, 62, 20), KelColor::rgb(68, 42, 14), KelColor::rgb(36, 22, 8)}},
        {deepEmerald,
         "deepEmerald",
         KelColor::rgb(62, 230, 168),
         {KelColor::rgb(20, 84, 62), KelColor::rgb(14, 58, 44), KelColor::rgb(7, 32, 24)}},
        {deepCobalt,
         "deepCobalt",
         KelColor::rgb(90, 156, 255),
         {KelColor::rgb(24, 52, 112), KelColor::rgb(16, 36, 80), KelColor::rgb(8, 20, 46)}},
        {deepIndigo,
         "deepIndigo",
         KelColor::rgb(129, 140, 248),
         {KelColor::rgb(40, 40, 104), KelColor::rgb(28, 28, 74), KelColor::rgb(14, 14, 42)}},
        {deepAbyss,
         "deepAbyss",
         KelColor::rgb(102, 217, 239),
         {KelColor::rgb(31, 74, 92), KelColor::rgb(21, 52, 69), KelColor::rgb(12, 31, 43)}},
        {deepCoral,
         "deepCoral",
         KelColor::rgb(255, 138, 101),
         {KelColor::rgb(100, 44, 34), KelColor::rgb(70, 30, 24), KelColor::rgb(38, 16, 12)}},
        {deepCyan,
         "deepCyan",
         KelColor::rgb(56, 232, 255),
         {KelColor::rgb(16, 78, 92), KelColor::rgb(10, 54, 66), KelColor::rgb(5, 30, 38)}},
    }};
};

class KelProductPalette : public platform::RawEnum<KelProductPalette, KelProductPaletteTable> {
public:
    using RawEnum::RawEnum;

    // Opaque.
    constexpr KelColor accentColor() const { return row().accent; }
    // Top left, middle, bottom right; opaque.
    constexpr const std::array<KelColor, 3>& groundStops() const { return row().ground; }
};

} // namespace kel
