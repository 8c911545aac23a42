#pragma once
// The overlay controllers of the application, owned in one place so that the view model's header
// names none of them. Each is created on first use: an accessor creates it on demand and says so
// through onCreated(), which is how the views (and the view model's own wiring) learn that there
// is a new controller to attach to. The ...IfCreated() accessors look without creating, for paths
// that have nothing to do when the overlay was never shown (hiding, say). Main loop only.

#include "KelKit/KelLanguage.h"
#include "Platform/CallbackList.h"
#include "Platform/Desktop.h"
#include "Platform/Subscription.h"
#include "Tilary/Overlays/DesktopToastController.h"
#include "Tilary/Overlays/DockContextMenuController.h"
#include "Tilary/Overlays/EdgeStashController.h"
#include "Tilary/Overlays/QuickGlassBarController.h"
#include "Tilary/Overlays/RadialSnapWheelController.h"
#include "Tilary/Overlays/SnapPreviewOverlayController.h"
#include "Tilary/Overlays/TopSnapZonesController.h"
#include "Tilary/Overlays/WindowSwitcherController.h"
#include "Tilary/Overlays/WindowTitlebarBadgeController.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/TilaSettings.h"

#include <functional>
#include <memory>
#include <optional>

namespace tilary {

enum class TilaOverlayKind {
    snapPreview,
    topSnapZones,
    desktopToast,
    edgeStash,
    dockContextMenu,
    titlebarBadge,
    radialWheel,
    windowSwitcher,
    quickGlassBar
};

class TilaOverlays {
public:
    using SettingsProvider = std::function<TilaSettings()>;
    using LanguageProvider = std::function<kel::KelLanguage()>;
    using CreatedHandler = std::function<void(TilaOverlayKind)>;

    // The providers give the current settings and language to the controllers that read them.
    TilaOverlays(SettingsProvider settingsProvider, LanguageProvider languageProvider);
    // Controllers that watch or move windows need the desktop and the window service; both must
    // outlive this object.
    TilaOverlays(const platform::Desktop& desktop, AccessibilityWindowService& windowService,
                 SettingsProvider settingsProvider, LanguageProvider languageProvider);
    ~TilaOverlays();
    TilaOverlays(const TilaOverlays&) = delete;
    TilaOverlays& operator=(const TilaOverlays&) = delete;

    // The one preview every producer shares.
    SnapPreviewOverlayController& snapPreview();
    // Creates the shared preview first when needed.
    TopSnapZonesController& topSnapZones();
    DesktopToastController& desktopToast();
    // Needs the window service and the desktop, which the owner hands over through the factory;
    // null while no factory is set.
    EdgeStashController* edgeStash();
    void setEdgeStashFactory(std::function<std::unique_ptr<EdgeStashController>()> factory) {
        edgeStashFactory_ = std::move(factory);
    }
    // The workspaces the dock menu offers; set before its first use.
    void setProfilesProvider(DockContextMenuController::ProfilesProvider provider) {
        profilesProvider_ = std::move(provider);
    }
    // The application the wheel acts on while this one is in front; set before its first use.
    void setExternalTarget(RadialSnapWheelController::TargetProvider target) {
        externalTarget_ = std::move(target);
    }
    // These need the desktop constructor; each makes the shared preview when it first shows one.
    DockContextMenuController& dockContextMenu();
    WindowTitlebarBadgeController& titlebarBadge();
    // The wheel and the switcher read the desktop: setDesktop() comes first.
    RadialSnapWheelController& radialWheel();
    WindowSwitcherController& windowSwitcher();
    QuickGlassBarController& quickGlassBar();

    SnapPreviewOverlayController* snapPreviewIfCreated() { return snapPreview_.get(); }
    TopSnapZonesController* topSnapZonesIfCreated() { return topSnapZones_.get(); }
    DesktopToastController* desktopToastIfCreated() { return desktopToast_.get(); }
    EdgeStashController* edgeStashIfCreated() { return edgeStash_.get(); }
    DockContextMenuController* dockContextMenuIfCreated() { return dockContextMenu_.get(); }
    WindowTitlebarBadgeController* titlebarBadgeIfCreated() { return titlebarBadge_.get(); }
    RadialSnapWheelController* radialWheelIfCreated() { return radialWheel_.get(); }
    WindowSwitcherController* windowSwitcherIfCreated() { return windowSwitcher_.get(); }
    QuickGlassBarController* quickGlassBarIfCreated() { return quickGlassBar_.get(); }

    // Told once per controller, right after it was created (before the accessor returns it).
    platform::Subscription onCreated(CreatedHandler handler) { return created_.add(std::move(handler)); }

private:
    SettingsProvider settingsProvider_;
    LanguageProvider languageProvider_;
    std::optional<platform::Desktop> desktop_;
    AccessibilityWindowService* windowService_ = nullptr;
    platform::CallbackList<TilaOverlayKind> created_;
    // The preview first: the controllers that show it die before it.
    std::unique_ptr<SnapPreviewOverlayController> snapPreview_;
    std::unique_ptr<TopSnapZonesController> topSnapZones_;
    std::unique_ptr<DesktopToastController> desktopToast_;
    std::function<std::unique_ptr<EdgeStashController>()> edgeStashFactory_;
    std::unique_ptr<EdgeStashController> edgeStash_;
    DockContextMenuController::ProfilesProvider profilesProvider_;
    std::unique_ptr<DockContextMenuController> dockContextMenu_;
    std::unique_ptr<WindowTitlebarBadgeController> titlebarBadge_;
    RadialSnapWheelController::TargetProvider externalTarget_;
    std::unique_ptr<RadialSnapWheelController> radialWheel_;
    std::unique_ptr<WindowSwitcherController> windowSwitcher_;
    std::unique_ptr<QuickGlassBarController> quickGlassBar_;
};

} // namespace tilary
