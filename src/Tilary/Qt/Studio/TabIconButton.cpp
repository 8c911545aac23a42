/*
 * Draws a glass button plate with a 16-by-16 icon centred on it, using TabIconView's static paint.
 * The button's size is fixed to its 30-by-26 hint at construction.
 */
#include "Tilary/Qt/Studio/TabIconButton.h"

#include "KelKit/Qt/KelGlassPainter.h"
#include "Tilary/Qt/Studio/TabIconView.h"

#include <QPainter>

namespace tilary::qt {

TabIconButton::TabIconButton(std::string symbolName, QColor color, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbolName)), color_(color) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void TabIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kel::qt::paintGlassButton(painter, QRectF(rect()), QString(), false, isDown());
    const QRectF area(rect());
    TabIconView::paint(painter, QRectF(area.center().x() - 8, area.center().y() - 8, 16, 16), symbol_,
                       color_);
}

} // namespace tilary::qt
