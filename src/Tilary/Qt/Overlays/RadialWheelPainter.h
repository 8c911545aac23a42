#pragma once
// The radial wheel's look: a dark disc bordered in the accent, eight ring segments (one per sector,
// 3° apart) with the active one filled in the accent, and a centre disc with the active preset's
// symbol and title.

#include "KelKit/Glass/KelProductPalette.h"
#include "Tilary/Overlays/RadialSnapWheelController.h"

#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace tilary::qt {

struct RadialWheelLook {
    static constexpr kel::KelColor disc = kel::KelColor::rgb(12, 31, 43, 0.92);
    static constexpr double borderWidth = 1.8;
    static constexpr double borderOpacity = 0.65;
    static constexpr double halfSpanDeg = 21;
    static constexpr double innerRadius = 38;
    static constexpr double outerInset = 8;
    static constexpr double activeOpacity = 0.85;
    static constexpr double idleWhite = 0.08;
    static constexpr double centreDiameter = 72;
    static constexpr double centreMaximizeOpacity = 0.32;
    static constexpr kel::KelColor centre = kel::KelColor::rgb(21, 52, 69);
    static constexpr double centreBorderWhite = 0.35;
    static constexpr double symbolSize = 16;
    static constexpr double titleSize = 10;
    static constexpr double titleMaxWidth = 68;
    static constexpr double spacing = 3;
};

// The ring segment of a sector in a wheel drawn in `bounds`.
QPainterPath radialWheelSegment(const QRectF& bounds, double angleDeg);

void paintRadialWheel(QPainter& painter, const QRectF& bounds, const RadialWheelUIState& state,
                      kel::KelProductPalette palette);

} // namespace tilary::qt
