#pragma once
// The base of every panel that takes the keyboard from its first key (switcher, wheel, popover,
// quick bar): a frameless tool window kept above others that activates itself when presented. It
// is a managed window that the window manager can focus, never a popup (a popup grabs the pointer
// and closes on any click elsewhere). One of the two places that set window flags (the other is
// OverlayWindow).
//
// Keys reach the panel's children first (a search field takes text); what they leave, and Tab and
// Shift+Tab in any case, become KelPanelKey presses for the key handler. Losing activation (another
// window became active) goes to the deactivation handler, only while the panel is shown: hiding
// the active panel deactivates it too, and that is not reported.

#include "KelKit/KelPanelKey.h"

#include <QWidget>
#include <cstdint>
#include <functional>

namespace kel::qt {

class KeyPanelWindow : public QWidget {
public:
    // Returns true when the key was used; unused keys go on to Qt's default handling.
    using KeyHandler = std::function<bool(KelPanelKey)>;
    using DeactivationHandler = std::function<void()>;

    KeyPanelWindow();

    // Shows the panel, raises it and asks for activation, so that it holds the keyboard.
    void present();
    // Runs for each new native window of a panel before it is first shown, with its window id:
    // the application uses it to keep panels out of task bars (only it knows the window system).
    static void setNativeWindowPreparer(std::function<void(std::uint64_t windowId)> preparer);

    void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }
    void setDeactivationHandler(DeactivationHandler handler) { deactivationHandler_ = std::move(handler); }

    // The panel key for a Qt key and its modifiers.
    static KelPanelKey panelKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);

protected:
    // Called for every key the children left; the default asks the key handler.
    virtual bool panelKeyPressed(KelPanelKey key);
    // Called when the shown panel lost activation; the default calls the deactivation handler.
    virtual void panelDeactivated();

    void setVisible(bool visible) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    KeyHandler keyHandler_;
    DeactivationHandler deactivationHandler_;
    bool hiding_ = false;
    std::uint64_t preparedWindow_ = 0;
};

} // namespace kel::qt
