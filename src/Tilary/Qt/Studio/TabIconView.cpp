/*
 * Draws small line icons from symbol names, either inside its own fixed-size square widget or onto
 * any painter rectangle through the static paint. paint first looks the name up in a table of fill
 * fractions; a match fills that share of a landscape screen outline. Otherwise a chain of name
 * comparisons picks a hand-drawn pictogram, and any other name falls back to a window with a title
 * bar. Pen width, box and screen are all derived from the shorter side of the rectangle, so icons
 * scale with their size.
 */
#include "Tilary/Qt/Studio/TabIconView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>

namespace tilary::qt {

namespace {

// Parts of a screen outline (fractions of its width and height) that a layout symbol fills.
struct Fill {
    // Compared against the requested name for an exact match.
    std::string_view symbol;
    // Fractions of the screen rectangle, turned into pixels by part().
    std::array<double, 4> part; // x, y, width, height
};
// Searched front to back, so the first entry with a given name wins. "square.grid.2x2.fill" fills
// only the top-left quarter.
constexpr std::array<Fill, 11> screenFills{{
    {"rectangle.lefthalf.filled", {0, 0, 0.5, 1}},
    {"rectangle.righthalf.filled", {0.5, 0, 0.5, 1}},
    {"rectangle.tophalf.filled", {0, 0, 1, 0.5}},
    {"rectangle.bottomhalf.filled", {0, 0.5, 1, 0.5}},
    {"rectangle.leadingthird.inset.filled", {0.06, 0.1, 0.3, 0.8}},
    {"rectangle.center.inset.filled", {0.35, 0.1, 0.3, 0.8}},
    {"rectangle.trailingthird.inset.filled", {0.64, 0.1, 0.3, 0.8}},
    {"sidebar.left", {0, 0, 0.66, 1}},
    {"sidebar.right", {0.34, 0, 0.66, 1}},
    {"rectangle.inset.filled", {0.1, 0.12, 0.8, 0.76}},
    {"square.grid.2x2.fill", {0, 0, 0.5, 0.5}},
}};

// The corner radius is a fixed 2.5 pixels at every icon size. The current brush is used, so a
// caller that has set a brush gets a filled outline.
void screenOutline(QPainter& p, const QRectF& r) {
    p.drawRoundedRect(r, 2.5, 2.5);
}

// Maps fractions onto r. For example, r = (0, 0, 20, 14) with {0.5, 0, 0.5, 1} gives x 10, y 0,
// width 10, height 14.
QRectF part(const QRectF& r, const std::array<double, 4>& f) {
    return {r.x() + f[0] * r.width(), r.y() + f[1] * r.height(), f[2] * r.width(), f[3] * r.height()};
}

// The screen takes the top 72% of r. A stand runs from the screen's bottom to one pixel above r's
// bottom, and a foot spans 44% of r's width.
void monitor(QPainter& p, const QRectF& r) {
    const QRectF screen(r.x(), r.y(), r.width(), r.height() * 0.72);
    screenOutline(p, screen);
    p.drawLine(QPointF(r.center().x(), screen.bottom()), QPointF(r.center().x(), r.bottom() - 1));
    p.drawLine(QPointF(r.center().x() - r.width() * 0.22, r.bottom() - 0.5),
               QPointF(r.center().x() + r.width() * 0.22, r.bottom() - 0.5));
}

} // namespace

TabIconView::TabIconView(std::string symbolName, QColor color, int size, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbolName)), color_(color) {
    setFixedSize(size, size);
    // Mouse events pass through the icon to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TabIconView::setSymbol(std::string symbolName) {
    // Skips the repaint when the name is unchanged.
    if (symbolName == symbol_) return;
    symbol_ = std::move(symbolName);
    update();
}

void TabIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), symbol_, color_);
}

void TabIconView::paint(QPainter& p, const QRectF& rect, std::string_view symbol, const QColor& color) {
    // save and restore keep the pen, brush and antialiasing from leaking into the caller's
    // painter; both button classes pass their own painters here.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(rect.width(), rect.height());
    // The pen scales with the side but never drops below 1.2. A 26-pixel side gives about 1.86,
    // while a 16-pixel side gives 1.14, which is raised to 1.2.
    const double pen = std::max(1.2, side / 14);
    p.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QColor faint = color;
    // The fill uses 90% of the colour's alpha.
    faint.setAlphaF(color.alphaF() * 0.9);
    // A landscape screen inside the square.
    const QRectF box = QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side)
                           .adjusted(pen, pen, -pen, -pen);
    // The screen is 72% of the box's height and starts 14% down, which leaves equal 14% margins
    // above and below.
    const QRectF screen(box.x(), box.y() + box.height() * 0.14, box.width(), box.height() * 0.72);

    // Linear search by exact name.
    const auto fill = std::find_if(screenFills.begin(), screenFills.end(),
                                   [&](const Fill& f) { return f.symbol == symbol; });
    if (fill != screenFills.end()) {
        // The fill is drawn before the outline, so the stroke sits on top of the fill's edge.
        p.fillRect(part(screen, fill->part), faint);
        screenOutline(p, screen);
    } else if (symbol == "rectangle.split.2x2" || symbol == "square.grid.2x2") {
        screenOutline(p, screen);
        p.drawLine(QPointF(screen.center().x(), screen.top()), QPointF(screen.center().x(), screen.bottom()));
        p.drawLine(QPointF(screen.left(), screen.center().y()), QPointF(screen.right(), screen.center().y()));
    } else if (symbol == "rectangle.split.3x1") {
        screenOutline(p, screen);
        for (double f : {1.0 / 3, 2.0 / 3})
            p.drawLine(QPointF(screen.left() + f * screen.width(), screen.top()),
                       QPointF(screen.left() + f * screen.width(), screen.bottom()));
    } else if (symbol == "square.on.square" || symbol == "macwindow.on.rectangle" ||
               symbol == "sparkles.rectangle.stack") {
        const QRectF back(box.x() + box.width() * 0.28, box.y() + box.height() * 0.1, box.width() * 0.72,
                          box.height() * 0.6);
        const QRectF front(box.x(), box.y() + box.height() * 0.32, box.width() * 0.72, box.height() * 0.6);
        screenOutline(p, back);
        // The darker opaque brush fills the front rectangle, hiding the part of the back outline
        // it overlaps. QColor::darker(260) divides the brightness by 2.6.
        p.setBrush(color.darker(260));
        screenOutline(p, front);
    } else if (symbol == "display" || symbol == "display.2" ||
               symbol == "display.trianglebadge.exclamationmark") {
        // Two monitors, offset diagonally. The lower-left one is drawn second with a filled brush
        // so it covers the first where they overlap.
        if (symbol == "display.2") {
            monitor(p, QRectF(box.x() + box.width() * 0.3, box.y(), box.width() * 0.7, box.height() * 0.62));
            p.setBrush(color.darker(260));
            monitor(p,
                    QRectF(box.x(), box.y() + box.height() * 0.36, box.width() * 0.7, box.height() * 0.62));
        } else {
            monitor(p, QRectF(box.x(), box.y() + box.height() * 0.1, box.width(), box.height() * 0.8));
            // For the badge variant, only an exclamation stroke and dot are drawn over the
            // monitor, without a triangle.
            if (symbol != "display") {
                p.drawLine(QPointF(box.center().x(), box.y() + box.height() * 0.28),
                           QPointF(box.center().x(), box.y() + box.height() * 0.5));
                p.drawPoint(QPointF(box.center().x(), box.y() + box.height() * 0.6));
            }
        }
    } else if (symbol == "trash") {
        // Trash: a lid line, a short handle line above it, and an open, tapering can outline
        // below.
        const double w = box.width();
        p.drawLine(QPointF(box.x() + w * 0.12, box.y() + box.height() * 0.22),
                   QPointF(box.right() - w * 0.12, box.y() + box.height() * 0.22));
        p.drawLine(QPointF(box.center().x() - w * 0.12, box.y() + box.height() * 0.1),
                   QPointF(box.center().x() + w * 0.12, box.y() + box.height() * 0.1));
        QPainterPath can;
        can.moveTo(box.x() + w * 0.22, box.y() + box.height() * 0.3);
        can.lineTo(box.x() + w * 0.3, box.bottom() - box.height() * 0.04);
        can.lineTo(box.right() - w * 0.3, box.bottom() - box.height() * 0.04);
        can.lineTo(box.right() - w * 0.22, box.y() + box.height() * 0.3);
        p.drawPath(can);
    } else if (symbol == "dial.high.fill") {
        // A circle inset 8% on each side, with a needle from the centre toward the upper right.
        p.drawEllipse(
            box.adjusted(box.width() * 0.08, box.height() * 0.08, -box.width() * 0.08, -box.height() * 0.08));
        p.drawLine(box.center(),
                   QPointF(box.center().x() + box.width() * 0.22, box.y() + box.height() * 0.25));
    } else if (symbol == "arrow.up.left.and.arrow.down.right") {
        // A diagonal from near the top-left to near the bottom-right, with two short hooks at each
        // end forming the arrowheads.
        const QPointF a(box.x() + box.width() * 0.15, box.y() + box.height() * 0.15);
        const QPointF b(box.right() - box.width() * 0.15, box.bottom() - box.height() * 0.15);
        p.drawLine(a, b);
        const double h = box.width() * 0.25;
        p.drawLine(a, a + QPointF(h, 0));
        p.drawLine(a, a + QPointF(0, h));
        p.drawLine(b, b - QPointF(h, 0));
        p.drawLine(b, b - QPointF(0, h));
    } else if (symbol == "rectangle.split.2x2.fill") {
        screenOutline(p, screen);
        // Fills the left half and draws a divider only across the right half, splitting it into
        // two quarters.
        p.fillRect(part(screen, {0, 0, 0.5, 1}), faint);
        p.drawLine(QPointF(screen.center().x(), screen.center().y()),
                   QPointF(screen.right(), screen.center().y()));
    } else {
        // "macwindow" and anything unknown: a window with its title bar.
        screenOutline(p, screen);
        // The title bar line sits 24% of the way down the screen.
        p.drawLine(QPointF(screen.left(), screen.top() + screen.height() * 0.24),
                   QPointF(screen.right(), screen.top() + screen.height() * 0.24));
    }
    p.restore();
}

} // namespace tilary::qt
