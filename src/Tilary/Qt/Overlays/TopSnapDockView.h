#pragma once
// The zones dock on screen: follows its controller's state (placed at the dock's frame, the
// hovered zone lit, shown, hidden) and draws it with paintTopSnapDock. It takes no input: the drag
// monitor tells the controller where the pointer is.

#include "KelKit/Qt/OverlayWindow.h"
#include "Platform/Subscription.h"
#include "Tilary/Overlays/TopSnapZonesController.h"

namespace tilary::qt {

class TopSnapDockView : public kel::qt::OverlayWindow {
public:
    // The controller must outlive the view.
    explicit TopSnapDockView(TopSnapZonesController& controller);

    const TopSnapDockUIState& state() const { return state_; }

protected:
    void paintOverlay(QPainter& painter, const QRectF& rect, bool compositing) override;
    // The dock is opaque ground anyway: without a compositor it keeps its whole rounded rectangle.
    QRegion outlineRegion(const QSize& size) const override;

private:
    void apply(const TopSnapDockUIState& state);

    TopSnapDockUIState state_;
    platform::Subscription changes_;
};

} // namespace tilary::qt
