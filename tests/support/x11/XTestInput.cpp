/*
 * Sends fake pointer and keyboard input through XTEST on the connection of the XClient it was
 * built with, and follows each batch with a sync, so a call returns only after the server has
 * processed what was sent. click builds on motion and button, and pressKeys on keycode. keycode
 * fetches the server's keyboard mapping on its first successful call, keeps it in keymap_, and
 * reuses it for every later lookup. modifierState asks the server for the live pointer mask
 * instead of tracking presses locally.
 */
#include "support/x11/XTestInput.h"

#include "support/x11/XClient.h"
#include "support/x11/XReply.h"

#include <xcb/xtest.h>

namespace tilary::xtest {

void XTestInput::motion(int x, int y) {
    // Passing the root window makes x and y absolute root coordinates; the casts keep only the low
    // 16 bits, so values outside the int16 range wrap.
    xcb_test_fake_input(x_.c(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x_.root(),
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    x_.sync();
}

void XTestInput::button(int button, bool press) {
    // The detail byte is the button number; window and coordinates are ignored for button events,
    // so the press lands wherever the pointer already is.
    xcb_test_fake_input(x_.c(), press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE,
                        static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    x_.sync();
}

// Because motion has already synced, the press and release that follow happen at the new position.
void XTestInput::click(int x, int y, int button) {
    motion(x, y);
    this->button(button, true);
    this->button(button, false);
}

bool XTestInput::key(xcb_keysym_t keysym, bool press) {
    const xcb_keycode_t code = keycode(keysym);
    if (!code) return false;
    xcb_test_fake_input(x_.c(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME,
                        XCB_WINDOW_NONE, 0, 0, 0);
    x_.sync();
    return true;
}

// Every keysym is resolved before any event is sent, so a missing one returns false without
// leaving a key held down.
bool XTestInput::pressKeys(const std::vector<xcb_keysym_t>& keysyms) {
    std::vector<xcb_keycode_t> codes;
    for (auto sym : keysyms) {
        codes.push_back(keycode(sym));
        if (!codes.back()) return false;
    }
    for (auto code : codes)
        xcb_test_fake_input(x_.c(), XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        xcb_test_fake_input(x_.c(), XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    // A single sync covers the whole batch, because the server handles one connection's requests
    // in order.
    x_.sync();
    return true;
}

xcb_keycode_t XTestInput::keycode(xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(x_.c());
    const int count = setup->max_keycode - setup->min_keycode + 1;
    // An empty cache means no mapping has been fetched yet; if the request fails, 0 is returned
    // and the next call tries again.
    if (keymap_.empty()) {
        XReply<xcb_get_keyboard_mapping_reply_t> r(xcb_get_keyboard_mapping_reply(
            x_.c(), xcb_get_keyboard_mapping(x_.c(), setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr));
        if (!r) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.get());
        keymap_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(r.get()));
        keysymsPerCode_ = r->keysyms_per_keycode;
    }
    // Column by column: a key that gives the keysym unshifted wins over one that needs Shift.
    for (int column = 0; column < keysymsPerCode_; ++column)
        for (int k = 0; k < count; ++k) {
            // The mapping is key-major. For example, with keysymsPerCode_ 4 and min_keycode 8, key
            // k = 30 in column 0 is at index 120 and gives keycode 38. The bound check guards
            // against a reply shorter than count times keysymsPerCode_.
            const auto at = static_cast<std::size_t>(k * keysymsPerCode_ + column);
            if (at < keymap_.size() && keymap_[at] == keysym)
                return static_cast<xcb_keycode_t>(setup->min_keycode + k);
        }
    return 0;
}

std::uint16_t XTestInput::modifierState() {
    XReply<xcb_query_pointer_reply_t> r(
        xcb_query_pointer_reply(x_.c(), xcb_query_pointer(x_.c(), x_.root()), nullptr));
    // This mask holds both the modifier bits and the button bits; a failed query also yields 0,
    // which looks the same as no modifiers at all.
    return r ? r->mask : 0;
}

} // namespace tilary::xtest
