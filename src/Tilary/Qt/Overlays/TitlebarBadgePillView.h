#pragma once
// The layout pill on screen: an 18 x 18 overlay over the tracked window's title bar that takes
// clicks and hover but never the focus, so clicking it leaves that window active. It follows its
// controller's state (placed, faded in after motion, shown at once after a quiet refresh, hidden)
// and turns the pointer into controller calls. Above normal windows; raised again whenever the
// controller finds it in place, since the window manager may stack the window over it.

#include "KelKit/Qt/OverlayWindow.h"
#include "Platform/Subscription.h"
#include "Tilary/Overlays/WindowTitlebarBadgeController.h"

#include <QPropertyAnimation>
#include <QVariantAnimation>

namespace tilary::qt {

class TitlebarBadgePillView : public kel::qt::OverlayWindow {
public:
    // The controller must outlive the view.
    explicit TitlebarBadgePillView(WindowTitlebarBadgeController& controller);

    const TitlebarBadgeUIState& state() const { return state_; }
    double scale() const { return scale_; }

protected:
    void paintOverlay(QPainter& painter, const QRectF& rect, bool compositing) override;
    // Without a compositor the pill keeps its circle.
    QRegion outlineRegion(const QSize& size) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void apply(const TitlebarBadgeUIState& state);

    WindowTitlebarBadgeController& controller_;
    TitlebarBadgeUIState state_;
    double scale_ = 1;
    bool pressed_ = false;
    QVariantAnimation scaleAnimation_;
    QPropertyAnimation fade_;
    platform::Subscription changes_;
    platform::Subscription keepAbove_;
};

} // namespace tilary::qt
