#pragma once
// The overlay views of the application, one per overlay controller. A view is created when the
// view model's overlay aggregate creates its controller (so nothing is built before first use),
// and every view follows the compositor starting and stopping. The overlays only draw; the
// interactive views (edge stash handles, title-bar pill and popover, task-button menu, wheel,
// switcher, quick bar) turn the pointer and keys into calls of their controller.

#include "Platform/Subscription.h"

#include <memory>

namespace tilary {
class TilaViewModel;
enum class TilaOverlayKind;
} // namespace tilary

namespace tilary::qt {

class DesktopToastView;
class EdgeStashHandlesView;
class DockContextMenuView;
class QuickGlassBarView;
class RadialWheelView;
class SnapPreviewOverlayView;
class TitlebarBadgePillView;
class TitlebarLayoutPopoverView;
class TopSnapDockView;
class WindowSwitcherView;

class TilaryOverlayViews {
public:
    // The view model must outlive this object.
    explicit TilaryOverlayViews(TilaViewModel& viewModel);
    ~TilaryOverlayViews();
    TilaryOverlayViews(const TilaryOverlayViews&) = delete;
    TilaryOverlayViews& operator=(const TilaryOverlayViews&) = delete;

    // Null until their controller exists.
    SnapPreviewOverlayView* snapPreview() const { return snapPreview_.get(); }
    TopSnapDockView* topSnapDock() const { return topSnapDock_.get(); }
    DesktopToastView* desktopToast() const { return desktopToast_.get(); }
    EdgeStashHandlesView* edgeStash() const { return edgeStash_.get(); }
    DockContextMenuView* dockContextMenu() const { return dockContextMenu_.get(); }
    TitlebarBadgePillView* titlebarBadgePill() const { return titlebarBadgePill_.get(); }
    TitlebarLayoutPopoverView* titlebarPopover() const { return titlebarPopover_.get(); }
    RadialWheelView* radialWheel() const { return radialWheel_.get(); }
    WindowSwitcherView* windowSwitcher() const { return windowSwitcher_.get(); }
    QuickGlassBarView* quickGlassBar() const { return quickGlassBar_.get(); }

private:
    void create(TilaOverlayKind kind);
    void setCompositing(bool compositing);

    TilaViewModel& viewModel_;
    std::unique_ptr<SnapPreviewOverlayView> snapPreview_;
    std::unique_ptr<TopSnapDockView> topSnapDock_;
    std::unique_ptr<DesktopToastView> desktopToast_;
    std::unique_ptr<EdgeStashHandlesView> edgeStash_;
    std::unique_ptr<DockContextMenuView> dockContextMenu_;
    std::unique_ptr<TitlebarBadgePillView> titlebarBadgePill_;
    std::unique_ptr<TitlebarLayoutPopoverView> titlebarPopover_;
    std::unique_ptr<RadialWheelView> radialWheel_;
    std::unique_ptr<WindowSwitcherView> windowSwitcher_;
    std::unique_ptr<QuickGlassBarView> quickGlassBar_;
    platform::Subscription dockAbovePreview_;
    platform::Subscription created_;
    platform::Subscription compositing_;
};

} // namespace tilary::qt
