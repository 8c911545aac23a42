/*
 * Connects the button widget to the shared glass paint functions. sizeHint and paintEvent pick the
 * same style branch, so a button laid out at its hint gets the padding and font that it paints
 * with.
 */
#include "KelKit/Qt/KelGlassButton.h"

#include "KelKit/Qt/KelGlassPainter.h"

#include <QPainter>
#include <cmath>

namespace kel::qt {

KelGlassButton::KelGlassButton(const QString& text, Style style, QWidget* parent)
    : QAbstractButton(parent), style_(style) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void KelGlassButton::setActive(bool active) {
    // Repaints only on a real change, so setting the same state again costs no paint.
    if (active == active_) return;
    active_ = active;
    update();
}

QSize KelGlassButton::sizeHint() const {
    const QSizeF size =
        style_ == Style::glass ? glassButtonSize(text(), this) : primaryButtonSize(text(), this);
    // The sizes arrive already rounded up to whole pixels, so the conversion to int loses nothing.
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void KelGlassButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area(rect());
    if (style_ == Style::glass)
        paintGlassButton(painter, area, text(), active_, isDown());
    else
        paintPrimaryButton(painter, area, text(), isDown());
}

} // namespace kel::qt
