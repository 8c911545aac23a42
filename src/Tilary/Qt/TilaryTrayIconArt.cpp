/*
 * Draws the icon as four rounded tiles in a two-by-two grid on a transparent square. Every
 * dimension is scaled from the side length, and several sizes go into one QIcon.
 */
#include "Tilary/Qt/TilaryTrayIconArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace tilary::qt {

QImage drawTilaryGridIcon(int size) {
    // Sizes below 8 are raised to 8, so a zero or negative size still yields an image.
    size = std::max(size, 8);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const double s = size;
    const double margin = s * 0.08;
    const double gap = std::max(1.0, s * 0.08);
    // For example, size 32 gives margin and gap of 2.56 each, so each tile is (32 - 5.12 - 2.56) /
    // 2 = 12.16 pixels wide.
    const double tile = (s - 2 * margin - gap) / 2;
    const double radius = std::max(1.0, s * 0.08);
    // Light tiles with a dark rim read on both light and dark panels.
    const QColor fill(236, 240, 245);
    const QColor rim(30, 36, 48, 200);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            const QRectF r(margin + col * (tile + gap), margin + row * (tile + gap), tile, tile);
            QPainterPath path;
            path.addRoundedRect(r, radius, radius);
            p.fillPath(path, fill);
            p.setPen(QPen(rim, std::max(1.0, s / 32)));
            p.drawPath(path);
        }
    }
    return image;
}

QIcon tilaryTrayIcon() {
    QIcon icon;
    // Each size is drawn on its own instead of scaling one picture.
    for (int size : {16, 22, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(drawTilaryGridIcon(size)));
    return icon;
}

} // namespace tilary::qt
