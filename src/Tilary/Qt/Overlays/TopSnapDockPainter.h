#pragma once
// The zones dock's look: the kit's ground inside a rounded rectangle bordered in the accent, one
// card per built-in template (a miniature screen with its zones over the template's title), the
// hovered zone filled with the accent. The cards sit exactly where the controller's hit test looks
// for them, so what the pointer is over is what lights up.

#include "KelKit/Glass/KelProductPalette.h"
#include "Tilary/Overlays/TopSnapZonesController.h"

#include <QRectF>

class QPainter;

namespace tilary::qt {

struct TopSnapDockLook {
    static constexpr double cornerRadius = 16;
    static constexpr double borderOpacity = 0.75;
    static constexpr double borderWidth = 1.4;
    static constexpr double titleSpacing = 5;
    static constexpr double titleFontSize = 11;
    static constexpr double miniatureRadius = 6;
    static constexpr double miniatureOpacity = 0.28;
    static constexpr double zoneRadius = 4;
    static constexpr double zoneInset = 2;
    static constexpr double zoneMinimum = 10;
    static constexpr double zoneOpacity = 0.22;
    static constexpr double zoneBorderOpacity = 0.35;
    static constexpr double zoneBorderWidth = 0.8;
    static constexpr double hoveredBorderWidth = 1.5;
};

// The miniature of template `index` (in built-in order) inside a dock drawn in `bounds`.
QRectF topSnapDockMiniatureRect(const QRectF& bounds, std::size_t index);
// A zone's rectangle inside its template's miniature.
QRectF topSnapDockZoneRect(const QRectF& miniature, const SnapZoneRect& zone);

void paintTopSnapDock(QPainter& painter, const QRectF& bounds, const TopSnapDockUIState& state,
                      kel::KelProductPalette palette);

} // namespace tilary::qt
