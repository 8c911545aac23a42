// Start-up time, resident memory, idle CPU and shortcut-to-window latency of the real `tilary` on a
// private X session (openbox, a panel, a compositor). Not a Google Benchmark: each figure needs a
// whole process or a real window manager round trip.
//
//   TilaryAppMeasure [--starts N] [--presses N] [--idle-seconds S] [--drag-seconds S]
//                    [--hops N] [--verbose]
//
// The drag phase holds the xterm's title bar and moves the pointer through XTEST: first back and
// forth between the left and right screen edges (`--hops` times; each hop moves the snap preview,
// timed from the motion to the preview window's new geometry at the server), then along a path
// at 125 events per second for `--drag-seconds`, measuring Tilary's CPU time meanwhile and its
// resident memory once the overlays were shown.
//
// It starts its own session through the X test harness; no display is needed to run it.

#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/WindowLayoutCalculator.h"
#include "TilaryCore/WindowSnapPreset.h"
#include "support/x11/ChildProcess.h"
#include "support/x11/FolderWatch.h"
#include "support/x11/XClient.h"
#include "support/x11/XSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tilary::xtest;
using Clock = std::chrono::steady_clock;

// The start-up figure ends at the first log line whose message contains this text.
constexpr const char* launchFragment = "launched (accessibility=";

struct Stats {
    double median = 0, p90 = 0, min = 0, max = 0;
};
// Sorts its own copy of the samples. An empty input gives all zeros, which is what the report
// prints for a phase with no successes.
Stats stats(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    // With an even count the median is the mean of the two middle values: with 4 samples it
    // averages v[1] and v[2].
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    // The p90 index is 0.9·n rounded down and capped at n−1: n = 10 gives 9, the largest sample; n
    // = 60 gives 54; n = 1 gives 0.
    s.p90 = v[std::min(v.size() - 1, static_cast<std::size_t>(0.9 * static_cast<double>(v.size())))];
    s.min = v.front();
    s.max = v.back();
    return s;
}

// Milliseconds since the epoch of a log timestamp "2026-12-11T17:21:44.123Z".
std::optional<double> parseTimestamp(const std::string& ts) {
    std::tm tm{};
    int ms = 0;
    // All seven fields must match, or there is no time. The digits after the point are read as a
    // whole number of milliseconds.
    if (std::sscanf(ts.c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &ms) != 7)
        return std::nullopt;
    // struct tm counts years from 1900 and months from 0. timegm reads the fields as UTC, which
    // matches the trailing Z.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return static_cast<double>(::timegm(&tm)) * 1000.0 + ms;
}

// Scans the log from its start on every call. Parsing has exceptions turned off, so lines that are
// not JSON come back discarded and are skipped by the object test. The first matching line
// decides, and a bad timestamp on it gives nullopt without looking further.
std::optional<double> launchLineTime(const fs::path& log) {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("message", "").find(launchFragment) != std::string::npos)
            return parseTimestamp(j.value("timestamp", ""));
    }
    return std::nullopt;
}

// Uses the system clock, not the steady one, because the result is subtracted from the log's
// epoch-based timestamps.
double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Reads the VmRSS line of /proc/<pid>/status, whose value is in kB. strtol skips the blanks after
// the label. Returns -1 when no such line is read.
long residentKiB(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// utime + stime in clock ticks.
long cpuTicks(int pid) {
    // The command name in parentheses may itself contain spaces or ')', so fields are counted only
    // after the last ')'.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // Skipping ") " puts the stream at field 3, the state. Counting on from 3, fields 14 and 15
    // are utime and stime as listed in proc(5).
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// A throw-away home for one process. vars() points its data, config and runtime folders inside it,
// so each Tilary instance starts without earlier settings and writes its own log at log().
struct Env {
    fs::path home;
    std::map<std::string, std::string> vars(const std::string& display) const {
        return {{"DISPLAY", display},
                {"XDG_DATA_HOME", (home / "data").string()},
                {"XDG_CONFIG_HOME", (home / "config").string()},
                {"XDG_RUNTIME_DIR", (home / "run").string()},
                {"QT_QPA_PLATFORM", ""}};
    }
    fs::path log() const { return home / "data/Kelvanor/Tilary/logs/tilary.log"; }
};

// mkdtemp fills in the XXXXXX in place, and the program exits with 2 if it cannot. The log folder
// is made here so that a FolderWatch can be set on it before Tilary starts.
Env freshEnv() {
    char templ[] = "/tmp/tilary-measure-XXXXXX";
    if (!::mkdtemp(templ)) std::exit(2);
    Env e{templ};
    fs::create_directories(e.home / "data/Kelvanor/Tilary/logs");
    fs::create_directories(e.home / "config");
    fs::create_directories(e.home / "run");
    // The runtime folder is made accessible to its owner only, as the XDG runtime directory rules
    // ask.
    fs::permissions(e.home / "run", fs::perms::owner_all, fs::perm_options::replace);
    return e;
}

} // namespace

int main(int argc, char** argv) {
    int starts = 10, presses = 60, idleSeconds = 60, dragSeconds = 10, hops = 200;
    bool verbose = false;
    // --verbose takes no value, so it is looked for in its own pass. The loop below reads options
    // as name-value pairs.
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--verbose")) verbose = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--starts")) starts = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--presses")) presses = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--idle-seconds")) idleSeconds = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--drag-seconds")) dragSeconds = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--hops")) hops = std::atoi(argv[i + 1]);
    }
    XSession session({.panel = true, .compositor = true});
    if (!session.ok()) {
        std::fprintf(stderr, "no X session: %s\n", session.error().c_str());
        return 1;
    }
    XClient x(session.display());

    // An xterm to move, in front.
    Env termEnv = freshEnv();
    // The xterm opens at a fixed place and size. Its temporary home serves only for its output
    // file.
    ChildProcess term(
        {"xterm", "-geometry", "80x24+100+100"},
        {.environment = {{"DISPLAY", session.display()}}, .outputFile = termEnv.home / "xterm.out"});
    std::optional<xcb_window_t> window;
    // The assignment inside the predicate keeps the window that was found. After 10 s without one,
    // the run fails.
    x.waitFor(
        [&] { return (window = x.windows.windowOfPid(static_cast<std::uint32_t>(term.pid()))).has_value(); },
        10s);
    if (!window) return 1;
    x.activate(*window);
    x.waitFor([&] { return x.windows.activeWindow() == window; }, 5s);

    // ---- start-up ----
    std::vector<double> startup;
    std::vector<double> rss;
    // Each start gets a fresh home and a watch on its log folder made before the spawn. The
    // start-up time is the launch line's timestamp minus the wall time just before the process is
    // created: for example, 1000.0 and 1240.0 give 240 ms. Memory is read once that line is there,
    // and then the instance is stopped and its home removed.
    for (int i = 0; i < starts; ++i) {
        Env env = freshEnv();
        FolderWatch logs(env.home / "data/Kelvanor/Tilary/logs");
        const double spawnedAt = wallMs();
        ChildProcess tilary({TILARY_EXECUTABLE}, {.environment = env.vars(session.display()),
                                                  .outputFile = env.home / "tilary.out"});
        std::optional<double> at;
        // Each check drains the watch and re-reads the log. The watch's descriptor is passed to
        // waitUntil along with the 10 s limit.
        waitUntil(
            [&] {
                logs.drain();
                return (at = launchLineTime(env.log())).has_value();
            },
            10s, {logs.fd()});
        if (!at) {
            std::fprintf(stderr, "tilary did not start:\n%s\n", tilary.output().c_str());
            return 1;
        }
        startup.push_back(*at - spawnedAt);
        rss.push_back(static_cast<double>(residentKiB(tilary.pid())) / 1024.0);
        tilary.terminate(10s);
        fs::remove_all(env.home);
    }

    // One instance for the rest.
    Env env = freshEnv();
    FolderWatch logs(env.home / "data/Kelvanor/Tilary/logs");
    ChildProcess tilary({TILARY_EXECUTABLE},
                        {.environment = env.vars(session.display()), .outputFile = env.home / "tilary.out"});
    waitUntil(
        [&] {
            logs.drain();
            return launchLineTime(env.log()).has_value();
        },
        10s, {logs.fd()});

    // ---- key press to the window's final ConfigureNotify ----
    const auto monitors = x.windows.monitors();
    // The first monitor's visible area and frame, given to targetFrame with padding and gap 8,
    // give the halves that the window should end up in.
    const tilary::DisplayGeometry display{1, "", monitors.at(0).visible, monitors.at(0).frame, true};
    // xterm sizes itself in whole character cells, so `fits` wants the exact origin and accepts a
    // size up to one cell smaller than the target. For example, a target width of 952 with 6-pixel
    // cells accepts widths 947 to 952.
    const Size cell = x.windows.sizeIncrement(*window);
    auto fits = [&](const Rect& a, const Rect& t) {
        return a.x == t.x && a.y == t.y && a.width <= t.width && a.width > t.width - cell.width &&
               a.height <= t.height && a.height > t.height - cell.height;
    };
    x.watch(*window);
    std::vector<double> latency;
    int misses = 0;
    // A second connection only for timing, so nothing else reads its events. The key events are
    // sent on it by hand: the clock starts when they leave, not after a round trip.
    XClient timing(session.display());
    timing.watch(*window);
    xcb_connection_t* c = timing.c();
    const xcb_keycode_t control = timing.input.keycode(0xffe3), alt = timing.input.keycode(0xffe9),
                        left = timing.input.keycode(0xff51), right = timing.input.keycode(0xff53);
    const xcb_window_t root = timing.root();
    // Presses alternate between left (even i) and right (odd i), so each one asks for a frame
    // other than the current one. The first asks for the left half, while the xterm sits at
    // +100+100.
    for (int i = 0; i < presses; ++i) {
        const bool toLeft = i % 2 == 0;
        const Rect target = tilary::WindowLayoutCalculator::targetFrame(
            toLeft ? tilary::WindowSnapPreset::leftHalf : tilary::WindowSnapPreset::rightHalf, display, 8, 8);
        // Events left over from the last round are dropped first, so an old configure cannot end
        // this measurement.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            std::free(e);
        const xcb_keycode_t key = toLeft ? left : right;
        xcb_test_fake_input(c, XCB_KEY_PRESS, control, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_PRESS, alt, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, alt, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, control, XCB_CURRENT_TIME, root, 0, 0, 0);
        const auto pressed = Clock::now();
        xcb_flush(c);
        std::optional<double> doneAfter;
        const auto deadline = pressed + 2s;
        // Polls the timing connection for up to 20 ms at a time. Only a configure of the xterm's
        // own window leads to reading its frame through `x`, and only a frame that fits the target
        // ends the wait. After 2 s the press counts as a miss.
        while (!doneAfter && Clock::now() < deadline) {
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 20);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                // The timing connection also hears the root's children (the window's frame among them).
                const bool configure = (e->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
                                       reinterpret_cast<xcb_configure_notify_event_t*>(e)->window == *window;
                std::free(e);
                if (!configure) continue;
                // The time is taken when the event is read, before the frame query, so that round
                // trip is not counted.
                const auto at = Clock::now();
                if (auto frame = x.windows.outerFrame(*window); frame && fits(*frame, target))
                    doneAfter = std::chrono::duration<double, std::milli>(at - pressed).count();
            }
        }
        if (doneAfter)
            latency.push_back(*doneAfter);
        else
            ++misses;
        // Let the application finish its own bookkeeping after the move before the next press.
        x.waitFor([] { return false; }, 120ms);
    }

    // ---- idle ----
    const long rssBeforeIdle = residentKiB(tilary.pid());
    // CPU time in seconds is the tick difference divided by the ticks per second, and dividing by
    // the elapsed seconds and multiplying by 100 gives percent of one core. For example, 6 ticks
    // at 100 ticks/s over 60 s gives 0.1 %.
    const long ticks0 = cpuTicks(tilary.pid());
    const auto idleStart = Clock::now();
    // A predicate that is never true makes waitFor run to its timeout, so it acts as a pause.
    x.waitFor([] { return false; }, std::chrono::seconds(idleSeconds));
    const double idleElapsed = std::chrono::duration<double>(Clock::now() - idleStart).count();
    const long ticks1 = cpuTicks(tilary.pid());
    const double cpuPercent = 100.0 * static_cast<double>(ticks1 - ticks0) /
                              static_cast<double>(::sysconf(_SC_CLK_TCK)) / idleElapsed;
    const long rssAfterIdle = residentKiB(tilary.pid());

    // ---- a window drag: preview latency, CPU and memory ----
    const Rect screen = monitors.at(0).visible;
    x.activate(*window);
    x.waitFor([&] { return x.windows.activeWindow() == window; }, 5s);
    const Rect before = x.windows.outerFrame(*window).value_or(Rect{});
    const auto client = x.windows.rootGeometry(*window).value_or(Rect{});
    // Grab the title bar: inside the frame, above the client.
    const int grabX = static_cast<int>(before.x + 60), grabY = static_cast<int>((before.y + client.y) / 2);
    // The grab point is 60 pixels right of the frame's left edge and halfway between the frame's
    // top and the client's top. For example, a frame top of 100 and a client top of 124 give 112.
    x.input.motion(grabX, grabY);
    x.input.button(1, true);
    x.input.motion(grabX + 40, grabY + 40); // the window manager starts moving the window
    // The hop targets sit at half height, one pixel inside the left edge and two inside the right
    // edge of the visible area.
    const int midY = static_cast<int>(screen.y + screen.height / 2);
    const int leftX = static_cast<int>(screen.x + 1), rightX = static_cast<int>(screen.x + screen.width - 2);
    // The preview is a mapped, override-redirect window of class Tilary more than 100 pixels tall.
    // Tilary windows of 100 pixels or less are left out.
    auto previewWindow = [&]() -> std::optional<WindowInfo> {
        for (const auto& w : x.windows.windowsOfClass("Tilary"))
            if (w.overrideRedirect && w.mapped && w.geometry.height > 100) return w;
        return std::nullopt;
    };
    std::vector<double> previewLatency;
    int previewMisses = 0;
    // The preview's frames, as Tilary computes them (default padding and gap); the timing connection
    // hears every configure of a root child, the overlays among them.
    const Rect leftTarget = tilary::WindowLayoutCalculator::targetFrame(tilary::WindowSnapPreset::leftHalf,
                                                                        display, 8, 8);
    const Rect rightTarget = tilary::WindowLayoutCalculator::targetFrame(tilary::WindowSnapPreset::rightHalf,
                                                                         display, 8, 8);
    // Hops alternate sides like the key presses, so every hop moves the preview. The clock starts
    // before the motion request through `x`, and a hop with no match within 1 s is a miss.
    for (int i = 0; i < hops; ++i) {
        const bool toLeft = i % 2 == 0;
        const Rect want = toLeft ? leftTarget : rightTarget;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            std::free(e);
        const auto moved = Clock::now();
        x.input.motion(toLeft ? leftX : rightX, midY);
        std::optional<double> after;
        const auto deadline = moved + 1s;
        while (!after && Clock::now() < deadline) {
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 20);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                if ((e->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY && !after) {
                    const auto* cn = reinterpret_cast<xcb_configure_notify_event_t*>(e);
                    // An override-redirect configure must match the target's position and size
                    // exactly. Here there is no cell tolerance, unlike `fits`.
                    if (cn->override_redirect && cn->x == want.x && cn->y == want.y && cn->width == want.width &&
                        cn->height == want.height)
                        after = std::chrono::duration<double, std::milli>(Clock::now() - moved).count();
                }
                std::free(e);
            }
        }
        if (after)
            previewLatency.push_back(*after);
        else
            ++previewMisses;
    }
    const long dragTicks0 = cpuTicks(tilary.pid());
    const auto dragStart = Clock::now();
    long dragEvents = 0;
    // Steps follow a fixed 8 ms schedule, 125 per second, that does not slip when one step runs
    // late. The wait lasts until the next slot, clamped to zero when behind and cut to whole
    // milliseconds: 7.6 ms becomes 7 ms.
    for (auto next = dragStart; Clock::now() - dragStart < std::chrono::seconds(dragSeconds); next += 8ms) {
        // A slow sweep over the screen that visits the edges, the corners and the top centre.
        const double t = std::chrono::duration<double>(Clock::now() - dragStart).count();
        // u and v stay within [0, 1] and move at different rates, so the point wanders across the
        // whole screen. Scaling by size − 1 keeps it on the last pixel. At t = 0 it starts at u =
        // 0.5, v ≈ 0.92.
        const double u = 0.5 + 0.5 * std::sin(t * 1.3), v = 0.5 + 0.5 * std::sin(t * 0.7 + 1.0);
        x.input.motion(static_cast<int>(screen.x + u * (screen.width - 1)),
                       static_cast<int>(screen.y + v * (screen.height - 1)));
        ++dragEvents;
        x.waitFor([] { return false; }, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::max(Clock::duration::zero(), next + 8ms - Clock::now())));
    }
    const double dragElapsed = std::chrono::duration<double>(Clock::now() - dragStart).count();
    const long dragTicks1 = cpuTicks(tilary.pid());
    // The drop happens at the left edge. Memory is read once the preview is gone, or after 2 s.
    x.input.motion(leftX, midY);
    x.input.button(1, false);
    x.waitFor([&] { return !previewWindow(); }, 2s);
    const long rssAfterDrag = residentKiB(tilary.pid());
    // Hidden overlays give their buffers back after a while.
    x.waitFor([] { return false; }, 3s);
    const long rssSettled = residentKiB(tilary.pid());
    // Same percent-of-one-core sum as the idle figure, over the drag's own ticks and duration.
    const double dragCpu = 100.0 * static_cast<double>(dragTicks1 - dragTicks0) /
                           static_cast<double>(::sysconf(_SC_CLK_TCK)) / dragElapsed;

    // The verbose listing uses the unsorted `latency`, so it keeps press order.
    if (verbose) {
        std::printf("latencies (ms, in press order):");
        for (double v : latency)
            std::printf(" %.2f", v);
        std::printf("\n");
    }
    const auto st = stats(startup);
    const auto rs = stats(rss);
    const auto lt = stats(latency);
    std::printf("tilary on a private X session (%s, panel + compositor)\n", session.display().c_str());
    std::printf(
        "start-up to shortcuts registered: median %.1f ms, p90 %.1f ms, min %.1f, max %.1f (%d starts)\n",
        st.median, st.p90, st.min, st.max, starts);
    std::printf("resident memory right after start-up: median %.1f MiB, max %.1f MiB\n", rs.median, rs.max);
    std::printf("resident memory after %d presses: %.1f MiB; after %.0f s idle: %.1f MiB\n", presses,
                static_cast<double>(rssBeforeIdle) / 1024.0, idleElapsed,
                static_cast<double>(rssAfterIdle) / 1024.0);
    std::printf("idle CPU over %.0f s: %.3f %% of one core (%ld ticks)\n", idleElapsed, cpuPercent,
                ticks1 - ticks0);
    std::printf(
        "XTEST key press to the window's final ConfigureNotify: median %.2f ms, p90 %.2f ms, min %.2f, "
        "max %.2f (%zu presses, %d missed)\n",
        lt.median, lt.p90, lt.min, lt.max, latency.size(), misses);

    const auto pl = stats(previewLatency);
    std::printf("XTEST motion to the snap preview at its new frame (server geometry): median %.2f ms, p90 %.2f "
                "ms, min %.2f, max %.2f (%zu hops, %d missed)\n",
                pl.median, pl.p90, pl.min, pl.max, previewLatency.size(), previewMisses);
    std::printf("a %.0f s window drag at %.0f pointer events per second: %.2f %% of one core (%ld ticks)\n",
                dragElapsed, static_cast<double>(dragEvents) / dragElapsed, dragCpu, dragTicks1 - dragTicks0);
    std::printf("resident memory after the overlays were shown: %.1f MiB right after the drop, %.1f MiB 3 s "
                "later (%.1f MiB more than after idle)\n",
                static_cast<double>(rssAfterDrag) / 1024.0, static_cast<double>(rssSettled) / 1024.0,
                static_cast<double>(rssSettled - rssAfterIdle) / 1024.0);

    if (verbose) std::fprintf(stderr, "%s", tilary.output().c_str());
    tilary.terminate(10s);
    term.terminate(5s);
    fs::remove_all(env.home);
    fs::remove_all(termEnv.home);
    // The exit status is 1 only when a key press missed. Preview misses and memory figures do not
    // change it.
    return misses == 0 ? 0 : 1;
}
