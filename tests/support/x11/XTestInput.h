#pragma once
// Keyboard and pointer input through XTEST, as if from the user's devices. Each call returns once
// the server has taken the input (a round trip), not once a client has handled it.

#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

namespace tilary::xtest {

class XClient;

class XTestInput {
public:
    explicit XTestInput(XClient& x) : x_(x) {}

    // Moves the pointer to root coordinates.
    void motion(int x, int y);
    void button(int button, bool press);
    // Moves the pointer there, then presses and releases the button.
    void click(int x, int y, int button = 1);
    // False when no key produces the keysym.
    bool key(xcb_keysym_t keysym, bool press);
    // Presses the keys in order and releases them in reverse order: {Control_L, Alt_L, Left} is
    // Control+Alt+Left. False, and nothing sent, when a keysym has no key.
    bool pressKeys(const std::vector<xcb_keysym_t>& keysyms);
    // The key that produces the keysym, preferring one without Shift; 0 when there is none.
    xcb_keycode_t keycode(xcb_keysym_t keysym);
    // The core modifier and button state, as the server has it now.
    std::uint16_t modifierState();

private:
    XClient& x_;
    std::vector<xcb_keysym_t> keymap_;
    int keysymsPerCode_ = 0;
};

} // namespace tilary::xtest
