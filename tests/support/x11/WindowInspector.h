#pragma once
// What a test reads about windows, through its own connection: geometry as the window manager
// reports it, properties, window types, the focus, the monitors and who holds the keyboard or the
// pointer; and, for failure messages, all of it at once.

#include "Platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <xcb/xcb.h>

namespace tilary::xtest {

class XClient;
using platform::Rect;
using platform::Size;

// A window that has a class or a window type: a client, a popup, a panel, a tray icon.
struct WindowInfo {
    xcb_window_t id = XCB_WINDOW_NONE;
    xcb_window_t parent = XCB_WINDOW_NONE;
    std::string instance, className; // WM_CLASS
    std::vector<std::string> types;  // _NET_WM_WINDOW_TYPE, by atom name
    Rect geometry;                   // root coordinates, without a frame
    bool mapped = false;             // viewable: mapped, and so are its ancestors
    bool overrideRedirect = false;
    bool hasType(std::string_view type) const;
};

struct Monitor {
    Rect frame;   // root coordinates
    Rect visible; // minus the struts of docks that touch it
    bool primary = false;
};

// The result of a grab attempt of the test's own connection.
enum class GrabState { free, heldByAnother, frozen, unknown };

class WindowInspector {
public:
    explicit WindowInspector(XClient& x) : x_(x) {}

    // 32-bit values of a property; empty when the window lacks it (or is gone).
    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, std::string_view property,
                                                        xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY);
    // The root's 32-bit property values; none when it is absent.
    std::vector<std::uint32_t> rootProperty(std::string_view property);

    std::optional<xcb_window_t> activeWindow();
    // The window with the input focus (XCB_NONE, or XCB_INPUT_FOCUS_POINTER_ROOT as the server says).
    xcb_window_t inputFocus();
    // Managed client windows, bottom to top.
    std::vector<xcb_window_t> stackingOrder();
    // Listed by the window manager in _NET_CLIENT_LIST or _NET_CLIENT_LIST_STACKING.
    bool isManaged(xcb_window_t window);
    std::optional<std::uint32_t> pidOf(xcb_window_t window);
    std::optional<xcb_window_t> windowOfPid(std::uint32_t pid);

    // Client area plus the frame extents, in root coordinates.
    std::optional<Rect> outerFrame(xcb_window_t window);
    // Root coordinates of the window's own top-left corner, and its size.
    std::optional<Rect> rootGeometry(xcb_window_t window);
    // WM_NORMAL_HINTS resize increments (1 x 1 without any).
    Size sizeIncrement(xcb_window_t window);
    // _NET_WM_WINDOW_TYPE by atom name ("_NET_WM_WINDOW_TYPE_POPUP_MENU"), most specific first.
    std::vector<std::string> windowTypes(xcb_window_t window);

    // Primary first, then in the server's order.
    std::vector<Monitor> monitors();
    // A dock with a strut is managed (drawn with a translucent visual when `composited`).
    bool panelSettled(bool composited);
    // The owner of a selection ("_NET_SYSTEM_TRAY_S0"); empty when nobody holds it.
    std::optional<xcb_window_t> selectionOwner(std::string_view selection);

    // Every window in the tree with a class or a type, parents before children.
    std::vector<WindowInfo> windows();
    std::vector<WindowInfo> windowsOfClass(std::string_view className);
    // Mapped windows of a type, of one class when `className` is given.
    std::vector<WindowInfo> mappedWindowsOfType(std::string_view type, std::string_view className = {});

    // Grab attempts of this connection on the root that never take the device (see the .cpp), and
    // are released at once should one succeed. heldByAnother for the keyboard means a menu or a
    // panel that takes keys holds it, so keys sent now reach it.
    GrabState keyboardGrab();
    GrabState pointerGrab();

    // The windows (id, class, type, geometry, mapped), the focus and the grab state, one per line.
    std::string describe();

private:
    XClient& x_;
};

const char* toString(GrabState state);

} // namespace tilary::xtest
