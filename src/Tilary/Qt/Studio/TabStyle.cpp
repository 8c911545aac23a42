/*
 * Builds the shared look of the studio tabs from the KelKit glass tokens and the deepAbyss
 * palette. color and accent turn kit colours into QColor. styleSheet assembles one Qt style sheet
 * whose QLabel rules key on a tabRole dynamic property, and label sets that property from a Role
 * so the sheet picks up each label's role. scrollArea, pageColumn and divider build the recurring
 * containers, and discard takes a widget out at once while deferring its deletion.
 */
#include "Tilary/Qt/Studio/TabStyle.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Glass/KelProductPalette.h"
#include "KelKit/Qt/KelQtConversions.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tilary::qt {

namespace {

QString rgba(const kel::KelColor& c) {
    // Formats a CSS rgba() value with the red, green, blue and alpha members inserted in that
    // order.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red).arg(c.green).arg(c.blue).arg(c.alpha);
}

// These strings must match the [tabRole="…"] selectors in styleSheet. "body" has no rule of its
// own, so body labels get the plain QLabel style. The value after the switch covers out-of-range
// enum values.
const char* roleName(TabStyle::Role role) {
    switch (role) {
    case TabStyle::Role::body:
        return "body";
    case TabStyle::Role::strong:
        return "strong";
    case TabStyle::Role::headline:
        return "headline";
    case TabStyle::Role::caption:
        return "caption";
    case TabStyle::Role::muted:
        return "muted";
    case TabStyle::Role::mono:
        return "mono";
    case TabStyle::Role::capsule:
        return "capsule";
    case TabStyle::Role::note:
        return "note";
    }
    return "body";
}

} // namespace

QColor TabStyle::color(const kel::KelColor& c) {
    return kel::qt::toQColor(c);
}

QColor TabStyle::accent() {
    return color(kel::KelProductPalette(kel::KelProductPalette::deepAbyss).accentColor());
}

QString TabStyle::styleSheet() {
    using T = kel::KelGlassTokens;
    const kel::KelColor accentColor = kel::KelProductPalette(kel::KelProductPalette::deepAbyss).accentColor();
    // The second ground stop becomes the background of the combo-box popup list (%9).
    const kel::KelColor ground = kel::KelProductPalette(kel::KelProductPalette::deepAbyss).groundStops()[1];
    // Placeholders: %1 textPrimary, %2 textSecondary, %3 textMuted, %4 accent, %5 accent at 20%
    // alpha, %6 warning, %7 surface2, %8 borderSubtle, %9 ground, %10 surface3. The multi-argument
    // arg() fills %1 through %9, and the chained arg() then fills %10.
    return QStringLiteral(
               "QScrollArea, QScrollArea > QWidget > QWidget#tabContent { background: transparent; border: "
               "none; }"
               "QLabel { color: %1; font-size: 13px; background: transparent; }"
               "QLabel[tabRole=\"strong\"] { font-weight: 600; }"
               "QLabel[tabRole=\"headline\"] { font-size: 15px; font-weight: 700; }"
               "QLabel[tabRole=\"caption\"] { color: %2; font-size: 12px; }"
               "QLabel[tabRole=\"muted\"] { color: %3; font-size: 11px; }"
               "QLabel[tabRole=\"mono\"] { font-family: monospace; font-size: 12px; }"
               "QLabel[tabRole=\"note\"] { color: %6; font-size: 12px; }"
               "QLabel[tabRole=\"capsule\"] { color: %4; background: %5; border-radius: 8px;"
               " padding: 2px 9px; font-size: 11px; font-weight: 700; }"
               "QComboBox, QLineEdit { color: %1; background: %7; border: 1px solid %8; border-radius: 8px;"
               " padding: 5px 10px; font-size: 12px; selection-background-color: %5; }"
               "QComboBox:disabled, QLineEdit:disabled { color: %3; }"
               "QComboBox:focus, QLineEdit:focus { border: 1px solid %4; }"
               "QComboBox::drop-down { border: none; width: 18px; }"
               "QComboBox QAbstractItemView { color: %1; background: %9; border: 1px solid %8;"
               " selection-background-color: %5; outline: none; }"
               "QSlider::groove:horizontal { height: 4px; background: %10; border-radius: 2px; }"
               "QSlider::sub-page:horizontal { height: 4px; background: %4; border-radius: 2px; }"
               "QSlider::handle:horizontal { background: %1; width: 16px; height: 16px; margin: -6px 0;"
               " border-radius: 8px; }"
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
               "QScrollBar::handle:vertical { background: %10; border-radius: 3px; min-height: 24px; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
        .arg(rgba(T::textPrimary), rgba(T::textSecondary), rgba(T::textMuted), rgba(accentColor),
             rgba(accentColor.withAlpha(0.20)), rgba(T::warning), rgba(T::surface2), rgba(T::borderSubtle),
             rgba(ground))
        .arg(rgba(T::surface3));
}

QLabel* TabStyle::label(const std::string& s, Role role, QWidget* parent) {
    auto* l = new QLabel(text(s), parent);
    // The property is set at creation, before the label is first polished, so the role selectors
    // apply without a repolish.
    l->setProperty("tabRole", roleName(role));
    // Plain text keeps markup-like characters in the string from being read as rich text.
    l->setTextFormat(Qt::PlainText);
    // Only caption, note and headline labels wrap. Every other role stays on one line.
    if (role == Role::caption || role == Role::note || role == Role::headline) l->setWordWrap(true);
    return l;
}

QScrollArea* TabStyle::scrollArea(QWidget* content, QWidget* host) {
    auto* scroll = new QScrollArea(host);
    scroll->setObjectName("tabScrollArea");
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget follows the viewport's width. Together with the horizontal bar being off,
    // content is never wider than the viewport and only scrolls vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This name matches the QWidget#tabContent selector in styleSheet, which makes the content
    // background transparent.
    content->setObjectName("tabContent");
    scroll->setWidget(content);
    // Turning off background autofill on both the viewport and the content lets whatever is behind
    // the scroll area show through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The new layout is installed on host, so host must not already have one.
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return scroll;
}

QVBoxLayout* TabStyle::pageColumn(QWidget* content) {
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(16);
    // The scroll area sizes the content from its minimum: make that the cards' full height.
    column->setSizeConstraint(QLayout::SetMinimumSize);
    return column;
}

QWidget* TabStyle::divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(false);
    // The colour is set through a per-widget style sheet.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(rgba(kel::KelGlassTokens::borderSubtle)));
    return line;
}

void TabStyle::discard(QWidget* widget) {
    // A null widget is ignored.
    if (!widget) return;
    widget->hide();
    // Removing the parent takes the widget out of its tab at once. deleteLater then frees it when
    // control returns to the event loop.
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace tilary::qt
