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
    update();
    // Re-reads the outline too, which a new label changes.
    showOverlay();
}

void SnapPreviewOverlayView::paintOverlay(QPainter& painter, const QRectF& rect, bool compositing) {
    paintSnapPreview(painter, rect, state_, kel::KelProductPalette::deepAbyss, !compositing);
}

QRegion SnapPreviewOverlayView::outlineRegion(const QSize& size) const {
    return snapPreviewOutline(size, state_.label, this);
}

} // namespace tilary::qt
