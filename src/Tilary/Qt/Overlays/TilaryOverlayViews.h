#pragma once
// The overlay views of the application, one per overlay controller. A view is created when the
// view model's overlay aggregate creates its controller (so nothing is built before first use),
// and every view follows the compositor starting and stopping. The overlays only draw; the panels
// that take keys or clicks (wheel, switcher, quick bar) turn them into controller calls.

#include "Platform/Subscription.h"

#include <memory>

namespace tilary {
class TilaViewModel;
enum class TilaOverlayKind;
} // namespace tilary

namespace tilary::qt {

class DesktopToastView;
class QuickGlassBarView;
class RadialWheelView;
class SnapPreviewOverlayView;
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
    std::unique_ptr<RadialWheelView> radialWheel_;
    std::unique_ptr<WindowSwitcherView> windowSwitcher_;
    std::unique_ptr<QuickGlassBarView> quickGlassBar_;
    platform::Subscription dockAbovePreview_;
    platform::Subscription created_;
    platform::Subscription compositing_;
};

} // namespace tilary::qt
