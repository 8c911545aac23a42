// How fast the title-bar pill comes back after a snap, in the real `tilary` on a private X session
// (openbox, a panel, a compositor). Not a Google Benchmark: each sample is a real window manager
// round trip.
//
//   TitlebarBadgeMeasure [--snaps N]
//
// Each sample snaps an xterm with Control+Option+Left or +Right (alternating) through XTEST and
// records, on the test's own connection, when the terminal's frame reached its new place (the last
// ConfigureNotify of the move) and when the pill was mapped again over the new title bar. The pill
// waits out the observer's settle delay after the move's last window event (0.14 s); the figure
// that matters is the time beyond that delay. It starts its own session through the X test
// harness; no display is needed to run it.

#include "support/x11/ChildProcess.h"
#include "support/x11/XClient.h"
#include "support/x11/XSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tilary::xtest;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kControl = 0xffe3, kAlt = 0xffe9, kLeft = 0xff51, kRight = 0xff53;
constexpr double kSettleDelayMs = 140;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}
double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::optional<Rect> pillOf(XClient& x) {
    for (const auto& w : x.windows.windowsOfClass("Tilary"))
        if (w.mapped && w.overrideRedirect && w.geometry.width == 18 && w.geometry.height == 18)
            return w.geometry;
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    int snaps = 50;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--snaps") snaps = std::max(1, std::atoi(argv[++i]));

    XSession session({.panel = true, .compositor = true});
    if (!session.ok()) {
        std::fprintf(stderr, "no X session: %s\n", session.error().c_str());
        return 1;
    }
    XClient x(session.display());
    char templ[] = "/tmp/tilary-pill-measure-XXXXXX";
    if (!::mkdtemp(templ)) return 1;
    const fs::path home = templ;
    for (const char* sub : {"data", "config", "run"})
        fs::create_directories(home / sub);
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);

    ChildProcess term({"xterm", "-geometry", "80x24+300+200"},
                      {.environment = {{"DISPLAY", session.display()}}, .outputFile = home / "xterm.out"});
    std::optional<xcb_window_t> window;
    if (!x.waitFor(
            [&] {
                return (window = x.windows.windowOfPid(static_cast<std::uint32_t>(term.pid()))).has_value();
            },
            10s)) {
        std::fprintf(stderr, "xterm did not appear\n");
        return 1;
    }
    x.watch(*window);
    x.activate(*window);
    x.waitFor([&] { return x.windows.activeWindow() == window; }, 5s);

    ChildProcess tilary({TILARY_EXECUTABLE}, {.environment = {{"DISPLAY", session.display()},
                                                              {"XDG_DATA_HOME", (home / "data").string()},
                                                              {"XDG_CONFIG_HOME", (home / "config").string()},
                                                              {"XDG_RUNTIME_DIR", (home / "run").string()},
                                                              {"QT_QPA_PLATFORM", ""}},
                                              .outputFile = home / "tilary.out"});
    if (!x.waitFor([&] { return pillOf(x).has_value(); }, 15s)) {
        std::fprintf(stderr, "no pill appeared\n%s\n", tilary.output().c_str());
        return 1;
    }

    std::vector<double> sinceMove, beyondDelay;
    int missed = 0;
    for (int i = 0; i < snaps; ++i) {
        const auto before = x.windows.outerFrame(*window);
        x.input.pressKeys({kControl, kAlt, i % 2 ? kRight : kLeft});
        // The move: the frame changes, and the last change is when it came to rest.
        std::optional<Rect> frame;
        if (!x.waitFor([&] { return (frame = x.windows.outerFrame(*window)) && frame != before; }, 5s)) {
            ++missed;
            continue;
        }
        auto landed = Clock::now();
        std::optional<Rect> pill;
        const bool back = x.waitFor(
            [&] {
                const auto now = x.windows.outerFrame(*window);
                if (now && now != frame) {
                    frame = now;
                    landed = Clock::now();
                }
                pill = pillOf(x);
                return pill && pill->x == frame->x + 84 && pill->y == frame->y + 12;
            },
            5s);
        if (!back) {
            ++missed;
            continue;
        }
        const double t = ms(Clock::now() - landed);
        sinceMove.push_back(t);
        beyondDelay.push_back(t - kSettleDelayMs);
    }

    std::printf("pill reappearance after a snap, %zu samples (%d missed)\n", sinceMove.size(), missed);
    std::printf("  since the window came to rest: median %.1f ms, p90 %.1f ms\n", median(sinceMove),
                percentile(sinceMove, 0.9));
    std::printf("  beyond the %.0f ms settle delay: median %.1f ms, p90 %.1f ms\n", kSettleDelayMs,
                median(beyondDelay), percentile(beyondDelay, 0.9));
    tilary.terminate(10s);
    term.terminate(5s);
    fs::remove_all(home);
    return missed == snaps ? 1 : 0;
}
