#include "Tilary/Overlays/TilaOverlays.h"

#include <stdexcept>
#include <utility>

namespace tilary {

TilaOverlays::TilaOverlays(SettingsProvider settingsProvider, LanguageProvider languageProvider)
    : settingsProvider_(std::move(settingsProvider)), languageProvider_(std::move(languageProvider)) {}

TilaOverlays::~TilaOverlays() = default;

SnapPreviewOverlayController& TilaOverlays::snapPreview() {
    if (!snapPreview_) {
        snapPreview_ = std::make_unique<SnapPreviewOverlayController>();
        created_.notify(TilaOverlayKind::snapPreview);
    }
    return *snapPreview_;
}

TopSnapZonesController& TilaOverlays::topSnapZones() {
    if (!topSnapZones_) {
        auto& preview = snapPreview();
        topSnapZones_ =
            std::make_unique<TopSnapZonesController>(preview, settingsProvider_, languageProvider_);
        created_.notify(TilaOverlayKind::topSnapZones);
    }
    return *topSnapZones_;
}

DesktopToastController& TilaOverlays::desktopToast() {
    if (!desktopToast_) {
        desktopToast_ = std::make_unique<DesktopToastController>();
        created_.notify(TilaOverlayKind::desktopToast);
    }
    return *desktopToast_;
}

void TilaOverlays::setDesktop(const platform::Desktop& desktop, AccessibilityWindowService& windowService,
                              RadialSnapWheelController::TargetProvider externalTarget) {
    desktop_.emplace(desktop);
    windowService_ = &windowService;
    externalTarget_ = std::move(externalTarget);
}

RadialSnapWheelController& TilaOverlays::radialWheel() {
    if (!radialWheel_) {
        if (!desktop_ || !windowService_)
            throw std::logic_error("TilaOverlays::radialWheel before setDesktop");
        auto& preview = snapPreview();
        radialWheel_ = std::make_unique<RadialSnapWheelController>(
            *desktop_, *windowService_, preview, settingsProvider_, languageProvider_, externalTarget_);
        created_.notify(TilaOverlayKind::radialWheel);
    }
    return *radialWheel_;
}

WindowSwitcherController& TilaOverlays::windowSwitcher() {
    if (!windowSwitcher_) {
        if (!desktop_ || !windowService_)
            throw std::logic_error("TilaOverlays::windowSwitcher before setDesktop");
        windowSwitcher_ =
            std::make_unique<WindowSwitcherController>(*desktop_, *windowService_, languageProvider_);
        created_.notify(TilaOverlayKind::windowSwitcher);
    }
    return *windowSwitcher_;
}

QuickGlassBarController& TilaOverlays::quickGlassBar() {
    if (!quickGlassBar_) {
        quickGlassBar_ = std::make_unique<QuickGlassBarController>();
        created_.notify(TilaOverlayKind::quickGlassBar);
    }
    return *quickGlassBar_;
}

} // namespace tilary
