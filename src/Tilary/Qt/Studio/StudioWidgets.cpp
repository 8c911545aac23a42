/*
 * Implements the studio's small widgets and helpers. studioLabel and studioButton build ready
 * widgets from text or from a StudioControl, copying its id, tooltip, enabled state and action,
 * and a button's click calls the copied action. The tab and preset card buttons copy their texts
 * when they are built and paint themselves from those copies, so only the tab highlight can change
 * later, through setSelectedTab. studioScrollArea wraps content in a transparent area that scrolls
 * only vertically. StudioDeferredRefresh turns repeated requests into one queued call.
 */
#include "Tilary/Qt/Studio/StudioWidgets.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Glass/KelProductPalette.h"
#include "KelKit/Qt/KelGlassPainter.h"
#include "KelKit/Qt/KelQtConversions.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>

namespace tilary::qt {
namespace {

using kel::KelGlassTokens;
using kel::qt::toQColor;

// The selected tab's icon and every preset card's icon share this colour; it is built again on
// each call.
QColor accent() {
    return toQColor(kel::KelProductPalette(kel::KelProductPalette::deepAbyss).accentColor());
}

} // namespace

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* studioLabel(const std::string& text, double size, QFont::Weight weight, const kel::KelColor& color,
                    QWidget* parent) {
    auto* label = new QLabel(qs(text), parent);
    label->setFont(kel::qt::kelSystemFont(size, weight, label));
    // A palette, not a style sheet: sheets are parsed per widget and make long lists slow to build.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toQColor(color));
    label->setPalette(palette);
    label->setTextFormat(Qt::PlainText);
    return label;
}

namespace {

// Room for glyphs that the measuring font lacks and a fallback font draws wider.
class StudioButton : public kel::qt::KelGlassButton {
public:
    using KelGlassButton::KelGlassButton;
    // The minimum hint returns the same value, so a layout never shrinks the button below the
    // widened width.
    QSize sizeHint() const override { return KelGlassButton::sizeHint() + QSize(16, 0); }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

kel::qt::KelGlassButton* studioButton(const StudioControl& control, QWidget* parent,
                                      kel::qt::KelGlassButton::Style style) {
    QString text = qs(control.icon);
    // An icon and a label give the icon, two spaces, then the label. With no icon the label stands
    // alone, and with no label the icon does.
    if (!control.label.empty()) text = text.isEmpty() ? qs(control.label) : text + "  " + qs(control.label);
    auto* button = new StudioButton(text, style, parent);
    button->setObjectName(qs(control.id));
    // A disabled button shows its reason instead of its normal tooltip.
    button->setToolTip(qs(control.enabled ? control.tooltip : control.disabledReason));
    button->setEnabled(control.enabled);
    if (!control.enabled) {
        // The fade is drawn over the disabled look. setGraphicsEffect makes the button own the
        // effect.
        auto* fade = new QGraphicsOpacityEffect(button);
        fade->setOpacity(0.45);
        button->setGraphicsEffect(fade);
    }
    // The action is copied into the lambda. Because the button is the connection's context, the
    // connection ends when the button is destroyed.
    if (control.action)
        QObject::connect(button, &QAbstractButton::clicked, button, [action = control.action] { action(); });
    return button;
}

StudioGlassCard::StudioGlassCard(QWidget* parent, double cornerRadius)
    : QWidget(parent), cornerRadius_(cornerRadius) {}

void StudioGlassCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kel::qt::paintGlassCard(painter, QRectF(rect()), cornerRadius_);
}

StudioTintedBar::StudioTintedBar(const kel::KelColor& tint, QWidget* parent) : QWidget(parent), tint_(tint) {}

void StudioTintedBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole plate takes the tint at 14% alpha, then a one-pixel line along the bottom edge
    // takes it at 45%.
    painter.fillRect(rect(), toQColor(tint_.withAlpha(0.14)));
    painter.fillRect(QRect(0, height() - 1, width(), 1), toQColor(tint_.withAlpha(0.45)));
}

StudioTabButton::StudioTabButton(const StudioTabRow& row, QWidget* parent)
    : QAbstractButton(parent), icon_(qs(row.control.icon)), tab_(row.tab), selected_(row.selected) {
    setFixedHeight(studio::tabButtonHeight);
    setText(qs(row.control.label));
    setObjectName(qs(row.control.id));
    setCursor(Qt::PointingHandCursor);
    if (row.control.action)
        connect(this, &QAbstractButton::clicked, this, [action = row.control.action] { action(); });
}

QSize StudioTabButton::sizeHint() const {
    const QFontMetricsF metrics(kel::qt::kelSystemFont(13, QFont::DemiBold, this));
    // The width is 10 pixels of left padding, an 18-pixel icon column, an 8-pixel gap, the title,
    // and 10 pixels on the right. This matches paintEvent, which draws the title from x = 36 with
    // width minus 46. The title is measured in DemiBold, the heavier of the two title weights.
    return {static_cast<int>(10 + 18 + 8 + metrics.horizontalAdvance(text()) + 10), studio::tabButtonHeight};
}

void StudioTabButton::setSelectedTab(bool selected) {
    // An unchanged selection skips the repaint.
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

void StudioTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    // A selected tab gets the stronger surface. An unselected tab under the pointer gets the faint
    // one, and otherwise no plate is drawn.
    if (selected_) {
        QPainterPath path;
        path.addRoundedRect(area, 8, 8);
        painter.fillPath(path, toQColor(KelGlassTokens::surface3));
    } else if (underMouse()) {
        QPainterPath path;
        path.addRoundedRect(area, 8, 8);
        painter.fillPath(path, toQColor(KelGlassTokens::surface1));
    }
    painter.setFont(kel::qt::kelSystemFont(14, QFont::Normal, this));
    painter.setPen(selected_ ? accent() : toQColor(KelGlassTokens::textSecondary));
    painter.drawText(QRectF(10, 0, 18, area.height()), Qt::AlignCenter, icon_);
    painter.setFont(kel::qt::kelSystemFont(13, selected_ ? QFont::DemiBold : QFont::Medium, this));
    painter.setPen(toQColor(KelGlassTokens::textPrimary));
    painter.drawText(QRectF(36, 0, area.width() - 46, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
}

StudioPresetCardButton::StudioPresetCardButton(const StudioPresetCard& card, QWidget* parent)
    : QAbstractButton(parent), icon_(qs(card.control.icon)), badge_(qs(card.shortcutBadge)) {
    setText(qs(card.control.label));
    setObjectName(qs(card.control.id));
    setToolTip(text());
    setCursor(Qt::PointingHandCursor);
    // With WA_Hover, entering and leaving the card cause repaints, so the underMouse colour in
    // paintEvent follows the pointer.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(cardHeight);
    if (card.control.action)
        connect(this, &QAbstractButton::clicked, this, [action = card.control.action] { action(); });
}

QSize StudioPresetCardButton::sizeHint() const {
    return {175, cardHeight};
}
QSize StudioPresetCardButton::minimumSizeHint() const {
    return {175, cardHeight};
}

void StudioPresetCardButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres, so its outer half is not
    // clipped at the widget edge.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath plate;
    plate.addRoundedRect(area, 12, 12);
    // The plate is surface3 while pressed, surface2 while the pointer is over it, and surface1
    // otherwise.
    painter.fillPath(
        plate, toQColor(isDown() ? KelGlassTokens::surface3
                                 : (underMouse() ? KelGlassTokens::surface2 : KelGlassTokens::surface1)));
    painter.setPen(QPen(toQColor(KelGlassTokens::borderSubtle), 1));
    painter.drawPath(plate);

    const QRectF inner = area.adjusted(14, 12, -14, -12);
    painter.setFont(kel::qt::kelSystemFont(20, QFont::Normal, this));
    painter.setPen(accent());
    painter.drawText(QRectF(inner.left(), inner.top(), 30, 26), Qt::AlignLeft | Qt::AlignVCenter, icon_);

    QFont badgeFont = kel::qt::kelSystemFont(11, QFont::Bold, this);
    // The badge font is set to a monospaced family, so shortcut tags keep even letter widths.
    badgeFont.setFamily("DejaVu Sans Mono");
    painter.setFont(badgeFont);
    const QFontMetricsF metrics(badgeFont);
    // The badge is the text width plus 7 pixels on each side, is aligned to the inner right edge,
    // and is the font height plus 6 pixels tall.
    const double badgeWidth = metrics.horizontalAdvance(badge_) + 14;
    const QRectF badge(inner.right() - badgeWidth, inner.top() + 2, badgeWidth, metrics.height() + 6);
    QPainterPath tag;
    tag.addRoundedRect(badge, 6, 6);
    painter.fillPath(tag, toQColor(KelGlassTokens::surface2));
    painter.setPen(toQColor(KelGlassTokens::textSecondary));
    painter.drawText(badge, Qt::AlignCenter, badge_);

    painter.setFont(kel::qt::kelSystemFont(14, QFont::DemiBold, this));
    painter.setPen(toQColor(KelGlassTokens::textPrimary));
    // The title takes the bottom 22 pixels of the inner area, below the icon row.
    painter.drawText(QRectF(inner.left(), inner.bottom() - 22, inner.width(), 22),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

QScrollArea* studioScrollArea(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    // A parent named "snapLayoutsTab" gives "snapLayoutsTabScroll"; without a parent the area
    // keeps no name.
    if (parent) area->setObjectName(parent->objectName() + "Scroll");
    // A resizable widget follows the viewport width, and the horizontal bar is always off. Content
    // therefore reflows when narrowed, as the preset grid does, instead of scrolling sideways.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet("QScrollArea { background: transparent; border: none; }");
    area->viewport()->setStyleSheet("background: transparent;");
    area->verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.16); border-radius: 3px; "
        "min-height: 30px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
    // Background filling is turned off on both the viewport and the content, so whatever lies
    // behind the area shows through.
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    area->setWidget(content);
    return area;
}

void StudioDeferredRefresh::schedule() {
    // A request made while one is queued is dropped, so many requests before the next turn give
    // one refresh.
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        owner_,
        [this] {
            // pending_ is cleared before refresh_ runs, so a refresh that asks again queues a new
            // call. With owner_ as the context, the queued call is dropped if the owner is
            // destroyed first.
            pending_ = false;
            refresh_();
        },
        Qt::QueuedConnection);
}

QWidget* studioDivider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QWidget(parent);
    // Without WA_StyledBackground, a plain QWidget does not paint the style sheet's background,
    // and the line would be invisible.
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet("background: rgba(255, 255, 255, 0.14);");
    // Only the thickness is fixed; the layout sets the length.
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

} // namespace tilary::qt
