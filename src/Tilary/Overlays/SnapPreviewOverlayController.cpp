/*
 * show() and hide() change the one shared preview state and notify subscribers only on a real
 * change. hide() leaves the frame and the label as they were.
 */
#include "Tilary/Overlays/SnapPreviewOverlayController.h"

#include <utility>

namespace tilary {

void SnapPreviewOverlayController::show(const platform::Rect& frameRoot, std::string label) {
    if (state_.visible && state_.frame == frameRoot && state_.label == label) return;
    state_.visible = true;
    state_.frame = frameRoot;
    state_.label = std::move(label);
    changed_.notify(state_);
}

void SnapPreviewOverlayController::hide() {
    if (!state_.visible) return;
    state_.visible = false;
    changed_.notify(state_);
}

} // namespace tilary
