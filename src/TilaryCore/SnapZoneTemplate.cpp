/*
 * Defines the six built-in snap-zone templates once, as a function-local static built on the first
 * call, and hands out a reference to it.
 */
#include "TilaryCore/SnapZoneTemplate.h"

namespace tilary {

const std::vector<SnapZoneTemplate>& SnapZoneTemplate::builtInTemplates() {
    // In each split the widths add up to 1: the three columns take 0.3333 + 0.3334 + 0.3333, the
    // middle one absorbing the rounding so the right column starts at 0.6667; the centred focus
    // zone leaves 0.12 on each side and 0.08 above and below.
    static const std::vector<SnapZoneTemplate> templates{
        {"split-50-50",
         "50 / 50",
         "50 / 50",
         {
             {"50-l", "Left Half", "Sol Yarım", 0, 0, 0.5, 1},
             {"50-r", "Right Half", "Sağ Yarım", 0.5, 0, 0.5, 1},
         }},
        {"split-66-33",
         "66 / 33",
         "66 / 33",
         {
             {"66-l", "Primary 2/3", "Ana 2/3", 0, 0, 0.6667, 1},
             {"33-r", "Sidebar 1/3", "Yan 1/3", 0.6667, 0, 0.3333, 1},
         }},
        {"ultrawide-3",
         "3 Columns",
         "3 Sütun",
         {
             {"3-l", "Left 1/3", "Sol 1/3", 0, 0, 0.3333, 1},
             {"3-c", "Center 1/3", "Orta 1/3", 0.3333, 0, 0.3334, 1},
             {"3-r", "Right 1/3", "Sağ 1/3", 0.6667, 0, 0.3333, 1},
         }},
        {"master-stack",
         "Main + 2",
         "Ana + 2",
         {
             {"ms-l", "Main Left", "Ana Sol", 0, 0, 0.55, 1},
             {"ms-tr", "Top Right", "Sağ Üst", 0.55, 0, 0.45, 0.5},
             {"ms-br", "Bottom Right", "Sağ Alt", 0.55, 0.5, 0.45, 0.5},
         }},
        {"quad-2x2",
         "2×2 Grid",
         "2×2 Izgara",
         {
             {"q-tl", "Top Left", "Sol Üst", 0, 0, 0.5, 0.5},
             {"q-tr", "Top Right", "Sağ Üst", 0.5, 0, 0.5, 0.5},
             {"q-bl", "Bottom Left", "Sol Alt", 0, 0.5, 0.5, 0.5},
             {"q-br", "Bottom Right", "Sağ Alt", 0.5, 0.5, 0.5, 0.5},
         }},
        {"focus-full",
         "Focus",
         "Odak",
         {
             {"f-center", "Center 76%", "Merkez %76", 0.12, 0.08, 0.76, 0.84},
             {"f-max", "Full Fit", "Tam Sığdır", 0, 0, 1, 1},
         }},
    };
    // The reference stays valid for the rest of the program; C++ initialises the static only once,
    // even when first called from several threads.
    return templates;
}

} // namespace tilary
