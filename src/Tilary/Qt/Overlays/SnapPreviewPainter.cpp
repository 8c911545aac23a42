/*
 * Paints the snap preview and computes its window shape from the same geometry.
 * snapPreviewLabelRect places the label capsule, and both paintSnapPreview and snapPreviewOutline
 * call it, so the painted capsule and the outline region match. paintSnapPreview draws either a
 * tinted fill with a translucent border or, in outline-only form, a solid accent ring as wide as
 * the outline region's ring. fittedLabel elides the label to the room left inside the ring and
 * padding, so measuring and painting produce the same text.
 */
#include "Tilary/Qt/Overlays/SnapPreviewPainter.h"

#include "KelKit/Qt/KelGlassPainter.h"
#include "KelKit/Qt/KelQtConversions.h"
#include "KelKit/Qt/OverlayWindow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tilary::qt {

namespace {

using Look = SnapPreviewLook;

// The solid stand-in for the translucent capsule where nothing is blended.
constexpr kel::KelColor outlineCapsuleColor = kel::KelColor::rgb(28, 28, 30);

QFont labelFont(const QPaintDevice* device) {
    return kel::qt::kelSystemFont(Look::labelFontSize, QFont::Bold, device);
}

QString fittedLabel(const QRectF& bounds, const std::string& label, const QFontMetricsF& metrics) {
    // The room is the width less the padding and the ring on both sides, never negative; a
    // 200-wide frame leaves 200 - 32 - 6 = 162 pixels for text.
    const double room = std::max(0.0, bounds.width() - 2 * Look::labelPaddingX - 2 * Look::outlineWidth);
    return metrics.elidedText(QString::fromStdString(label), Qt::ElideRight, room);
}

} // namespace

QRectF snapPreviewLabelRect(const QRectF& bounds, const std::string& label, const QPaintDevice* device) {
    // An empty label or frame has no capsule, and callers test the result with isEmpty.
    if (label.empty() || bounds.isEmpty()) return {};
    const QFontMetricsF metrics(labelFont(device), device);
    const QString text = fittedLabel(bounds, label, metrics);
    // Capped at the frame's size, so a frame narrower than the padding still yields a capsule
    // inside it.
    const double width = std::min(bounds.width(), metrics.horizontalAdvance(text) + 2 * Look::labelPaddingX);
    const double height = std::min(bounds.height(), metrics.height() + 2 * Look::labelPaddingY);
    // Whole pixels, so that the outline's shape and the painted capsule agree.
    QRectF capsule(0, 0, std::ceil(width), std::ceil(height));
    capsule.moveCenter(bounds.center());
    // Only the position is rounded here; the width and height are already whole after ceil.
    return QRectF(std::round(capsule.x()), std::round(capsule.y()), capsule.width(), capsule.height());
}

void paintSnapPreview(QPainter& painter, const QRectF& bounds, const SnapPreviewUIState& state,
                      kel::KelProductPalette palette, bool outlineOnly) {
    if (bounds.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const kel::KelColor accent = palette.accentColor();

    if (outlineOnly) {
        // Solid colours over the whole ring: the window's shape decides what shows.
        QPainterPath ring;
        ring.addRoundedRect(bounds, Look::cornerRadius, Look::cornerRadius);
        QPainterPath inner;
        const double w = Look::outlineWidth;
        // The inner corners shrink by the ring width so the ring keeps an even thickness around
        // the bends; with a width of 3 the inner radius is 13.
        inner.addRoundedRect(bounds.adjusted(w, w, -w, -w), Look::cornerRadius - w, Look::cornerRadius - w);
        painter.fillPath(ring.subtracted(inner), kel::qt::toQColor(accent));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kel::qt::toQColor(accent.withAlpha(Look::fillOpacity)));
        painter.drawRoundedRect(bounds, Look::cornerRadius, Look::cornerRadius);
        QPen border(kel::qt::toQColor(accent.withAlpha(Look::borderOpacity)), Look::borderWidth);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        const double half = Look::borderWidth / 2;
        // Inset by half the border width so the 2.5-pixel stroke lies wholly inside bounds.
        painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), Look::cornerRadius - half,
                                Look::cornerRadius - half);
    }

    const QRectF capsule = snapPreviewLabelRect(bounds, state.label, painter.device());
    if (!capsule.isEmpty()) {
        const double radius = capsule.height() / 2;
        painter.setPen(Qt::NoPen);
        // The outline-only form uses an opaque dark grey, since with no blending a translucent
        // black cannot darken what lies beneath.
        painter.setBrush(kel::qt::toQColor(outlineOnly ? outlineCapsuleColor
                                                       : kel::KelColor::black(Look::capsuleOpacity)));
        painter.drawRoundedRect(capsule, radius, radius);
        const QFont font = labelFont(painter.device());
        painter.setFont(font);
        painter.setPen(Qt::white);
        // Measured on the painter's device, the same device used for the capsule's rectangle, so
        // the elided text fits the capsule.
        const QFontMetricsF metrics(font, painter.device());
        painter.drawText(capsule, Qt::AlignCenter, fittedLabel(bounds, state.label, metrics));
    }
    painter.restore();
}

QRegion snapPreviewOutline(const QSize& size, const std::string& label, const QPaintDevice* device) {
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    QRegion outline =
        kel::qt::OverlayWindow::roundedRingRegion(bounds, Look::cornerRadius, Look::outlineWidth);
    const QRectF capsule = snapPreviewLabelRect(bounds, label, device);
    if (!capsule.isEmpty())
        outline = outline.united(kel::qt::OverlayWindow::roundedRectRegion(capsule, capsule.height() / 2));
    return outline;
}

} // namespace tilary::qt
