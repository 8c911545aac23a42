/*
 * Paints a smart-tiling layout card as a button. It shows a rounded plate whose border and surface
 * brighten under the mouse, the card's symbol through TabIconView::paint in the accent colour, and
 * an optional shortcut tag at the top right. Below the icon come a one-line elided title and a
 * word-wrapped subtitle. setCard replaces the shown card and repaints only when the card differs;
 * the button's text always follows the card's title.
 */
#include "Tilary/Qt/Studio/TabLayoutCardButton.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Qt/KelGlassPainter.h"
#include "Tilary/Qt/Studio/TabIconView.h"
#include "Tilary/Qt/Studio/TabStyle.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tilary::qt {

namespace {
constexpr double padding = 14;
constexpr double radius = 12;
constexpr double glyphSize = 26;
} // namespace

TabLayoutCardButton::TabLayoutCardButton(SmartTileLayoutCard card, QWidget* parent)
    : QAbstractButton(parent), card_(std::move(card)) {
    setCursor(Qt::PointingHandCursor);
    // WA_Hover makes Qt repaint on mouse enter and leave, which paintEvent needs for its
    // underMouse() colours.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(TabStyle::text(card_.title));
}

void TabLayoutCardButton::setCard(SmartTileLayoutCard card) {
    // Equal cards change nothing and cause no repaint.
    if (card == card_) return;
    card_ = std::move(card);
    setText(TabStyle::text(card_.title));
    update();
}

QSize TabLayoutCardButton::sizeHint() const {
    // 2 × 14 + 26 + 62 = 116 pixels high, leaving 62 pixels under the glyph for the title and
    // subtitle.
    return {200, static_cast<int>(2 * padding + glyphSize + 62)};
}

void TabLayoutCardButton::paintEvent(QPaintEvent*) {
    using T = kel::KelGlassTokens;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pressed card paints everything at 80% opacity.
    if (isDown()) p.setOpacity(0.8);
    // The half-pixel inset puts the 1-pixel outline on pixel centres so it is not cut at the
    // widget edge.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(TabStyle::color(underMouse() ? T::borderStrong : T::borderSubtle), 1));
    p.setBrush(TabStyle::color(underMouse() ? T::surface2 : T::surface1));
    p.drawRoundedRect(area, radius, radius);

    const QRectF inner = area.adjusted(padding, padding, -padding, -padding);
    TabIconView::paint(p, QRectF(inner.left(), inner.top(), glyphSize, glyphSize), card_.symbolName,
                       TabStyle::accent());

    if (!card_.shortcutTag.empty()) {
        const QFont tagFont = kel::qt::kelSystemFont(11, QFont::Bold, this);
        const QString tag = TabStyle::text(card_.shortcutTag);
        const QFontMetricsF m(tagFont, this);
        // Right-aligned at the top of the inner area: the text's advance plus 12 pixels wide, and
        // the font height plus 4 pixels high.
        const QRectF tagRect(inner.right() - m.horizontalAdvance(tag) - 12, inner.top(),
                             m.horizontalAdvance(tag) + 12, m.height() + 4);
        p.setPen(Qt::NoPen);
        p.setBrush(TabStyle::color(T::surface2));
        p.drawRoundedRect(tagRect, 5, 5);
        p.setFont(tagFont);
        p.setPen(TabStyle::color(T::textSecondary));
        p.drawText(tagRect, Qt::AlignCenter, tag);
    }

    const QFont titleFont = kel::qt::kelSystemFont(13, QFont::Bold, this);
    const QFont subtitleFont = kel::qt::kelSystemFont(11, QFont::Normal, this);
    // The title starts 8 pixels below the glyph.
    const double titleTop = inner.top() + glyphSize + 8;
    p.setFont(titleFont);
    p.setPen(TabStyle::color(T::textPrimary));
    const QFontMetricsF tm(titleFont, this);
    p.drawText(QRectF(inner.left(), titleTop, inner.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(TabStyle::text(card_.title), Qt::ElideRight, inner.width()));
    p.setFont(subtitleFont);
    p.setPen(TabStyle::color(T::textSecondary));
    const QFontMetricsF sm(subtitleFont, this);
    // The subtitle starts 2 pixels under the title and may use the rest of the inner height,
    // wrapping at word boundaries.
    p.drawText(QRectF(inner.left(), titleTop + tm.height() + 2, inner.width(),
                      inner.bottom() - titleTop - tm.height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, TabStyle::text(card_.subtitle));
}

} // namespace tilary::qt
