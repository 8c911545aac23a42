#pragma once
// The colour tokens of the dark glass look shared by every panel, card and button of the kit.

#include "KelKit/Glass/KelColor.h"

namespace kel {

struct KelGlassTokens {
    static constexpr KelColor surface1 = KelColor::white(0.06);
    static constexpr KelColor surface2 = KelColor::white(0.10);
    static constexpr KelColor surface3 = KelColor::white(0.16);
    static constexpr KelColor borderSubtle = KelColor::white(0.14);
    static constexpr KelColor borderStrong = KelColor::white(0.28);
    static constexpr KelColor textPrimary = KelColor::white(0.96);
    static constexpr KelColor textSecondary = KelColor::white(0.72);
    static constexpr KelColor textMuted = KelColor::white(0.50);
    static constexpr KelColor success = KelColor::rgb(62, 230, 168);
    static constexpr KelColor warning = KelColor::rgb(255, 184, 77);
    static constexpr KelColor danger = KelColor::rgb(255, 100, 124);
    static constexpr KelColor accentViolet = KelColor::rgb(169, 139, 255);
    static constexpr KelColor accentCyan = KelColor::rgb(56, 232, 255);
};

} // namespace kel
