// What a key binding that runs `tilary snap …` costs: from starting the process to the window's
// final ConfigureNotify, side by side with `wmctrl -r :ACTIVE: -e …` to the same frames in the same
// run; a bare method call on the session bus to the window landing (the service's own share); and,
// as the like-for-like reference for that call, the global shortcut for the same command in the same
// session. Medians of `--moves` moves each (alternating left and right half so every move changes the
// frame).
//
//   TilaryCliMeasure [--moves N] [--compositor]
//
// It starts its own X session (openbox and a panel, and a compositor with `--compositor`), a private
// session bus and `tilary`. Without a compositor the X server repaints what a moved window uncovers
// before the window manager configures the client, which adds a few milliseconds to every path here
// (wmctrl's too); compare the rows of one run, not runs with and without a compositor.

#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/WindowLayoutCalculator.h"
#include "TilaryCore/WindowSnapPreset.h"
#include "support/x11/ChildProcess.h"
#include "support/x11/SessionBus.h"
#include "support/x11/XClient.h"
#include "support/x11/XSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>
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

} // namespace

int main(int argc, char** argv) {
    int moves = 50;
    bool compositor = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--moves") && i + 1 < argc)
            moves = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--compositor"))
            compositor = true;
    }

    XSession session({.panel = true, .compositor = compositor});
    if (!session.ok()) {
        std::fprintf(stderr, "no X session: %s\n", session.error().c_str());
        return 1;
    }
    SessionBus bus;
    if (!bus.ok()) {
        std::fprintf(stderr, "no session bus: %s\n", bus.error().c_str());
        return 1;
    }
    char templ[] = "/tmp/tilary-cli-measure-XXXXXX";
    if (!::mkdtemp(templ)) return 1;
    const fs::path home = templ;
    for (const char* d : {"data", "config", "run"})
        fs::create_directories(home / d);
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    const std::map<std::string, std::string> env = {{"DISPLAY", session.display()},
                                                    {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                                                    {"XDG_DATA_HOME", (home / "data").string()},
                                                    {"XDG_CONFIG_HOME", (home / "config").string()},
                                                    {"XDG_RUNTIME_DIR", (home / "run").string()},
                                                    {"QT_QPA_PLATFORM", ""}};

    XClient x(session.display());
    ChildProcess term({"xterm", "-geometry", "80x24+100+100"},
                      {.environment = {{"DISPLAY", session.display()}}, .outputFile = home / "xterm.out"});
    std::optional<xcb_window_t> window;
    x.waitFor(
        [&] { return (window = x.windows.windowOfPid(static_cast<std::uint32_t>(term.pid()))).has_value(); },
        10s);
    if (!window) return 1;
    x.activate(*window);
    x.waitFor([&] { return x.windows.activeWindow() == window; }, 5s);

    ChildProcess tilary({TILARY_EXECUTABLE}, {.environment = env, .outputFile = home / "tilary.out"});
    const auto runCli = [&](std::vector<std::string> args) {
        ChildProcess p(args, {.environment = env, .outputFile = home / "cli.out"});
        return p.waitForExit(20s);
    };
    if (!x.waitFor([&] { return runCli({TILARY_EXECUTABLE, "settings"}) == 0; }, 15s)) {
        std::fprintf(stderr, "tilary did not answer on the bus:\n%s\n", tilary.output().c_str());
        return 1;
    }

    const auto monitors = x.windows.monitors();
    const tilary::DisplayGeometry display{1, "", monitors.at(0).visible, monitors.at(0).frame, true};
    const Rect halves[2] = {
        tilary::WindowLayoutCalculator::targetFrame(tilary::WindowSnapPreset::leftHalf, display, 8, 8),
        tilary::WindowLayoutCalculator::targetFrame(tilary::WindowSnapPreset::rightHalf, display, 8, 8)};

    // A terminal sizes itself in whole cells: the top-left corner is exact, the size rounded down.
    const Size cell = x.windows.sizeIncrement(*window);
    const auto fits = [&](const Rect& a, const Rect& t) {
        return a.x == t.x && a.y == t.y && a.width <= t.width && a.width > t.width - cell.width &&
               a.height <= t.height && a.height > t.height - cell.height;
    };
    // wmctrl gives the client's size; the window manager adds its frame.
    const auto outer = x.windows.outerFrame(*window);
    const auto clientArea = x.windows.rootGeometry(*window);
    if (!outer || !clientArea) return 1;
    const double frameWidth = outer->width - clientArea->width,
                 frameHeight = outer->height - clientArea->height;

    // A second connection only for timing, so nothing else reads its events.
    XClient timing(session.display());
    timing.watch(*window);
    xcb_connection_t* c = timing.c();
    // Milliseconds from `start` (called at time zero) to the ConfigureNotify after which the frame is
    // the target; nothing after 2 s.
    const auto timeMove = [&](const Rect& target, const std::function<void()>& start,
                              const std::function<void()>& whileWaiting) -> std::optional<double> {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            std::free(e);
        const auto t0 = Clock::now();
        start();
        const auto deadline = t0 + 2s;
        while (Clock::now() < deadline) {
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 5);
            if (whileWaiting) whileWaiting();
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                const bool configure = (e->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
                                       reinterpret_cast<xcb_configure_notify_event_t*>(e)->window == *window;
                std::free(e);
                if (!configure) continue;
                const auto at = Clock::now();
                if (auto f = x.windows.outerFrame(*window); f && fits(*f, target))
                    return std::chrono::duration<double, std::milli>(at - t0).count();
            }
        }
        return std::nullopt;
    };

    std::vector<double> viaCli, viaWmctrl, viaCall;
    int misses = 0;
    const auto settle = [&] { x.waitFor([] { return false; }, 100ms); };

    // (a) the command line, a process per move.
    for (int i = 0; i < moves; ++i) {
        std::unique_ptr<ChildProcess> p;
        const auto ms = timeMove(
            halves[i % 2],
            [&] {
                p = std::make_unique<ChildProcess>(
                    std::vector<std::string>{TILARY_EXECUTABLE, "snap", i % 2 ? "right-half" : "left-half"},
                    ChildOptions{.environment = env, .outputFile = home / "cli.out"});
            },
            {});
        if (p) p->waitForExit(5s);
        ms ? viaCli.push_back(*ms) : void(++misses);
        settle();
    }
    // (b) wmctrl to the same frames.
    for (int i = 0; i < moves; ++i) {
        const Rect& t = halves[i % 2];
        std::unique_ptr<ChildProcess> p;
        const auto geometry = "0," + std::to_string(int(t.x)) + "," + std::to_string(int(t.y)) + "," +
                              std::to_string(int(t.width - frameWidth)) + "," +
                              std::to_string(int(t.height - frameHeight));
        const auto ms = timeMove(t,
                                 [&] {
                                     p = std::make_unique<ChildProcess>(
                                         std::vector<std::string>{"wmctrl", "-r", ":ACTIVE:", "-e", geometry},
                                         ChildOptions{.environment = env, .outputFile = home / "wmctrl.out"});
                                 },
                                 {});
        if (p) p->waitForExit(5s);
        ms ? viaWmctrl.push_back(*ms) : void(++misses);
        settle();
    }
    // (c) a method call on the bus, from an open connection.
    sd_bus* raw = nullptr;
    if (sd_bus_new(&raw) < 0 || sd_bus_set_address(raw, bus.address().c_str()) < 0 ||
        sd_bus_set_bus_client(raw, 1) < 0 || sd_bus_start(raw) < 0) {
        std::fprintf(stderr, "cannot connect to the session bus\n");
        return 1;
    }
    std::unique_ptr<sd_bus, decltype(&sd_bus_flush_close_unref)> client(raw, sd_bus_flush_close_unref);
    for (int i = 0; i < moves; ++i) {
        int answered = 0;
        const auto ms = timeMove(
            halves[i % 2],
            [&] {
                sd_bus_call_method_async(
                    client.get(), nullptr, "com.kelvanor.Tilary", "/com/kelvanor/Tilary",
                    "com.kelvanor.Tilary1", "SnapFront",
                    [](sd_bus_message*, void* done, sd_bus_error*) {
                        ++*static_cast<int*>(done);
                        return 0;
                    },
                    &answered, "s", i % 2 ? "right-half" : "left-half");
                sd_bus_flush(client.get());
            },
            [&] {
                while (sd_bus_process(client.get(), nullptr) > 0) {
                }
            });
        for (int k = 0; k < 200 && !answered; ++k) {
            sd_bus_wait(client.get(), 10'000);
            while (sd_bus_process(client.get(), nullptr) > 0) {
            }
        }
        ms ? viaCall.push_back(*ms) : void(++misses);
        settle();
    }

    // (d) the global shortcut for the same command (Ctrl+Alt+Left/Right), sent through XTEST on
    // the timing connection so the clock starts when the keys leave.
    std::vector<double> viaShortcut;
    {
        const xcb_keycode_t control = timing.input.keycode(0xffe3), alt = timing.input.keycode(0xffe9),
                            left = timing.input.keycode(0xff51), right = timing.input.keycode(0xff53);
        const xcb_window_t root = timing.root();
        for (int i = 0; i < moves; ++i) {
            const xcb_keycode_t key = i % 2 ? right : left;
            const auto ms = timeMove(halves[i % 2],
                                     [&] {
                                         const std::pair<std::uint8_t, xcb_keycode_t> keys[] = {
                                             {XCB_KEY_PRESS, control}, {XCB_KEY_PRESS, alt},
                                             {XCB_KEY_PRESS, key},     {XCB_KEY_RELEASE, key},
                                             {XCB_KEY_RELEASE, alt},   {XCB_KEY_RELEASE, control}};
                                         for (const auto& [type, k] : keys)
                                             xcb_test_fake_input(c, type, k, XCB_CURRENT_TIME, root, 0, 0, 0);
                                         xcb_flush(c);
                                     },
                                     {});
            ms ? viaShortcut.push_back(*ms) : void(++misses);
            settle();
        }
    }

    // (e) the bus alone: a call that moves nothing, answered from memory.
    std::vector<double> roundTrip;
    for (int i = 0; i < moves; ++i) {
        sd_bus_message* reply = nullptr;
        const auto t0 = Clock::now();
        const int r = sd_bus_call_method(client.get(), "com.kelvanor.Tilary", "/com/kelvanor/Tilary",
                                         "com.kelvanor.Tilary1", "GetSettings", nullptr, &reply, "");
        const auto t1 = Clock::now();
        sd_bus_message_unref(reply);
        if (r >= 0) roundTrip.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }

    std::printf("Moves of an xterm between the left and right half, %d each, medians (%s):\n", moves,
                compositor ? "with a compositor" : "no compositor");
    std::printf("  tilary snap <preset> (process start -> final ConfigureNotify)  %7.2f ms  (%zu)\n",
                median(viaCli), viaCli.size());
    std::printf("  wmctrl -r :ACTIVE: -e ... (the same)                           %7.2f ms  (%zu)\n",
                median(viaWmctrl), viaWmctrl.size());
    std::printf("  SnapFront method call -> final ConfigureNotify                 %7.2f ms  (%zu)\n",
                median(viaCall), viaCall.size());
    std::printf("  Ctrl+Alt+Left/Right shortcut (XTEST) -> final ConfigureNotify  %7.2f ms  (%zu)\n",
                median(viaShortcut), viaShortcut.size());
    std::printf("  GetSettings method call round trip (the bus's share)           %7.2f ms  (%zu)\n",
                median(roundTrip), roundTrip.size());
    if (misses) std::printf("  moves that did not land within 2 s: %d\n", misses);
    tilary.terminate(10s);
    term.terminate(5s);
    fs::remove_all(home);
    return 0;
}
