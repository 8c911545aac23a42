// The overlay controllers' work per pointer event of a window drag: the zones dock hit-tests every
// event while it is open and the shared preview is told on every change of target. Goal: under 1 µs
// and no heap allocation per event while the target does not change.
#include "BenchAllocations.h"
#include "Tilary/Overlays/SnapPreviewOverlayController.h"
#include "Tilary/Overlays/TopSnapZonesController.h"

#include <benchmark/benchmark.h>
#include <vector>

using namespace tilary;
using bench::AllocationCount;

namespace {

const DisplayGeometry kLaptop{1, "Built-in", {0, 25, 1440, 875}, {0, 0, 1440, 900}, true};

// A pointer inside the dock over one zone, moving a little: the hovered zone stays the same.
std::vector<Point> samePath(const Rect& dock) {
    std::vector<Point> path;
    for (int i = 0; i < 32; ++i)
        path.push_back({dock.x + 20 + (i % 8), dock.y + 30 + (i % 4)});
    return path;
}

void BM_TopDockDragSameZone(benchmark::State& state) {
    SnapPreviewOverlayController preview;
    int changes = 0;
    auto watch = preview.onChange([&](const SnapPreviewUIState&) { ++changes; });
    TopSnapZonesController dock(
        preview, [] { return TilaSettings{}; }, [] { return kel::KelLanguage::en; });
    const Rect rect = TopSnapZonesController::dockRect(kLaptop);
    const auto path = samePath(rect);
    dock.updateDrag(path[0], kLaptop, true); // opens and hovers: allocations happen here, once
    std::size_t i = 0;
    AllocationCount count(state);
    for (auto _ : state) {
        bool open = dock.updateDrag(path[i], kLaptop, true);
        benchmark::DoNotOptimize(open);
        if (++i == path.size()) i = 0;
    }
    state.counters["previews"] = changes;
}
BENCHMARK(BM_TopDockDragSameZone);

// Across the whole dock: the hovered zone changes on some events (those allocate the label).
void BM_TopDockDragAcross(benchmark::State& state) {
    SnapPreviewOverlayController preview;
    TopSnapZonesController dock(
        preview, [] { return TilaSettings{}; }, [] { return kel::KelLanguage::en; });
    const Rect rect = TopSnapZonesController::dockRect(kLaptop);
    std::vector<Point> path;
    for (int i = 0; i < 656; i += 3)
        path.push_back({rect.x + i, rect.y + 40});
    std::size_t i = 0;
    AllocationCount count(state);
    for (auto _ : state) {
        bool open = dock.updateDrag(path[i], kLaptop, true);
        benchmark::DoNotOptimize(open);
        if (++i == path.size()) i = 0;
    }
}
BENCHMARK(BM_TopDockDragAcross);

void BM_HitTestZone(benchmark::State& state) {
    const Rect rect = TopSnapZonesController::dockRect(kLaptop);
    std::vector<Point> path;
    for (int i = 0; i < 64; ++i)
        path.push_back({rect.x + (i * 41) % 656, rect.y + (i * 7) % 108});
    std::size_t i = 0;
    AllocationCount count(state);
    for (auto _ : state) {
        const SnapZoneRect* zone = TopSnapZonesController::hitTestZone(path[i], rect);
        benchmark::DoNotOptimize(zone);
        if (++i == path.size()) i = 0;
    }
}
BENCHMARK(BM_HitTestZone);

// The preview told the same frame and label again (a producer repeating itself): no change, no
// signal.
void BM_PreviewShowUnchanged(benchmark::State& state) {
    SnapPreviewOverlayController preview;
    const std::string label = "Left Half";
    preview.show({0, 25, 720, 875}, label);
    AllocationCount count(state);
    for (auto _ : state) {
        preview.show({0, 25, 720, 875}, label);
        benchmark::DoNotOptimize(preview.state());
    }
}
BENCHMARK(BM_PreviewShowUnchanged);

} // namespace
