// How long a right press holds the pointer frozen: the right-button grab answers each press only
// after the interceptor decided (swallow for the Arrange menu, replay for everything else), so the
// decision is the freeze. Measured on a private X session of its own: a panel (a dock-type window
// with a strut) and N client windows, each with a task button published in the panel as
// _NET_WM_ICON_GEOMETRY, the way panels do.
//
//   build/bench/DockTapMeasure [--windows 20] [--presses 300]
//
// Prints median, 95th percentile and maximum in milliseconds for: a press on a task button (taken),
// an Alt press on one (replayed at once), a press on the panel beside the buttons, and a press in the
// middle of the screen (replayed before any window is asked about); then each step of the first.

#include "Platform/PollMainLoop.h"
#include "Platform/X11/X11Desktop.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/DockRightClickInterceptor.h"
#include "support/x11/TestWindow.h"
#include "support/x11/XClient.h"
#include "support/x11/XSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace tilary;
using namespace tilary::xtest;

struct Stats {
    double median = 0, p95 = 0, max = 0;
};

Stats stats(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back()};
}

} // namespace

int main(int argc, char** argv) {
    int windows = 20, presses = 300;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--windows") == 0) windows = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--presses") == 0) presses = std::max(1, std::atoi(argv[i + 1]));
    }
    XSession session;
    if (!session.ok()) {
        std::fprintf(stderr, "DockTapMeasure: no X session: %s\n", session.error().c_str());
        return 1;
    }
    XClient x(session.display());
    auto panel = startTestClient({"--type", "dock", "--pos", "0,1400", "--size", "2560x40", "--strut-partial",
                                  "0,0,0,40,0,0,0,0,0,0,0,2559"});
    std::vector<std::unique_ptr<TestWindow>> clients;
    const int buttonWidth = 2400 / windows;
    for (int i = 0; i < windows; ++i) {
        auto w = startTestClient({"--title", "W" + std::to_string(i), "--pos",
                                  std::to_string(40 + 10 * i) + "," + std::to_string(40 + 10 * i)});
        if (!w || !panel) {
            std::fprintf(stderr, "DockTapMeasure: the test client did not start\n");
            return 1;
        }
        std::uint32_t v[4] = {static_cast<std::uint32_t>(i * buttonWidth), 1400,
                              static_cast<std::uint32_t>(buttonWidth), 40};
        xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, w->window, x.atoms["_NET_WM_ICON_GEOMETRY"],
                            XCB_ATOM_CARDINAL, 32, 4, v);
        clients.push_back(std::move(w));
    }
    x.sync();

    platform::PollMainLoop loop;
    platform::x11::X11Desktop desktop(loop, {.displayName = session.display()});
    auto d = desktop.desktop();
    AccessibilityWindowService windowService(d);
    DockRightClickInterceptor interceptor(windowService, d);
    int reports = 0;
    interceptor.onRightClickRunningDockApp = [&](const DockAppHit&, platform::ElementRef, platform::Point) {
        ++reports;
    };
    if (!interceptor.start()) {
        std::fprintf(stderr, "DockTapMeasure: the right-button grab was refused\n");
        return 1;
    }
    // Every client managed and the panel's strut in the visible frame.
    loop.runUntil(
        [&] {
            auto s = d.screens.screens();
            auto list = d.windowList.onScreenWindows();
            return !s.empty() && s[0].visibleFrame.maxY() == 1400 && list &&
                   static_cast<int>(list->size()) >= windows + 1;
        },
        10);

    struct Case {
        const char* name;
        platform::Point at;
        std::uint64_t flags;
        bool expectTaken;
    };
    const Case cases[] = {
        {"task button (taken)", {buttonWidth * 1.5, 1420}, 0, true},
        {"task button with Alt (replayed)", {buttonWidth * 1.5, 1420}, platform::modifierFlag::option, false},
        {"panel beside the buttons", {2500, 1420}, 0, false},
        {"middle of the screen", {1280, 700}, 0, false},
    };
    std::printf("right-press decision (the pointer's freeze), %d client windows, %d presses each\n", windows,
                presses);
    std::printf("%-34s %10s %10s %10s\n", "press", "median ms", "p95 ms", "max ms");
    for (const auto& c : cases) {
        std::vector<double> times;
        int wrong = 0;
        for (int i = 0; i < presses; ++i) {
            platform::TapEvent press{platform::TapEventType::rightMouseDown, c.at, c.flags};
            auto start = Clock::now();
            bool taken = interceptor.handleTapEvent(press);
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            wrong += taken != c.expectTaken;
            interceptor.handleTapEvent({platform::TapEventType::rightMouseUp, c.at, 0});
            loop.runOnce(0);
        }
        auto s = stats(times);
        std::printf("%-34s %10.3f %10.3f %10.3f%s\n", c.name, s.median, s.p95, s.max,
                    wrong ? "  (WRONG ANSWERS)" : "");
    }
    std::printf("menus reported: %d\n\nthe steps of a press on a task button\n", reports);
    auto timeIt = [&](const char* name, auto fn) {
        std::vector<double> t;
        for (int i = 0; i < presses; ++i) {
            auto st = Clock::now();
            fn();
            t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - st).count());
            loop.runOnce(0);
        }
        auto s = stats(t);
        std::printf("%-34s %10.3f %10.3f %10.3f\n", name, s.median, s.p95, s.max);
    };
    platform::Point at{buttonWidth * 1.5, 1420};
    timeIt("connectedDisplays", [&] { windowService.connectedDisplays(); });
    timeIt("runningApplications", [&] { d.workspace.runningApplications(); });
    timeIt("dockProcessIds", [&] { d.workspace.dockProcessIds(); });
    timeIt("elementAtPosition", [&] { d.accessibility.elementAtPosition(at); });
    auto el = *d.accessibility.elementAtPosition(at);
    timeIt("elementProcess", [&] { d.accessibility.elementProcess(el); });
    timeIt("readDockItem", [&] { d.accessibility.readDockItem(el); });
    return 0;
}
