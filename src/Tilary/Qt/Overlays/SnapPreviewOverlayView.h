#pragma once
// The snap preview on screen: follows its controller's state (placed at the frame, shown, hidden)
// and draws it with paintSnapPreview. Passive: it never calls back into the controller.

#include "KelKit/Qt/OverlayWindow.h"
#include "Platform/Subscription.h"
#include "Tilary/Overlays/SnapPreviewOverlayController.h"

namespace tilary::qt {

class SnapPreviewOverlayView : public kel::qt::OverlayWindow {
public:
    // The controller must outlive the view.
    explicit SnapPreviewOverlayView(SnapPreviewOverlayController& controller);

    const SnapPreviewUIState& state() const { return state_; }

protected:
    void paintOverlay(QPainter& painter, const QRectF& rect, bool compositing) override;
    QRegion outlineRegion(const QSize& size) const override;

private:
    void apply(const SnapPreviewUIState& state);

    SnapPreviewUIState state_;
    platform::Subscription changes_;
};

} // namespace tilary::qt
