/*
 * Each accessor builds its controller the first time it is called, stores it, notifies created_
 * with its kind, and returns the same instance on every later call. Controllers that watch windows
 * throw std::logic_error when this object was built without the desktop. The zones and the wheel
 * get the shared preview by reference, so asking for them creates the preview first. The dock menu
 * and the title-bar badge instead get a lambda that creates the preview only when called with
 * true, and otherwise just looks for it.
 */
#include "Tilary/Overlays/TilaOverlays.h"

#include <stdexcept>
#include <utility>

namespace tilary {

TilaOverlays::TilaOverlays(SettingsProvider settingsProvider, LanguageProvider languageProvider)
    : settingsProvider_(std::move(settingsProvider)), languageProvider_(std::move(languageProvider)) {}

// The desktop is copied into the optional, while the window service is held by address, so the
// service must stay alive.
TilaOverlays::TilaOverlays(const platform::Desktop& desktop, AccessibilityWindowService& windowService,
                           SettingsProvider settingsProvider, LanguageProvider languageProvider)
    : settingsProvider_(std::move(settingsProvider)), languageProvider_(std::move(languageProvider)),
      desktop_(desktop), windowService_(&windowService) {}

TilaOverlays::~TilaOverlays() = default;

SnapPreviewOverlayController& TilaOverlays::snapPreview() {
    if (!snapPreview_) {
        snapPreview_ = std::make_unique<SnapPreviewOverlayController>();
        // The notification comes after the pointer is stored, so a handler that calls
        // snapPreview() receives this instance instead of building a second one.
        created_.notify(TilaOverlayKind::snapPreview);
    }
    return *snapPreview_;
}

TopSnapZonesController& TilaOverlays::topSnapZones() {
    if (!topSnapZones_) {
        // A first call here may notify snapPreview's creation before topSnapZones' own.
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

EdgeStashController* TilaOverlays::edgeStash() {
    // A factory that returns null sends no notification, and the next call asks the factory again.
    if (!edgeStash_ && edgeStashFactory_) {
        edgeStash_ = edgeStashFactory_();
        if (edgeStash_) created_.notify(TilaOverlayKind::edgeStash);
    }
    return edgeStash_.get();
}

DockContextMenuController& TilaOverlays::dockContextMenu() {
    if (!dockContextMenu_) {
        // Nothing is stored before the throw, so every later call throws again.
        if (!desktop_ || !windowService_)
            throw std::logic_error("TilaOverlays: the dock menu needs the desktop");
        // The lambda holds this, so the menu must not outlive this object, which its member order
        // guarantees.
        dockContextMenu_ = std::make_unique<DockContextMenuController>(
            *windowService_, *desktop_,
            [this](bool create) { return create ? &snapPreview() : snapPreviewIfCreated(); },
            settingsProvider_, languageProvider_, profilesProvider_);
        created_.notify(TilaOverlayKind::dockContextMenu);
    }
    return *dockContextMenu_;
}

WindowTitlebarBadgeController& TilaOverlays::titlebarBadge() {
    if (!titlebarBadge_) {
        if (!desktop_ || !windowService_)
            throw std::logic_error("TilaOverlays: the title-bar pill needs the desktop");
        auto preview = [this](bool create) { return create ? &snapPreview() : snapPreviewIfCreated(); };
        titlebarBadge_ = std::make_unique<WindowTitlebarBadgeController>(
            *desktop_, *windowService_, preview, settingsProvider_, languageProvider_);
        created_.notify(TilaOverlayKind::titlebarBadge);
    }
    return *titlebarBadge_;
}

RadialSnapWheelController& TilaOverlays::radialWheel() {
    if (!radialWheel_) {
        // This throws when the object was built with the providers-only constructor.
        if (!desktop_ || !windowService_) throw std::logic_error("TilaOverlays: the wheel needs the desktop");
        auto& preview = snapPreview();
        // externalTarget_ is passed by value, so a setExternalTarget() call made after this point
        // never reaches the wheel.
        radialWheel_ = std::make_unique<RadialSnapWheelController>(
            *desktop_, *windowService_, preview, settingsProvider_, languageProvider_, externalTarget_);
        created_.notify(TilaOverlayKind::radialWheel);
    }
    return *radialWheel_;
}

WindowSwitcherController& TilaOverlays::windowSwitcher() {
    if (!windowSwitcher_) {
        if (!desktop_ || !windowService_)
            throw std::logic_error("TilaOverlays: the switcher needs the desktop");
        windowSwitcher_ =
            std::make_unique<WindowSwitcherController>(*desktop_, *windowService_, languageProvider_);
        created_.notify(TilaOverlayKind::windowSwitcher);
    }
    return *windowSwitcher_;
}

QuickGlassBarController& TilaOverlays::quickGlassBar() {
    if (!quickGlassBar_) {
        // Needs no desktop or preview, so it can be created from either constructor.
        quickGlassBar_ = std::make_unique<QuickGlassBarController>();
        created_.notify(TilaOverlayKind::quickGlassBar);
    }
    return *quickGlassBar_;
}

} // namespace tilary
