/*
 * Draws the kit's toast banner as an overlay on its parent widget. setState stores the optional
 * state. With a state, it sizes the widget to the banner, places it, shows it and raises it above
 * its siblings; without one, it hides the widget. Mouse events pass through the widget and its
 * background is translucent, so only the banner is drawn over the parent. paintEvent draws the
 * stored state and nothing without one.
 */
#include "Tilary/Qt/Studio/StudioToastView.h"

#include "KelKit/Qt/KelToastBanner.h"
#include "Tilary/Studio/StudioMetrics.h"

#include <QPainter>
#include <cmath>

namespace tilary::qt {

StudioToastView::StudioToastView(QWidget* parent) : QWidget(parent) {
    setObjectName("studioToast");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

void StudioToastView::setState(const std::optional<kel::KelToastBannerState>& state) {
    state_ = state;
    if (!state_) {
        hide();
        return;
    }
    const QSizeF size = kel::qt::toastBannerSize(*state_, this);
    // Rounded up so the fractional banner size is never cut off by the integer widget size.
    resize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
    place();
    show();
    raise();
    update();
}

void StudioToastView::place() {
    // Without a parent there is nothing to place against, and the widget stays where it is.
    if (!parentWidget()) return;
    const QRectF capsule = kel::qt::toastBannerCapsuleRect(QRectF(rect()));
    // The capsule's bottom (not the shadow's) sits the gap above the window's bottom edge.
    const double shadowBelow = height() - capsule.bottom();
    // If the widget were 60 tall and the capsule ended at 52, shadowBelow would be 8, so the
    // widget's bottom edge would lie 8 pixels below the gap line and only its shadow would enter
    // the gap.
    move((parentWidget()->width() - width()) / 2,
         static_cast<int>(parentWidget()->height() - studio::toastBottomGap - height() + shadowBelow));
}

void StudioToastView::paintEvent(QPaintEvent*) {
    if (!state_) return;
    QPainter painter(this);
    kel::qt::paintToastBanner(painter, QRectF(rect()), *state_);
}

} // namespace tilary::qt
