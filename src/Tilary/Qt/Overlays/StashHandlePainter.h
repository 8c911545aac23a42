#pragma once
// The look of a parked window's handle: a dark rounded tab at the screen edge holding the
// application's icon (a window symbol without one) and a chevron in the accent colour pointing
// into the screen. Brighter while hovered or peeking.

#include "KelKit/Glass/KelColor.h"
#include "KelKit/Glass/KelProductPalette.h"
#include "Tilary/Overlays/EdgeStashController.h"

#include <QIcon>
#include <QRectF>

class QPainter;

namespace tilary::qt {

struct StashHandleLook {
    static constexpr double cornerRadius = 10;
    // The content's frame inside the handle, centred.
    static constexpr double contentWidth = 30;
    static constexpr double contentHeight = 68;
    static constexpr double iconSide = 20;
    static constexpr double spacing = 4;
    static constexpr double chevronHeight = 9;
    static constexpr double chevronWidth = 5;
    static constexpr double chevronStroke = 2;
    static constexpr kel::KelColor restingFill = kel::KelColor::rgb(9, 31, 42, 0.86);
    static constexpr kel::KelColor activeFill = kel::KelColor::rgb(13, 44, 58, 0.95);
};

// Where the icon and the chevron go inside `bounds`.
QRectF stashHandleIconRect(const QRectF& bounds);
QRectF stashHandleChevronRect(const QRectF& bounds);

// `icon` may be null (the window symbol is drawn). Without a compositor the fill is opaque.
void paintStashHandle(QPainter& painter, const QRectF& bounds, const StashHandleUIState& state,
                      const QIcon& icon, kel::KelProductPalette palette, bool compositing);

} // namespace tilary::qt
