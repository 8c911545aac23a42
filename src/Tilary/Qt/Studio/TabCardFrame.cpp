/*
 * Paints a rounded glass card behind a vertical layout that the constructor installs on the
 * widget, with 16-pixel margins and 10-pixel spacing. Callers add their controls through column().
 */
#include "Tilary/Qt/Studio/TabCardFrame.h"

#include "KelKit/Qt/KelGlassPainter.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tilary::qt {

namespace {
constexpr int padding = 16;
constexpr double cornerRadius = 14;
} // namespace

TabCardFrame::TabCardFrame(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSpacing(10);
}

void TabCardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kel::qt::paintGlassCard(painter, QRectF(rect()), cornerRadius);
}

} // namespace tilary::qt
