/*
 * Converts kit colours to QColor, and rects between root and logical pixels, by dividing or
 * multiplying every component by the device pixel ratio.
 */
#include "KelKit/Qt/KelQtConversions.h"

#include <algorithm>
#include <cmath>

namespace kel::qt {

namespace {

double usableRatio(double devicePixelRatio) {
    // A zero, negative, NaN or infinite ratio counts as 1, so coordinates never become infinite or
    // NaN.
    return (devicePixelRatio > 0 && std::isfinite(devicePixelRatio)) ? devicePixelRatio : 1.0;
}

} // namespace

QColor toQColor(const KelColor& color) {
    QColor c(color.red, color.green, color.blue);
    // Alpha is clamped, so 1.4 gives opaque and -0.2 gives transparent.
    c.setAlphaF(static_cast<float>(std::clamp(color.alpha, 0.0, 1.0)));
    return c;
}

QRectF rootRectToLogical(const platform::Rect& root, double devicePixelRatio) {
    const double r = usableRatio(devicePixelRatio);
    return {root.x / r, root.y / r, root.width / r, root.height / r};
}

platform::Rect logicalRectToRoot(const QRectF& logical, double devicePixelRatio) {
    const double r = usableRatio(devicePixelRatio);
    return {logical.x() * r, logical.y() * r, logical.width() * r, logical.height() * r};
}

} // namespace kel::qt
