/*
 * Draws the zones dock. First a rounded card is clipped to its outline and filled with the kit's
 * ground. Then one miniature is drawn per built-in template, with its zones and an elided title,
 * and last comes an accent border. The rectangle helpers use the controller's card metrics, and
 * paintTopSnapDock places each card through them by its index in builtInTemplates.
 */
#include "Tilary/Qt/Overlays/TopSnapDockPainter.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Qt/KelGlassPainter.h"
#include "KelKit/Qt/KelQtConversions.h"
#include "TilaryCore/SnapZoneTemplate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tilary::qt {

namespace {

using Look = TopSnapDockLook;
using Zones = TopSnapZonesController;
using kel::qt::toQColor;

// A hovered zone gets a solid white border at the wider width and an accent fill; other zones get
// a faint white border and a translucent white fill.
void paintZone(QPainter& painter, const QRectF& rect, bool hovered, kel::KelColor accent) {
    QPen pen(toQColor(hovered ? kel::KelColor::white() : kel::KelColor::white(Look::zoneBorderOpacity)),
             hovered ? Look::hoveredBorderWidth : Look::zoneBorderWidth);
    painter.setPen(pen);
    painter.setBrush(toQColor(hovered ? accent : kel::KelColor::white(Look::zoneOpacity)));
    painter.drawRoundedRect(rect, Look::zoneRadius, Look::zoneRadius);
}

} // namespace

QRectF topSnapDockMiniatureRect(const QRectF& bounds, std::size_t index) {
    const double width = Zones::cardWidth(bounds.width());
    // Cards sit side by side from the inset: index 2 starts at bounds.left + cardsInset + 2 ×
    // (width + cardSpacing).
    const double left = bounds.left() + Zones::cardsInset + (width + Zones::cardSpacing) * double(index);
    return {left, bounds.top() + Zones::miniatureTop, width, Zones::miniatureHeight};
}

QRectF topSnapDockZoneRect(const QRectF& miniature, const SnapZoneRect& zone) {
    const double w = miniature.width(), h = miniature.height();
    // Zone fractions scale to the miniature and shrink by 2 on each side, never below 10. For
    // example, in a 120 × 80 miniature a zone at x 0.5 with width 0.5 starts at left + 62 and is
    // 56 wide.
    return {miniature.left() + zone.x * w + Look::zoneInset, miniature.top() + zone.y * h + Look::zoneInset,
            std::max(zone.width * w - 2 * Look::zoneInset, Look::zoneMinimum),
            std::max(zone.height * h - 2 * Look::zoneInset, Look::zoneMinimum)};
}

void paintTopSnapDock(QPainter& painter, const QRectF& bounds, const TopSnapDockUIState& state,
                      kel::KelProductPalette palette) {
    if (bounds.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const kel::KelColor accent = palette.accentColor();

    QPainterPath outline;
    outline.addRoundedRect(bounds, Look::cornerRadius, Look::cornerRadius);
    // The ground is clipped to the rounded outline so it does not fill the corners.
    painter.setClipPath(outline);
    kel::qt::paintGroundBackground(painter, bounds, palette);

    const QFont titleFont = kel::qt::kelSystemFont(Look::titleFontSize, QFont::DemiBold, painter.device());
    const QFontMetricsF metrics(titleFont, painter.device());
    const auto& templates = SnapZoneTemplate::builtInTemplates();
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const QRectF miniature = topSnapDockMiniatureRect(bounds, i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(kel::KelColor::black(Look::miniatureOpacity)));
        painter.drawRoundedRect(miniature, Look::miniatureRadius, Look::miniatureRadius);
        for (const auto& zone : templates[i].zones)
            paintZone(painter, topSnapDockZoneRect(miniature, zone), zone.id == state.hoveredZoneID, accent);

        const QRectF titleRect(miniature.left(), miniature.bottom() + Look::titleSpacing, miniature.width(),
                               metrics.height());
        painter.setFont(titleFont);
        painter.setPen(toQColor(kel::KelGlassTokens::textSecondary));
        const QString title = QString::fromStdString(templates[i].title(state.language));
        // The title is one line high, sits 5 below the miniature, and is elided to the miniature's
        // width.
        painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(title, Qt::ElideRight, titleRect.width()));
    }

    painter.setClipping(false);
    const double half = Look::borderWidth / 2;
    painter.setPen(QPen(toQColor(accent.withAlpha(Look::borderOpacity)), Look::borderWidth));
    painter.setBrush(Qt::NoBrush);
    // With clipping off, the border is inset by half its width and its radius is reduced to match,
    // so the whole stroke lies inside bounds: a width of 1.4 gives an inset of 0.7 and a radius of
    // 15.3.
    painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), Look::cornerRadius - half,
                            Look::cornerRadius - half);
    painter.restore();
}

} // namespace tilary::qt
