#pragma once
// The radial wheel: a round panel centred on the pointer. Moving the pointer away from the centre
// in one of eight directions chooses a half or a quarter, staying near the centre chooses maximize;
// the shared snap preview follows the choice. A left click anywhere commits the choice for the
// window that was in front when the wheel opened; Escape or losing the keyboard cancels. The
// pointer is followed through the desktop's global mouse monitor, so it need not be over the
// panel. Main loop only.
//
// Root (AX) coordinates throughout; the direction is read with y up (dy = centre.y - pointer.y),
// which is what the sector table is written for.

#include "KelKit/KelLanguage.h"
#include "Platform/CallbackList.h"
#include "Platform/Desktop.h"
#include "Platform/Geometry.h"
#include "Platform/Lifetime.h"
#include "Platform/Subscription.h"
#include "Tilary/Overlays/SnapPreviewOverlayController.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/TilaSettings.h"
#include "TilaryCore/WindowSnapPreset.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tilary {

struct RadialWheelUIState {
    bool visible = false;
    // The panel's frame, centred on the pointer at opening (root coordinates).
    platform::Rect frame;
    WindowSnapPreset activePreset = WindowSnapPreset::maximize;
    kel::KelLanguage language = kel::KelLanguage::en;

    friend bool operator==(const RadialWheelUIState&, const RadialWheelUIState&) = default;
};

// One ring segment: its preset and the drawing angle of its middle (degrees clockwise from the
// positive x axis, y down, so -90 is straight up).
struct RadialWheelSector {
    WindowSnapPreset preset;
    double angleDeg;
};

class RadialSnapWheelController {
public:
    using SettingsProvider = std::function<TilaSettings()>;
    using LanguageProvider = std::function<kel::KelLanguage()>;
    using TargetProvider = std::function<std::optional<platform::ProcessId>()>;
    using ChangeHandler = std::function<void(const RadialWheelUIState&)>;

    static constexpr double wheelSize = 248;
    static constexpr double deadzoneRadius = 34;
    // From opening to the first preview (maximize), unless the pointer chose a sector before.
    static constexpr double initialPreviewDelay = 0.05;
    static constexpr std::array<RadialWheelSector, 8> sectors{{
        {WindowSnapPreset::rightHalf, 0},
        {WindowSnapPreset::topRightQuarter, -45},
        {WindowSnapPreset::topHalf, -90},
        {WindowSnapPreset::topLeftQuarter, -135},
        {WindowSnapPreset::leftHalf, 180},
        {WindowSnapPreset::bottomLeftQuarter, 135},
        {WindowSnapPreset::bottomHalf, 90},
        {WindowSnapPreset::bottomRightQuarter, 45},
    }};

    // The desktop, service and preview must outlive the controller. `externalTarget` names the
    // application to act on when this application is the one in front (its own panels are).
    RadialSnapWheelController(const platform::Desktop& desktop, AccessibilityWindowService& windowService,
                              SnapPreviewOverlayController& preview, SettingsProvider settingsProvider,
                              LanguageProvider languageProvider, TargetProvider externalTarget = {});
    ~RadialSnapWheelController();
    RadialSnapWheelController(const RadialSnapWheelController&) = delete;
    RadialSnapWheelController& operator=(const RadialSnapWheelController&) = delete;

    // Opens at the pointer (re-centres when already open).
    void show();
    // Removes the monitors, closes the panel and withdraws the preview; nothing when closed.
    void hide();
    bool isVisible() const { return state_.visible; }

    // The pointer moved to this root point: chooses the sector (the preview changes only when the
    // choice does).
    void pointerMoved(platform::Point pointAX);
    // Closes and reports the active preset for the target through onCommitSnap (when there is a
    // target). Nothing when closed.
    void commit();
    // The panel's keys: Escape cancels; true when used.
    bool handleEscape();

    // (pid, preset), installed by the view model.
    std::function<void(platform::ProcessId, WindowSnapPreset)> onCommitSnap;

    const RadialWheelUIState& state() const { return state_; }
    platform::Subscription onChange(ChangeHandler handler) { return changed_.add(std::move(handler)); }

    // --- for tests ---
    std::optional<platform::ProcessId> targetPID() const { return targetPID_; }
    const std::optional<DisplayGeometry>& targetDisplay() const { return targetDisplay_; }
    platform::Point center() const { return center_; }

    // The preset for a pointer at `pointAX` around `centerAX`.
    static WindowSnapPreset presetAt(platform::Point centerAX, platform::Point pointAX);

private:
    void showPreview(WindowSnapPreset preset);
    void removeMonitors();
    void publish(RadialWheelUIState next);

    platform::Desktop desktop_;
    AccessibilityWindowService& windowService_;
    SnapPreviewOverlayController& preview_;
    SettingsProvider settingsProvider_;
    LanguageProvider languageProvider_;
    TargetProvider externalTarget_;
    std::vector<platform::MouseMonitorId> monitors_;
    platform::Point center_;
    std::optional<platform::ProcessId> targetPID_;
    std::optional<DisplayGeometry> targetDisplay_;
    // Read at opening: a pointer move reads no screens.
    std::vector<DisplayGeometry> displays_;
    platform::LoopHandle initialPreview_;
    bool previewShown_ = false;
    RadialWheelUIState state_;
    platform::CallbackList<const RadialWheelUIState&> changed_;
    platform::Lifetime lifetime_;
};

} // namespace tilary
