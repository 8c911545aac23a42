#include "Platform/X11/X11HotKeys.h"

#include "Platform/X11/X11KeyMap.h"

#include <algorithm>

// xkb.h names a structure field `explicit`, a C++ keyword; rename it for this one include.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace platform::x11 {

namespace {

constexpr xcb_keysym_t kNumLock = 0xff7f;
constexpr std::uint16_t kRelevant = xModifier::shift | xModifier::control | xModifier::mod1 | xModifier::mod4;

} // namespace

X11HotKeys::X11HotKeys(X11Session& session) : s_(session) {
    dispatching_ = s_.addListener([this](const xcb_generic_event_t& e) { dispatch(e); });
}

X11HotKeys::~X11HotKeys() {
    if (!s_.usable()) return;
    for (const auto& [id, r] : registrations_)
        ungrab(r);
    s_.conn().flush();
}

void X11HotKeys::enableDetectableAutoRepeat() {
    if (autoRepeatAsked_ || !s_.usable()) return;
    // With it, a held key repeats as presses without releases in between, so a held shortcut can be
    // told from a pressed-again one. Without the extension every repeat counts as a new press.
    xcb_connection_t* c = s_.c();
    // Using an extension the server lacks makes libxcb close the connection: ask first. After the
    // bounded sync the answer is in, so the lookup below cannot block.
    xcb_prefetch_extension_data(c, &xcb_xkb_id);
    if (!s_.conn().sync()) return; // no answer in time: asked again with the next keyboard load
    autoRepeatAsked_ = true;
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    if (xkb && xkb->present) {
        auto use = s_.conn().reply<xcb_xkb_use_extension_reply_t>(
            xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION).sequence);
        if (use && use->supported) {
            constexpr std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
            auto flags = s_.conn().reply<xcb_xkb_per_client_flags_reply_t>(
                xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0).sequence);
            detectableAutoRepeat_ = flags && (flags->value & flag);
        }
    }
    if (!detectableAutoRepeat_)
        s_.notice("the X server offers no detectable key repeat (XKB): a shortcut held down acts again with "
                  "every key repeat");
}

void X11HotKeys::loadKeyboard() {
    enableDetectableAutoRepeat();
    keyboardLoaded_ = false;
    keysyms_.clear();
    numLockMask_ = 0;
    if (!s_.usable()) return;
    const xcb_setup_t* setup = xcb_get_setup(s_.c());
    minKeycode_ = setup->min_keycode;
    auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    auto mapCookie = xcb_get_keyboard_mapping(s_.c(), minKeycode_, count);
    auto modCookie = xcb_get_modifier_mapping(s_.c());
    auto map = s_.conn().reply<xcb_get_keyboard_mapping_reply_t>(mapCookie.sequence);
    auto mods = s_.conn().reply<xcb_get_modifier_mapping_reply_t>(modCookie.sequence);
    if (!map) return;
    keysymsPerKeycode_ = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map.get()));
    keyboardLoaded_ = true;
    if (!mods) return;
    // NumLock sits on whichever modifier the map gives it (usually Mod2).
    auto numLockKeys = keycodesFor(kNumLock);
    const xcb_keycode_t* modKeys = xcb_get_modifier_mapping_keycodes(mods.get());
    int perModifier = mods->keycodes_per_modifier;
    for (int m = 0; m < 8; ++m)
        for (int k = 0; k < perModifier; ++k) {
            xcb_keycode_t code = modKeys[m * perModifier + k];
            if (code != 0 && std::find(numLockKeys.begin(), numLockKeys.end(), code) != numLockKeys.end())
                numLockMask_ = static_cast<std::uint16_t>(1u << m);
        }
}

std::vector<xcb_keycode_t> X11HotKeys::keycodesFor(std::uint32_t keysym) const {
    std::vector<xcb_keycode_t> out;
    if (keysymsPerKeycode_ == 0) return out;
    std::size_t keys = keysyms_.size() / keysymsPerKeycode_;
    // The unshifted symbol first; only when no key has it there, any column.
    for (int pass = 0; pass < 2 && out.empty(); ++pass)
        for (std::size_t k = 0; k < keys; ++k) {
            std::size_t columns = pass == 0 ? 1 : keysymsPerKeycode_;
            for (std::size_t col = 0; col < columns; ++col)
                if (keysyms_[k * keysymsPerKeycode_ + col] == keysym) {
                    out.push_back(static_cast<xcb_keycode_t>(minKeycode_ + k));
                    break;
                }
        }
    return out;
}

std::vector<std::uint16_t> X11HotKeys::lockVariants() const {
    std::vector<std::uint16_t> v{0, xModifier::lock};
    if (numLockMask_ != 0 && numLockMask_ != xModifier::lock) {
        v.push_back(numLockMask_);
        v.push_back(static_cast<std::uint16_t>(numLockMask_ | xModifier::lock));
    }
    return v;
}

bool X11HotKeys::grab(const Registration& r) {
    std::vector<xcb_void_cookie_t> cookies;
    for (auto code : r.keycodes)
        for (auto lock : lockVariants())
            cookies.push_back(xcb_grab_key_checked(s_.c(), 0, s_.root(),
                                                   static_cast<std::uint16_t>(r.modifiers | lock), code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (!s_.conn().sync()) return false;
    bool refused = false;
    for (auto cookie : cookies)
        if (s_.conn().check(cookie)) refused = true;
    if (refused) {
        // Ungrabbing a combination we never got is harmless: an ungrab only releases our own grabs.
        ungrab(r);
        s_.conn().flush();
    }
    return !refused;
}

void X11HotKeys::ungrab(const Registration& r) {
    for (auto code : r.keycodes)
        for (auto lock : lockVariants())
            xcb_ungrab_key(s_.c(), code, s_.root(), static_cast<std::uint16_t>(r.modifiers | lock));
}

std::optional<HotKeyRegistrationId>
X11HotKeys::registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers, PressedHandler onPressed) {
    if (!s_.usable() || !onPressed) return std::nullopt;
    auto keysym = keysymForKeyCode(keyCode);
    if (!keysym) return std::nullopt;
    std::uint16_t modifiers = xModifiersForCarbon(carbonModifiers);
    for (const auto& [id, r] : registrations_)
        if (r.keysym == *keysym && r.modifiers == modifiers) return std::nullopt; // one owner per combination
    if (!keyboardLoaded_) loadKeyboard();
    Registration r{keyCode,   carbonModifiers,      *keysym,
                   modifiers, keycodesFor(*keysym), std::make_shared<PressedHandler>(std::move(onPressed))};
    if (r.keycodes.empty() || !grab(r)) return std::nullopt;
    auto id = nextId_++;
    registrations_.emplace(id, std::move(r));
    return id;
}

void X11HotKeys::unregisterHotKey(HotKeyRegistrationId id) {
    auto it = registrations_.find(id);
    if (it == registrations_.end()) return;
    if (s_.usable()) {
        ungrab(it->second);
        s_.conn().sync(); // the combination is free for others once this returns
    }
    registrations_.erase(it);
}

void X11HotKeys::dispatch(const xcb_generic_event_t& e) {
    std::uint8_t type = e.response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        const auto& m = reinterpret_cast<const xcb_mapping_notify_event_t&>(e);
        if (m.request == XCB_MAPPING_POINTER || registrations_.empty()) {
            keyboardLoaded_ = false;
            return;
        }
        for (const auto& [id, r] : registrations_)
            ungrab(r);
        loadKeyboard();
        for (auto& [id, r] : registrations_) {
            r.keycodes = keycodesFor(r.keysym);
            grab(r);
        }
        return;
    }
    if (type == XCB_KEY_RELEASE) {
        if (heldKey_ == reinterpret_cast<const xcb_key_release_event_t&>(e).detail) heldKey_.reset();
        return;
    }
    if (type != XCB_KEY_PRESS) return;
    const auto& k = reinterpret_cast<const xcb_key_press_event_t&>(e);
    if (k.event != s_.root()) return;
    // A held shortcut acts once, as a desktop hot key does; the next press after a release acts again.
    if (detectableAutoRepeat_) {
        if (heldKey_ == k.detail) return;
        heldKey_ = k.detail;
    }
    for (const auto& [id, r] : registrations_) {
        if ((k.state & kRelevant) != r.modifiers) continue;
        if (std::find(r.keycodes.begin(), r.keycodes.end(), k.detail) == r.keycodes.end()) continue;
        // Looked up when the task runs: a registration removed in between is not called.
        s_.loop().post(lifetime_.guard([this, hit = id] {
            auto it = registrations_.find(hit);
            if (it == registrations_.end()) return;
            auto handler = it->second.handler; // the handler may unregister itself
            (*handler)();
        }));
        return;
    }
}

} // namespace platform::x11
