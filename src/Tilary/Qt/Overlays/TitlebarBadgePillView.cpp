/*
 * Shows the layout pill as an overlay window kept in step with the title-bar badge controller.
 * Each state change comes through apply, which animates the hover scale, places the window at the
 * badge frame, and either hides it or shows it with an optional opacity fade. Pointer events go
 * the other way, as hover and click calls on the controller, and the state that follows comes back
 * through apply.
 */
#include "Tilary/Qt/Overlays/TitlebarBadgePillView.h"

#include "Tilary/Qt/Overlays/TitlebarBadgePainter.h"

#include <QMouseEvent>

namespace tilary::qt {

TitlebarBadgePillView::TitlebarBadgePillView(WindowTitlebarBadgeController& controller)
    : OverlayWindow(kel::qt::OverlayInput::pointer), controller_(controller), fade_(this, "windowOpacity") {
    setObjectName("titlebarBadgePill");
    setToolTip(QStringLiteral("Tilary — Pencere Yerleşim Menüsü"));
    setCursor(Qt::PointingHandCursor);
    scaleAnimation_.setDuration(TitlebarBadgeLook::hoverAnimationMs);
    scaleAnimation_.setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(&scaleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scale_ = v.toDouble();
        update();
    });
    // The controller's fade duration is multiplied by 1000 because QPropertyAnimation takes
    // milliseconds; fade_ animates this window's windowOpacity.
    fade_.setDuration(static_cast<int>(WindowTitlebarBadgeController::badgeFadeDuration * 1000));
    fade_.setEasingCurve(QEasingCurve::OutCubic);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    changes_ = controller.onChange([this](const TitlebarBadgeUIState& state) { apply(state); });
    keepAbove_ = controller.onKeepAbove([this] {
        if (isVisible()) raise();
    });
    // Draws the controller's current state at once, without waiting for a change.
    apply(controller.state());
}

void TitlebarBadgePillView::apply(const TitlebarBadgeUIState& state) {
    const bool wasVisible = isVisible();
    state_ = state;
    const double targetScale =
        state_.isBadgeHovered && !state_.isPopoverOpen ? TitlebarBadgeLook::hoverScale : 1.0;
    // The animation restarts only when its target changes, and it starts from the current scale_.
    // So if hover reverses halfway, say at 1.03 while growing, the pill eases from 1.03 back to
    // 1.0 instead of jumping.
    if (targetScale != scaleAnimation_.endValue().toDouble() || !scaleAnimation_.endValue().isValid()) {
        scaleAnimation_.stop();
        scaleAnimation_.setStartValue(scale_);
        scaleAnimation_.setEndValue(targetScale);
        scaleAnimation_.start();
    }
    if (!state_.badgeVisible) {
        fade_.stop();
        // A pending press is dropped on hiding, so a release after the pill reappears cannot count
        // as a click.
        pressed_ = false;
        hideOverlay();
        return;
    }
    placeAt(state_.badgeFrame);
    update();
    if (!wasVisible) {
        // Cosmetic: nothing waits for the fade, and without a compositor the opacity is ignored.
        fade_.stop();
        setWindowOpacity(state_.badgeFadeIn ? 0.0 : 1.0);
        showOverlay();
        if (state_.badgeFadeIn) fade_.start();
    } else if (fade_.state() != QAbstractAnimation::Running && windowOpacity() < 0.99) {
        setWindowOpacity(1.0);
    }
}

void TitlebarBadgePillView::paintOverlay(QPainter& painter, const QRectF& rect, bool) {
    paintTitlebarBadgePill(painter, rect, state_.isBadgeActive(), scale_);
}

QRegion TitlebarBadgePillView::outlineRegion(const QSize& size) const {
    // The region uses the hovered diameter, 14 × 1.07 = 14.98, so the enlarged circle is not cut
    // off; in an 18 × 18 window it spans about 1.51 to 16.49.
    const double d = TitlebarBadgeLook::circleDiameter * TitlebarBadgeLook::hoverScale;
    const QRectF circle(size.width() / 2.0 - d / 2, size.height() / 2.0 - d / 2, d, d);
    return roundedRectRegion(circle, d / 2);
}

void TitlebarBadgePillView::enterEvent(QEnterEvent* event) {
    OverlayWindow::enterEvent(event);
    controller_.setBadgeHovered(true);
}

void TitlebarBadgePillView::leaveEvent(QEvent* event) {
    OverlayWindow::leaveEvent(event);
    controller_.setBadgeHovered(false);
}

void TitlebarBadgePillView::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TitlebarBadgePillView::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press on the pill and a left release still inside it; releasing outside
    // cancels. pressed_ is cleared before the controller call.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) controller_.badgeClicked();
}

} // namespace tilary::qt
