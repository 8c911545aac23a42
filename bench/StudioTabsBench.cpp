// The studio tabs' plain state, rebuilt on every change the view model reports: the rule form's
// candidate applications from the running applications, and the rule rows.

#include "Tilary/Studio/AutoRuleFormState.h"
#include "Tilary/Studio/AutoRuleRow.h"
#include "Tilary/Studio/SmartTileLayoutCard.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using namespace tilary;

namespace {

// `n` applications, every third one a second instance of the one before, some without names.
std::vector<platform::RunningApplicationInfo> runningApplications(int n) {
    std::vector<platform::RunningApplicationInfo> apps;
    for (int i = 0; i < n; ++i) {
        const int id = i % 3 == 2 ? i - 1 : i;
        platform::RunningApplicationInfo app;
        app.pid = 100 + i;
        app.applicationId = "org.example.app" + std::to_string(id);
        if (id % 5 != 0) app.localizedName = (id % 2 ? "Ärger " : "editor ") + std::to_string(n - id);
        apps.push_back(std::move(app));
    }
    return apps;
}

void BM_CandidateApplications(benchmark::State& state) {
    const auto apps = runningApplications(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(AutoRuleFormState::candidateApplications(apps, "com.kelvanor.tilary"));
}
BENCHMARK(BM_CandidateApplications)->Arg(20)->Arg(100);

void BM_AutoRuleRows(benchmark::State& state) {
    std::vector<AppAutoPlacementRule> rules(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < rules.size(); ++i) {
        rules[i].bundleID = "org.example.app" + std::to_string(i);
        rules[i].appName = "App " + std::to_string(i);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(AutoRuleRow::rows(rules, kel::KelLanguage::tr));
}
BENCHMARK(BM_AutoRuleRows)->Arg(10)->Arg(50);

void BM_SmartTileLayoutCards(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SmartTileLayoutCard::cards(kel::KelLanguage::en));
}
BENCHMARK(BM_SmartTileLayoutCards);

} // namespace
