/*
 * Shows the zones dock as an overlay. On every controller state change it re-places itself at the
 * dock frame and repaints while the state is visible, and it hides otherwise.
 */
#include "Tilary/Qt/Overlays/TopSnapDockView.h"

#include "Tilary/Qt/Overlays/TopSnapDockPainter.h"

namespace tilary::qt {

TopSnapDockView::TopSnapDockView(TopSnapZonesController& controller) {
    setObjectName("topSnapDock");
    changes_ = controller.onChange([this](const TopSnapDockUIState& state) { apply(state); });
    // Draws the controller's current state at once.
    apply(controller.state());
}

void TopSnapDockView::apply(const TopSnapDockUIState& state) {
    state_ = state;
    if (!state_.visible) {
        hideOverlay();
        return;
    }
    placeAt(state_.dockFrame);
    update();
    showOverlay();
}

void TopSnapDockView::paintOverlay(QPainter& painter, const QRectF& rect, bool) {
    paintTopSnapDock(painter, rect, state_, kel::KelProductPalette::deepAbyss);
}

QRegion TopSnapDockView::outlineRegion(const QSize& size) const {
    return roundedRectRegion(QRectF(QPointF(0, 0), QSizeF(size)), TopSnapDockLook::cornerRadius);
}

} // namespace tilary::qt
