#pragma once
// The product's symbol names (the names its records and panels use for icons) drawn on this
// desktop: one table maps each to an icon of the freedesktop theme where one fits, else to a
// picture drawn here. Icons are tinted to the colour asked for, since the theme's symbolic icons
// are dark and every panel here is dark glass.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <span>
#include <string_view>

class QPainter;

namespace tilary::qt {

struct TilaSymbol {
    std::string_view symbol;
    // The freedesktop theme icon; empty: always drawn here.
    std::string_view themeName;
};

// Every symbol the product names, with its theme icon.
std::span<const TilaSymbol> tilaSymbolTable();

// Draws the symbol into `box` in `color`: the theme icon when the theme has it, else our picture
// (an unknown symbol gets a plain window outline).
void paintTilaSymbol(QPainter& painter, const QRectF& box, std::string_view symbol, const QColor& color);
// The same as an icon of `size` logical pixels, for buttons.
QIcon tilaSymbolIcon(std::string_view symbol, const QColor& color, int size = 16);

// An application's icon from a theme name or an absolute file path; null when neither gives one.
QIcon applicationIcon(std::string_view iconNameOrPath);

} // namespace tilary::qt
