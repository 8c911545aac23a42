#pragma once
// Places one application at a preset whenever it becomes active.

#include "TilaryCore/Uuid.h"
#include "TilaryCore/WindowSnapPreset.h"

#include <string>

namespace tilary {

struct AppAutoPlacementRule {
    Uuid id = Uuid::generate();
    std::string bundleID;
    std::string appName;
    WindowSnapPreset preset = WindowSnapPreset::leftHalf;
    // An index outside the display list means the display the window is already on.
    int displayIndex = 0;
    bool isEnabled = true;

    friend bool operator==(const AppAutoPlacementRule&, const AppAutoPlacementRule&) = default;
};

} // namespace tilary
