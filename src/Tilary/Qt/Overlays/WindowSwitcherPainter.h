#pragma once
// The switcher's drawn parts: the panel's ground and border, and a row's plate (selected rows
// lighter, with an accent border).

#include "KelKit/Glass/KelProductPalette.h"

#include <QRectF>

class QPainter;

namespace tilary::qt {

struct WindowSwitcherLook {
    static constexpr double cornerRadius = 16;
    static constexpr double rowRadius = 10;
    static constexpr double rowIdleOpacityFactor = 0.6;
    static constexpr double rowBorderOpacity = 0.7;
    static constexpr double iconSize = 24;
    static constexpr double pillFontSize = 9.5;
};

void paintWindowSwitcherBackground(QPainter& painter, const QRectF& bounds, kel::KelProductPalette palette);
void paintWindowSwitcherRow(QPainter& painter, const QRectF& bounds, bool selected,
                            kel::KelProductPalette palette);

} // namespace tilary::qt
