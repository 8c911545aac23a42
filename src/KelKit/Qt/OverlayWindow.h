#pragma once
// The base of every overlay: a window drawn over everything that never takes the pointer or the
// keyboard. It bypasses the window manager (override-redirect: no frame to swallow clicks, shown on
// every desktop), is transparent for input, never focused, and raised above normal windows on every
// show. One of the two places that set window flags (the other is KeyPanelWindow).
//
// Translucency needs a compositor. With one, the subclass paints translucently; without one the
// window takes the shape of outlineRegion() (border and label only) so that nothing opaque covers
// the user's windows, and the subclass paints that outline in solid colours. The owner reports the
// compositor through setCompositing(), which takes effect at once.

#include "Platform/Geometry.h"

#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace kel::qt {

class OverlayWindow : public QWidget {
public:
    OverlayWindow();

    // Moves and sizes the window to `root` (root coordinates, converted to logical pixels with the
    // window's device pixel ratio).
    void placeAt(const platform::Rect& root);
    // Shows the window without activating anything and raises it above normal windows.
    void showOverlay();
    // Hides the window; once it has stayed hidden for releaseDelayMs, its native window and pixel
    // buffer (width x height x 4 bytes: megabytes for a half-screen preview) are given back. The
    // next show creates them again.
    void hideOverlay();
    static constexpr int releaseDelayMs = 2000;
    // What the delay ends in: gives the native window and its buffer back when hidden (nothing when
    // shown). Public so that tests need not wait for the delay.
    void releaseIfHidden();

    void setCompositing(bool compositing);
    bool isCompositing() const { return compositing_; }

    // Lets the overlay take pointer input (clicks, hover) while it still never takes the focus, for
    // small controls drawn over other windows. Call before the first show.
    void setTakesClicks(bool takesClicks);

    // The width of the default outline's ring, in logical pixels.
    static constexpr int defaultOutlineWidth = 3;

    // A rounded rectangle as a region (for outlines).
    static QRegion roundedRectRegion(const QRectF& rect, double radius);
    // The ring between `rect` and `rect` inset by `width`, both with rounded corners.
    static QRegion roundedRingRegion(const QRectF& rect, double radius, double width);

protected:
    // Paints the overlay into `rect` (the whole window). Without compositing, only outlineRegion()
    // is visible and it should be painted opaque.
    virtual void paintOverlay(QPainter& painter, const QRectF& rect, bool compositing) = 0;
    // What stays visible without a compositor, for a window of `size`: by default a ring of
    // defaultOutlineWidth along the edge. Never empty for a non-empty size.
    virtual QRegion outlineRegion(const QSize& size) const;
    // Re-reads outlineRegion(); subclasses call it when their outline changes (a new label).
    void updateOutline();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool compositing_ = true;
    QTimer releaseTimer_;
};

} // namespace kel::qt
