#pragma once
// The toast banner: a dark capsule with a success or warning mark and a one-line message, over a
// soft shadow. The bounds given to paintToastBanner hold the shadow as well; the capsule sits
// inside them (toastBannerCapsuleRect), so a window of toastBannerSize shows all of it.

#include "KelKit/Glass/KelToastBannerState.h"

#include <QRectF>
#include <QSizeF>

class QPaintDevice;
class QPainter;

namespace kel::qt {

// The natural size of the banner for `state`, shadow included.
QSizeF toastBannerSize(const KelToastBannerState& state, const QPaintDevice* device = nullptr);

// Where the capsule lies inside `bounds` (the shadow takes the rest): the opaque part, which a
// window without a compositor keeps as its shape.
QRectF toastBannerCapsuleRect(const QRectF& bounds);

void paintToastBanner(QPainter& painter, const QRectF& bounds, const KelToastBannerState& state);

} // namespace kel::qt
