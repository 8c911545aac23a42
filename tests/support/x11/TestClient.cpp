// A small X client for the X tests: one top-level window whose title, class, type, size hints,
// process id, strut and initial state are set from the command line. It prints "window 0x..." once
// the window exists and "mapped" once it is on screen; with --report it prints each button press
// ("button N X Y", root coordinates). It closes on WM_DELETE_WINDOW and exits when the server goes.
//
//   TilaryTestClient [--title T] [--class instance,Class] [--type normal|dialog|dock|utility]
//                    [--size WxH] [--pos X,Y] [--min WxH] [--max WxH] [--inc WxH] [--base WxH]
//                    [--pid N | --no-pid] [--strut-partial 12 numbers] [--strut l,r,t,b]
//                    [--skip-taskbar] [--maximized] [--fullscreen] [--report]

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

namespace {

// Defaults for anything not given on the command line. Zero minimum, maximum and increment sizes
// mean unset, and so does a base size of -1; a pid of -1 means this process's own.
struct Options {
    std::string title = "Tilary test client";
    std::string instance = "tilarytest", wmClass = "TilaryTest";
    std::string type = "normal";
    int width = 400, height = 300, x = 0, y = 0;
    bool position = false;
    int minW = 0, minH = 0, maxW = 0, maxH = 0, incW = 0, incH = 0, baseW = -1, baseH = -1;
    long pid = -1;
    bool noPid = false;
    std::vector<std::uint32_t> strutPartial, strut;
    bool skipTaskbar = false, maximized = false, fullscreen = false, report = false;
};

// With 'x' the text reads "400x300", otherwise "10,20"; false unless both numbers parse.
bool pair(const char* s, char sep, int& a, int& b) {
    return std::sscanf(s, sep == 'x' ? "%dx%d" : "%d,%d", &a, &b) == 2;
}

// Splits on commas and parses each field as unsigned decimal, so an empty field gives 0. "10,20"
// gives {10, 20}, "1,2," gives {1, 2, 0} and "" gives {0}; the `<=` is what yields the field after
// the last comma.
std::vector<std::uint32_t> numbers(const char* s) {
    std::vector<std::uint32_t> out;
    std::string text = s;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(
            static_cast<std::uint32_t>(std::strtoul(text.substr(start, end - start).c_str(), nullptr, 10)));
        start = end + 1;
    }
    return out;
}

// An option that takes a value fails when no value follows it: next() returns null, the condition
// is false and the chain ends in the final `return false`. next() also advances `i` past the
// value.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--title" && (v = next()))
            o.title = v;
        else if (a == "--class" && (v = next())) {
            std::string s = v;
            auto comma = s.find(',');
            o.instance = s.substr(0, comma);
            // Without a comma, the instance and the class are the same text.
            o.wmClass = comma == std::string::npos ? s : s.substr(comma + 1);
        } else if (a == "--type" && (v = next()))
            o.type = v;
        else if (a == "--size" && (v = next())) {
            if (!pair(v, 'x', o.width, o.height)) return false;
        } else if (a == "--pos" && (v = next())) {
            if (!pair(v, ',', o.x, o.y)) return false;
            o.position = true;
        } else if (a == "--min" && (v = next())) {
            if (!pair(v, 'x', o.minW, o.minH)) return false;
        } else if (a == "--max" && (v = next())) {
            if (!pair(v, 'x', o.maxW, o.maxH)) return false;
        } else if (a == "--inc" && (v = next())) {
            if (!pair(v, 'x', o.incW, o.incH)) return false;
        } else if (a == "--base" && (v = next())) {
            if (!pair(v, 'x', o.baseW, o.baseH)) return false;
        } else if (a == "--pid" && (v = next()))
            o.pid = std::strtol(v, nullptr, 10);
        else if (a == "--no-pid")
            o.noPid = true;
        else if (a == "--strut-partial" && (v = next()))
            o.strutPartial = numbers(v);
        else if (a == "--strut" && (v = next()))
            o.strut = numbers(v);
        else if (a == "--skip-taskbar")
            o.skipTaskbar = true;
        else if (a == "--maximized")
            o.maximized = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--report")
            o.report = true;
        else
            return false;
    }
    return true;
}

// only_if_exists is 0, so the server creates the atom when needed; a failed request gives
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

// Writes `values` as a format-32 property; used for both CARDINAL and ATOM lists.
void setCardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                  const std::vector<std::uint32_t>& values) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "TilaryTestClient: bad arguments\n");
        return 2;
    }
    // Line buffering sends each line down the pipe at once; the parent reads line by line, and a
    // fully buffered stdout would hold "window" and "mapped" back.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A null display name means the DISPLAY variable.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "TilaryTestClient: no display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t w = xcb_generate_id(c);
    // The event mask brings MapNotify (structure notify), and the button presses that --report
    // prints.
    std::uint32_t values[] = {screen->white_pixel,
                              XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<std::int16_t>(o.x),
                      static_cast<std::int16_t>(o.y), static_cast<std::uint16_t>(o.width),
                      static_cast<std::uint16_t>(o.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_NAME"), utf8, 8,
                        static_cast<std::uint32_t>(o.title.size()), o.title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(o.title.size()), o.title.data());
    // WM_CLASS holds the instance, then the class, each ending in a null byte.
    std::string cls = o.instance + '\0' + o.wmClass + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(cls.size()), cls.data());
    // The buffer is zeroed and gethostname may fill one byte less than it holds, so the name
    // always ends in a null.
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(std::strlen(host)), host);
    if (!o.noPid)
        setCardinals(c, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL,
                     {static_cast<std::uint32_t>(o.pid >= 0 ? o.pid : getpid())});
    xcb_atom_t protocols = atom(c, "WM_PROTOCOLS"), deleteWindow = atom(c, "WM_DELETE_WINDOW");
    xcb_atom_t ping = atom(c, "_NET_WM_PING");
    // Both protocols are listed: the loop below closes on WM_DELETE_WINDOW and answers
    // _NET_WM_PING.
    setCardinals(c, w, protocols, XCB_ATOM_ATOM, {deleteWindow, ping});

    // Any --type other than dock, dialog or utility gives NORMAL.
    std::string typeName = "_NET_WM_WINDOW_TYPE_" + std::string(o.type == "dock"      ? "DOCK"
                                                                : o.type == "dialog"  ? "DIALOG"
                                                                : o.type == "utility" ? "UTILITY"
                                                                                      : "NORMAL");
    setCardinals(c, w, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, {atom(c, typeName.c_str())});
    std::vector<std::uint32_t> states;
    if (o.skipTaskbar) states.push_back(atom(c, "_NET_WM_STATE_SKIP_TASKBAR"));
    if (o.maximized) {
        states.push_back(atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"));
        states.push_back(atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    }
    if (o.fullscreen) states.push_back(atom(c, "_NET_WM_STATE_FULLSCREEN"));
    // _NET_WM_STATE is written only when at least one state was asked for.
    if (!states.empty()) setCardinals(c, w, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, states);
    // Struts are set only with the exact count, 12 or 4 numbers; other counts are ignored without
    // an error.
    if (o.strutPartial.size() == 12)
        setCardinals(c, w, atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, o.strutPartial);
    if (o.strut.size() == 4) setCardinals(c, w, atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, o.strut);

    xcb_size_hints_t hints{};
    // The position and size hints are marked as user-specified (the 1 arguments).
    if (o.position) xcb_icccm_size_hints_set_position(&hints, 1, o.x, o.y);
    xcb_icccm_size_hints_set_size(&hints, 1, o.width, o.height);
    if (o.minW > 0 || o.minH > 0) xcb_icccm_size_hints_set_min_size(&hints, o.minW, o.minH);
    if (o.maxW > 0 || o.maxH > 0) xcb_icccm_size_hints_set_max_size(&hints, o.maxW, o.maxH);
    if (o.incW > 0 || o.incH > 0) xcb_icccm_size_hints_set_resize_inc(&hints, o.incW, o.incH);
    // Base sizes count from 0 upward, so a base of 0x0 is still set; only the -1 default leaves it
    // out.
    if (o.baseW >= 0 || o.baseH >= 0) xcb_icccm_size_hints_set_base_size(&hints, o.baseW, o.baseH);
    xcb_icccm_set_wm_normal_hints(c, w, &hints);

    // Printed before mapping: startTestClient reads this line first, then "mapped".
    std::printf("window 0x%x\n", w);
    xcb_map_window(c, w);
    xcb_flush(c);

    bool mappedOnce = false;
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        // The mask clears the bit that marks an event sent by another client.
        std::uint8_t type = e->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY && !mappedOnce) {
            mappedOnce = true;
            std::printf("mapped\n");
        } else if (type == XCB_BUTTON_PRESS && o.report) {
            auto* b = reinterpret_cast<xcb_button_press_event_t*>(e);
            std::printf("button %d %d %d\n", b->detail, b->root_x, b->root_y);
        } else if (type == XCB_CLIENT_MESSAGE) {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            // WM_DELETE_WINDOW ends the loop; the process then disconnects and exits with 0.
            if (m->type == protocols && m->data.data32[0] == deleteWindow) {
                std::free(e);
                break;
            }
            if (m->type == protocols && m->data.data32[0] == ping) {
                // The ping is answered by sending the same message back to the root window, with
                // its window field set to the root.
                m->window = screen->root;
                xcb_send_event(c, 0, screen->root,
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                               reinterpret_cast<const char*>(m));
                xcb_flush(c);
            }
        }
        std::free(e);
    }
    xcb_disconnect(c);
    return 0;
}
