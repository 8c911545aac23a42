// Side by side on a real X session: moving and resizing an xterm through the window service on the
// X11 backend, through wmctrl, through xdotool, and with a bare _NET_MOVERESIZE_WINDOW that waits for
// the frame's and the client's ConfigureNotify (the floor). Then listing 100 windows.
//
//   scripts/xsession.sh run -- build-x11-rel/bench/X11SideBySide [--moves 200] [--windows 100]
//
// Medians in milliseconds, and each method against the floor. wmctrl and xdotool are timed until
// their process has exited (how a script would use them); the backend and the floor until the
// window manager has carried the move out.

#include "Platform/PollMainLoop.h"
#include "Platform/X11/X11Desktop.h"
#include "TilaryCore/AccessibilityWindowService.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using platform::Rect;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

pid_t spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to /dev/null so that wmctrl and xdotool cannot print into the result
    // table; standard error is left as it is.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp searches PATH and passes this process's environ, so children see the same
    // DISPLAY. It reports failure through its return value, so pid is reset to -1 for callers to
    // test.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks until the child exits, so a timed call covers the whole life of the process: start, its
// own X connection, the request and exit. True only for a normal exit with status 0.
bool run(const std::vector<std::string>& argv) {
    pid_t pid = spawn(argv);
    if (pid < 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Targets that always move the window, so that every request gets its ConfigureNotify pair; sizes
// vary within the screen.
std::vector<Rect> targets(int count) {
    // A fixed seed makes every run, and every method within a run, get the same sequence of
    // frames.
    std::vector<Rect> out;
    unsigned seed = 12345;
    auto next = [&](int mod) {
        // Linear congruential step; unsigned arithmetic wraps modulo 2^32 by definition. next(mod)
        // drops the low 8 bits before reducing, giving 0 to mod-1.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(mod));
    };
    for (int i = 0; i < count; ++i) {
        // The x column alternates with i: 20..219 for even i and 620..819 for odd i. Consecutive
        // targets therefore differ in x by at least 401 px, so each request really moves the
        // window. y cycles through bases 20, 220 and 420, plus 0..149.
        double x = 20 + (i % 2) * 600 + next(200), y = 20 + (i % 3) * 200 + next(150);
        // Outer width is 500..1199 and height 300..799.
        out.push_back({x, y, 500.0 + next(700), 300.0 + next(500)});
    }
    return out;
}

// The floor: one request, then wait for the frame's and the client's ConfigureNotify.
class BareXcb {
public:
    // Opens its own connection from DISPLAY. The frame is taken as the client's parent from
    // QueryTree; if that fails, the client itself is watched as the frame.
    explicit BareXcb(xcb_window_t client) : client_(client) {
        c_ = xcb_connect(nullptr, nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, client), nullptr);
        frame_ = tree ? tree->parent : client;
        std::free(tree);
        auto intern = [&](const char* n) {
            auto* r = xcb_intern_atom_reply(
                c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(n)), n), nullptr);
            xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
            std::free(r);
            return a;
        };
        moveResize_ = intern("_NET_MOVERESIZE_WINDOW");
        // _NET_FRAME_EXTENTS holds four CARDINALs (left, right, top, bottom), 16 bytes. Any other
        // length leaves both pads at 0.
        auto* ext = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, client, intern("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
            nullptr);
        if (ext && xcb_get_property_value_length(ext) == 16) {
            auto* v = static_cast<std::uint32_t*>(xcb_get_property_value(ext));
            padX_ = v[0] + v[1];
            padY_ = v[2] + v[3];
        }
        std::free(ext);
        // StructureNotify on both windows delivers their ConfigureNotify events to this
        // connection.
        std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, client, XCB_CW_EVENT_MASK, &mask);
        xcb_change_window_attributes(c_, frame_, XCB_CW_EVENT_MASK, &mask);
        // A round trip: the reply arrives only after the server has handled every earlier request.
        // Setup is thus finished before the first timed move.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~BareXcb() { xcb_disconnect(c_); }

    // Returns true once the frame and then the client have each reported a ConfigureNotify, and
    // false after 500 ms.
    bool move(const Rect& t) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = client_;
        e.type = moveResize_;
        // EWMH layout: bits 0-7 are the gravity (1, NorthWest), bits 8-11 flag x, y, width and
        // height as present (0xF, all four), and bits 12-13 give the source indication (2).
        e.data.data32[0] = 1 | (0xFu << 8) | (2u << 12);
        e.data.data32[1] = static_cast<std::uint32_t>(static_cast<std::int32_t>(t.x));
        e.data.data32[2] = static_cast<std::uint32_t>(static_cast<std::int32_t>(t.y));
        // The request carries the client size, so frame extents are subtracted. For example, an
        // outer width of 800 with extents 2 and 2 asks for 796.
        e.data.data32[3] = static_cast<std::uint32_t>(t.width - padX_);
        e.data.data32[4] = static_cast<std::uint32_t>(t.height - padY_);
        // Per EWMH, sending to the root with SubstructureRedirect and SubstructureNotify is what
        // routes the message to the window manager.
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
        bool frame = false, client = false;
        auto deadline = Clock::now() + std::chrono::milliseconds(500);
        while (!(frame && client)) {
            while (auto* ev = xcb_poll_for_event(c_)) {
                if ((ev->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
                    auto* ce = reinterpret_cast<xcb_configure_notify_event_t*>(ev);
                    // The order matters: a client ConfigureNotify counts only after one for the
                    // frame, so a client event arriving first is ignored.
                    if (ce->window == frame_)
                        frame = true;
                    else if (ce->window == client_ && frame)
                        client = true;
                }
                std::free(ev);
            }
            if (frame && client) break;
            // Time left is recomputed on each pass, and poll sleeps on the connection's descriptor
            // for at most that long.
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&p, 1, static_cast<int>(left));
        }
        return true;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_, client_, frame_;
    xcb_atom_t moveResize_ = XCB_ATOM_NONE;
    double padX_ = 0, padY_ = 0;
};

// Many plain windows from one extra connection, for the listing.
class WindowCrowd {
public:
    // Creates count windows of 300x200 in rows of 20, 60 px apart across and 80 px down. Window
    // 45, for example, is at (310, 170). They last until the destructor closes the connection.
    explicit WindowCrowd(int count) {
        c_ = xcb_connect(nullptr, nullptr);
        auto* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        // 11 is the length of "_NET_WM_PID".
        auto* pidAtom = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 11, "_NET_WM_PID"), nullptr);
        std::uint32_t pid = static_cast<std::uint32_t>(getpid());
        for (int i = 0; i < count; ++i) {
            xcb_window_t w = xcb_generate_id(c_);
            std::uint32_t values[] = {screen->white_pixel};
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen->root,
                              static_cast<std::int16_t>(10 + (i % 20) * 60),
                              static_cast<std::int16_t>(10 + (i / 20) * 80), 300, 200, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
            std::string name = "crowd " + std::to_string(i);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                static_cast<std::uint32_t>(name.size()), name.data());
            // WM_CLASS is instance and class, each NUL-terminated. Appending '\0' as a char keeps
            // the NULs inside the std::string and counted in size().
            std::string cls = std::string("crowd") + '\0' + "Crowd" + '\0';
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                static_cast<std::uint32_t>(cls.size()), cls.data());
            if (pidAtom)
                xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, pidAtom->atom, XCB_ATOM_CARDINAL, 32, 1,
                                    &pid);
            xcb_map_window(c_, w);
        }
        std::free(pidAtom);
        // A round trip, so every window has been created and mapped before the constructor
        // returns.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~WindowCrowd() { xcb_disconnect(c_); }

private:
    xcb_connection_t* c_;
};

void row(const char* name, double value, double floor) {
    // Prints the value and its ratio to the floor; a floor of 0 prints 0.00x instead of dividing.
    std::printf("  %-34s %8.3f ms %8.2fx\n", name, value, floor > 0 ? value / floor : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    int moves = 200, crowd = 100;
    // Arguments are read in pairs, so any unrecognised flag also consumes the word after it. A
    // non-numeric value gives 0 moves, which leaves every median at 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--moves") == 0) moves = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--windows") == 0) crowd = std::atoi(argv[i + 1]);
    }
    platform::PollMainLoop loop;
    platform::x11::X11Desktop x11(loop);
    if (!x11.isConnected() || !x11.failureText().empty()) {
        std::fprintf(stderr, "X11SideBySide: %s (run it inside scripts/xsession.sh run -- ...)\n",
                     x11.failureText().c_str());
        return 1;
    }
    auto desktop = x11.desktop();
    tilary::AccessibilityWindowService service(desktop);

    pid_t xterm = spawn({"xterm", "-geometry", "80x24+40+40", "-title", "bench"});
    std::optional<platform::WindowRef> window;
    // The xterm is looked up by the pid that spawn returned, until it has a focused window or the
    // limit passes.
    loop.runUntil([&] { return (window = desktop.accessibility.focusedWindow(xterm)).has_value(); }, 10);
    if (!window) {
        std::fprintf(stderr, "X11SideBySide: no xterm window\n");
        return 1;
    }
    // Decimal window id, the form wmctrl -i and xdotool accept.
    const std::string id = std::to_string(window->id);
    auto frames = targets(moves);
    std::vector<double> a, b, c, d;

    // (d) the floor, then (a), (b), (c), each over the same targets.
    {
        // The floor runs first, inside its own scope, so its connection is closed before the other
        // methods are timed.
        BareXcb bare(static_cast<xcb_window_t>(window->id));
        for (const auto& t : frames) {
            auto start = Clock::now();
            if (bare.move(t)) d.push_back(ms(Clock::now() - start));
        }
    }
    for (const auto& t : frames) {
        auto start = Clock::now();
        // Only calls that report success are kept as samples.
        bool ok = service.setApplicationWindowFrame(xterm, t);
        auto took = ms(Clock::now() - start);
        if (ok) a.push_back(took);
        loop.runOnce(0); // the events the moves caused are dispatched between moves, as in the app
    }
    for (const auto& t : frames) {
        auto start = Clock::now();
        run({"wmctrl", "-i", "-r", id, "-e",
             "0," + std::to_string(int(t.x)) + "," + std::to_string(int(t.y)) + "," +
                 std::to_string(int(t.width)) + "," + std::to_string(int(t.height))});
        b.push_back(ms(Clock::now() - start));
        loop.runOnce(0);
    }
    for (const auto& t : frames) {
        auto start = Clock::now();
        run({"xdotool", "windowmove", id, std::to_string(int(t.x)), std::to_string(int(t.y)), "windowsize",
             id, std::to_string(int(t.width)), std::to_string(int(t.height))});
        c.push_back(ms(Clock::now() - start));
        loop.runOnce(0);
    }

    // Every row is divided by this median of d.
    double floor = median(d);
    std::printf("Moving and resizing an xterm %d times (medians):\n", moves);
    row("(d) bare xcb, both ConfigureNotify", floor, floor);
    row("(a) window service over X11", median(a), floor);
    row("(b) wmctrl -i -r <id> -e", median(b), floor);
    row("(c) xdotool windowmove + windowsize", median(c), floor);
    std::printf("  completed: a %zu, b %zu, c %zu, d %zu of %d\n", a.size(), b.size(), c.size(), d.size(),
                moves);
    // For example, with a floor of 2 ms and a at 2.8 ms, a is at 1.40x and meets its target.
    // wmctrl and xdotool must each be at least 2.5 times slower than a.
    std::printf(
        "  targets: a <= 1.5x d: %s (%.2fx); a >= 2.5x faster than b: %s (%.1fx); than c: %s (%.1fx)\n",
        median(a) <= 1.5 * floor ? "met" : "MISSED", median(a) / floor,
        median(b) >= 2.5 * median(a) ? "met" : "MISSED", median(b) / median(a),
        median(c) >= 2.5 * median(a) ? "met" : "MISSED", median(c) / median(a));

    // The xterm is stopped and reaped before the crowd is created.
    kill(xterm, SIGTERM);
    waitpid(xterm, nullptr, 0);

    WindowCrowd many(crowd);
    // Waits until the window list reports at least crowd windows, so the listing is timed with all
    // of them present.
    loop.runUntil(
        [&] {
            auto list = desktop.windowList.onScreenWindows();
            return list && static_cast<int>(list->size()) >= crowd;
        },
        20);
    std::vector<double> listing, raw, apps, screens;
    std::size_t listed = 0;
    // Each pass times the service's listing and, separately, the three desktop queries it is
    // compared against. listed keeps the count from the last pass.
    for (int i = 0; i < 50; ++i) {
        auto start = Clock::now();
        desktop.windowList.onScreenWindows();
        raw.push_back(ms(Clock::now() - start));
        start = Clock::now();
        listed = service.listVisibleWindows().size();
        listing.push_back(ms(Clock::now() - start));
        start = Clock::now();
        desktop.workspace.runningApplications();
        apps.push_back(ms(Clock::now() - start));
        start = Clock::now();
        desktop.screens.screens();
        screens.push_back(ms(Clock::now() - start));
        loop.runOnce(0);
    }
    std::printf("Listing %d windows (medians of 50):\n", crowd);
    std::printf("  %-34s %8.3f ms (%zu listed)\n", "listVisibleWindows", median(listing), listed);
    std::printf("  %-34s %8.3f ms\n", "  of which onScreenWindows", median(raw));
    std::printf("  %-34s %8.3f ms\n", "  of which runningApplications", median(apps));
    std::printf("  %-34s %8.3f ms\n", "  of which screens", median(screens));
    // The listing target is a median under 5 ms.
    std::printf("  target: listVisibleWindows < 5 ms: %s\n", median(listing) < 5 ? "met" : "MISSED");
    return 0;
}
