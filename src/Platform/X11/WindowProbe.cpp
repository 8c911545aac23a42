/*
 * Gathers many facts about one X window with a single round of requests. The constructor sends
 * every request chosen by the `fields` bits at once and keeps their sequence numbers; collect
 * later takes the replies and fills a WindowFacts. collect must take the replies in exactly the
 * order they were sent, and readStates, readGeometry, readDescription and readPlacement follow
 * that order. A sequence of 0 marks a request that was never sent and is skipped. Two static
 * helpers each read a window list or a single number from a root property with one blocking
 * request.
 */
#include "Platform/X11/WindowProbe.h"

#include <algorithm>
#include <span>

namespace platform::x11 {

namespace {

using PropertyReply = XPtr<xcb_get_property_reply_t>;

// Returns 0 without sending anything when the atom is unknown, and Replies::take treats 0 as no
// request. `longs` caps the reply in 32-bit units, so 1024 for a name allows up to 4096 bytes.
unsigned requestProperty(X11Session& s, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                         std::uint32_t longs) {
    if (property == XCB_ATOM_NONE) return 0;
    return xcb_get_property(s.c(), 0, w, property, type, 0, longs).sequence;
}

// A view into the reply, valid only while the reply lives; empty for a missing reply or another
// format. The length comes back in bytes, hence the division by 4.
std::span<const std::uint32_t> cardinals(const PropertyReply& r) {
    if (!r || r->format != 32) return {};
    auto n = static_cast<std::size_t>(xcb_get_property_value_length(r.get())) / 4;
    return {static_cast<const std::uint32_t*>(xcb_get_property_value(r.get())), n};
}

// The raw bytes of an 8-bit property, embedded NULs included; empty for any other format.
std::string bytes(const PropertyReply& r) {
    if (!r || r->format != 8) return {};
    auto n = static_cast<std::size_t>(xcb_get_property_value_length(r.get()));
    return {static_cast<const char*>(xcb_get_property_value(r.get())), n};
}

// Each byte from 0x80 up becomes two UTF-8 bytes. For example, 0xE9 becomes 0xC3 (0xC0|3) then
// 0xA9 (0x80|0x29).
std::string latin1ToUtf8(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    for (unsigned char ch : in) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

// Only ever turns flags on; atoms it does not know are ignored.
void applyNetState(std::span<const std::uint32_t> states, const Atoms& a, WindowFacts& f) {
    for (auto atom : states) {
        if (atom == a.NET_WM_STATE_MAXIMIZED_VERT) f.maximizedVert = true;
        if (atom == a.NET_WM_STATE_MAXIMIZED_HORZ) f.maximizedHorz = true;
        if (atom == a.NET_WM_STATE_FULLSCREEN) f.fullscreen = true;
        if (atom == a.NET_WM_STATE_HIDDEN) f.hidden = true;
        if (atom == a.NET_WM_STATE_SKIP_TASKBAR) f.skipTaskbar = true;
    }
}

// The caller guarantees at least four values, ordered left, right, top, bottom.
void applyExtents(std::span<const std::uint32_t> e, WindowFacts& f) {
    f.extentLeft = e[0];
    f.extentRight = e[1];
    f.extentTop = e[2];
    f.extentBottom = e[3];
}

// The frame window's geometry is the outer frame; the client's, when read, gives the size inside.
void applyFrameGeometry(const xcb_get_geometry_reply_t& frame, const xcb_get_geometry_reply_t* client,
                        WindowFacts& f) {
    // X reports width and height without the border, so the border is added on both sides: an
    // 800x600 frame with border 1 is 802x602 outside.
    double bw = frame.border_width;
    f.outer = Rect{static_cast<double>(frame.x), static_cast<double>(frame.y), frame.width + 2 * bw,
                   frame.height + 2 * bw};
    if (!client) return;
    f.border = client->border_width;
    f.clientSize = {static_cast<double>(client->width), static_cast<double>(client->height)};
    // The frame itself says how much it adds, even while _NET_FRAME_EXTENTS lags behind a change of
    // decorations (a window leaving the maximized state, say).
    f.framePadding = Size{f.outer->width - f.clientSize.width, f.outer->height - f.clientSize.height};
}

// Without the frame window, the outer frame is the client grown by its border and the extents.
void applyClientGeometry(const xcb_get_geometry_reply_t& client,
                         const xcb_translate_coordinates_reply_t& origin, WindowFacts& f) {
    f.border = client.border_width;
    f.clientSize = {static_cast<double>(client.width), static_cast<double>(client.height)};
    // Example: a client whose origin is at (100, 50), with border 0, extents left 2, right 2, top
    // 30, bottom 2, and size 800x600, gets an outer frame at (98, 20) sized 804x632.
    f.outer = Rect{origin.dst_x - f.border - f.extentLeft, origin.dst_y - f.border - f.extentTop,
                   client.width + 2 * f.border + f.extentLeft + f.extentRight,
                   client.height + 2 * f.border + f.extentTop + f.extentBottom};
    f.framePadding = Size{f.outer->width - f.clientSize.width, f.outer->height - f.clientSize.height};
}

// _NET_WM_NAME when it is UTF-8, else WM_NAME (Latin-1 when typed STRING).
std::string chosenName(const PropertyReply& netName, const PropertyReply& wmName, const Atoms& a) {
    // A _NET_WM_NAME of another type falls through to WM_NAME. A WM_NAME typed other than STRING
    // is passed on as raw bytes.
    if (netName && netName->type == a.UTF8_STRING && netName->format == 8) return bytes(netName);
    if (wmName && wmName->format == 8)
        return wmName->type == XCB_ATOM_STRING ? latin1ToUtf8(bytes(wmName)) : bytes(wmName);
    return {};
}

// Text up to the first NUL, or all of it when there is none.
std::string firstString(const std::string& raw) {
    return raw.substr(0, raw.find('\0'));
}

// WM_CLASS holds two NUL-terminated strings: the instance, then the class.
void splitClass(const std::string& raw, WindowFacts& f) {
    // A value without a NUL yields only the instance and leaves wmClass untouched.
    auto nul = raw.find('\0');
    f.instance = raw.substr(0, nul);
    if (nul != std::string::npos) f.wmClass = firstString(raw.substr(nul + 1));
}

std::optional<Strut> strutOf(std::span<const std::uint32_t> partial, std::span<const std::uint32_t> full) {
    // The partial form is used when all twelve values are present; otherwise the four-value form
    // is used when that has enough.
    if (partial.size() >= 12) return Strut::fromPartial(partial);
    // The root size is filled in by whoever turns struts into visible frames.
    if (full.size() >= 4) return Strut::fromFull(full, Size{1e9, 1e9});
    return std::nullopt;
}

WindowKind kindOf(std::span<const std::uint32_t> types, const Atoms& a) {
    // The first type we know wins, as the list is in order of preference.
    for (auto t : types) {
        if (t == a.NET_WM_WINDOW_TYPE_NORMAL) return WindowKind::normal;
        if (t == a.NET_WM_WINDOW_TYPE_DIALOG) return WindowKind::dialog;
        if (t == a.NET_WM_WINDOW_TYPE_UTILITY) return WindowKind::utility;
        if (t == a.NET_WM_WINDOW_TYPE_TOOLBAR) return WindowKind::toolbar;
        if (t == a.NET_WM_WINDOW_TYPE_MENU) return WindowKind::menu;
        if (t == a.NET_WM_WINDOW_TYPE_SPLASH) return WindowKind::splash;
        if (t == a.NET_WM_WINDOW_TYPE_NOTIFICATION) return WindowKind::notification;
        if (t == a.NET_WM_WINDOW_TYPE_DOCK) return WindowKind::dock;
        if (t == a.NET_WM_WINDOW_TYPE_DESKTOP) return WindowKind::desktop;
    }
    // A list holding only unknown types gives `other`, while no type at all counts as normal.
    return types.empty() ? WindowKind::normal : WindowKind::other;
}

} // namespace

WindowProbe::WindowProbe(X11Session& s, xcb_window_t w, std::uint32_t fields, xcb_window_t frame)
    : s_(s), window_(w), fields_(fields) {
    // Nothing is sent for an unusable session, so every sequence stays 0.
    if (!s.usable()) return;
    const auto& a = s.atoms();
    auto* c = s.c();
    if (fields & probe::pid) pid_ = requestProperty(s, w, a.NET_WM_PID, XCB_ATOM_CARDINAL, 1);
    if (fields & probe::wmState) wmState_ = requestProperty(s, w, a.WM_STATE, a.WM_STATE, 2);
    if (fields & probe::netState) netState_ = requestProperty(s, w, a.NET_WM_STATE, XCB_ATOM_ATOM, 64);
    if (fields & probe::extents) extents_ = requestProperty(s, w, a.NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
    // Given a separate frame, its geometry is requested, plus the client's only when clientSize is
    // asked for. Otherwise the client's geometry and its origin on the root are requested.
    if ((fields & probe::geometry) && frame != XCB_WINDOW_NONE && frame != w) {
        viaFrame_ = true;
        geometry_ = xcb_get_geometry(c, frame).sequence;
        if (fields & probe::clientSize) clientGeometry_ = xcb_get_geometry(c, w).sequence;
    } else if (fields & probe::geometry) {
        geometry_ = xcb_get_geometry(c, w).sequence;
        translate_ = xcb_translate_coordinates(c, w, s.root(), 0, 0).sequence;
    }
    if (fields & probe::hints)
        hints_ = requestProperty(s, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
    if (fields & probe::name) {
        netName_ = requestProperty(s, w, a.NET_WM_NAME, a.UTF8_STRING, 1024);
        wmName_ = requestProperty(s, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 1024);
    }
    if (fields & probe::type) type_ = requestProperty(s, w, a.NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 32);
    if (fields & probe::desktop) desktop_ = requestProperty(s, w, a.NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1);
    if (fields & probe::attributes) attributes_ = xcb_get_window_attributes(c, w).sequence;
    if (fields & probe::wmClass) class_ = requestProperty(s, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
    if (fields & probe::machine)
        machine_ = requestProperty(s, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_GET_PROPERTY_TYPE_ANY, 64);
    if (fields & probe::strut) {
        strutPartial_ = requestProperty(s, w, a.NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 12);
        strutFull_ = requestProperty(s, w, a.NET_WM_STRUT, XCB_ATOM_CARDINAL, 4);
    }
    if (fields & probe::tree) tree_ = xcb_query_tree(c, w).sequence;
}

// Takes the replies in the order the requests went out. Every one is taken, even after the window
// proved gone, so that none is left waiting in xcb.
class WindowProbe::Replies {
public:
    explicit Replies(XcbConnection& conn) : conn_(conn) {}

    template <class Reply> XPtr<Reply> take(unsigned seq) {
        if (seq == 0) return nullptr;
        auto r = conn_.reply<Reply>(seq);
        // A null reply marks the window gone, and collect's `exists` depends on this.
        if (!r) gone_ = true;
        return r;
    }
    PropertyReply property(unsigned seq) { return take<xcb_get_property_reply_t>(seq); }
    bool windowGone() const { return gone_; }

private:
    XcbConnection& conn_;
    bool gone_ = false;
};

WindowFacts WindowProbe::collect() {
    WindowFacts f;
    f.window = window_;
    // With no fields or no usable session, the facts carry only the window id, and `exists` keeps
    // its default.
    if (!s_.usable() || fields_ == 0) return f;
    Replies in(s_.conn());
    readStates(in, f);
    readGeometry(in, f); // after the extents: the outer frame of a client adds them
    readDescription(in, f);
    readPlacement(in, f);
    // `exists` needs every reply to have arrived and the session to be still usable afterwards.
    f.exists = !in.windowGone() && s_.usable();
    return f;
}

void WindowProbe::readStates(Replies& in, WindowFacts& f) const {
    if (auto r = in.property(pid_); !cardinals(r).empty()) f.pid = static_cast<ProcessId>(cardinals(r)[0]);
    if (auto r = in.property(wmState_); !cardinals(r).empty()) f.wmState = cardinals(r)[0];
    if (auto r = in.property(netState_)) applyNetState(cardinals(r), s_.atoms(), f);
    if (auto r = in.property(extents_); cardinals(r).size() >= 4) applyExtents(cardinals(r), f);
}

void WindowProbe::readGeometry(Replies& in, WindowFacts& f) const {
    if (viaFrame_) {
        auto frame = in.take<xcb_get_geometry_reply_t>(geometry_);
        auto client = in.take<xcb_get_geometry_reply_t>(clientGeometry_);
        // On the frame path, a client geometry that was requested but did not arrive discards the
        // frame result too. When none was requested, the frame alone is applied with a null
        // client.
        if (frame && (client || !clientGeometry_)) applyFrameGeometry(*frame, client.get(), f);
    } else if (geometry_) {
        auto client = in.take<xcb_get_geometry_reply_t>(geometry_);
        auto origin = in.take<xcb_translate_coordinates_reply_t>(translate_);
        // Both replies are needed; if either is missing, `outer` is left unset.
        if (client && origin) applyClientGeometry(*client, *origin, f);
    }
}

void WindowProbe::readDescription(Replies& in, WindowFacts& f) const {
    const auto& a = s_.atoms();
    if (auto r = in.property(hints_)) f.hints = parseSizeHints(cardinals(r));
    // Both name replies are taken, in the order they were sent, before one is chosen.
    if (netName_ || wmName_) {
        auto netName = in.property(netName_);
        auto wmName = in.property(wmName_);
        f.name = chosenName(netName, wmName, a);
    }
    if (auto r = in.property(type_)) f.kind = kindOf(cardinals(r), a);
    if (auto r = in.property(desktop_); !cardinals(r).empty()) f.desktop = cardinals(r)[0];
    if (auto r = in.take<xcb_get_window_attributes_reply_t>(attributes_))
        f.viewable = r->map_state == XCB_MAP_STATE_VIEWABLE;
    if (auto r = in.property(class_)) splitClass(bytes(r), f);
    if (auto r = in.property(machine_)) f.machine = firstString(bytes(r));
}

void WindowProbe::readPlacement(Replies& in, WindowFacts& f) const {
    // Both strut replies are taken together before choosing between them, keeping the reply order.
    if (strutPartial_ || strutFull_) {
        auto partial = in.property(strutPartial_);
        auto full = in.property(strutFull_);
        f.strut = strutOf(cardinals(partial), cardinals(full));
    }
    if (auto r = in.take<xcb_query_tree_reply_t>(tree_)) f.parent = r->parent;
}

// Blocks for one reply and asks for at most 8192 longs, so a longer list comes back cut to that
// many windows. A missing property or one of another type gives empty, while an existing empty
// list gives an empty vector.
std::optional<std::vector<xcb_window_t>> WindowProbe::rootWindowList(X11Session& s, xcb_atom_t property) {
    if (!s.usable() || property == XCB_ATOM_NONE) return std::nullopt;
    auto r = s.conn().reply<xcb_get_property_reply_t>(
        xcb_get_property(s.c(), 0, s.root(), property, XCB_ATOM_WINDOW, 0, 8192).sequence);
    if (!r || r->type != XCB_ATOM_WINDOW) return std::nullopt;
    auto values = cardinals(r);
    return std::vector<xcb_window_t>(values.begin(), values.end());
}

// Asks for one long and returns its value. A missing property, a type that differs or any failed
// reply gives empty.
std::optional<std::uint32_t> WindowProbe::rootCardinal(X11Session& s, xcb_atom_t property, xcb_atom_t type) {
    if (!s.usable() || property == XCB_ATOM_NONE) return std::nullopt;
    auto r = s.conn().reply<xcb_get_property_reply_t>(
        xcb_get_property(s.c(), 0, s.root(), property, type, 0, 1).sequence);
    auto values = cardinals(r);
    if (values.empty()) return std::nullopt;
    return values[0];
}

} // namespace platform::x11
