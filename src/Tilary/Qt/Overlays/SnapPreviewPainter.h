#pragma once
// The snap preview's look: a rounded rectangle over the target frame, tinted with the accent and
// bordered in it, with the label centred on a dark capsule. The outline-only form (no compositor)
// keeps the border and the label capsule in solid colours and leaves the interior untouched, so
// the window's shape (snapPreviewOutline) can cut everything else away.

#include "KelKit/Glass/KelProductPalette.h"
#include "Tilary/Overlays/SnapPreviewOverlayController.h"

#include <QRectF>
#include <QRegion>

class QPaintDevice;
class QPainter;

namespace tilary::qt {

struct SnapPreviewLook {
    static constexpr double cornerRadius = 16;
    static constexpr double fillOpacity = 0.18;
    static constexpr double borderOpacity = 0.9;
    static constexpr double borderWidth = 2.5;
    static constexpr double labelFontSize = 16;
    static constexpr double labelPaddingX = 16;
    static constexpr double labelPaddingY = 8;
    static constexpr double capsuleOpacity = 0.55;
    // The outline's ring: the border rounded up to whole pixels, so the shape holds all of it.
    static constexpr int outlineWidth = 3;
};

// Where the label's capsule lies inside `bounds`; empty for an empty label. A label wider than the
// frame is shortened with an ellipsis to fit.
QRectF snapPreviewLabelRect(const QRectF& bounds, const std::string& label, const QPaintDevice* device);

void paintSnapPreview(QPainter& painter, const QRectF& bounds, const SnapPreviewUIState& state,
                      kel::KelProductPalette palette, bool outlineOnly);

// What the outline-only form shows, for a window of `size`: the border ring and the label capsule.
QRegion snapPreviewOutline(const QSize& size, const std::string& label, const QPaintDevice* device);

} // namespace tilary::qt
