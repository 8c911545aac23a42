#pragma once
// The zones dock: while a window is dragged, pushing the pointer into the strip at the top centre
// of a display drops down a wide panel with the six built-in zone templates as miniature screens.
// The pointer over a zone previews it through the shared snap preview; release over it commits the
// zone. The dock never takes the mouse: the drag monitor forwards every pointer position, so the
// drag itself goes on. Main loop only.
//
// Everything here is in root (AX) coordinates, unlike the AppKit-space description the product's
// numbers come from: displays, zone frames and UI states are all root already, so no primary
// height is needed on the per-event path and no conversion can drift between report and commit.
// The hit test reads distances from the dock's top edge, which are the same in both spaces.
//
// Per drag event the controller allocates nothing unless the hovered zone or the dock's place
// changes: the settings (which carry strings) and the zone's label are read only then.

#include "KelKit/KelLanguage.h"
#include "Platform/CallbackList.h"
#include "Platform/Geometry.h"
#include "Platform/Subscription.h"
#include "Tilary/Overlays/SnapPreviewOverlayController.h"
#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/SnapZoneRect.h"
#include "TilaryCore/TilaSettings.h"

#include <functional>
#include <optional>
#include <string>

namespace tilary {

struct TopSnapDockUIState {
    bool visible = false;
    // Root (AX) coordinates.
    platform::Rect dockFrame;
    std::optional<std::string> hoveredZoneID;
    // For the templates' titles.
    kel::KelLanguage language = kel::KelLanguage::en;

    friend bool operator==(const TopSnapDockUIState&, const TopSnapDockUIState&) = default;
};

class TopSnapZonesController {
public:
    using SettingsProvider = std::function<TilaSettings()>;
    using LanguageProvider = std::function<kel::KelLanguage()>;
    using ChangeHandler = std::function<void(const TopSnapDockUIState&)>;

    static constexpr platform::Size dockSize{656, 108};
    // Gap between the visible frame's top and the dock's top.
    static constexpr double dockTopInset = 8;
    // How far around the dock the pointer may stray outside the strip without closing it.
    static constexpr double keepOpenHorizontal = 36;
    static constexpr double keepOpenVertical = 28;
    // The layout of the miniatures inside the dock, from its edges.
    static constexpr double cardsInset = 14;
    static constexpr double cardSpacing = 10;
    static constexpr double miniatureTop = 14;
    static constexpr double miniatureHeight = 60;
    // Only this band below the dock's top edge hits zones.
    static constexpr double hitBandTop = 12;
    static constexpr double hitBandBottom = 78;

    // The preview must outlive the controller.
    TopSnapZonesController(SnapPreviewOverlayController& preview, SettingsProvider settingsProvider,
                           LanguageProvider languageProvider);
    TopSnapZonesController(const TopSnapZonesController&) = delete;
    TopSnapZonesController& operator=(const TopSnapZonesController&) = delete;

    // --- pure geometry (root coordinates) ---
    // Centred on the visible frame, its top dockTopInset below the visible top.
    static platform::Rect dockRect(const DisplayGeometry& display);
    // The dock grown by the keep-open margins.
    static platform::Rect keepOpenRect(const platform::Rect& dockRectRoot);
    // Width of one template card in a dock of that width.
    static double cardWidth(double dockWidth);
    // The zone under the pointer, or null; points into the built-in templates, which live forever.
    static const SnapZoneRect* hitTestZone(platform::Point cursorRoot, const platform::Rect& dockRectRoot);

    // For every drag event while the pointer is in the trigger strip or the dock is open. Returns
    // whether the dock is (still) open: it opens only from the strip and stays open while the
    // pointer stays inside the keep-open area.
    bool updateDrag(platform::Point cursorRoot, const DisplayGeometry& display, bool inTriggerStrip);
    // At release: commits the hovered zone through onCommitZoneRect and closes. True when a zone
    // was hovered (also without a commit closure); false, and closed, otherwise.
    bool commitIfHovered();
    // Closes the dock and withdraws the preview.
    void hide();

    // The zone's frame (root coordinates, padded) and its label in the current language.
    std::function<void(const platform::Rect& frameRoot, const std::string& label)> onCommitZoneRect;

    const TopSnapDockUIState& state() const { return state_; }
    // Told after every real change of the state.
    platform::Subscription onChange(ChangeHandler handler) { return changed_.add(std::move(handler)); }

    // --- for tests ---
    const SnapZoneRect* hoveredZone() const { return hoveredZone_; }
    const std::optional<DisplayGeometry>& currentDisplay() const { return currentDisplay_; }

private:
    Rect zoneFrame(const SnapZoneRect& zone, const DisplayGeometry& display) const;
    kel::KelLanguage language() const;

    SnapPreviewOverlayController& preview_;
    SettingsProvider settingsProvider_;
    LanguageProvider languageProvider_;
    std::optional<DisplayGeometry> currentDisplay_;
    const SnapZoneRect* hoveredZone_ = nullptr;
    TopSnapDockUIState state_;
    platform::CallbackList<const TopSnapDockUIState&> changed_;
};

} // namespace tilary
