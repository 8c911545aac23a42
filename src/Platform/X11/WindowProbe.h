#pragma once
// One pipelined read of a window's properties and geometry: the constructor sends the requests,
// collect() gathers the replies. Create the probes of many windows first and collect them after,
// and the whole batch costs about one round trip.

#include "Platform/Geometry.h"
#include "Platform/WindowRef.h"
#include "Platform/X11/X11Geometry.h"
#include "Platform/X11/X11Session.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::x11 {

namespace probe {
constexpr std::uint32_t pid = 1u << 0;
constexpr std::uint32_t wmState = 1u << 1;  // WM_STATE
constexpr std::uint32_t netState = 1u << 2; // _NET_WM_STATE
constexpr std::uint32_t extents = 1u << 3;
constexpr std::uint32_t geometry = 1u << 4; // size, border and root position
constexpr std::uint32_t hints = 1u << 5;    // WM_NORMAL_HINTS
constexpr std::uint32_t name = 1u << 6;
constexpr std::uint32_t type = 1u << 7;
constexpr std::uint32_t desktop = 1u << 8;
constexpr std::uint32_t attributes = 1u << 9; // map state
constexpr std::uint32_t wmClass = 1u << 10;
constexpr std::uint32_t machine = 1u << 11;
constexpr std::uint32_t strut = 1u << 12;
constexpr std::uint32_t tree = 1u << 13; // parent window
// With a frame given: the client's own size and border as well (the frame gives the outer frame).
constexpr std::uint32_t clientSize = 1u << 14;
// The outer frame needs the client geometry and the frame extents.
constexpr std::uint32_t frame = geometry | extents;
} // namespace probe

enum class WindowKind : std::uint8_t {
    normal,
    dialog,
    utility,
    toolbar,
    menu,
    splash,
    notification,
    dock,
    desktop,
    other
};

struct WindowFacts {
    xcb_window_t window = XCB_WINDOW_NONE;
    // False once any reply said the window does not exist (or the connection failed).
    bool exists = false;
    std::optional<ProcessId> pid;
    std::optional<std::uint32_t> wmState; // 1 normal, 3 iconic; empty: not managed (withdrawn)
    bool maximizedVert = false, maximizedHorz = false, fullscreen = false, hidden = false,
         skipTaskbar = false;
    double extentLeft = 0, extentRight = 0, extentTop = 0, extentBottom = 0;
    std::optional<Rect> outer; // client + border + extents, root coordinates
    Size clientSize;
    double border = 0;
    // Outer size minus client size (decorations and border), when both were read.
    std::optional<Size> framePadding;
    SizeHints hints;
    std::string name;
    WindowKind kind = WindowKind::normal;
    std::optional<std::uint32_t> desktop; // 0xFFFFFFFF: on every desktop
    bool viewable = false;
    std::string instance, wmClass;
    std::string machine;
    std::optional<Strut> strut;
    xcb_window_t parent = XCB_WINDOW_NONE;

    bool iconic() const { return wmState == 3u || hidden; }
    bool maximized() const { return maximizedVert || maximizedHorz; }
    // Windows an application presents to the user (not panels, docks or the desktop).
    bool isApplicationWindow() const { return kind != WindowKind::dock && kind != WindowKind::desktop; }
};

class WindowProbe {
public:
    // With a frame (the window manager's parent of a client, a child of the root), the outer frame
    // is that window's geometry: one request instead of three. The client size is then not read.
    WindowProbe(X11Session& session, xcb_window_t window, std::uint32_t fields,
                xcb_window_t frame = XCB_WINDOW_NONE);
    WindowFacts collect();

    // Reads a list-of-windows property of the root (_NET_CLIENT_LIST...); empty when unavailable.
    static std::optional<std::vector<xcb_window_t>> rootWindowList(X11Session& session, xcb_atom_t property);
    // Reads one window-valued or cardinal property of the root; empty when unset.
    static std::optional<std::uint32_t> rootCardinal(X11Session& session, xcb_atom_t property,
                                                     xcb_atom_t type);

private:
    class Replies;
    // The steps of collect(), each taking its replies in the order the constructor sent them.
    void readStates(Replies& in, WindowFacts& f) const;
    void readGeometry(Replies& in, WindowFacts& f) const;
    void readDescription(Replies& in, WindowFacts& f) const;
    void readPlacement(Replies& in, WindowFacts& f) const; // struts and parent

    X11Session& s_;
    xcb_window_t window_;
    std::uint32_t fields_;
    // Sequence numbers of the requests sent, 0 when not sent.
    bool viaFrame_ = false;
    unsigned clientGeometry_ = 0;
    unsigned pid_ = 0, wmState_ = 0, netState_ = 0, extents_ = 0, geometry_ = 0, translate_ = 0, hints_ = 0,
             netName_ = 0, wmName_ = 0, type_ = 0, desktop_ = 0, attributes_ = 0, class_ = 0, machine_ = 0,
             strutPartial_ = 0, strutFull_ = 0, tree_ = 0;
};

} // namespace platform::x11
