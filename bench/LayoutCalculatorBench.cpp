// The layout functions that run on every pointer event of a drag or of the radial wheel.
#include "BenchAllocations.h"
#include "TilaryCore/WindowLayoutCalculator.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

using namespace tilary;
namespace calc = tilary::WindowLayoutCalculator;

namespace {

const DisplayGeometry kLaptop{1, "Built-in", {0, 25, 1440, 875}, {0, 0, 1440, 900}, true};

const std::vector<DisplayGeometry> kFour = {
    kLaptop,
    {2, "Left", {-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1080}, false},
    {3, "Right", {1440, -300, 2560, 1440}, {1440, -300, 2560, 1440}, false},
    {4, "Above", {0, -1440, 2560, 1440}, {0, -1440, 2560, 1440}, false},
};

using bench::AllocationCount;

// A pointer path that visits the corners, edges, top strip and middle, so that every branch runs.
std::vector<Point> pointerPath() {
    std::vector<Point> path;
    for (int i = 0; i < 64; ++i) {
        const double t = i / 63.0;
        path.push_back({1440 * t, 25 + 875 * ((i * 37) % 64) / 63.0});
    }
    path.push_back({0, 25});
    path.push_back({1439, 899});
    path.push_back({720, 28});
    return path;
}

void BM_DetectEdgeSnapPreset(benchmark::State& state) {
    const auto path = pointerPath();
    std::size_t i = 0;
    AllocationCount count(state);
    for (auto _ : state) {
        auto preset = calc::detectEdgeSnapPreset(path[i], kLaptop, 6, 80);
        benchmark::DoNotOptimize(preset);
        if (++i == path.size()) i = 0;
    }
}
BENCHMARK(BM_DetectEdgeSnapPreset);

void BM_TargetFrameForPreset(benchmark::State& state) {
    const auto all = WindowSnapPreset::allCases();
    std::size_t i = 0;
    AllocationCount count(state);
    for (auto _ : state) {
        // The 16 presets that stay on the display.
        Rect frame = calc::targetFrame(all[i], kLaptop, 8, 8);
        benchmark::DoNotOptimize(frame);
        if (++i == 16) i = 0;
    }
}
BENCHMARK(BM_TargetFrameForPreset);

void BM_TargetFrameNextDisplay(benchmark::State& state) {
    const Rect current{100, 200, 700, 500};
    AllocationCount count(state);
    for (auto _ : state) {
        Rect frame = calc::targetFrame(WindowSnapPreset::nextDisplay, kLaptop, kFour, current, 8, 8);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_TargetFrameNextDisplay);

void BM_RadialPreset(benchmark::State& state) {
    // Offsets all around the wheel and inside the dead zone; trigonometry stays out of the loop.
    std::vector<Point> offsets;
    for (int i = 0; i < 72; ++i) {
        const double a = i * 5 * std::numbers::pi / 180;
        const double r = i % 9 == 0 ? 20 : 120;
        offsets.push_back({r * std::cos(a), r * std::sin(a)});
    }
    std::size_t i = 0;
    AllocationCount count(state);
    for (auto _ : state) {
        auto preset = calc::radialPreset(offsets[i].x, offsets[i].y, 34);
        benchmark::DoNotOptimize(preset);
        if (++i == offsets.size()) i = 0;
    }
}
BENCHMARK(BM_RadialPreset);

void BM_DisplayIndexContainingOfFour(benchmark::State& state) {
    const Point points[] = {{100, 100}, {-500, 500}, {3000, 0}, {100, -1000}, {9000, 9000}};
    std::size_t i = 0;
    AllocationCount count(state);
    for (auto _ : state) {
        auto index = calc::displayIndexContaining(points[i], kFour);
        benchmark::DoNotOptimize(index);
        if (++i == std::size(points)) i = 0;
    }
}
BENCHMARK(BM_DisplayIndexContainingOfFour);

void BM_IsCursorInTopSnapDockTrigger(benchmark::State& state) {
    const auto path = pointerPath();
    std::size_t i = 0;
    AllocationCount count(state);
    for (auto _ : state) {
        bool in = calc::isCursorInTopSnapDockTrigger(path[i], kLaptop);
        benchmark::DoNotOptimize(in);
        if (++i == path.size()) i = 0;
    }
}
BENCHMARK(BM_IsCursorInTopSnapDockTrigger);

// Not per event (once per tiling command); it returns a vector, so it shows the counter at work.
void BM_SmartTileFramesBentoOfFive(benchmark::State& state) {
    AllocationCount count(state);
    for (auto _ : state) {
        auto frames = calc::smartTileFrames(5, SmartTileLayout::bentoGrid, kLaptop, 8, 8);
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(BM_SmartTileFramesBentoOfFive);

} // namespace
