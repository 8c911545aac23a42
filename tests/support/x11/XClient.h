#pragma once
// A test's own X connection: what it does behind the back of the program under test. It drives
// input (XTEST), reads windows and waits, bounded, for what the program or the window manager does.
//
//   XClient x(session.display());
//   x.input.pressKeys({XK_Escape});
//   x.waitFor([&] { return x.windows.activeWindow() == w; });

#include "support/x11/Waits.h"
#include "support/x11/WindowInspector.h"
#include "support/x11/XAtoms.h"
#include "support/x11/XTestInput.h"

#include <functional>
#include <string>
#include <xcb/xcb.h>

namespace tilary::xtest {

class XClient {
public:
    // Connects to `display` (empty: $DISPLAY) and selects the root's property and structure
    // changes, so that waits wake when the window manager updates its lists.
    explicit XClient(const std::string& display = {});
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool ok() const;
    xcb_connection_t* c() const { return c_; }
    xcb_window_t root() const { return root_; }
    int fd() const;
    // A round trip: the server has handled every request sent before.
    void sync();
    // A round trip that gives up after `timeout`: false while another client grabs the server.
    bool syncWithin(std::chrono::milliseconds timeout);
    // Reads every event that has arrived (they only wake waits).
    void drainEvents();
    // waitUntil on this connection (and `extraFds`), draining events on every wake-up.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = kWait,
                 std::vector<int> extraFds = {});

    // Selects structure and property changes of a window, so that waits wake on its moves.
    void watch(xcb_window_t window);
    // Asks the window manager to activate the window, as a pager does.
    void activate(xcb_window_t window);

    // Readiness. Until the window manager no longer lists the window (it may still be busy with a
    // window that is gone, and the server reuses the id at once).
    bool waitUntilUnmanaged(xcb_window_t window, std::chrono::milliseconds timeout = kWait);
    // Until a mapped window of the type ("_NET_WM_WINDOW_TYPE_POPUP_MENU") exists, of one class
    // when `className` is given; that window, or empty.
    std::optional<WindowInfo> waitForMappedWindow(std::string_view type, std::string_view className = {},
                                                  std::chrono::milliseconds timeout = kWait);
    // Until another client holds the keyboard: a menu or a panel that takes keys has it, so keys
    // sent now reach it. A mapped window alone is no such promise.
    bool waitForKeyboardGrab(std::chrono::milliseconds timeout = kWait);

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;

public:
    XAtoms atoms{*this};
    XTestInput input{*this};
    WindowInspector windows{*this};
};

} // namespace tilary::xtest
