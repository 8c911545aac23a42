/*
 * Shows the radial wheel as a round key panel that follows the controller's state. apply sizes and
 * moves the window to the state's frame and presents it when it is not already showing. paintEvent
 * clears the window to transparent and draws the wheel. Input goes back to the controller: a left
 * click commits, and Escape or deactivation ends the wheel.
 */
#include "Tilary/Qt/Overlays/RadialWheelView.h"

#include "KelKit/Qt/KelQtConversions.h"
#include "Tilary/Qt/Overlays/PanelKeyboardHold.h"
#include "Tilary/Qt/Overlays/RadialWheelPainter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

namespace tilary::qt {

RadialWheelView::RadialWheelView(RadialSnapWheelController& controller) : controller_(controller) {
    setObjectName("radialWheel");
    // The keyboard hold is parented to this window and is deleted with it.
    new PanelKeyboardHold(this);
    setKeyHandler([this](kel::KelPanelKey key) {
        // Only Escape is claimed, and only when the controller reports that it handled it; all
        // other keys fall through.
        return key == kel::KelPanelKey::escape && controller_.handleEscape();
    });
    setDeactivationHandler([this] { controller_.hide(); });
    changes_ = controller_.onChange([this](const RadialWheelUIState& s) { apply(s); });
    apply(controller_.state());
}

void RadialWheelView::apply(const RadialWheelUIState& state) {
    const bool wasVisible = state_.visible;
    state_ = state;
    if (!state_.visible) {
        hide();
        return;
    }
    // The frame is given in root-window pixels and is converted to logical pixels with this
    // window's device pixel ratio.
    const QRectF frame = kel::qt::rootRectToLogical(state_.frame, devicePixelRatioF());
    setFixedSize(frame.size().toSize());
    move(frame.topLeft().toPoint());
    update();
    // Presented only when the window was hidden before or is not actually shown; otherwise the
    // move and update are enough.
    if (!wasVisible || !isVisible()) present();
}

void RadialWheelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode writes the transparent pixels outright, erasing the previous frame before the
    // wheel is blended on top.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintRadialWheel(painter, QRectF(rect()), state_, kel::KelProductPalette::deepAbyss);
}

void RadialWheelView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) controller_.commit();
    event->accept();
}

// Round without a compositor too: nothing square covers the desktop around the wheel.
void RadialWheelView::resizeEvent(QResizeEvent* event) {
    KeyPanelWindow::resizeEvent(event);
    setMask(QRegion(rect(), QRegion::Ellipse));
}

} // namespace tilary::qt
