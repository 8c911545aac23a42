#pragma once
// Helpers of the kit's widget tests: rendering a paint function into an image and reading it back.

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace kel::qt::test {

// An image of `size` that starts fully transparent, painted by `paint`.
inline QImage render(QSize size, const std::function<void(QPainter&, const QRectF&)>& paint) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

// Whether two colours' components (and alpha) differ by at most `tolerance` each.
inline bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Delivers posted events (deferred deletes included) and window-system events.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Delivers events until `done` holds, at most `rounds` times; returns done().
inline bool settleUntil(const std::function<bool()>& done, int rounds = 50) {
    for (int i = 0; i < rounds && !done(); ++i)
        settle();
    return done();
}

} // namespace kel::qt::test
