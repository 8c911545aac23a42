// Pointer monitors, hot keys and the right-button tap, driven through XTEST.

#include "Platform/HotKeyPort.h"
#include "X11TestSupport.h"

using platform::maskOf;
using platform::MonitorScope;
using platform::MouseEvent;
using platform::MouseEventType;
using platform::Point;
using platform::TapEvent;
using platform::TapEventType;
using namespace tilary::xtest;

namespace {

// X keysyms, not keycodes: XTestInput resolves them to keys through the server's keyboard mapping.
constexpr std::uint32_t kControlL = 0xffe3, kAltL = 0xffe9, kSuperL = 0xffeb, kNumLock = 0xff7f,
                        kCapsLock = 0xffe5;
constexpr std::uint32_t kLeft = 0xff51;

// backend is the code under test; x is a separate connection that drives input, so the two share
// no client state.
class X11Input : public SessionTest<1> {
protected:
    void SetUp() override {
        SessionTest<1>::SetUp();
        backend = std::make_unique<Backend>();
        ASSERT_TRUE(backend->x11->isConnected());
    }
    std::unique_ptr<Backend> backend;
    XClient x;
};

TEST_F(X11Input, RawMouseEventsReachGlobalMonitorsWithThePointerPosition) {
    auto& input = backend->x11->desktop().input;
    std::vector<MouseEvent> events;
    int local = 0;
    // Only these four types are asked for; the dragged type is what checks that motion with the
    // button held is told apart from plain motion.
    auto all = maskOf(MouseEventType::leftMouseDown) | maskOf(MouseEventType::leftMouseDragged) |
               maskOf(MouseEventType::leftMouseUp) | maskOf(MouseEventType::mouseMoved);
    auto id =
        input.addMouseMonitor(MonitorScope::global, all, [&](const MouseEvent& e) { events.push_back(e); });
    ASSERT_TRUE(id);
    // This local monitor gets the same mask and is expected never to be called.
    ASSERT_TRUE(input.addMouseMonitor(MonitorScope::local, all, [&](const MouseEvent&) { ++local; }));
    // Checks only the newest event, since one fake motion may be reported more than once or pass
    // through intermediate points.
    auto last = [&](MouseEventType type, Point at) {
        return backend->waitFor(
            [&] { return !events.empty() && events.back().type == type && events.back().locationAX == at; });
    };

    x.input.motion(100, 120);
    EXPECT_TRUE(last(MouseEventType::mouseMoved, {100, 120}));
    EXPECT_EQ(input.pointerLocation(), (Point{100, 120}));
    x.input.button(1, true);
    EXPECT_TRUE(last(MouseEventType::leftMouseDown, {100, 120}));
    EXPECT_EQ(input.pressedMouseButtons(), platform::mouseButton::left);
    x.input.motion(300, 320);
    EXPECT_TRUE(last(MouseEventType::leftMouseDragged, {300, 320}));
    x.input.button(1, false);
    EXPECT_TRUE(last(MouseEventType::leftMouseUp, {300, 320}));
    EXPECT_EQ(input.pressedMouseButtons(), 0u);
    EXPECT_EQ(local, 0) << "our own windows cannot be told apart: everything is global";

    // After removal, the extra motion and settle show that the removed handler gets nothing more.
    input.removeMouseMonitor(*id);
    auto seen = events.size();
    x.input.motion(50, 50);
    backend->settle();
    EXPECT_EQ(events.size(), seen);
}

TEST_F(X11Input, AHotKeyPressedReachesItsHandlerWhateverTheLockKeys) {
    auto& keys = backend->x11->desktop().hotKeys;
    int left = 0, switcher = 0;
    using namespace platform::carbonModifier;
    // Key code 123 with control|option is pressed below as Control_L, Alt_L and Left, so option
    // corresponds to Alt here.
    auto leftId = keys.registerHotKey(123, control | option, [&] { ++left; });
    ASSERT_TRUE(leftId);
    // command|option is pressed as Super_L, Alt_L and 'w'.
    ASSERT_TRUE(keys.registerHotKey(13, command | option, [&] { ++switcher; })); // W
    EXPECT_FALSE(keys.registerHotKey(123, control | option, [] {})) << "one owner per combination";
    EXPECT_FALSE(keys.registerHotKey(999, control, [] {})) << "no such key";

    // pressKeys presses in order and releases in reverse, so the hot key sees its full combination
    // held.
    x.input.pressKeys({kControlL, kAltL, kLeft});
    EXPECT_TRUE(backend->waitFor([&] { return left == 1; }));
    x.input.pressKeys({kSuperL, kAltL, 'w'});
    EXPECT_TRUE(backend->waitFor([&] { return switcher == 1; }));

    // With NumLock (and CapsLock) on, the same keys still fire.
    x.input.pressKeys({kNumLock});
    x.input.pressKeys({kCapsLock});
    // Checks the server's state: Mod2 (where NumLock is mapped in this session) and Lock must both
    // be set before the hot key is tried.
    ASSERT_EQ(x.input.modifierState() & (XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK),
              XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK);
    x.input.pressKeys({kControlL, kAltL, kLeft});
    EXPECT_TRUE(backend->waitFor([&] { return left == 2; }));
    x.input.pressKeys({kNumLock});
    x.input.pressKeys({kCapsLock});

    // Other modifiers are another combination.
    x.input.pressKeys({kControlL, kLeft});
    backend->settle();
    backend->settle();
    EXPECT_EQ(left, 2);
    keys.unregisterHotKey(*leftId);
    // Unregisters the same id a second time; the test then checks only that the key no longer
    // fires.
    keys.unregisterHotKey(*leftId);
    x.input.pressKeys({kControlL, kAltL, kLeft});
    backend->settle();
    EXPECT_EQ(left, 2);
}

TEST_F(X11Input, AHotKeyHeldByAnotherClientIsRefusedAndTheOthersStand) {
    // Another client owns Control+Alt+D on the root.
    auto cookie = xcb_grab_key_checked(x.c(), 0, x.root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                       x.input.keycode('d'), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // A null error means the server accepted the grab.
    ASSERT_EQ(xcb_request_check(x.c(), cookie), nullptr);
    auto& keys = backend->x11->desktop().hotKeys;
    using namespace platform::carbonModifier;
    int f = 0;
    EXPECT_FALSE(keys.registerHotKey(2, control | option, [] {}));       // D
    // A refused combination does not affect others: F with the same modifiers registers and fires.
    ASSERT_TRUE(keys.registerHotKey(3, control | option, [&] { ++f; })); // F
    x.input.pressKeys({kControlL, kAltL, 'f'});
    EXPECT_TRUE(backend->waitFor([&] { return f == 1; }));
    xcb_ungrab_key(x.c(), x.input.keycode('d'), x.root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    x.sync();
    EXPECT_TRUE(keys.registerHotKey(2, control | option, [] {})) << "free again";
}

TEST_F(X11Input, TheRightTapSwallowsAPressInTheDockAreaAndReplaysOneElsewhere) {
    // The bottom strut of 40 on a 1440-high screen leaves a visible frame ending at y 1400; clicks
    // at y 1420 fall in the dock.
    auto dock = startTestClient({"--type", "dock", "--pos", "0,1400", "--size", "2560x40", "--strut-partial",
                                 "0,0,0,40,0,0,0,0,0,0,0,2559", "--report"});
    auto win = startTestClient({"--pos", "300,300", "--size", "400x300", "--report"});
    ASSERT_TRUE(dock && win);
    ASSERT_TRUE(backend->waitManaged(*dock) && backend->waitManaged(*win));
    auto d = backend->desktop();
    platform::Rect visible;
    // Waits for the window manager to apply the strut and keeps visible, which the tap callback
    // below reads.
    ASSERT_TRUE(backend->waitFor([&] {
        visible = d.screens.screens().at(0).visibleFrame;
        return visible.maxY() == 1400;
    }));

    std::vector<TapEvent> seen;
    bool swallowDock = true;
    auto tap = d.input.installRightMouseTap([&](const TapEvent& e) {
        seen.push_back(e);
        // Returning true swallows the event: only right presses below the visible frame, and only
        // while swallowDock is set.
        return e.type == TapEventType::rightMouseDown && swallowDock && e.locationAX.y >= visible.maxY();
    });
    ASSERT_TRUE(tap);
    auto click = [&](int px, int py) {
        x.input.motion(px, py);
        x.input.button(3, true);
        x.input.button(3, false);
        auto before = seen.size();
        // Returns once the tap has reported both the press and its release.
        return backend->waitFor([&] { return seen.size() >= before + 2; });
    };

    ASSERT_TRUE(click(500, 1420)); // in the dock area: swallowed, with its release
    swallowDock = false;
    ASSERT_TRUE(click(600, 1421)); // the same dock, now passed on
    // The dock's first press is the second one: the first never reached it.
    EXPECT_EQ(dock->process->readLine(), "button 3 600 1421");
    ASSERT_TRUE(click(450, 400)); // an ordinary window: passed on
    EXPECT_EQ(win->process->readLine(), "button 3 450 400");

    // Three clicks, each a press and a release, give six events.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].type, TapEventType::rightMouseDown);
    EXPECT_EQ(seen[0].locationAX, (Point{500, 1420}));
    EXPECT_EQ(seen[1].type, TapEventType::rightMouseUp);
    EXPECT_EQ(seen[2].locationAX, (Point{600, 1421}));
    EXPECT_EQ(seen[3].type, TapEventType::rightMouseUp) << "the release of a replayed press is reported too";
    EXPECT_EQ(seen[4].locationAX, (Point{450, 400}));

    // Modifiers travel in the flags.
    x.input.key(kControlL, true);
    ASSERT_TRUE(click(460, 410));
    x.input.key(kControlL, false);
    // seen[6] is the press of the seventh event, the click made while Control was held.
    EXPECT_EQ(seen[6].flags, platform::modifierFlag::control);
    EXPECT_EQ(win->process->readLine(), "button 3 460 410");

    // Disabled, the tap sees nothing and holds nothing up.
    ASSERT_TRUE(d.input.setRightMouseTapEnabled(*tap, false));
    auto count = seen.size();
    x.input.motion(470, 420);
    x.input.button(3, true);
    x.input.button(3, false);
    EXPECT_EQ(win->process->readLine(), "button 3 470 420");
    backend->settle();
    EXPECT_EQ(seen.size(), count);
    // An id the backend never handed out is refused.
    EXPECT_FALSE(d.input.setRightMouseTapEnabled(*tap + 100, true)) << "unknown tap";
    d.input.removeRightMouseTap(*tap);
}

TEST_F(X11Input, TheRightTapIsRefusedWhileAnotherClientHoldsTheButton) {
    auto cookie =
        xcb_grab_button_checked(x.c(), 0, x.root(), XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE, 3, XCB_MOD_MASK_ANY);
    ASSERT_EQ(xcb_request_check(x.c(), cookie), nullptr);
    auto& input = backend->x11->desktop().input;
    EXPECT_FALSE(input.installRightMouseTap([](const TapEvent&) { return false; }));
    xcb_ungrab_button(x.c(), 3, x.root(), XCB_MOD_MASK_ANY);
    x.sync();
    // After the ungrab, the same request succeeds.
    EXPECT_TRUE(input.installRightMouseTap([](const TapEvent&) { return false; }));
}

} // namespace
