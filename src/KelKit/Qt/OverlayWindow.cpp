/*
 * Keeps one frameless overlay window on top that never takes input, and places it from root
 * coordinates. Its shape depends on compositing_: without a compositor it is cut down to an
 * outline mask. showOverlay and hideOverlay share releaseTimer_: hiding starts it, showing stops
 * it, and when it fires the native window is destroyed only if still hidden. updateOutline is the
 * one place the mask is set or cleared, so setCompositing and resizeEvent call it to keep the mask
 * in step with the flag and the size.
 */
#include "KelKit/Qt/OverlayWindow.h"

#include "KelKit/Qt/KelQtConversions.h"

#include <QPainter>
#include <QPainterPath>

namespace kel::qt {

OverlayWindow::OverlayWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Single-shot, so a hide leads to at most one release; a later hideOverlay restarts the
    // countdown.
    releaseTimer_.setSingleShot(true);
    releaseTimer_.setInterval(releaseDelayMs);
    QObject::connect(&releaseTimer_, &QTimer::timeout, this, [this] { releaseIfHidden(); });
}

void OverlayWindow::placeAt(const platform::Rect& root) {
    // toAlignedRect gives the smallest whole-pixel rectangle containing the converted one, so a
    // fractional edge is never cut off.
    const QRect logical = rootRectToLogical(root, devicePixelRatioF()).toAlignedRect();
    setGeometry(logical);
}

void OverlayWindow::showOverlay() {
    // Cancels a release pending from an earlier hide; releaseIfHidden would skip a visible window
    // anyway, so this only spares that call.
    releaseTimer_.stop();
    // The mask is in place before show(), so the first frame already has the outline shape.
    updateOutline();
    show();
    // Override-redirect windows are stacked by nobody but us: raise on every show.
    raise();
}

void OverlayWindow::hideOverlay() {
    hide();
    // A widget that never got a native window has nothing to give back, so no timer is started.
    if (testAttribute(Qt::WA_WState_Created)) releaseTimer_.start();
}

void OverlayWindow::releaseIfHidden() {
    if (isVisible()) return;
    // Destroys the native window and its backing store; flags, attributes and the mask stay with
    // the widget and are applied again when show() creates a new one.
    destroy();
}

void OverlayWindow::setTakesClicks(bool takesClicks) {
    // Both the widget attribute and the window flag change; the header asks for this before the
    // first show because it alters the native window.
    setAttribute(Qt::WA_TransparentForMouseEvents, !takesClicks);
    setWindowFlag(Qt::WindowTransparentForInput, !takesClicks);
}

void OverlayWindow::setCompositing(bool compositing) {
    // A repeated report of the same state skips the mask and repaint work.
    if (compositing == compositing_) return;
    compositing_ = compositing;
    updateOutline();
    // Repaints because paintOverlay draws differently for each compositing state.
    update();
}

QRegion OverlayWindow::roundedRectRegion(const QRectF& rect, double radius) {
    // An inset that swallows the rectangle yields no hole: a 4x4 rect inset by 3 is -2x-2, so the
    // ring is the whole rect.
    if (rect.isEmpty()) return {};
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    // The curve is flattened to a polygon and rounded to integer points, because a region holds
    // whole pixels only.
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

QRegion OverlayWindow::roundedRingRegion(const QRectF& rect, double radius, double width) {
    // The inner radius shrinks by the width so the ring keeps its thickness around corners; with
    // radius 2 and width 3 it clamps to 0, giving a square inner corner.
    const QRectF inner = rect.adjusted(width, width, -width, -width);
    return roundedRectRegion(rect, radius)
        .subtracted(roundedRectRegion(inner, std::max(0.0, radius - width)));
}

QRegion OverlayWindow::outlineRegion(const QSize& size) const {
    // Radius 0 gives square corners: a 100x50 window keeps a 3-pixel border and drops its 94x44
    // centre.
    return roundedRingRegion(QRectF(QPointF(0, 0), QSizeF(size)), 0, defaultOutlineWidth);
}

void OverlayWindow::updateOutline() {
    if (compositing_) {
        // With a compositor the whole window shows, and translucent painting keeps it from
        // covering other windows.
        clearMask();
        return;
    }
    QRegion outline = outlineRegion(size());
    // An empty mask means "no mask" to Qt (the whole window): keep one corner pixel instead.
    if (outline.isEmpty()) outline = QRegion(0, 0, 1, 1);
    setMask(outline);
}

void OverlayWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintOverlay(painter, QRectF(rect()), compositing_);
}

void OverlayWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The mask was built for the old size, so it is rebuilt after each resize; with compositing
    // there is no mask.
    if (!compositing_) updateOutline();
}

} // namespace kel::qt
