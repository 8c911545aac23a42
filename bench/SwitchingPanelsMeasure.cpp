// Shortcut to panel of the real `tilary` on a private X session (openbox, a panel, a compositor):
// how long after Super+Alt+W (the switcher, with N windows open) and Super+Alt+Space (the wheel)
// the panel is mapped at the server and then holds the keyboard (ready for the first key). The map
// is followed at once by the first paint; the grab comes after it. Only the windows the root's
// events name are inspected, so that the measurement's own requests stay out of the figure.
//
//   SwitchingPanelsMeasure [--windows N] [--presses N] [--compositor 0|1]
//
// It starts its own session through the X test harness; no display is needed to run it.

#include "support/x11/ChildProcess.h"
#include "support/x11/TestWindow.h"
#include "support/x11/XClient.h"
#include "support/x11/XReply.h"
#include "support/x11/XSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <set>
#include <string>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tilary::xtest;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
double p90(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(0.9 * static_cast<double>(v.size())))];
}

bool logHas(const fs::path& log, const std::string& fragment) {
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find(fragment) != std::string::npos;
}

// Whether `top` or a window below it is the panel: viewable, a utility window of class Tilary,
// `width` wide. Only the windows named in the root's events are looked at: walking every window on
// the server at each event costs, with 100 clients, hundreds of requests and tens of milliseconds,
// which would be counted as the panel's own delay.
bool isPanel(XClient& x, xcb_window_t top, double width) {
    xcb_connection_t* c = x.c();
    const xcb_atom_t typeAtom = x.atoms["_NET_WM_WINDOW_TYPE"],
                     utility = x.atoms["_NET_WM_WINDOW_TYPE_UTILITY"];
    std::vector<xcb_window_t> level{top};
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        struct Pending {
            xcb_window_t window;
            xcb_query_tree_cookie_t tree;
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_property_cookie_t wmClass, types;
            xcb_get_geometry_cookie_t geometry;
        };
        std::vector<Pending> pending;
        for (auto w : level)
            pending.push_back({w, xcb_query_tree(c, w), xcb_get_window_attributes(c, w),
                               xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
                               xcb_get_property(c, 0, w, typeAtom, XCB_ATOM_ATOM, 0, 32),
                               xcb_get_geometry(c, w)});
        level.clear();
        bool found = false;
        for (const auto& p : pending) {
            XReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, p.tree, nullptr));
            XReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, p.attributes, nullptr));
            XReply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(c, p.wmClass, nullptr));
            XReply<xcb_get_property_reply_t> types(xcb_get_property_reply(c, p.types, nullptr));
            XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
            if (found || !tree || !attributes) continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            level.insert(level.end(), children, children + xcb_query_tree_children_length(tree.get()));
            if (attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry || geometry->width != width ||
                !wmClass || wmClass->format != 8 || !types || types->format != 32)
                continue;
            const std::string value(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                                    static_cast<std::size_t>(xcb_get_property_value_length(wmClass.get())));
            const auto split = value.find('\0');
            if (split == std::string::npos || value.compare(split + 1, 6, "Tilary") != 0) continue;
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get()));
            const int n = xcb_get_property_value_length(types.get()) / 4;
            found = std::find(atoms, atoms + n, utility) != atoms + n;
        }
        if (found) return true;
    }
    return false;
}

struct Result {
    std::vector<double> mapped, grabbed;
    int misses = 0;
};

// Presses Super+Alt+key `presses` times; each time waits for the panel of `width` to map and to
// hold the keyboard, then closes it with Escape.
Result measure(XClient& x, XClient& timing, std::uint32_t keysym, double width, int presses) {
    Result r;
    xcb_connection_t* c = timing.c();
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, timing.root(), XCB_CW_EVENT_MASK, &mask);
    timing.sync();
    const xcb_keycode_t super = timing.input.keycode(0xffeb), alt = timing.input.keycode(0xffe9),
                        key = timing.input.keycode(keysym);
    auto panelMapped = [&] {
        for (const auto& w : x.windows.mappedWindowsOfType("_NET_WM_WINDOW_TYPE_UTILITY", "Tilary"))
            if (w.geometry.width == width) return true;
        return false;
    };
    for (int i = 0; i < presses; ++i) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            std::free(e);
        for (auto [code, press] :
             {std::pair{super, true}, {alt, true}, {key, true}, {key, false}, {alt, false}, {super, false}})
            xcb_test_fake_input(c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME,
                                timing.root(), 0, 0, 0);
        const auto pressed = Clock::now();
        xcb_flush(c);
        std::optional<double> mappedAfter;
        // Top-level windows (frames) mapped, configured or reparented since the press.
        std::set<xcb_window_t> candidates;
        while (!mappedAfter && Clock::now() < pressed + 2s) {
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 5);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                switch (e->response_type & 0x7f) {
                case XCB_MAP_NOTIFY:
                    candidates.insert(reinterpret_cast<xcb_map_notify_event_t*>(e)->window);
                    break;
                case XCB_CONFIGURE_NOTIFY:
                    candidates.insert(reinterpret_cast<xcb_configure_notify_event_t*>(e)->window);
                    break;
                case XCB_REPARENT_NOTIFY:
                    candidates.insert(reinterpret_cast<xcb_reparent_notify_event_t*>(e)->window);
                    break;
                default:
                    break;
                }
                std::free(e);
            }
            // The window manager maps the frame and configures the panel in either order, and the
            // panel inside its frame may be mapped after the frame: candidates are looked at again
            // on every round.
            for (auto w : candidates)
                if (isPanel(timing, w, width)) {
                    mappedAfter = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
                    break;
                }
        }
        if (!mappedAfter) {
            ++r.misses;
            continue;
        }
        r.mapped.push_back(*mappedAfter);
        if (x.waitForKeyboardGrab(2s))
            r.grabbed.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
        x.input.pressKeys({0xff1b});
        x.waitFor([&] { return x.windows.keyboardGrab() == GrabState::free && !panelMapped(); }, 2s);
        x.waitFor([] { return false; }, 100ms);
    }
    return r;
}

void print(const char* what, const Result& r) {
    std::printf(
        "%-9s shortcut -> mapped: median %.1f ms, p90 %.1f ms; -> holds the keyboard: median %.1f ms, "
        "p90 %.1f ms (%zu presses, %d missed)\n",
        what, median(r.mapped), p90(r.mapped), median(r.grabbed), p90(r.grabbed), r.mapped.size(), r.misses);
}

} // namespace

int main(int argc, char** argv) {
    int windows = 20, presses = 15;
    bool compositor = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--windows")) windows = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--presses")) presses = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--compositor")) compositor = std::atoi(argv[i + 1]) != 0;
    }
    XSession session({.panel = true, .compositor = compositor});
    if (!session.ok()) {
        std::fprintf(stderr, "no session: %s\n", session.error().c_str());
        return 2;
    }
    XClient x(session.display());
    char templ[] = "/tmp/tilary-measure-XXXXXX";
    if (!::mkdtemp(templ)) return 2;
    const fs::path home = templ;
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);

    std::vector<std::unique_ptr<TestWindow>> clients;
    for (int i = 0; i < windows; ++i) {
        auto w = startTestClient({"--title", "window " + std::to_string(i)});
        if (!w) {
            std::fprintf(stderr, "test client %d did not start\n", i);
            return 2;
        }
        clients.push_back(std::move(w));
    }
    ChildProcess tilary({TILARY_EXECUTABLE}, {.environment = {{"DISPLAY", session.display()},
                                                              {"XDG_DATA_HOME", (home / "data").string()},
                                                              {"XDG_CONFIG_HOME", (home / "config").string()},
                                                              {"XDG_RUNTIME_DIR", (home / "run").string()},
                                                              {"QT_QPA_PLATFORM", ""}},
                                              .outputFile = home / "tilary.out"});
    const fs::path log = home / "data/Kelvanor/Tilary/logs/tilary.log";
    if (!x.waitFor([&] { return logHas(log, "launched (accessibility="); }, 15s)) return 2;
    x.activate(clients.front()->window);
    x.waitFor([&] { return x.windows.activeWindow() == clients.front()->window; }, 5s);
    x.input.motion(700, 450);

    XClient timing(session.display());
    std::printf("%d windows open, %s\n", windows, compositor ? "with a compositor" : "without a compositor");
    print("switcher", measure(x, timing, 'w', 680, presses));
    print("wheel", measure(x, timing, 0x20, 248, presses));
    tilary.terminate(10s);
    clients.clear();
    fs::remove_all(home);
    return 0;
}
