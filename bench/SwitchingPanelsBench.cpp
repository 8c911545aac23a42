// The switcher's work per keystroke with 500 windows (the query set, the filtered list read as the
// view reads it) and the wheel's per pointer move (sector choice, and the preview when it changes).
// Goals: under 2 ms per keystroke, under 2 ms per move.
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Tilary/Overlays/RadialSnapWheelController.h"
#include "Tilary/Overlays/SnapPreviewOverlayController.h"
#include "Tilary/Overlays/WindowSwitcherController.h"
#include "TilaryCore/AccessibilityWindowService.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <string>
#include <vector>

using namespace tilary;

namespace {

// A simulated desktop with one display, Tilary's own application at pid 1, and `windows` windows
// shared five to an application from pid 100 upward. Members are initialised in declaration order,
// so `loop` exists before `sim` uses it and `sim` exists before `service` takes its desktop, all
// before this body runs.
struct Scene {
    explicit Scene(int windows) {
        sim.addStandardDisplay(1, "Built-in");
        sim.setOwnApplication(1, "org.kelvanor.tilary");
        sim.addApplication({.pid = 1, .applicationId = "org.kelvanor.tilary", .name = "Tilary"});
        for (int i = 0; i < windows; ++i) {
            const int pid = 100 + i / 5; // five windows per application
            // An application is added only on the first of its five windows: i = 0, 5, 10, … give
            // pids 100, 101, 102, ….
            if (!sim.application(pid))
                sim.addApplication({.pid = pid,
                                    .applicationId = "org.example.app" + std::to_string(pid),
                                    .name = "Application " + std::to_string(pid)});
            sim.addWindow({.pid = pid,
                           .title = "Document " + std::to_string(i) + " — notes and drafts",
                           .frame = {double(20 + i % 300), double(40 + i % 200), 600, 400}});
        }
        // Pid 100 is the first example application, so Tilary's own application is not frontmost.
        sim.setFrontmost(100);
    }
    platform::ManualMainLoop loop{1000};
    platform::sim::SimDesktop sim{loop};
    AccessibilityWindowService service{sim.desktop()};
};

// The switcher is shown once, outside the timed loop, so each iteration times only a query change
// and the filtered read.
void BM_SwitcherKeystroke500Windows(benchmark::State& state) {
    Scene scene(500);
    WindowSwitcherController switcher(scene.sim.desktop(), scene.service,
                                      [] { return kel::KelLanguage::en; });
    switcher.show();
    // If the listing holds fewer than 500 windows, the timings would describe a smaller list, so
    // the run is flagged instead.
    if (switcher.state().windows.size() != 500) state.SkipWithError("the listing lost windows");
    const std::vector<std::string> queries = {"d",   "do",    "doc", "docu", "document 4",
                                              "APP", "notes", "zz",  ""};
    // The queries repeat in a cycle, and `matched` sums each filtered size so the read cannot be
    // dropped as unused.
    std::size_t i = 0, matched = 0;
    for (auto _ : state) {
        switcher.setQuery(queries[i]);
        matched += switcher.state().filteredWindows().size();
        if (++i == queries.size()) i = 0;
    }
    benchmark::DoNotOptimize(matched);
}
BENCHMARK(BM_SwitcherKeystroke500Windows)->Unit(benchmark::kMicrosecond);

// Here each iteration times a whole open, the first filtered read and a close, with 100 windows.
void BM_SwitcherOpen100Windows(benchmark::State& state) {
    Scene scene(100);
    WindowSwitcherController switcher(scene.sim.desktop(), scene.service,
                                      [] { return kel::KelLanguage::en; });
    for (auto _ : state) {
        switcher.show();
        benchmark::DoNotOptimize(switcher.state().filteredWindows().size());
        switcher.hide();
    }
}
BENCHMARK(BM_SwitcherOpen100Windows)->Unit(benchmark::kMicrosecond);

void BM_WheelPointerMove(benchmark::State& state) {
    Scene scene(3);
    SnapPreviewOverlayController preview;
    RadialSnapWheelController wheel(
        scene.sim.desktop(), scene.service, preview, [] { return TilaSettings{}; },
        [] { return kel::KelLanguage::en; });
    // The pointer rests at the point that the path below circles, before the wheel is shown.
    scene.sim.setPointer({700, 450});
    wheel.show();
    // Round the wheel in 5° steps at 80 points: a sector change every ninth move.
    std::vector<platform::Point> path;
    // The loop gives 72 points around the centre, and the timed loop wraps back to the first after
    // the last.
    for (int deg = 0; deg < 360; deg += 5)
        path.push_back({700 + 80 * std::cos(deg * M_PI / 180), 450 - 80 * std::sin(deg * M_PI / 180)});
    std::size_t i = 0;
    for (auto _ : state) {
        wheel.pointerMoved(path[i]);
        if (++i == path.size()) i = 0;
    }
    benchmark::DoNotOptimize(wheel.state().activePreset);
}
BENCHMARK(BM_WheelPointerMove);

} // namespace
