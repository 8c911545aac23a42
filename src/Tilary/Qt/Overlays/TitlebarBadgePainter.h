#pragma once
// The layout pill's and the layout popover's look. The pill: a 14-point circle in an 18-point
// square, a cyan gradient under a thin white ring with a dark 2 x 2 grid glyph, bright when active
// (hovered, or its popover open). The popover: the kit's ground in a rounded card, the header, the
// mini preset screens, the 4 x 3 grid with its highlight, the actions row and, when dropped down,
// the Auto-Rule menu, each at the rectangle TitlebarPopoverLayout gives it.

#include "KelKit/Glass/KelProductPalette.h"
#include "Tilary/Overlays/TitlebarPopoverLayout.h"
#include "Tilary/Overlays/WindowTitlebarBadgeController.h"

#include <QColor>
#include <QRectF>
#include <optional>

class QPainter;

namespace tilary::qt {

struct TitlebarBadgeLook {
    static constexpr double circleDiameter = 14;
    static constexpr double hoverScale = 1.07;
    static constexpr int hoverAnimationMs = 140;
    static constexpr double ringWidth = 0.55;
    static constexpr double popoverRadius = 14;
    static constexpr double presetRadius = 7;
    static constexpr double miniScreenRadius = 4;
    static constexpr double miniFillRadius = 3;
    static constexpr double cellRadius = 5;
    static constexpr double cellHighlightOpacity = 0.65;
    static constexpr double miniFillIdleOpacity = 0.68;
    static constexpr double presetTitleSize = 9.5;

    // Top and bottom of the circle's gradient.
    static QColor gradientTop(bool active);
    static QColor gradientBottom(bool active);
    static QColor ring(bool active);
    static QColor glyph(bool active);
};

// The pill in `bounds` (18 x 18), its circle scaled about the centre.
void paintTitlebarBadgePill(QPainter& painter, const QRectF& bounds, bool active, double scale);

// The popover in `bounds` (356 x 396); `hoveredMenuItem` is lit in an open Auto-Rule menu.
void paintTitlebarLayoutPopover(QPainter& painter, const QRectF& bounds, const TitlebarBadgeUIState& state,
                                const TitlebarPopoverLayout& layout, kel::KelProductPalette palette,
                                std::optional<int> hoveredMenuItem = std::nullopt);

} // namespace tilary::qt
