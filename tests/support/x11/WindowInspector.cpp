/*
 * Reads the state of the X server through the XClient connection x_: root and window properties,
 * geometry in root coordinates, the window tree, RandR monitors narrowed by struts, and grab
 * state. Most queries go through cardinals(), which turns a format-32 property into a vector.
 * windows() walks the whole tree and is the basis of the class and type filters and of describe().
 * No method changes server state: the grab probes are built to fail.
 */
#include "support/x11/WindowInspector.h"

#include "support/x11/XClient.h"
#include "support/x11/XReply.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <xcb/randr.h>

namespace tilary::xtest {

namespace {

// Sixteen bytes hold "0x" and eight hex digits of a 32-bit id with its terminator.
std::string hex(xcb_window_t window) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", window);
    return text;
}

// The requests for one window of the tree walk, sent together with those of its siblings.
struct Pending {
    xcb_window_t window;
    xcb_window_t parent;
    xcb_query_tree_cookie_t tree;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_property_cookie_t wmClass;
    xcb_get_property_cookie_t types;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
};

// The attempt carries a timestamp from long ago. The server answers AlreadyGrabbed while another
// client holds the device before it looks at the time, and InvalidTime otherwise, so the probe
// never takes the device itself: a probe that succeeded at the moment the program under test
// grabs would make the program's grab fail.
constexpr xcb_timestamp_t longAgo = 1;

// With the old timestamp, InvalidTime means nobody holds the device, so it maps to free.
GrabState grabStateOf(xcb_grab_status_t status) {
    switch (status) {
    case XCB_GRAB_STATUS_ALREADY_GRABBED:
        return GrabState::heldByAnother;
    case XCB_GRAB_STATUS_INVALID_TIME:
        return GrabState::free;
    case XCB_GRAB_STATUS_FROZEN:
        return GrabState::frozen;
    default:
        return GrabState::unknown;
    }
}

} // namespace

bool WindowInfo::hasType(std::string_view type) const {
    return std::find(types.begin(), types.end(), type) != types.end();
}

const char* toString(GrabState state) {
    switch (state) {
    case GrabState::free:
        return "free";
    case GrabState::heldByAnother:
        return "held by another client";
    case GrabState::frozen:
        return "frozen by another client's grab";
    case GrabState::unknown:
        return "unknown";
    }
    return "unknown";
}

std::optional<std::vector<std::uint32_t>>
WindowInspector::cardinals(xcb_window_t window, std::string_view property, xcb_atom_t type) {
    // Asks for up to 4096 32-bit units from offset 0.
    XReply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        x_.c(), xcb_get_property(x_.c(), 0, window, x_.atoms[property], type, 0, 4096), nullptr));
    // A missing property comes back with type None; one not in format 32 cannot be read as 32-bit
    // values.
    if (!r || r->format != 32 || r->type == XCB_ATOM_NONE) return std::nullopt;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The value length is in bytes here, so it is divided by 4 to count the values.
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(r.get()) / 4);
}

std::vector<std::uint32_t> WindowInspector::rootProperty(std::string_view property) {
    return cardinals(x_.root(), property).value_or(std::vector<std::uint32_t>{});
}

std::optional<xcb_window_t> WindowInspector::activeWindow() {
    auto v = cardinals(x_.root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    // A property holding None counts as no active window.
    if (!v || v->empty() || (*v)[0] == XCB_WINDOW_NONE) return std::nullopt;
    return (*v)[0];
}

xcb_window_t WindowInspector::inputFocus() {
    XReply<xcb_get_input_focus_reply_t> r(
        xcb_get_input_focus_reply(x_.c(), xcb_get_input_focus(x_.c()), nullptr));
    // A failed request gives XCB_WINDOW_NONE.
    return r ? r->focus : xcb_window_t{XCB_WINDOW_NONE};
}

std::vector<xcb_window_t> WindowInspector::stackingOrder() {
    return cardinals(x_.root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW)
        .value_or(std::vector<std::uint32_t>{});
}

// A window counts as managed when it appears in either client list.
bool WindowInspector::isManaged(xcb_window_t window) {
    for (const char* list : {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING"}) {
        const auto windows = rootProperty(list);
        if (std::find(windows.begin(), windows.end(), window) != windows.end()) return true;
    }
    return false;
}

std::optional<std::uint32_t> WindowInspector::pidOf(xcb_window_t window) {
    auto v = cardinals(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
    if (!v || v->empty()) return std::nullopt;
    return (*v)[0];
}

std::optional<xcb_window_t> WindowInspector::windowOfPid(std::uint32_t pid) {
    // Returns the first window listed in the stacking order whose _NET_WM_PID matches; a window
    // without the property never matches.
    for (xcb_window_t w : stackingOrder())
        if (pidOf(w) == pid) return w;
    return std::nullopt;
}

std::optional<Rect> WindowInspector::rootGeometry(xcb_window_t window) {
    // Both requests go out before either reply is read, which saves one round trip.
    auto geometryCookie = xcb_get_geometry(x_.c(), window);
    auto originCookie = xcb_translate_coordinates(x_.c(), window, x_.root(), 0, 0);
    XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x_.c(), geometryCookie, nullptr));
    XReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(x_.c(), originCookie, nullptr));
    if (!geometry || !origin) return std::nullopt;
    // The origin is the window's inner corner translated to root coordinates, with the window's
    // own width and height from its geometry.
    return Rect{double(origin->dst_x), double(origin->dst_y), double(geometry->width),
                double(geometry->height)};
}

std::optional<Rect> WindowInspector::outerFrame(xcb_window_t window) {
    auto client = rootGeometry(window);
    if (!client) return std::nullopt;
    double l = 0, r = 0, t = 0, b = 0;
    if (auto extents = cardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
        extents && extents->size() >= 4) {
        l = (*extents)[0];
        r = (*extents)[1];
        t = (*extents)[2];
        b = (*extents)[3];
    }
    // A client at 100,50 sized 400x300 with extents 2,2,24,2 gives the frame 98,26 sized 404x326.
    // Without extents the frame is the client rectangle.
    return Rect{client->x - l, client->y - t, client->width + l + r, client->height + t + b};
}

Size WindowInspector::sizeIncrement(xcb_window_t window) {
    auto hints = cardinals(window, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS);
    constexpr std::uint32_t resizeIncrement = 1u << 6;
    // WM_NORMAL_HINTS starts with the flags word; bit 6 marks the resize increments, which are
    // words 9 and 10. Without them the increment is 1x1, and a zero increment is raised to 1.
    if (!hints || hints->size() < 11 || !((*hints)[0] & resizeIncrement)) return {1, 1};
    return {std::max(1.0, static_cast<double>((*hints)[9])),
            std::max(1.0, static_cast<double>((*hints)[10]))};
}

std::vector<std::string> WindowInspector::windowTypes(xcb_window_t window) {
    std::vector<std::string> out;
    for (auto atom :
         cardinals(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM).value_or(std::vector<std::uint32_t>{}))
        out.push_back(x_.atoms.name(atom));
    return out;
}

std::vector<Monitor> WindowInspector::monitors() {
    std::vector<Monitor> out;
    XReply<xcb_randr_get_monitors_reply_t> r(
        xcb_randr_get_monitors_reply(x_.c(), xcb_randr_get_monitors(x_.c(), x_.root(), 1), nullptr));
    if (r) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            Monitor m;
            m.frame =
                Rect{double(it.data->x), double(it.data->y), double(it.data->width), double(it.data->height)};
            m.primary = it.data->primary;
            m.visible = m.frame;
            out.push_back(m);
        }
    }
    // Primary monitors move to the front; the others keep their order.
    std::stable_partition(out.begin(), out.end(), [](const Monitor& m) { return m.primary; });

    // Struts of every top-level window (docks are not framed, so they sit directly under the root).
    auto rootSize = rootGeometry(x_.root());
    XReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x_.c(), xcb_query_tree(x_.c(), x_.root()), nullptr));
    if (!rootSize || !tree) return out;
    const double W = rootSize->width, H = rootSize->height;
    std::vector<xcb_window_t> windows(xcb_query_tree_children(tree.get()),
                                      xcb_query_tree_children(tree.get()) +
                                          xcb_query_tree_children_length(tree.get()));
    // Windows from the stacking list are added to the root's children, so one window may be
    // counted twice; the max and min below give the same result either way.
    for (xcb_window_t w : stackingOrder())
        windows.push_back(w);
    for (xcb_window_t w : windows) {
        auto s = cardinals(w, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
        if (!s || s->size() < 12) {
            auto plain = cardinals(w, "_NET_WM_STRUT", XCB_ATOM_CARDINAL);
            if (!plain || plain->size() < 4) continue;
            // A plain strut becomes a partial one whose ranges span the whole root: 0 to H for the
            // left and right edges, 0 to W for the top and bottom.
            s = std::vector<std::uint32_t>{(*plain)[0], (*plain)[1],      (*plain)[2], (*plain)[3],
                                           0,           std::uint32_t(H), 0,           std::uint32_t(H),
                                           0,           std::uint32_t(W), 0,           std::uint32_t(W)};
        }
        const auto& v = *s;
        for (Monitor& m : out) {
            const double x0 = m.frame.x, x1 = m.frame.maxX(), y0 = m.frame.y, y1 = m.frame.maxY();
            double left = m.visible.x, right = m.visible.maxX(), top = m.visible.y, bottom = m.visible.maxY();
            auto overlaps = [](double a0, double a1, double b0, double b1) { return a0 <= b1 && b0 < a1; };
            // A left strut applies to a monitor whose left edge lies inside it and whose vertical
            // span overlaps the strut's range. With a 3840-wide root split at 1920, a left strut
            // of 40 moves the first monitor's visible left edge to 40 and leaves the second alone.
            if (v[0] > 0 && x0 < v[0] && overlaps(y0, y1, v[4], v[5])) left = std::max(left, double(v[0]));
            // Right and bottom struts are measured from the root's far edge: with W = 3840 and a
            // right strut of 30, the visible right edge becomes at most 3810.
            if (v[1] > 0 && x1 > W - v[1] && overlaps(y0, y1, v[6], v[7])) right = std::min(right, W - v[1]);
            if (v[2] > 0 && y0 < v[2] && overlaps(x0, x1, v[8], v[9])) top = std::max(top, double(v[2]));
            if (v[3] > 0 && y1 > H - v[3] && overlaps(x0, x1, v[10], v[11]))
                bottom = std::min(bottom, H - v[3]);
            // Each strut can only shrink the visible rectangle, so the result is the same in any
            // order of windows.
            m.visible = Rect{left, top, right - left, bottom - top};
        }
    }
    return out;
}

bool WindowInspector::panelSettled(bool composited) {
    for (xcb_window_t w : stackingOrder()) {
        const auto strut = cardinals(w, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
        if (!strut || strut->size() < 12) continue;
        XReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(x_.c(), xcb_get_geometry(x_.c(), w), nullptr));
        // The first window in stacking order with a 12-value partial strut decides the result.
        // When compositing, that panel also needs a 32-bit depth.
        return geometry && (!composited || geometry->depth == 32);
    }
    return false;
}

std::optional<xcb_window_t> WindowInspector::selectionOwner(std::string_view selection) {
    XReply<xcb_get_selection_owner_reply_t> r(
        xcb_get_selection_owner_reply(x_.c(), xcb_get_selection_owner(x_.c(), x_.atoms[selection]), nullptr));
    if (!r || r->owner == XCB_WINDOW_NONE) return std::nullopt;
    return r->owner;
}

std::vector<WindowInfo> WindowInspector::windows() {
    xcb_connection_t* c = x_.c();
    const xcb_atom_t typeAtom = x_.atoms["_NET_WM_WINDOW_TYPE"];
    std::vector<WindowInfo> found;
    // Each entry pairs a window with its parent; the root has none.
    std::vector<std::pair<xcb_window_t, xcb_window_t>> level{{x_.root(), XCB_WINDOW_NONE}};
    // Level by level: every request of a level is sent before the first reply is read.
    while (!level.empty()) {
        std::vector<Pending> pending;
        // The six requests of every window on this level are all sent before any reply is read.
        for (const auto& [window, parent] : level)
            pending.push_back(
                {window, parent, xcb_query_tree(c, window), xcb_get_window_attributes(c, window),
                 xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                 xcb_get_property(c, 0, window, typeAtom, XCB_ATOM_ATOM, 0, 32), xcb_get_geometry(c, window),
                 xcb_translate_coordinates(c, window, x_.root(), 0, 0)});
        level.clear();
        for (const auto& p : pending) {
            XReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, p.tree, nullptr));
            XReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, p.attributes, nullptr));
            XReply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(c, p.wmClass, nullptr));
            XReply<xcb_get_property_reply_t> types(xcb_get_property_reply(c, p.types, nullptr));
            XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
            XReply<xcb_translate_coordinates_reply_t> origin(
                xcb_translate_coordinates_reply(c, p.origin, nullptr));
            // A window that vanished between request and reply is skipped, and its children are
            // never walked.
            if (!tree || !attributes) continue; // gone meanwhile
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
                level.emplace_back(children[i], p.window);
            // The root's children are queued, but the root itself is never listed.
            if (p.window == x_.root()) continue;
            const bool classed =
                wmClass && wmClass->format == 8 && xcb_get_property_value_length(wmClass.get()) > 0;
            const bool typed = types && types->format == 32 && xcb_get_property_value_length(types.get()) > 0;
            // Only windows with a WM_CLASS or a window type are kept; bare frames and other plain
            // windows are dropped.
            if (!classed && !typed) continue;
            WindowInfo info;
            info.id = p.window;
            info.parent = p.parent;
            if (classed) {
                // Two strings with their terminators: instance, then class.
                const std::string value(
                    static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                    static_cast<std::size_t>(xcb_get_property_value_length(wmClass.get())));
                const auto split = value.find('\0');
                info.instance = value.substr(0, split);
                if (split != std::string::npos)
                    info.className = value.substr(split + 1, value.find('\0', split + 1) - split - 1);
            }
            if (typed) {
                const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get()));
                for (int i = 0; i < xcb_get_property_value_length(types.get()) / 4; ++i)
                    info.types.push_back(x_.atoms.name(atoms[i]));
            }
            // When either reply is missing, the geometry keeps its default.
            if (geometry && origin)
                info.geometry = Rect{double(origin->dst_x), double(origin->dst_y), double(geometry->width),
                                     double(geometry->height)};
            // Viewable means the window and all its ancestors are mapped.
            info.mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            info.overrideRedirect = attributes->override_redirect;
            found.push_back(std::move(info));
        }
    }
    return found;
}

std::vector<WindowInfo> WindowInspector::windowsOfClass(std::string_view className) {
    auto all = windows();
    std::erase_if(all, [&](const WindowInfo& w) { return w.className != className; });
    return all;
}

std::vector<WindowInfo> WindowInspector::mappedWindowsOfType(std::string_view type,
                                                             std::string_view className) {
    auto all = windows();
    std::erase_if(all, [&](const WindowInfo& w) {
        // An empty className accepts every class.
        return !w.mapped || !w.hasType(type) || (!className.empty() && w.className != className);
    });
    return all;
}

GrabState WindowInspector::keyboardGrab() {
    XReply<xcb_grab_keyboard_reply_t> r(xcb_grab_keyboard_reply(
        x_.c(), xcb_grab_keyboard(x_.c(), 0, x_.root(), longAgo, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    if (!r) return GrabState::unknown;
    if (r->status == XCB_GRAB_STATUS_SUCCESS) {
        // Not expected with that timestamp; let go at once all the same.
        xcb_ungrab_keyboard(x_.c(), XCB_CURRENT_TIME);
        // The sync makes sure the ungrab has reached the server before the result is used.
        x_.sync();
        return GrabState::free;
    }
    return grabStateOf(static_cast<xcb_grab_status_t>(r->status));
}

GrabState WindowInspector::pointerGrab() {
    XReply<xcb_grab_pointer_reply_t> r(xcb_grab_pointer_reply(
        x_.c(),
        xcb_grab_pointer(x_.c(), 0, x_.root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE,
                         XCB_CURSOR_NONE, longAgo),
        nullptr));
    if (!r) return GrabState::unknown;
    if (r->status == XCB_GRAB_STATUS_SUCCESS) {
        // Same as for the keyboard: a grab that did succeed is released at once and synced.
        xcb_ungrab_pointer(x_.c(), XCB_CURRENT_TIME);
        x_.sync();
        return GrabState::free;
    }
    return grabStateOf(static_cast<xcb_grab_status_t>(r->status));
}

std::string WindowInspector::describe() {
    std::ostringstream out;
    const auto all = windows();
    // Names the focus and active windows, using the class where the window appears in the list
    // below.
    auto nameOf = [&](xcb_window_t w) {
        if (w == XCB_WINDOW_NONE) return std::string("none");
        if (w == XCB_INPUT_FOCUS_POINTER_ROOT) return std::string("pointer root");
        if (w == x_.root()) return std::string("the root");
        for (const auto& info : all)
            if (info.id == w) return hex(w) + " (" + info.className + ")";
        return hex(w);
    };
    out << "windows with a class or a type (" << all.size() << "):\n";
    for (const auto& w : all) {
        out << "  " << hex(w.id) << " class " << (w.className.empty() ? "-" : w.className) << "/"
            << (w.instance.empty() ? "-" : w.instance) << " type ";
        if (w.types.empty()) out << "-";
        for (std::size_t i = 0; i < w.types.size(); ++i)
            out << (i ? "," : "") << w.types[i];
        out << " at " << w.geometry.x << "," << w.geometry.y << " " << w.geometry.width << "x"
            << w.geometry.height << (w.mapped ? " mapped" : " unmapped")
            << (w.overrideRedirect ? " override-redirect" : "") << " parent "
            << (w.parent == x_.root() ? std::string("root") : hex(w.parent)) << "\n";
    }
    const auto active = activeWindow();
    // With no active window, value_or(0) gives XCB_WINDOW_NONE, shown as "none".
    out << "input focus: " << nameOf(inputFocus()) << "; _NET_ACTIVE_WINDOW: " << nameOf(active.value_or(0))
        << "\n";
    // This runs both grab probes, so each call of describe() sends two grab requests.
    out << "keyboard: " << toString(keyboardGrab()) << "; pointer: " << toString(pointerGrab()) << "\n";
    return out.str();
}

} // namespace tilary::xtest
