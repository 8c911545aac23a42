// The state store writes the whole file after every change, on its writer thread. Measured for a
// large store (50 workspaces of 10 rules, 200 automatic rules): encoding, decoding, a save (encode,
// temporary file, fsync, rename), the disk's floor for that write, the start-up read, and what a
// change costs the thread that makes it (large and usual store).
#include "TilaryCore/TilaStoreCoding.h"
#include "TilaryCore/WorkspaceOrchestrator.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <unistd.h>

using namespace tilary;
namespace fs = std::filesystem;

namespace {

TilaStoreSnapshot largeStore() {
    TilaStoreSnapshot s;
    for (int p = 0; p < 50; ++p) {
        WorkspaceProfile profile;
        profile.name = "Workspace " + std::to_string(p);
        profile.symbolName = "macwindow.on.rectangle";
        profile.launchMissingApps = p % 2 == 0;
        if (p % 5 == 0) profile.autoApplyDisplaySignature = "2d:1512x982+2560x" + std::to_string(1000 + p);
        for (int r = 0; r < 10; ++r)
            profile.rules.push_back({Uuid::generate(), "org.example.app" + std::to_string(r),
                                     "Application " + std::to_string(r), 0.1 * r / 3, 0.05 * r,
                                     0.35 + 0.01 * r, 0.9 - 0.02 * r, r % 3});
        s.profiles.push_back(std::move(profile));
    }
    for (int r = 0; r < 200; ++r)
        s.autoRules.push_back(
            {Uuid::generate(), "org.example.auto" + std::to_string(r), "Auto " + std::to_string(r),
             WindowSnapPreset::allCases()[static_cast<std::size_t>(r) % WindowSnapPreset::caseCount], r % 2,
             r % 4 != 0});
    s.settings.excludedBundleIDs = {"org.example.private", "org.example.games"};
    return s;
}

// A scratch folder holding the large store's file, removed at the end.
class StoreFolder {
public:
    StoreFolder() {
        std::string pattern = (fs::temp_directory_path() / "tilary-store-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::ofstream(path_ / "tilary-store.json") << *TilaStoreCoding::encode(largeStore());
    }
    ~StoreFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void BM_EncodeLargeStore(benchmark::State& state) {
    const auto s = largeStore();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = TilaStoreCoding::encode(s);
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["fileBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeLargeStore)->Unit(benchmark::kMillisecond);

void BM_DecodeLargeStore(benchmark::State& state) {
    const auto text = *TilaStoreCoding::encode(largeStore());
    for (auto _ : state) {
        auto s = TilaStoreCoding::decodeSnapshot(text);
        if (!s) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_DecodeLargeStore)->Unit(benchmark::kMillisecond);

// One change and its save: encode, temporary file, fsync, rename, folder fsync (on the writer
// thread; the loop waits for each).
void BM_SaveLargeStore(benchmark::State& state) {
    StoreFolder folder;
    WorkspaceOrchestrator store(folder.path());
    if (store.currentSnapshot().profiles.size() != 50) state.SkipWithError("store not loaded");
    TilaSettings settings = store.currentSnapshot().settings;
    for (auto _ : state) {
        settings.enableDragToSnap = !settings.enableDragToSnap;
        store.updateSettings(settings);
        store.flushSaves();
    }
}
BENCHMARK(BM_SaveLargeStore)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a settings change costs the main thread (a slider step), the write being left to the
// writer thread: for the large store and for a usual one (default content, three workspaces).
void changeCost(benchmark::State& state, const TilaStoreSnapshot& content) {
    const auto dir = fs::temp_directory_path() / ("tilary-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream out(dir / "tilary-store.json");
        out << *TilaStoreCoding::encode(content);
    }
    {
        WorkspaceOrchestrator store(dir);
        TilaSettings settings = store.currentSnapshot().settings;
        int step = 0;
        for (auto _ : state) {
            settings.innerGap = 2.0 * (step++ % 32);
            store.updateSettings(settings);
        }
        state.counters["files written"] = static_cast<double>(store.writesCompleted());
    }
    fs::remove_all(dir);
}
void BM_SettingsChangeCostLargeStore(benchmark::State& state) {
    changeCost(state, largeStore());
}
BENCHMARK(BM_SettingsChangeCostLargeStore)->Unit(benchmark::kMicrosecond);
void BM_SettingsChangeCostUsualStore(benchmark::State& state) {
    TilaStoreSnapshot usual = TilaStoreSnapshot::defaultContent();
    for (int p = 0; p < 3; ++p) {
        WorkspaceProfile profile;
        profile.name = "Workspace " + std::to_string(p);
        for (int r = 0; r < 5; ++r)
            profile.rules.push_back(
                {Uuid::generate(), "org.example.app" + std::to_string(r), "App", 0, 0, 0.5, 1, 0});
        usual.profiles.push_back(profile);
    }
    changeCost(state, usual);
}
BENCHMARK(BM_SettingsChangeCostUsualStore)->Unit(benchmark::kMicrosecond);

// The disk's share of a save: the same bytes through a temporary file, fsync and rename, with no
// encoding. A save costs this plus the encode.
void BM_WriteFloor(benchmark::State& state) {
    StoreFolder folder;
    const auto text = *TilaStoreCoding::encode(largeStore());
    const std::string target = (folder.path() / "tilary-store.json").string();
    for (auto _ : state) {
        std::string temp = (folder.path() / ".floor.XXXXXX").string();
        int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                  ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// Start-up: read and decode the file.
void BM_LoadLargeStore(benchmark::State& state) {
    StoreFolder folder;
    for (auto _ : state) {
        WorkspaceOrchestrator store(folder.path());
        benchmark::DoNotOptimize(store);
    }
}
BENCHMARK(BM_LoadLargeStore)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
