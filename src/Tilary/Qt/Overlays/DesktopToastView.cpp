/*
 * Shows the toast controller's state as a kit toast banner overlay: each change is stored,
 * measured, placed by the controller's toastFrame rule and repainted, or the overlay is hidden
 * when the state is not visible.
 */
#include "Tilary/Qt/Overlays/DesktopToastView.h"

#include "KelKit/Qt/KelToastBanner.h"

namespace tilary::qt {

DesktopToastView::DesktopToastView(DesktopToastController& controller) {
    setObjectName("desktopToast");
    // Holding the subscription in changes_ keeps the callback alive as long as the view; the
    // current state is applied straight away so the view starts in step.
    changes_ = controller.onChange([this](const DesktopToastUIState& state) { apply(state); });
    apply(controller.state());
}

platform::Rect DesktopToastView::frameFor(const DesktopToastUIState& state) const {
    // The banner is measured in logical pixels; the frame is in root pixels.
    const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const QSizeF size = kel::qt::toastBannerSize(state.banner, this);
    return DesktopToastController::toastFrame(state.anchorRoot,
                                              {size.width() * ratio, size.height() * ratio});
}

void DesktopToastView::apply(const DesktopToastUIState& state) {
    state_ = state;
    if (!state_.visible) {
        hideOverlay();
        return;
    }
    placeAt(frameFor(state_));
    update();
    showOverlay();
}

void DesktopToastView::paintOverlay(QPainter& painter, const QRectF& rect, bool) {
    kel::qt::paintToastBanner(painter, rect, state_.banner);
}

QRegion DesktopToastView::outlineRegion(const QSize& size) const {
    const QRectF capsule = kel::qt::toastBannerCapsuleRect(QRectF(QPointF(0, 0), QSizeF(size)));
    // A radius of half the height gives the capsule fully round ends.
    return roundedRectRegion(capsule, capsule.height() / 2);
}

} // namespace tilary::qt
