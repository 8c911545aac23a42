#pragma once
// The radial wheel on screen: a round panel that holds the keyboard (for Escape), placed at the
// controller's frame and drawn with paintRadialWheel. The pointer is followed by the controller
// itself through the desktop's mouse monitor; a click on the wheel commits, Escape or losing the
// activation cancels.

#include "KelKit/Qt/KeyPanelWindow.h"
#include "Platform/Subscription.h"
#include "Tilary/Overlays/RadialSnapWheelController.h"

namespace tilary::qt {

class RadialWheelView : public kel::qt::KeyPanelWindow {
public:
    // The controller must outlive the view.
    explicit RadialWheelView(RadialSnapWheelController& controller);

    const RadialWheelUIState& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply(const RadialWheelUIState& state);

    RadialSnapWheelController& controller_;
    RadialWheelUIState state_;
    platform::Subscription changes_;
};

} // namespace tilary::qt
