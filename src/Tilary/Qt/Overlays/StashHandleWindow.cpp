/*
 * An overlay window for one stashed window's handle that receives pointer input. It keeps a copy
 * of the handle's state and its icon, places itself at the state's root frame, paints through
 * paintStashHandle and shapes itself as a rounded rectangle with the look's corner radius. Hover
 * changes and completed left clicks go to the controller, keyed by the record ID.
 */
#include "Tilary/Qt/Overlays/StashHandleWindow.h"

#include "Tilary/Qt/Overlays/StashHandlePainter.h"

#include <QFileInfo>
#include <QMouseEvent>

namespace tilary::qt {

namespace {

QIcon iconNamed(const std::string& name) {
    // An empty name gives a null icon, and the painter then draws its window symbol. An absolute
    // path is loaded only if the file exists; any other name is looked up in the icon theme.
    if (name.empty()) return {};
    const QString text = QString::fromStdString(name);
    if (QFileInfo(text).isAbsolute()) return QFileInfo::exists(text) ? QIcon(text) : QIcon();
    return QIcon::fromTheme(text);
}

} // namespace

StashHandleWindow::StashHandleWindow(EdgeStashController& controller, const StashHandleUIState& state)
    : OverlayWindow(kel::qt::OverlayInput::pointer), controller_(controller) {
    setObjectName(QString::fromStdString("stashHandle-" + state.recordID));
    setCursor(Qt::PointingHandCursor);
    icon_ = iconNamed(state.iconName);
    apply(state);
}

void StashHandleWindow::apply(const StashHandleUIState& state) {
    // The icon is reloaded only when its name changes, so repeated state updates skip the file or
    // theme lookup.
    if (state.iconName != state_.iconName) icon_ = iconNamed(state.iconName);
    state_ = state;
    setToolTip(QString::fromStdString(state_.toolTip));
    placeAt(state_.frameRoot);
    update();
}

void StashHandleWindow::paintOverlay(QPainter& painter, const QRectF& rect, bool compositing) {
    paintStashHandle(painter, rect, state_, icon_, kel::KelProductPalette::deepAbyss, compositing);
}

QRegion StashHandleWindow::outlineRegion(const QSize& size) const {
    return roundedRectRegion(QRectF(QPointF(0, 0), QSizeF(size)), StashHandleLook::cornerRadius);
}

void StashHandleWindow::enterEvent(QEnterEvent* event) {
    OverlayWindow::enterEvent(event);
    controller_.setHandleHovered(state_.recordID, true);
}

void StashHandleWindow::leaveEvent(QEvent* event) {
    OverlayWindow::leaveEvent(event);
    controller_.setHandleHovered(state_.recordID, false);
}

void StashHandleWindow::mousePressEvent(QMouseEvent* event) {
    // Records whether a left press began on this handle; a release counts as a click only after
    // such a press.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void StashHandleWindow::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left release inside the window after a left press here, so pressing,
    // dragging out and releasing elsewhere does nothing.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    // The controller's change removes this window; the views delete it later, not now.
    if (click) controller_.handleClicked(state_.recordID);
}

} // namespace tilary::qt
