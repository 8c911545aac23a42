/*
 * Computes where the desktop toast banner goes and holds the toast state, notifying subscribers
 * only when show or hide actually changes that state.
 */
#include "Tilary/Overlays/DesktopToastController.h"

#include <algorithm>
#include <utility>

namespace tilary {

platform::Rect DesktopToastController::toastFrame(const platform::Rect& anchorRoot,
                                                  platform::Size bannerSize) {
    // Never wider than the frame minus both side margins, and never negative: a 400-wide banner on
    // a 300-wide frame becomes 268 wide.
    const double width = std::max(0.0, std::min(bannerSize.width, anchorRoot.width - 2 * sideMargin));
    const double height = std::max(0.0, bannerSize.height);
    return {anchorRoot.midX() - width / 2, anchorRoot.maxY() - bottomMargin - height, width, height};
}

void DesktopToastController::show(std::string message, bool isError, const platform::Rect& anchorRoot) {
    DesktopToastUIState next{true, {std::move(message), isError}, anchorRoot};
    if (next == state_) return;
    state_ = std::move(next);
    changed_.notify(state_);
}

void DesktopToastController::hide() {
    if (!state_.visible) return;
    state_.visible = false;
    changed_.notify(state_);
}

} // namespace tilary
