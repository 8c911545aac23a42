#pragma once
// The studio's toast: the kit's toast banner over the bottom of the window, 18 pixels above its
// bottom edge, while the view model has a toast (it clears it after 2.4 s). Clicks pass through.

#include "KelKit/Glass/KelToastBannerState.h"

#include <QWidget>
#include <optional>

namespace tilary::qt {

class StudioToastView : public QWidget {
public:
    explicit StudioToastView(QWidget* parent);

    // Shows the banner for the state, or hides it without one; placed inside the parent.
    void setState(const std::optional<kel::KelToastBannerState>& state);
    const std::optional<kel::KelToastBannerState>& state() const { return state_; }
    // Centred at the bottom of the parent.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<kel::KelToastBannerState> state_;
};

} // namespace tilary::qt
