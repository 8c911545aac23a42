#pragma once
// The kit's glass look as free paint functions of a state and a painter, so that views share them
// and tests render them into an image. Lengths are Qt logical pixels; the sizes of the look (font
// sizes, paddings, radii) are taken one point = one logical pixel.

#include "KelKit/Glass/KelProductPalette.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPaintDevice;
class QPainter;

namespace kel::qt {

// The system font at `size` logical pixels (not typographic points) in `weight`, for `device`
// (the painter's device when painting; nullptr: the screen).
QFont kelSystemFont(double size, QFont::Weight weight, const QPaintDevice* device = nullptr);

// The palette's three ground stops from the top-left to the bottom-right corner, under a soft white
// glow from the top-left corner. Fills the whole rectangle.
void paintGroundBackground(QPainter& painter, const QRectF& rect, KelProductPalette palette);

// A faint white glass plate with a 1-pixel border inside its edge; the content goes on top.
void paintGlassCard(QPainter& painter, const QRectF& rect, double cornerRadius);

// A secondary button: the label centred on a glass plate, brighter when active, faded when pressed.
void paintGlassButton(QPainter& painter, const QRectF& rect, const QString& label, bool isActive,
                      bool pressed);
// The size that fits the label with the button's padding.
QSizeF glassButtonSize(const QString& label, const QPaintDevice* device = nullptr);

// The main action's button: dark label on a near-white plate, slightly shrunk while pressed.
void paintPrimaryButton(QPainter& painter, const QRectF& rect, const QString& label, bool pressed);
QSizeF primaryButtonSize(const QString& label, const QPaintDevice* device = nullptr);

} // namespace kel::qt
