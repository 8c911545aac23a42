/*
 * Paints a checkable on/off switch. The pill-shaped track is filled with the accent when checked
 * and with surface3 otherwise, and a white knob sits at its right or left end. A focus ring in the
 * accent colour appears while the switch has focus, and the label is elided to the right of the
 * track. sizeHint measures the label in the same system font that paintEvent uses, so the hinted
 * and drawn widths agree.
 */
#include "Tilary/Qt/Studio/TabSwitch.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Qt/KelGlassPainter.h"
#include "Tilary/Qt/Studio/TabStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tilary::qt {

namespace {
constexpr double trackWidth = 36;
constexpr double trackHeight = 20;
constexpr double knobInset = 2;
constexpr double labelGap = 10;
constexpr double fontSize = 13;
} // namespace

TabSwitch::TabSwitch(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    // Being checkable lets each click flip isChecked(), which is the state paintEvent draws.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets both Tab and click give focus, so the keyboard can toggle the switch and
    // the focus ring can appear.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TabSwitch::sizeHint() const {
    const QFontMetricsF metrics(kel::qt::kelSystemFont(fontSize, QFont::Normal, this), this);
    // The 10-pixel gap is counted only when there is a label. For example, a 60-pixel label gives
    // a width of ceil(36 + 70 + 2) = 108. The extra 2 pixels cover the track's 1-pixel offset on
    // each side.
    const double textWidth = text().isEmpty() ? 0 : labelGap + metrics.horizontalAdvance(text());
    return {static_cast<int>(std::ceil(trackWidth + textWidth + 2)),
            static_cast<int>(std::ceil(std::max(trackHeight, metrics.height()) + 4))};
}

QSize TabSwitch::minimumSizeHint() const {
    // The minimum holds just the track and its margins, so the label may be elided away entirely.
    return {static_cast<int>(trackWidth) + 2, static_cast<int>(trackHeight) + 4};
}

void TabSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled switch draws everything at 45% opacity.
    if (!isEnabled()) painter.setOpacity(0.45);
    // The track is centred vertically and starts 1 pixel from the left, so its right edge is at
    // 37.
    const QRectF track(1, (height() - trackHeight) / 2, trackWidth, trackHeight);
    painter.setPen(QPen(TabStyle::color(kel::KelGlassTokens::borderSubtle), 1));
    painter.setBrush(isChecked() ? TabStyle::accent() : TabStyle::color(kel::KelGlassTokens::surface3));
    painter.drawRoundedRect(track, trackHeight / 2, trackHeight / 2);
    // The knob is 20 - 2 × 2 = 16 pixels. It sits at x = 37 - 2 - 16 = 19 when checked and at x =
    // 3 when not.
    const double knob = trackHeight - 2 * knobInset;
    const double knobX = isChecked() ? track.right() - knobInset - knob : track.left() + knobInset;
    painter.setPen(Qt::NoPen);
    // A pressed knob is slightly more transparent.
    painter.setBrush(QColor(255, 255, 255, isDown() ? 210 : 245));
    painter.drawEllipse(QRectF(knobX, track.top() + knobInset, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(TabStyle::accent(), 1));
        painter.setBrush(Qt::NoBrush);
        // The ring sits 1.5 pixels outside the track, and its radius grows by the same amount so
        // it follows the pill shape.
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), trackHeight / 2 + 1.5,
                                trackHeight / 2 + 1.5);
    }
    if (text().isEmpty()) return;
    painter.setFont(kel::qt::kelSystemFont(fontSize, QFont::Normal, this));
    painter.setPen(TabStyle::color(kel::KelGlassTokens::textPrimary));
    // The text runs from 10 pixels right of the track to the widget's right edge and is elided to
    // that width.
    const QRectF textRect(track.right() + labelGap, 0, width() - track.right() - labelGap, height());
    const QString shown =
        QFontMetricsF(painter.font(), this).elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

} // namespace tilary::qt
