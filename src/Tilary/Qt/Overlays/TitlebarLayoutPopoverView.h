#pragma once
// The layout popover on screen: a 356 x 396 panel that takes the keyboard, shown below the pill
// while its controller says it is open. It draws the state with paintTitlebarLayoutPopover and
// turns the pointer into controller calls through the layout's hit test: hover previews, clicks
// choose. Escape, losing the keyboard to another window, and the controller's own closing (its
// close button, a click elsewhere, a command) hide it.

#include "KelKit/Qt/KeyPanelWindow.h"
#include "Platform/Subscription.h"
#include "Tilary/Overlays/TitlebarPopoverLayout.h"
#include "Tilary/Overlays/WindowTitlebarBadgeController.h"

namespace tilary::qt {

class TitlebarLayoutPopoverView : public kel::qt::KeyPanelWindow {
public:
    // The controller must outlive the view.
    explicit TitlebarLayoutPopoverView(WindowTitlebarBadgeController& controller);

    const TitlebarBadgeUIState& state() const { return state_; }
    const TitlebarPopoverLayout& layout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void apply(const TitlebarBadgeUIState& state);
    TitlebarPopoverLayout::Hit hitAt(const QPointF& p) const;
    void hoverTo(const TitlebarPopoverLayout::Hit& hit);

    WindowTitlebarBadgeController& controller_;
    TitlebarBadgeUIState state_;
    TitlebarPopoverLayout layout_;
    TitlebarPopoverLayout::Hit hovered_;
    TitlebarPopoverLayout::Hit pressed_;
    platform::Subscription changes_;
};

} // namespace tilary::qt
