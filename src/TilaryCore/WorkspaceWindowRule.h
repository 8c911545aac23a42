#pragma once
// Where one application's window goes when a workspace is applied: fractions of the target
// display's visible frame.

#include "TilaryCore/Uuid.h"

#include <string>

namespace tilary {

struct WorkspaceWindowRule {
    Uuid id = Uuid::generate();
    std::string bundleID;
    std::string appName;
    // Left and top offsets, then the size, as fractions of the visible frame.
    double normalizedX = 0;
    double normalizedY = 0;
    double normalizedWidth = 1;
    double normalizedHeight = 1;
    int displayIndex = 0;

    friend bool operator==(const WorkspaceWindowRule&, const WorkspaceWindowRule&) = default;
};

} // namespace tilary
