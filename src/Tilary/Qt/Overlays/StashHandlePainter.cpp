/*
 * Lays out and paints a stash handle: a rounded tab holding an icon and a chevron stacked in one
 * column, centred in a fixed contentWidth x contentHeight box. The icon and chevron rectangles
 * both come from columnTop, so the public rect functions and the painter always agree. The painter
 * clears its bounds first, then fills the tab, draws the icon or a fallback window symbol, and
 * strokes the chevron toward the inside of the screen.
 */
#include "Tilary/Qt/Overlays/StashHandlePainter.h"

#include "KelKit/Qt/KelQtConversions.h"

#include <QPainter>
#include <QPainterPath>

namespace tilary::qt {

namespace {

using Look = StashHandleLook;

QRectF contentRect(const QRectF& bounds) {
    QRectF content(0, 0, Look::contentWidth, Look::contentHeight);
    content.moveCenter(bounds.center());
    return content;
}

// Icon, gap and chevron as one column, centred in the content.
double columnTop(const QRectF& bounds) {
    const double column = Look::iconSide + Look::spacing + Look::chevronHeight;
    // With the look's values the column is 20 + 4 + 9 = 33 high, so it starts 16.5 above the
    // content's centre, which is also the bounds' centre.
    return contentRect(bounds).center().y() - column / 2;
}

// A plain window: an outline with a title bar, in white.
void paintWindowSymbol(QPainter& painter, const QRectF& rect) {
    // Inset by 2 horizontally and 3 vertically; the title-bar line sits 4 pixels below the frame's
    // top.
    const QRectF frame = rect.adjusted(2, 3, -2, -3);
    QPen pen(Qt::white, 1.6);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 2.5, 2.5);
    painter.drawLine(QPointF(frame.left(), frame.top() + 4), QPointF(frame.right(), frame.top() + 4));
}

} // namespace

QRectF stashHandleIconRect(const QRectF& bounds) {
    return QRectF(bounds.center().x() - Look::iconSide / 2, columnTop(bounds), Look::iconSide,
                  Look::iconSide);
}

QRectF stashHandleChevronRect(const QRectF& bounds) {
    return QRectF(bounds.center().x() - Look::chevronWidth / 2,
                  columnTop(bounds) + Look::iconSide + Look::spacing, Look::chevronWidth,
                  Look::chevronHeight);
}

void paintStashHandle(QPainter& painter, const QRectF& bounds, const StashHandleUIState& state,
                      const QIcon& icon, kel::KelProductPalette palette, bool compositing) {
    if (bounds.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Source mode replaces the pixels with transparency, so the tab's rounded corners stay clear
    // of earlier frames.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(bounds, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const kel::KelColor fill = state.isHovered || state.isPeeking ? Look::activeFill : Look::restingFill;
    QPainterPath tab;
    tab.addRoundedRect(bounds, Look::cornerRadius, Look::cornerRadius);
    // Without compositing the alpha is forced to 1, because nothing would blend a translucent
    // fill.
    painter.fillPath(tab, kel::qt::toQColor(compositing ? fill : fill.withAlpha(1.0)));

    const QRectF iconRect = stashHandleIconRect(bounds);
    if (!icon.isNull())
        icon.paint(&painter, iconRect.toAlignedRect());
    else
        paintWindowSymbol(painter, iconRect);

    // Pointing into the screen: left on a right-edge handle, right on a left-edge one.
    const QRectF c = stashHandleChevronRect(bounds);
    // Every edge other than the right one gets a chevron pointing right.
    const bool pointsLeft = state.edge == StashedWindowEdge::right;
    QPainterPath chevron;
    chevron.moveTo(pointsLeft ? c.right() : c.left(), c.top());
    chevron.lineTo(pointsLeft ? c.left() : c.right(), c.center().y());
    chevron.lineTo(pointsLeft ? c.right() : c.left(), c.bottom());
    QPen pen(kel::qt::toQColor(palette.accentColor()), Look::chevronStroke);
    // Round caps and joins soften the chevron's three points.
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevron);
    painter.restore();
}

} // namespace tilary::qt
