/*
 * Draws the glass look and measures it. Each paint function saves the painter, sets antialiasing
 * and its own pen, brush, opacity or transform, and restores it, so the caller's painter state is
 * left as it was. Button sizing and button drawing use the same font helper and padding constants,
 * so a button of its measured size shows its whole label, and a narrower one elides the label on
 * the right.
 */
#include "KelKit/Qt/KelGlassPainter.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Qt/KelQtConversions.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace kel::qt {

namespace {

// The glow keeps full glowOpacity out to 20 pixels from the corner and fades to nothing at 520, so
// the inner stop falls at 20 / 520 ≈ 0.038 of the gradient.
constexpr double glowStartRadius = 20;
constexpr double glowEndRadius = 520;
constexpr double glowOpacity = 0.09;

constexpr double glassButtonFontSize = 12.5;
constexpr double glassButtonPaddingX = 11;
constexpr double glassButtonPaddingY = 6;
constexpr double glassButtonRadius = 8;
constexpr double glassButtonPressedOpacity = 0.78;

constexpr double primaryButtonFontSize = 13;
constexpr double primaryButtonPaddingX = 14;
constexpr double primaryButtonPaddingY = 7;
constexpr double primaryButtonRadius = 9;
constexpr double primaryButtonPressedScale = 0.98;

// The DPI that turns the look's pixel sizes into point sizes: the device's, else the primary
// screen's, else 96 when neither gives one.
double logicalDpi(const QPaintDevice* device) {
    if (device && device->logicalDpiY() > 0) return device->logicalDpiY();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchY();
    return 96;
}

// A rounded rectangle whose 1-pixel line lies inside `rect`.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    QPen pen(color);
    pen.setWidthF(1.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by half a pixel, the 1-pixel pen covers exactly the rect's inner pixel row instead of
    // straddling its edge. The radius shrinks by the same half pixel so the line follows the
    // fill's corner.
    const double r = std::max(0.0, radius - 0.5);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

QSizeF paddedTextSize(const QFont& font, const QString& label, double padX, double padY,
                      const QPaintDevice* device) {
    const QFontMetricsF metrics(font, device);
    // Both sides are rounded up, so a fractional text advance never yields a size that clips the
    // label.
    return {std::ceil(metrics.horizontalAdvance(label) + 2 * padX), std::ceil(metrics.height() + 2 * padY)};
}

void drawLabel(QPainter& painter, const QRectF& rect, const QString& label, const QFont& font,
               const QColor& color, double padX) {
    painter.setFont(font);
    painter.setPen(color);
    const QRectF textRect = rect.adjusted(padX, 0, -padX, 0);
    // Text wider than the padded area ends in an ellipsis instead of running over the plate's
    // edge.
    const QString shown =
        QFontMetricsF(font, painter.device()).elidedText(label, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

} // namespace

QFont kelSystemFont(double size, QFont::Weight weight, const QPaintDevice* device) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Point sizes scale with the device's resolution; the look is given in pixels.
    font.setPointSizeF(size * 72.0 / logicalDpi(device));
    font.setWeight(weight);
    return font;
}

void paintGroundBackground(QPainter& painter, const QRectF& rect, KelProductPalette palette) {
    painter.save();
    painter.setPen(Qt::NoPen);
    const auto& stops = palette.groundStops();
    QLinearGradient ground(rect.topLeft(), rect.bottomRight());
    // Indexes stops 0 to 2, so the palette must supply at least three ground stops.
    ground.setColorAt(0.0, toQColor(stops[0]));
    ground.setColorAt(0.5, toQColor(stops[1]));
    ground.setColorAt(1.0, toQColor(stops[2]));
    painter.fillRect(rect, ground);

    // The glow fades to white at zero opacity (not black) so its edge does not darken the ground.
    QRadialGradient glow(rect.topLeft(), glowEndRadius);
    glow.setColorAt(0.0, toQColor(KelColor::white(glowOpacity)));
    // A second stop at the same alpha holds the glow flat near the corner before it fades.
    glow.setColorAt(glowStartRadius / glowEndRadius, toQColor(KelColor::white(glowOpacity)));
    glow.setColorAt(1.0, toQColor(KelColor::white(0)));
    painter.fillRect(rect, glow);
    painter.restore();
}

void paintGlassCard(QPainter& painter, const QRectF& rect, double cornerRadius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillRounded(painter, rect, cornerRadius, toQColor(KelGlassTokens::surface1));
    strokeInside(painter, rect, cornerRadius, toQColor(KelGlassTokens::borderSubtle));
    painter.restore();
}

void paintGlassButton(QPainter& painter, const QRectF& rect, const QString& label, bool isActive,
                      bool pressed) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplies rather than sets the opacity, so a button under an already faded painter fades
    // further: 0.5 becomes 0.39.
    if (pressed) painter.setOpacity(painter.opacity() * glassButtonPressedOpacity);
    fillRounded(painter, rect, glassButtonRadius,
                toQColor(isActive ? KelGlassTokens::surface3 : KelGlassTokens::surface2));
    strokeInside(painter, rect, glassButtonRadius,
                 toQColor(isActive ? KelGlassTokens::borderStrong : KelGlassTokens::borderSubtle));
    drawLabel(painter, rect, label, kelSystemFont(glassButtonFontSize, QFont::Medium, painter.device()),
              toQColor(KelGlassTokens::textPrimary), glassButtonPaddingX);
    painter.restore();
}

QSizeF glassButtonSize(const QString& label, const QPaintDevice* device) {
    return paddedTextSize(kelSystemFont(glassButtonFontSize, QFont::Medium, device), label,
                          glassButtonPaddingX, glassButtonPaddingY, device);
}

void paintPrimaryButton(QPainter& painter, const QRectF& rect, const QString& label, bool pressed) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (pressed) {
        const QPointF c = rect.center();
        // Moving to the centre, scaling and moving back shrinks the button about its centre, not
        // about the top-left corner.
        painter.translate(c);
        painter.scale(primaryButtonPressedScale, primaryButtonPressedScale);
        painter.translate(-c);
    }
    fillRounded(painter, rect, primaryButtonRadius, toQColor(KelColor::white(pressed ? 0.82 : 0.96)));
    drawLabel(painter, rect, label, kelSystemFont(primaryButtonFontSize, QFont::DemiBold, painter.device()),
              toQColor(KelColor::black(0.90)), primaryButtonPaddingX);
    painter.restore();
}

// Uses the same font and padding as paintPrimaryButton, so the measured size fits the drawn label.
QSizeF primaryButtonSize(const QString& label, const QPaintDevice* device) {
    return paddedTextSize(kelSystemFont(primaryButtonFontSize, QFont::DemiBold, device), label,
                          primaryButtonPaddingX, primaryButtonPaddingY, device);
}

} // namespace kel::qt
