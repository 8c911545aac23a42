/*
 * Draws the product's named symbols in a requested colour. paintTilaSymbol looks the name up in
 * one fixed table. When the entry carries a freedesktop theme name and the current theme yields
 * that icon, the icon is rendered and recoloured; otherwise drawn() builds the picture from lines
 * and rectangles scaled to the box. tilaSymbolIcon wraps the same drawing in a QIcon at double
 * resolution, and applicationIcon separately resolves an application's icon from a theme name or
 * an absolute path.
 */
#include "Tilary/Qt/Overlays/TilaSymbolIcons.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>

namespace tilary::qt {

namespace {

// Each entry pairs a symbol with a theme icon name, and an empty theme name sends that symbol
// straight to drawn(). tilaSymbolTable returns a view of this same array.
constexpr std::array<TilaSymbol, 33> kSymbols{{
    {"magnifyingglass", "edit-find-symbolic"},
    {"xmark", "window-close-symbolic"},
    {"arrow.up.left.and.arrow.down.right", "view-fullscreen-symbolic"},
    {"display", "video-display-symbolic"},
    {"display.2", "video-joined-displays-symbolic"},
    {"macwindow", "focus-windows-symbolic"},
    {"rectangle.lefthalf.filled", ""},
    {"rectangle.righthalf.filled", ""},
    {"rectangle.tophalf.filled", ""},
    {"rectangle.bottomhalf.filled", ""},
    {"rectangle.leadingthird.inset.filled", ""},
    {"rectangle.center.inset.filled", ""},
    {"rectangle.trailingthird.inset.filled", ""},
    {"rectangle.inset.filled", ""},
    {"sidebar.left", ""},
    {"sidebar.right", ""},
    {"square.grid.2x2.fill", ""},
    {"square.grid.2x2", ""},
    {"rectangle.split.2x2", ""},
    {"rectangle.split.2x2.fill", ""},
    {"rectangle.split.3x1", ""},
    {"square.on.square", ""},
    {"arrow.left.arrow.right", ""},
    {"arrow.up.arrow.down", ""},
    {"return", ""},
    {"escape", ""},
    {"dial.high.fill", ""},
    {"sparkles.rectangle.stack", ""},
    {"rectangle.stack", ""},
    {"arrow.uturn.backward", "edit-undo-symbolic"},
    {"pin", ""},
    {"eye.slash", ""},
    {"gearshape", "preferences-system-symbolic"},
}};

// A linear scan by exact name. An unknown symbol yields an empty view, which paintThemeIcon treats
// as having no theme icon.
std::string_view themeNameOf(std::string_view symbol) {
    for (const auto& s : kSymbols)
        if (s.symbol == symbol) return s.themeName;
    return {};
}

// The theme icon tinted: its alpha kept, its colour replaced.
bool paintThemeIcon(QPainter& painter, const QRectF& box, std::string_view themeName, const QColor& color) {
    // Returns false on any miss (no theme name, an icon the theme lacks, an empty pixmap) so that
    // the caller falls back to drawn().
    if (themeName.empty()) return false;
    const QIcon icon = QIcon::fromTheme(QString::fromUtf8(themeName.data(), qsizetype(themeName.size())));
    if (icon.isNull()) return false;
    // The square's side comes from the box's shorter edge, rounded up and at least 1: a 20 x 13.5
    // box gives 14.
    const int side = std::max(1, int(std::ceil(std::min(box.width(), box.height()))));
    // The pixmap is requested at the device's pixel ratio so it stays sharp on scaled screens.
    // With no device the ratio is taken as 1.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPixmap pm = icon.pixmap(QSize(side, side), dpr);
    if (pm.isNull()) return false;
    {
        // SourceIn keeps each pixel's alpha and replaces its colour with `color`. The inner scope
        // ends this painter before the pixmap is drawn.
        QPainter tint(&pm);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pm.rect(), color);
    }
    // Centred on the box. Because side was rounded up, the icon can overhang a fractional box by
    // up to half a pixel on each side.
    const QRectF target(box.center().x() - side / 2.0, box.center().y() - side / 2.0, side, side);
    painter.drawPixmap(target, pm, QRectF(pm.rect()));
    return true;
}

// The fallback pictures, all sized from u, the shorter side of b, inside a centred u x u square. A
// 14-pixel box gives a pen of about 1.17 (u/12, never below 1).
void drawn(QPainter& p, const QRectF& b, std::string_view s, const QColor& c) {
    const double u = std::min(b.width(), b.height());
    const QRectF box(b.center().x() - u / 2, b.center().y() - u / 2, u, u);
    const double lw = std::max(1.0, u / 12);
    QPen pen(c, lw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A screen outline, slightly wider than tall, used by the layout pictures.
    const QRectF screen = box.adjusted(u * 0.06, u * 0.18, -u * 0.06, -u * 0.18);
    const double r = u * 0.1;
    // Fills a part of the screen outline given as fractions 0..1 of its width and height. The part
    // is shrunk by one pen width so the fill stays clear of the outline stroke; with u at 14 the
    // screen is 12.32 x 8.96.
    auto fillPart = [&](double x0, double y0, double x1, double y1) {
        const QRectF part(screen.x() + screen.width() * x0, screen.y() + screen.height() * y0,
                          screen.width() * (x1 - x0), screen.height() * (y1 - y0));
        p.fillRect(part.adjusted(lw, lw, -lw, -lw), c);
    };
    // Draws a line with a two-stroke head at `to`. Each stroke runs back 0.18u along the line and
    // 0.7 of that sideways. A zero-length arrow draws only the line, which avoids dividing by
    // zero.
    auto arrow = [&](QPointF from, QPointF to) {
        p.drawLine(from, to);
        const QPointF d = to - from;
        const double len = std::hypot(d.x(), d.y());
        if (len <= 0) return;
        const QPointF n = d / len;
        const QPointF side(-n.y(), n.x());
        const double h = u * 0.18;
        p.drawLine(to, to - n * h + side * h * 0.7);
        p.drawLine(to, to - n * h - side * h * 0.7);
    };
    const QPointF m = box.center();
    // Layout pictures first fill their region. The outline and any divider lines are added by the
    // prefix check below.
    if (s == "rectangle.lefthalf.filled")
        fillPart(0, 0, 0.5, 1);
    else if (s == "rectangle.righthalf.filled")
        fillPart(0.5, 0, 1, 1);
    else if (s == "rectangle.tophalf.filled")
        fillPart(0, 0, 1, 0.5);
    else if (s == "rectangle.bottomhalf.filled")
        fillPart(0, 0.5, 1, 1);
    else if (s == "rectangle.leadingthird.inset.filled")
        fillPart(0.04, 0.08, 0.36, 0.92);
    else if (s == "rectangle.center.inset.filled")
        fillPart(0.34, 0.08, 0.66, 0.92);
    else if (s == "rectangle.trailingthird.inset.filled")
        fillPart(0.64, 0.08, 0.96, 0.92);
    else if (s == "rectangle.inset.filled")
        fillPart(0.1, 0.12, 0.9, 0.88);
    else if (s == "sidebar.left")
        fillPart(0, 0, 0.66, 1);
    else if (s == "sidebar.right")
        fillPart(0.66, 0, 1, 1);
    else if (s == "square.grid.2x2.fill" || s == "rectangle.split.2x2.fill") {
        // Four quadrant fills, run in order by the comma operator.
        fillPart(0, 0, 0.5, 0.5), fillPart(0.5, 0, 1, 0.5), fillPart(0, 0.5, 0.5, 1),
            fillPart(0.5, 0.5, 1, 1);
    }
    // Every name with one of these prefixes ends here with the rounded screen outline, whether or
    // not a fill branch above matched.
    if (s.starts_with("rectangle.") || s.starts_with("sidebar.") || s.starts_with("square.grid")) {
        p.drawRoundedRect(screen, r, r);
        if (s == "rectangle.split.2x2" || s == "square.grid.2x2") {
            p.drawLine(QPointF(m.x(), screen.top()), QPointF(m.x(), screen.bottom()));
            p.drawLine(QPointF(screen.left(), m.y()), QPointF(screen.right(), m.y()));
        } else if (s == "rectangle.split.3x1") {
            for (double f : {1.0 / 3, 2.0 / 3})
                p.drawLine(QPointF(screen.left() + screen.width() * f, screen.top()),
                           QPointF(screen.left() + screen.width() * f, screen.bottom()));
        }
        return;
    }
    // Two overlapping squares offset by 0.25u down and right. The back one is outlined and the
    // front one is filled with the pen colour.
    if (s == "square.on.square" || s == "rectangle.stack" || s == "sparkles.rectangle.stack") {
        const QRectF back(box.x() + u * 0.1, box.y() + u * 0.1, u * 0.55, u * 0.55);
        p.drawRoundedRect(back, r, r);
        p.setBrush(c);
        p.drawRoundedRect(back.translated(u * 0.25, u * 0.25), r, r);
        return;
    }
    // Two horizontal arrows 0.3u apart, pointing opposite ways.
    if (s == "arrow.left.arrow.right") {
        arrow({box.left() + u * 0.15, m.y() - u * 0.15}, {box.right() - u * 0.15, m.y() - u * 0.15});
        arrow({box.right() - u * 0.15, m.y() + u * 0.15}, {box.left() + u * 0.15, m.y() + u * 0.15});
        return;
    }
    if (s == "arrow.up.arrow.down") {
        arrow({m.x() - u * 0.15, box.bottom() - u * 0.15}, {m.x() - u * 0.15, box.top() + u * 0.15});
        arrow({m.x() + u * 0.15, box.top() + u * 0.15}, {m.x() + u * 0.15, box.bottom() - u * 0.15});
        return;
    }
    if (s == "arrow.up.left.and.arrow.down.right") {
        arrow(m, {box.left() + u * 0.15, box.top() + u * 0.15});
        arrow(m, {box.right() - u * 0.15, box.bottom() - u * 0.15});
        return;
    }
    // A line down the right side that turns left across the box, ending in an arrow head at the
    // left.
    if (s == "return") {
        QPainterPath path;
        path.moveTo(box.right() - u * 0.15, box.top() + u * 0.2);
        path.lineTo(box.right() - u * 0.15, m.y() + u * 0.1);
        path.lineTo(box.left() + u * 0.2, m.y() + u * 0.1);
        p.drawPath(path);
        arrow({m.x(), m.y() + u * 0.1}, {box.left() + u * 0.15, m.y() + u * 0.1});
        return;
    }
    if (s == "escape") {
        p.drawEllipse(box.adjusted(u * 0.12, u * 0.12, -u * 0.12, -u * 0.12));
        arrow({m.x() + u * 0.12, m.y() + u * 0.12}, {m.x() - u * 0.15, m.y() - u * 0.15});
        return;
    }
    if (s == "xmark") {
        p.drawLine(box.topLeft() + QPointF(u * 0.25, u * 0.25),
                   box.bottomRight() - QPointF(u * 0.25, u * 0.25));
        p.drawLine(box.topRight() + QPointF(-u * 0.25, u * 0.25),
                   box.bottomLeft() + QPointF(u * 0.25, -u * 0.25));
        return;
    }
    if (s == "magnifyingglass") {
        const QRectF lens(box.x() + u * 0.15, box.y() + u * 0.15, u * 0.5, u * 0.5);
        p.drawEllipse(lens);
        p.drawLine(lens.center() + QPointF(u * 0.18, u * 0.18),
                   box.bottomRight() - QPointF(u * 0.15, u * 0.15));
        return;
    }
    if (s == "dial.high.fill") {
        p.drawEllipse(box.adjusted(u * 0.1, u * 0.1, -u * 0.1, -u * 0.1));
        p.setBrush(c);
        p.drawEllipse(m, u * 0.12, u * 0.12);
        p.drawLine(m, m + QPointF(u * 0.22, -u * 0.22));
        return;
    }
    // Both display names draw the same single monitor on a stand.
    if (s == "display" || s == "display.2") {
        const QRectF scr(box.x() + u * 0.1, box.y() + u * 0.15, u * 0.8, u * 0.5);
        p.drawRoundedRect(scr, r, r);
        p.drawLine(QPointF(m.x(), scr.bottom()), QPointF(m.x(), scr.bottom() + u * 0.15));
        p.drawLine(QPointF(m.x() - u * 0.2, scr.bottom() + u * 0.15),
                   QPointF(m.x() + u * 0.2, scr.bottom() + u * 0.15));
        return;
    }
    // "macwindow" and anything unknown: a window with a title bar.
    const QRectF win = box.adjusted(u * 0.1, u * 0.15, -u * 0.1, -u * 0.15);
    p.drawRoundedRect(win, r, r);
    p.drawLine(QPointF(win.left(), win.top() + u * 0.18), QPointF(win.right(), win.top() + u * 0.18));
}

} // namespace

std::span<const TilaSymbol> tilaSymbolTable() {
    return kSymbols;
}

void paintTilaSymbol(QPainter& painter, const QRectF& box, std::string_view symbol, const QColor& color) {
    // Saving and restoring keeps the antialiasing hint, pen and brush set here and in drawn() away
    // from the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!paintThemeIcon(painter, box, themeNameOf(symbol), color)) drawn(painter, box, symbol, color);
    painter.restore();
}

QIcon tilaSymbolIcon(std::string_view symbol, const QColor& color, int size) {
    // The backing pixmap is twice the size with a device pixel ratio of 2, so its logical size is
    // `size` and it stays sharp on doubled screens. A size of 16 gives 32 x 32 pixels.
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the pixmap goes into the icon.
        QPainter p(&pm);
        paintTilaSymbol(p, QRectF(0, 0, size, size), symbol, color);
    }
    return QIcon(pm);
}

QIcon applicationIcon(std::string_view iconNameOrPath) {
    if (iconNameOrPath.empty()) return {};
    const QString name = QString::fromUtf8(iconNameOrPath.data(), qsizetype(iconNameOrPath.size()));
    // A leading slash marks an absolute file path. Anything else is looked up as a theme name.
    if (name.startsWith('/')) {
        if (!QFileInfo::exists(name)) return {};
        QIcon icon(name);
        // The file's icon is kept only when it lists sizes or can render a 24-pixel pixmap;
        // otherwise a null icon is returned.
        return icon.availableSizes().isEmpty() && icon.pixmap(24).isNull() ? QIcon() : icon;
    }
    return QIcon::fromTheme(name);
}

} // namespace tilary::qt
