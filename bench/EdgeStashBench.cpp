// The edge stash's tuck-back pass, run every 0.35 s while windows are parked: it checks that every
// parked application and window still exists and, for peeking windows, where the pointer is.
// Goal: under 0.2 ms per pass with 10 parked windows (simulated desktop, so this is the
// controller's own cost; on X each check adds a round trip of 13-55 µs).
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Tilary/Overlays/EdgeStashController.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

using namespace tilary;

namespace {

struct Scene {
    platform::ManualMainLoop loop{1000};
    platform::sim::SimDesktop sim{loop};
    AccessibilityWindowService service{sim.desktop()};
    EdgeStashController stash{service, sim.desktop(), [] { return kel::KelLanguage::en; }};

    // Without an edge, alternately left and right.
    Scene(int parked, std::optional<StashedWindowEdge> edge) {
        sim.addStandardDisplay(1, "Built-in");
        for (int i = 0; i < parked; ++i) {
            const platform::ProcessId pid = 100 + i;
            sim.addApplication({.pid = pid,
                                .applicationId = "org.example.app" + std::to_string(i),
                                .name = "App " + std::to_string(i)});
            const double x = i % 2 ? 900 : 200;
            sim.addWindow({.pid = pid, .title = "Window", .frame = {x, 100.0 + 20 * i, 500, 400}});
            stash.stashWindow(pid, edge);
        }
        sim.setPointer({720, 450});
    }
};

void BM_TuckBackPassParked(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), std::nullopt);
    for (auto _ : state)
        scene.stash.tuckBackPass();
    state.counters["parked"] = static_cast<double>(scene.stash.records().size());
}
BENCHMARK(BM_TuckBackPassParked)->Arg(1)->Arg(10);

// Every window out for a peek on the left edge with the pointer on all of them: each pass reads
// every window's frame, measures it against the pointer and keeps it out.
void BM_TuckBackPassAllPeeking(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), StashedWindowEdge::left);
    for (const auto& record : scene.stash.records())
        scene.stash.peek(record.id());
    scene.sim.setPointer({300, 400});
    int peeking = 0;
    for (auto _ : state) {
        scene.stash.tuckBackPass();
        peeking = 0;
        for (const auto& record : scene.stash.records())
            peeking += record.isPeeking();
    }
    state.counters["peeking"] = peeking;
}
BENCHMARK(BM_TuckBackPassAllPeeking)->Arg(10);

} // namespace
