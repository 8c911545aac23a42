/*
 * Paints the switcher panel's clipped ground with a one-pixel border, and a row's rounded plate
 * whose fill and border depend on selection.
 */
#include "Tilary/Qt/Overlays/WindowSwitcherPainter.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Qt/KelGlassPainter.h"
#include "KelKit/Qt/KelQtConversions.h"

#include <QPainter>
#include <QPainterPath>

namespace tilary::qt {

void paintWindowSwitcherBackground(QPainter& painter, const QRectF& bounds, kel::KelProductPalette palette) {
    using L = WindowSwitcherLook;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // Inset by half a pixel so the one-pixel border drawn on the same path falls on whole pixels;
    // the ground is clipped to this path first.
    outline.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), L::cornerRadius, L::cornerRadius);
    painter.setClipPath(outline);
    kel::qt::paintGroundBackground(painter, bounds, palette);
    painter.setClipping(false);
    painter.setPen(QPen(kel::qt::toQColor(kel::KelGlassTokens::borderStrong), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

void paintWindowSwitcherRow(QPainter& painter, const QRectF& bounds, bool selected,
                            kel::KelProductPalette palette) {
    using L = WindowSwitcherLook;
    using kel::KelGlassTokens;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Idle rows use surface1 with its alpha scaled by 0.6, so an alpha of 0.5 becomes 0.3.
    const kel::KelColor fill =
        selected
            ? KelGlassTokens::surface3
            : KelGlassTokens::surface1.withAlpha(KelGlassTokens::surface1.alpha * L::rowIdleOpacityFactor);
    painter.setBrush(kel::qt::toQColor(fill));
    if (selected)
        painter.setPen(QPen(kel::qt::toQColor(palette.accentColor().withAlpha(L::rowBorderOpacity)), 1));
    else
        painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), L::rowRadius, L::rowRadius);
    painter.restore();
}

} // namespace tilary::qt
