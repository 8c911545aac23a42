/*
 * Owns one view per overlay controller and creates each view only when it is needed. The
 * constructor subscribes to the overlay aggregate's creation notices, then catches up on
 * controllers that already exist. create() builds the view for a kind only if that view is missing
 * and its controller exists, so repeated notices change nothing. The OverlayWindow views and the
 * edge stash handles get the compositor state when made and again on every change; the menu,
 * popover, wheel, switcher and quick bar never do.
 */
#include "Tilary/Qt/Overlays/TilaryOverlayViews.h"

#include "Tilary/Overlays/TilaOverlays.h"
#include "Tilary/Qt/Overlays/DesktopToastView.h"
#include "Tilary/Qt/Overlays/EdgeStashHandlesView.h"
#include "Tilary/Qt/Overlays/DockContextMenuView.h"
#include "Tilary/Qt/Overlays/QuickGlassBarView.h"
#include "Tilary/Qt/Overlays/RadialWheelView.h"
#include "Tilary/Qt/Overlays/SnapPreviewOverlayView.h"
#include "Tilary/Qt/Overlays/TitlebarBadgePillView.h"
#include "Tilary/Qt/Overlays/TitlebarLayoutPopoverView.h"
#include "Tilary/Qt/Overlays/TopSnapDockView.h"
#include "Tilary/Qt/Overlays/WindowSwitcherView.h"
#include "Tilary/TilaViewModel.h"

namespace tilary::qt {

TilaryOverlayViews::TilaryOverlayViews(TilaViewModel& viewModel) : viewModel_(viewModel) {
    auto& overlays = viewModel_.overlays();
    // Subscribing first and checking afterwards means no existing controller is missed. A kind
    // reported twice is skipped by create().
    created_ = overlays.onCreated([this](TilaOverlayKind kind) { create(kind); });
    // Controllers made before we listened (the view model's own start-up may ask for one).
    if (overlays.snapPreviewIfCreated()) create(TilaOverlayKind::snapPreview);
    if (overlays.topSnapZonesIfCreated()) create(TilaOverlayKind::topSnapZones);
    if (overlays.desktopToastIfCreated()) create(TilaOverlayKind::desktopToast);
    if (overlays.edgeStashIfCreated()) create(TilaOverlayKind::edgeStash);
    if (overlays.dockContextMenuIfCreated()) create(TilaOverlayKind::dockContextMenu);
    if (overlays.titlebarBadgeIfCreated()) create(TilaOverlayKind::titlebarBadge);
    if (overlays.radialWheelIfCreated()) create(TilaOverlayKind::radialWheel);
    if (overlays.windowSwitcherIfCreated()) create(TilaOverlayKind::windowSwitcher);
    if (overlays.quickGlassBarIfCreated()) create(TilaOverlayKind::quickGlassBar);
    // All three subscriptions are declared after the views, so they are destroyed before any view.
    compositing_ = viewModel_.onCompositingChange([this](bool active) { setCompositing(active); });
}

// Defined here, where every view type is complete, so the unique_ptr members can delete their
// views.
TilaryOverlayViews::~TilaryOverlayViews() = default;

void TilaryOverlayViews::create(TilaOverlayKind kind) {
    auto& overlays = viewModel_.overlays();
    kel::qt::OverlayWindow* made = nullptr;
    switch (kind) {
    case TilaOverlayKind::snapPreview:
        // Each case returns early if its view already exists or its controller has not been made
        // yet.
        if (snapPreview_ || !overlays.snapPreviewIfCreated()) return;
        snapPreview_ = std::make_unique<SnapPreviewOverlayView>(*overlays.snapPreviewIfCreated());
        made = snapPreview_.get();
        // The dock stays above the preview of its own zone, which may reach under it. Registered
        // after the preview view's own handler, so it runs once the preview has been raised.
        dockAbovePreview_ =
            overlays.snapPreviewIfCreated()->onChange([this](const SnapPreviewUIState& state) {
                if (state.visible && topSnapDock_ && topSnapDock_->isVisible()) topSnapDock_->raise();
            });
        break;
    case TilaOverlayKind::topSnapZones:
        if (topSnapDock_ || !overlays.topSnapZonesIfCreated()) return;
        topSnapDock_ = std::make_unique<TopSnapDockView>(*overlays.topSnapZonesIfCreated());
        made = topSnapDock_.get();
        break;
    case TilaOverlayKind::desktopToast:
        if (desktopToast_ || !overlays.desktopToastIfCreated()) return;
        desktopToast_ = std::make_unique<DesktopToastView>(*overlays.desktopToastIfCreated());
        made = desktopToast_.get();
        break;
    case TilaOverlayKind::edgeStash:
        if (edgeStash_ || !overlays.edgeStashIfCreated()) return;
        edgeStash_ = std::make_unique<EdgeStashHandlesView>(*overlays.edgeStashIfCreated());
        // This view does not go through `made`, so it takes the current compositor state here.
        edgeStash_->setCompositing(viewModel_.compositingActive());
        break;
    case TilaOverlayKind::dockContextMenu:
        // A menu, not an overlay: it needs no compositing.
        if (dockContextMenu_ || !overlays.dockContextMenuIfCreated()) return;
        dockContextMenu_ = std::make_unique<DockContextMenuView>(*overlays.dockContextMenuIfCreated());
        break;
    case TilaOverlayKind::titlebarBadge:
        if (titlebarBadgePill_ || !overlays.titlebarBadgeIfCreated()) return;
        titlebarBadgePill_ = std::make_unique<TitlebarBadgePillView>(*overlays.titlebarBadgeIfCreated());
        // The pill and the popover share the title-bar badge controller. Only the pill follows
        // compositing.
        titlebarPopover_ = std::make_unique<TitlebarLayoutPopoverView>(*overlays.titlebarBadgeIfCreated());
        made = titlebarBadgePill_.get();
        break;
    // Panels that hold the keyboard: drawn the same with or without a compositor.
    case TilaOverlayKind::radialWheel:
        if (!radialWheel_ && overlays.radialWheelIfCreated())
            radialWheel_ = std::make_unique<RadialWheelView>(*overlays.radialWheelIfCreated());
        break;
    case TilaOverlayKind::windowSwitcher:
        if (!windowSwitcher_ && overlays.windowSwitcherIfCreated())
            windowSwitcher_ = std::make_unique<WindowSwitcherView>(*overlays.windowSwitcherIfCreated());
        break;
    case TilaOverlayKind::quickGlassBar:
        if (!quickGlassBar_ && overlays.quickGlassBarIfCreated())
            quickGlassBar_ = std::make_unique<QuickGlassBarView>(*overlays.quickGlassBarIfCreated());
        break;
    }
    // Applies the compositor state current at creation, so a view made after a change starts in
    // step with it.
    if (made) made->setCompositing(viewModel_.compositingActive());
}

void TilaryOverlayViews::setCompositing(bool compositing) {
    // Views not yet built are skipped. They pick up the state when create() makes them.
    for (kel::qt::OverlayWindow* view : std::initializer_list<kel::qt::OverlayWindow*>{
             snapPreview_.get(), topSnapDock_.get(), desktopToast_.get(), titlebarBadgePill_.get()})
        if (view) view->setCompositing(compositing);
    if (edgeStash_) edgeStash_->setCompositing(compositing);
}

} // namespace tilary::qt
