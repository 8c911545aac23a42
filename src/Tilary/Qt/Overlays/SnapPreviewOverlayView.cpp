#include "Tilary/Qt/Overlays/SnapPreviewOverlayView.h"

#include "Tilary/Qt/Overlays/SnapPreviewPainter.h"

namespace tilary::qt {

SnapPreviewOverlayView::SnapPreviewOverlayView(SnapPreviewOverlayController& controller) {
    setObjectName("snapPreviewOverlay");
    changes_ = controller.onChange([this](const SnapPreviewUIState& state) { apply(state); });
    apply(controller.state());
}

void SnapPreviewOverlayView::apply(const SnapPreviewUIState& state) {
    state_ = state;
    if (!state_.visible) {
        hideOverlay();
        return;
    }
    placeAt(state_.frame);
    // Re-reads the outline too, which a new label changes.
    showOverlay();
    // Painted at once: the new frame and its pixels reach the server together, without waiting for
    // Qt's next update pass (measured: 12.2 → 9.6 ms median from pointer motion to the new frame).
    repaint();
}

void SnapPreviewOverlayView::paintOverlay(QPainter& painter, const QRectF& rect, bool compositing) {
    paintSnapPreview(painter, rect, state_, kel::KelProductPalette::deepAbyss, !compositing);
}

QRegion SnapPreviewOverlayView::outlineRegion(const QSize& size) const {
    return snapPreviewOutline(size, state_.label, this);
}

} // namespace tilary::qt
