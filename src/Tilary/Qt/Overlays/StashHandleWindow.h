#pragma once
// One parked window's handle on screen: a small overlay at the edge that takes hover and clicks
// (never the focus) and hands them to the edge stash as plain calls.

#include "KelKit/Qt/OverlayWindow.h"
#include "Tilary/Overlays/EdgeStashController.h"

#include <QIcon>

namespace tilary::qt {

class StashHandleWindow : public kel::qt::OverlayWindow {
public:
    // The controller must outlive the window.
    StashHandleWindow(EdgeStashController& controller, const StashHandleUIState& state);

    void apply(const StashHandleUIState& state);
    const StashHandleUIState& state() const { return state_; }
    // Null when the application has no icon that can be found.
    const QIcon& icon() const { return icon_; }

protected:
    void paintOverlay(QPainter& painter, const QRectF& rect, bool compositing) override;
    // The whole rounded tab: it is opaque anyway.
    QRegion outlineRegion(const QSize& size) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    EdgeStashController& controller_;
    StashHandleUIState state_;
    QIcon icon_;
    bool pressed_ = false;
};

} // namespace tilary::qt
