/*
 * Holds the visibility, language and profiles of a quick bar and notifies listeners of each
 * change. Every action hides the bar first and then calls its optional callback.
 */
#include "Tilary/Overlays/QuickGlassBarController.h"

#include <utility>

namespace tilary {

// Each opening builds a fresh state with the given language and profiles, and a visible bar is
// hidden instead.
void QuickGlassBarController::toggle(kel::KelLanguage language, std::vector<WorkspaceProfile> profiles) {
    if (state_.visible) {
        hide();
        return;
    }
    QuickGlassBarUIState next;
    next.visible = true;
    next.language = language;
    next.profiles = std::move(profiles);
    state_ = std::move(next);
    changed_.notify(state_);
}

void QuickGlassBarController::hide() {
    setVisible(false);
}

void QuickGlassBarController::setVisible(bool visible) {
    // Repeated calls with the same value notify no one.
    if (state_.visible == visible) return;
    state_.visible = visible;
    changed_.notify(state_);
}

void QuickGlassBarController::snap(WindowSnapPreset preset) {
    // The bar is hidden first, and the preset is dropped when no callback is set.
    hide();
    if (onSnapFrontmost) onSnapFrontmost(preset);
}

void QuickGlassBarController::smartTile(SmartTileLayout layout) {
    hide();
    if (onSmartTile) onSmartTile(layout);
}

void QuickGlassBarController::applyProfile(const WorkspaceProfile& profile) {
    const WorkspaceProfile copy = profile; // hiding may drop the list it lives in
    hide();
    if (onApplyProfile) onApplyProfile(copy);
}

} // namespace tilary
