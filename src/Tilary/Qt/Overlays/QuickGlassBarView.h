#pragma once
// The quick glass bar on screen: the kit's floating panel (680 x 260, centred on the active screen,
// dismissed when it loses the keyboard or on Escape) showing presets, tiling layouts and saved
// workspaces. The panel follows the controller's state; its buttons call the controller, which
// closes the bar before it runs the command.

#include "KelKit/Qt/KelFloatingPanelController.h"
#include "Platform/Subscription.h"
#include "Tilary/Overlays/QuickGlassBarController.h"

#include <memory>

class QWidget;

namespace tilary::qt {

class QuickGlassBarView {
public:
    // The controller must outlive the view.
    explicit QuickGlassBarView(QuickGlassBarController& controller);
    ~QuickGlassBarView();
    QuickGlassBarView(const QuickGlassBarView&) = delete;
    QuickGlassBarView& operator=(const QuickGlassBarView&) = delete;

    kel::qt::KelFloatingPanelController& panel() { return panel_; }

private:
    void apply(const QuickGlassBarUIState& state);
    QWidget* makeContent();

    QuickGlassBarController& controller_;
    kel::qt::KelFloatingPanelController panel_;
    QuickGlassBarUIState state_;
    bool holdAttached_ = false;
    platform::Subscription changes_;
};

} // namespace tilary::qt
