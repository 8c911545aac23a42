/*
 * Draws the radial snap wheel from its UI state: a bordered disc, one ring segment per sector with
 * the active preset's segment in the accent, and a centre disc carrying the active preset's symbol
 * and elided title. radialWheelSegment derives every segment from the same bounds and look
 * constants. paintRadialWheel saves the painter at the start and restores it at the end, so the
 * caller's painter state is unchanged afterwards.
 */
#include "Tilary/Qt/Overlays/RadialWheelPainter.h"

#include "KelKit/Qt/KelGlassPainter.h"
#include "KelKit/Qt/KelQtConversions.h"
#include "Tilary/Qt/Overlays/TilaSymbolIcons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tilary::qt {

QPainterPath radialWheelSegment(const QRectF& bounds, double angleDeg) {
    using L = RadialWheelLook;
    const QPointF c = bounds.center();
    // The ring runs from the fixed innerRadius out to half the shorter side less outerInset; for
    // example, 240 x 240 bounds give an outer radius of 112 and an inner radius of 38.
    const double outer = std::min(bounds.width(), bounds.height()) / 2 - L::outerInset;
    const double inner = L::innerRadius;
    const QRectF outerBox(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerBox(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner);
    // Qt's arcs run counter-clockwise on screen from 3 o'clock; the sector angles run clockwise.
    const double start = -(angleDeg - L::halfSpanDeg);
    const double span = -2 * L::halfSpanDeg;
    QPainterPath path;
    path.arcMoveTo(outerBox, start);
    path.arcTo(outerBox, start, span);
    // The inner arc is traced back the other way, so the two arcs and the closing edge form one
    // ring sector.
    path.arcTo(innerBox, start + span, -span);
    path.closeSubpath();
    return path;
}

void paintRadialWheel(QPainter& painter, const QRectF& bounds, const RadialWheelUIState& state,
                      kel::KelProductPalette palette) {
    using L = RadialWheelLook;
    using kel::qt::toQColor;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = toQColor(palette.accentColor());
    const QPointF c = bounds.center();
    const double radius = std::min(bounds.width(), bounds.height()) / 2;

    QColor border = accent;
    border.setAlphaF(L::borderOpacity);
    painter.setPen(QPen(border, L::borderWidth));
    painter.setBrush(toQColor(L::disc));
    // The radius is reduced by half the border width so the whole stroke stays inside bounds.
    painter.drawEllipse(c, radius - L::borderWidth / 2, radius - L::borderWidth / 2);

    painter.setPen(Qt::NoPen);
    for (const auto& sector : RadialSnapWheelController::sectors) {
        // Only the active sector takes the accent; every other sector gets a faint white.
        QColor fill = sector.preset == state.activePreset ? accent : QColor(255, 255, 255);
        fill.setAlphaF(sector.preset == state.activePreset ? L::activeOpacity : L::idleWhite);
        painter.setBrush(fill);
        painter.drawPath(radialWheelSegment(bounds, sector.angleDeg));
    }

    const bool maximize = state.activePreset == WindowSnapPreset::maximize;
    // When maximize is active, the centre disc takes the accent at centreMaximizeOpacity instead
    // of its own colour.
    QColor centreFill = maximize ? accent : toQColor(L::centre);
    if (maximize) centreFill.setAlphaF(L::centreMaximizeOpacity);
    painter.setBrush(centreFill);
    // The border is white at 35% alpha: 255 * 0.35 = 89.25, rounded to 89.
    painter.setPen(QPen(QColor(255, 255, 255, int(std::lround(255 * L::centreBorderWhite))), 1));
    painter.drawEllipse(c, L::centreDiameter / 2, L::centreDiameter / 2);

    const QFont titleFont = kel::qt::kelSystemFont(L::titleSize, QFont::Bold, painter.device());
    const QFontMetricsF metrics(titleFont);
    const QString title = metrics.elidedText(QString::fromStdString(state.activePreset.title(state.language)),
                                             Qt::ElideRight, L::titleMaxWidth);
    // Symbol, gap and one text line are centred as a block on the wheel's centre; with a 13-pixel
    // line the block is 16 + 3 + 13 = 32 high and starts 16 above the centre.
    const double blockHeight = L::symbolSize + L::spacing + metrics.height();
    const double top = c.y() - blockHeight / 2;
    paintTilaSymbol(painter, QRectF(c.x() - L::symbolSize / 2, top, L::symbolSize, L::symbolSize),
                    state.activePreset.symbolName(), Qt::white);
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(c.x() - L::titleMaxWidth / 2, top + L::symbolSize + L::spacing, L::titleMaxWidth,
                            metrics.height()),
                     Qt::AlignCenter, title);
    painter.restore();
}

} // namespace tilary::qt
