#pragma once
// Where the kit's plain values meet Qt: colours, and root coordinates against Qt's logical pixels.
//
// UI states carry root coordinates (the X screen's pixels, origin top left, y down). Qt places
// windows in logical pixels: root divided by the device pixel ratio. These two functions are the
// only place that conversion is written.

#include "KelKit/Glass/KelColor.h"
#include "Platform/Geometry.h"

#include <QColor>
#include <QRectF>

namespace kel::qt {

QColor toQColor(const KelColor& color);

// `root` in Qt's logical pixels for a device pixel ratio (a ratio of 0 or less counts as 1).
QRectF rootRectToLogical(const platform::Rect& root, double devicePixelRatio);
// The inverse: a logical rectangle (a screen's geometry, a widget's frame) in root coordinates.
platform::Rect logicalRectToRoot(const QRectF& logical, double devicePixelRatio);

} // namespace kel::qt
