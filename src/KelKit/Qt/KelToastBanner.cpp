/*
 * Measures and paints the toast banner. Sizing and painting take the font, icon size and paddings
 * from the same helpers, so a banner painted at its measured size shows the whole message. The
 * margins around the capsule hold the shadow, and toastBannerCapsuleRect removes them the same way
 * for every caller. Painting goes shadow, fill, border, mark, then text, each layer on top of the
 * one before.
 */
#include "KelKit/Qt/KelToastBanner.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Qt/KelGlassPainter.h"
#include "KelKit/Qt/KelQtConversions.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>

namespace kel::qt {

namespace {

constexpr double paddingX = 16;
constexpr double paddingY = 10;
constexpr double spacing = 8;
constexpr double calloutFontSize = 12;
constexpr double minimumIconSize = 14;
constexpr double shadowBlur = 12;
constexpr double shadowOffsetY = 4;
constexpr double shadowOpacity = 0.35;
constexpr double capsuleOpacity = 0.84;

// The shadow spreads `shadowBlur` around the capsule, moved down by its offset.
constexpr double marginLeft = shadowBlur;
constexpr double marginRight = shadowBlur;
// The shadow is drawn 4 pixels lower, so it reaches 12 − 4 = 8 pixels above the capsule and 12 + 4
// = 16 below it.
constexpr double marginTop = shadowBlur - shadowOffsetY;
constexpr double marginBottom = shadowBlur + shadowOffsetY;

QFont messageFont(const QPaintDevice* device) {
    return kelSystemFont(calloutFontSize, QFont::Medium, device);
}

double iconSizeFor(const QFontMetricsF& metrics) {
    // The mark grows with the font's ascent, rounded up, with 14 pixels as its floor.
    return std::max(minimumIconSize, std::ceil(metrics.ascent()));
}

QColor capsuleColor() {
    return toQColor(KelColor::black(capsuleOpacity));
}

// A blur drawn as nested capsules, each a little wider and fainter; together they reach the
// shadow's opacity under the capsule and fade out at the margin.
void paintShadow(QPainter& painter, const QRectF& capsule) {
    const int layers = static_cast<int>(shadowBlur);
    // With 12 layers there are 13 capsules, each at alpha 1 − 0.65^(1/13) ≈ 0.033. Where all 13
    // overlap, under the capsule, the coverage adds up to 1 − 0.65 = 0.35, and it thins out layer
    // by layer toward the margin.
    const double perLayer = 1.0 - std::pow(1.0 - shadowOpacity, 1.0 / (layers + 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(KelColor::black(perLayer)));
    const QRectF base = capsule.translated(0, shadowOffsetY);
    for (int i = layers; i >= 0; --i) {
        // Layer i reaches i pixels past the lowered capsule on every side, so the widest reaches
        // shadowBlur = 12 pixels out, the full side margin.
        const QRectF r = base.adjusted(-i, -i, i, i);
        const double radius = r.height() / 2;
        painter.drawRoundedRect(r, radius, radius);
    }
}

// A filled circle with a check mark cut in the capsule's colour.
void paintSuccessMark(QPainter& painter, const QRectF& box) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(KelGlassTokens::success));
    painter.drawEllipse(box);
    QPainterPath check;
    const double w = box.width();
    // The points are fractions of the box width, so the check scales with the icon: a 14-pixel box
    // starts it at (3.9, 7.3) from its corner.
    check.moveTo(box.left() + 0.28 * w, box.top() + 0.52 * w);
    check.lineTo(box.left() + 0.44 * w, box.top() + 0.68 * w);
    check.lineTo(box.left() + 0.73 * w, box.top() + 0.35 * w);
    // The pen is at least 1.5 pixels wide; a 14-pixel box gets 0.13 × 14 = 1.82.
    QPen pen(capsuleColor(), std::max(1.5, w * 0.13), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);
}

// A filled triangle with an exclamation mark cut in the capsule's colour.
void paintWarningMark(QPainter& painter, const QRectF& box) {
    const double w = box.width();
    QPainterPath triangle;
    triangle.moveTo(box.left() + w / 2, box.top() + 0.06 * w);
    triangle.lineTo(box.right(), box.bottom() - 0.06 * w);
    triangle.lineTo(box.left(), box.bottom() - 0.06 * w);
    triangle.closeSubpath();
    QPen edge(toQColor(KelGlassTokens::warning), std::max(1.0, w * 0.08), Qt::SolidLine, Qt::RoundCap,
              Qt::RoundJoin);
    painter.setPen(edge);
    painter.setBrush(toQColor(KelGlassTokens::warning));
    painter.drawPath(triangle);

    const double stroke = std::max(1.5, w * 0.12);
    QPen mark(capsuleColor(), stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(mark);
    const double x = box.left() + w / 2;
    painter.drawLine(QPointF(x, box.top() + 0.38 * w), QPointF(x, box.top() + 0.62 * w));
    painter.drawPoint(QPointF(x, box.top() + 0.79 * w));
}

} // namespace

QSizeF toastBannerSize(const KelToastBannerState& state, const QPaintDevice* device) {
    const QFontMetricsF metrics(messageFont(device), device);
    const QString message = QString::fromStdString(state.message);
    const double icon = iconSizeFor(metrics);
    const double textWidth = metrics.horizontalAdvance(message);
    // Without a message the spacing goes too, leaving only the padded icon.
    const double width = paddingX + icon + (message.isEmpty() ? 0 : spacing + textWidth) + paddingX;
    const double height = paddingY + std::max(icon, metrics.height()) + paddingY;
    return {std::ceil(width + marginLeft + marginRight), std::ceil(height + marginTop + marginBottom)};
}

QRectF toastBannerCapsuleRect(const QRectF& bounds) {
    return bounds.adjusted(marginLeft, marginTop, -marginRight, -marginBottom);
}

void paintToastBanner(QPainter& painter, const QRectF& bounds, const KelToastBannerState& state) {
    const QRectF capsule = toastBannerCapsuleRect(bounds);
    // When the bounds are no bigger than the margins the capsule is empty and nothing is painted,
    // not even the shadow.
    if (capsule.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintShadow(painter, capsule);

    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(capsuleColor());
    painter.drawRoundedRect(capsule, radius, radius);
    QPen border(toQColor(KelGlassTokens::borderSubtle), 1.0);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel border on the capsule's inner pixels.
    const QRectF line = capsule.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(line, line.height() / 2, line.height() / 2);

    const QFont font = messageFont(painter.device());
    const QFontMetricsF metrics(font, painter.device());
    const double icon = iconSizeFor(metrics);
    const QRectF iconBox(capsule.left() + paddingX, capsule.center().y() - icon / 2, icon, icon);
    if (state.isError)
        paintWarningMark(painter, iconBox);
    else
        paintSuccessMark(painter, iconBox);

    const QRectF textRect(iconBox.right() + spacing, capsule.top(),
                          std::max(0.0, capsule.right() - paddingX - (iconBox.right() + spacing)),
                          capsule.height());
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString message =
        metrics.elidedText(QString::fromStdString(state.message), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, message);
    painter.restore();
}

} // namespace kel::qt
