#pragma once
// System-wide hot keys as passive key grabs on the root window, one per NumLock / CapsLock
// combination so that the lock keys do not get in the way. A grab another client holds (BadAccess)
// refuses that registration only. Presses run their handler as a task on the main loop; a keyboard
// mapping change re-reads the map and grabs every registration again. A held shortcut acts once
// where the server has XKB's detectable key repeat; without XKB every repeat acts (noticed once).

#include "Platform/HotKeyPort.h"
#include "Platform/Lifetime.h"
#include "Platform/X11/X11Session.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform::x11 {

class X11HotKeys final : public HotKeyPort {
public:
    explicit X11HotKeys(X11Session& session);
    ~X11HotKeys() override;

    std::optional<HotKeyRegistrationId> registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers,
                                                       PressedHandler onPressed) override;
    void unregisterHotKey(HotKeyRegistrationId id) override;

private:
    struct Registration {
        std::uint32_t keyCode;
        std::uint32_t carbonModifiers;
        std::uint32_t keysym;
        std::uint16_t modifiers; // core modifier mask
        std::vector<xcb_keycode_t> keycodes;
        std::shared_ptr<PressedHandler> handler;
    };

    void enableDetectableAutoRepeat();
    void loadKeyboard();
    std::vector<xcb_keycode_t> keycodesFor(std::uint32_t keysym) const;
    std::vector<std::uint16_t> lockVariants() const;
    // Grabs every variant; on any refusal releases what it took and returns false.
    bool grab(const Registration& r);
    void ungrab(const Registration& r);
    void dispatch(const xcb_generic_event_t& e);

    X11Session& s_;
    std::map<HotKeyRegistrationId, Registration> registrations_;
    HotKeyRegistrationId nextId_ = 1;
    bool keyboardLoaded_ = false;
    bool autoRepeatAsked_ = false;
    bool detectableAutoRepeat_ = false;
    // The grabbed key down now; X repeats only the last key pressed, so one is enough.
    std::optional<xcb_keycode_t> heldKey_;
    xcb_keycode_t minKeycode_ = 0;
    std::uint8_t keysymsPerKeycode_ = 0;
    std::vector<xcb_keysym_t> keysyms_;
    std::uint16_t numLockMask_ = 0;
    Subscription dispatching_;
    Lifetime lifetime_; // last: dies first
};

} // namespace platform::x11
