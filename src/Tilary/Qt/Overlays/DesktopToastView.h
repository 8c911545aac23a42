#pragma once
// The view model's toast on the desktop: the kit's toast banner in a small overlay at the bottom
// centre of the screen its controller names. The banner is measured here (it depends on the font)
// and placed by the controller's rule.

#include "KelKit/Qt/OverlayWindow.h"
#include "Platform/Subscription.h"
#include "Tilary/Overlays/DesktopToastController.h"

namespace tilary::qt {

class DesktopToastView : public kel::qt::OverlayWindow {
public:
    // The controller must outlive the view.
    explicit DesktopToastView(DesktopToastController& controller);

    const DesktopToastUIState& state() const { return state_; }
    // Where the banner goes for `state`, in root coordinates.
    platform::Rect frameFor(const DesktopToastUIState& state) const;

protected:
    void paintOverlay(QPainter& painter, const QRectF& rect, bool compositing) override;
    // The capsule without its shadow.
    QRegion outlineRegion(const QSize& size) const override;

private:
    void apply(const DesktopToastUIState& state);

    DesktopToastUIState state_;
    platform::Subscription changes_;
};

} // namespace tilary::qt
