/*
 * Paints a glass button holding one product symbol. It is either a fixed 26-pixel square or,
 * through titled, a 32-pixel-high pill with the symbol followed by a label. Whether the button has
 * text decides both the size hint and which of the two drawings paintEvent makes.
 */
#include "Tilary/Qt/Overlays/SymbolButton.h"

#include "KelKit/Qt/KelGlassPainter.h"
#include "Tilary/Qt/Overlays/TilaSymbolIcons.h"

#include <QPainter>

namespace tilary::qt {

SymbolButton::SymbolButton(std::string symbol, const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)) {
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    // Clicking the button does not move keyboard focus to it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(side, side);
}

SymbolButton* SymbolButton::titled(std::string symbol, const QString& title, QWidget* parent) {
    auto* b = new SymbolButton(std::move(symbol), title, parent);
    b->setText(title);
    b->setFont(kel::qt::kelSystemFont(12, QFont::DemiBold));
    // The constructor fixed the size to 26 x 26. Clearing both bounds lets the width follow
    // sizeHint while the height is pinned to 32.
    b->setMinimumSize(0, 0);
    b->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    b->setFixedHeight(32);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return b;
}

QSize SymbolButton::sizeHint() const {
    if (text().isEmpty()) return {side, side};
    // Left margin, 16-pixel symbol, gap and right padding around the text: a 50-pixel label gives
    // 100 x 32.
    return {16 + 10 + fontMetrics().horizontalAdvance(text()) + 24, 32};
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kel::qt::paintGlassButton(painter, QRectF(rect()), QString(), underMouse(), isDown());
    const QColor ink(255, 255, 255, 235);
    if (text().isEmpty()) {
        paintTilaSymbol(painter, QRectF(rect()).adjusted(6, 6, -6, -6), symbol_, ink);
        return;
    }
    // A vertically centred 16-pixel symbol: at height 32 it spans y 8 to 24.
    paintTilaSymbol(painter, QRectF(12, (height() - 16) / 2.0, 16, 16), symbol_, ink);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRectF(12 + 16 + 8, 0, width() - 36, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
}

} // namespace tilary::qt
