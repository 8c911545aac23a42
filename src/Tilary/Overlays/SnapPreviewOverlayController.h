#pragma once
// Where a window would land before the user commits: a translucent, click-through rounded
// rectangle over the target frame with a short label in its middle. One instance serves every
// producer of previews (drag, zones dock, wheel, popover, Dock menu); the last caller wins, and any
// producer's hide() removes whatever is shown. Main loop only.

#include "Platform/CallbackList.h"
#include "Platform/Geometry.h"
#include "Platform/Subscription.h"

#include <functional>
#include <string>

namespace tilary {

struct SnapPreviewUIState {
    bool visible = false;
    // Root (AX) coordinates: origin at the primary display's top-left corner, y down.
    platform::Rect frame;
    std::string label;

    friend bool operator==(const SnapPreviewUIState&, const SnapPreviewUIState&) = default;
};

class SnapPreviewOverlayController {
public:
    using ChangeHandler = std::function<void(const SnapPreviewUIState&)>;

    SnapPreviewOverlayController() = default;
    SnapPreviewOverlayController(const SnapPreviewOverlayController&) = delete;
    SnapPreviewOverlayController& operator=(const SnapPreviewOverlayController&) = delete;

    // Shows the preview at the frame (root coordinates), replacing whatever another producer showed.
    void show(const platform::Rect& frameRoot, std::string label);
    // Withdraws the preview; nothing happens when none is shown. The last frame and label are kept
    // so that a view can fade out what it drew.
    void hide();

    const SnapPreviewUIState& state() const { return state_; }
    // Told after every real change of the state, never for a repeat of the same state.
    platform::Subscription onChange(ChangeHandler handler) { return changed_.add(std::move(handler)); }

private:
    SnapPreviewUIState state_;
    platform::CallbackList<const SnapPreviewUIState&> changed_;
};

} // namespace tilary
