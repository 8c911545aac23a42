#pragma once
// The quick glass bar: a small floating panel with one-click presets, tiling layouts and saved
// workspaces. Its view shows it in the kit's floating panel (which dismisses itself when another
// window takes the keyboard); this controller holds whether it is open and runs its actions, each
// after the panel is gone, so that the command acts on the window in front and not on the panel.
// Main loop only.

#include "KelKit/KelLanguage.h"
#include "Platform/CallbackList.h"
#include "Platform/Subscription.h"
#include "TilaryCore/SmartTileLayout.h"
#include "TilaryCore/WindowSnapPreset.h"
#include "TilaryCore/WorkspaceProfile.h"

#include <array>
#include <functional>
#include <vector>

namespace tilary {

struct QuickGlassBarUIState {
    bool visible = false;
    kel::KelLanguage language = kel::KelLanguage::en;
    std::vector<WorkspaceProfile> profiles;

    friend bool operator==(const QuickGlassBarUIState&, const QuickGlassBarUIState&) = default;
};

class QuickGlassBarController {
public:
    using ChangeHandler = std::function<void(const QuickGlassBarUIState&)>;

    static constexpr double panelWidth = 680;
    static constexpr double panelHeight = 260;
    static constexpr std::array<WindowSnapPreset, 5> presets{
        WindowSnapPreset::leftHalf, WindowSnapPreset::rightHalf, WindowSnapPreset::centerLarge,
        WindowSnapPreset::maximize, WindowSnapPreset::nextDisplay};

    QuickGlassBarController() = default;
    QuickGlassBarController(const QuickGlassBarController&) = delete;
    QuickGlassBarController& operator=(const QuickGlassBarController&) = delete;

    // Opens with the current language and workspaces, or closes when open.
    void toggle(kel::KelLanguage language, std::vector<WorkspaceProfile> profiles);
    void hide();
    bool isVisible() const { return state_.visible; }

    // The buttons: each closes the bar, then runs its command.
    void snap(WindowSnapPreset preset);
    void smartTile(SmartTileLayout layout);
    void applyProfile(const WorkspaceProfile& profile);

    std::function<void(WindowSnapPreset)> onSnapFrontmost;
    std::function<void(SmartTileLayout)> onSmartTile;
    std::function<void(const WorkspaceProfile&)> onApplyProfile;

    const QuickGlassBarUIState& state() const { return state_; }
    platform::Subscription onChange(ChangeHandler handler) { return changed_.add(std::move(handler)); }

private:
    void setVisible(bool visible);

    QuickGlassBarUIState state_;
    platform::CallbackList<const QuickGlassBarUIState&> changed_;
};

} // namespace tilary
