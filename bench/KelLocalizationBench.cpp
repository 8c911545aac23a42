// Translating through a large catalog: 5,000 strings and 1,000 templates, written to a temporary
// folder and loaded once. Each iteration is one kelText-style lookup.

#include "KelKit/KelLanguage.h"
#include "KelKit/Localization/KelLocalizationStore.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace fs = std::filesystem;
using kel::KelLanguage;

namespace {

// Forty verbs, so prefix template i takes verb i % 40 and each verb starts exactly 20 of the 800
// prefix templates; "Move" (index 0) gets sets 0, 40, …, 760, and "Reset" (index 38) gets sets 38,
// 78, ….
constexpr const char* kVerbs[] = {
    "Move",   "Resize", "Snap",   "Tile",  "Swap",  "Park",   "Restore", "Apply", "Close", "Open",
    "Show",   "Hide",   "Pin",    "Unpin", "Focus", "Center", "Stash",   "Undo",  "Redo",  "Save",
    "Load",   "Delete", "Rename", "Copy",  "Paste", "Select", "Arrange", "Cycle", "Split", "Merge",
    "Expand", "Shrink", "Raise",  "Lower", "Lock",  "Unlock", "Mark",    "Clear", "Reset", "Sync",
};
constexpr int kVerbCount = sizeof kVerbs / sizeof kVerbs[0];
constexpr int kStrings = 5000;
constexpr int kPrefixTemplates = 800;
constexpr int kSuffixTemplates = 200;

// The catalog lives for the whole program; the folder is removed at exit.
struct LargeCatalog {
    fs::path folder;
    std::unique_ptr<kel::KelLocalizationStore> store;

    LargeCatalog() {
        std::string pattern = (fs::temp_directory_path() / "kel-l10n-bench-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, so it needs the string's writable buffer,
        // and folder is taken from the rewritten pattern.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        nlohmann::json pack = {
            {"code", "de"}, {"strings", nlohmann::json::object()}, {"templates", nlohmann::json::object()}};
        for (int i = 0; i < kStrings; ++i)
            pack["strings"]["Sample text " + std::to_string(i)] = "Beispieltext " + std::to_string(i);
        for (int i = 0; i < kPrefixTemplates; ++i) {
            std::string verb = kVerbs[i % kVerbCount];
            // The index in each key keeps all 800 keys distinct, so no entry overwrites another;
            // "set 400" uses 400 % 40 = 0, which is "Move".
            pack["templates"][verb + " {0} windows in set " + std::to_string(i)] =
                "{0} Fenster in Satz " + std::to_string(i) + ": " + verb;
        }
        // These keys begin with the placeholder rather than a word.
        for (int i = 0; i < kSuffixTemplates; ++i)
            pack["templates"]["{0} files moved to shelf " + std::to_string(i)] =
                "{0} Dateien ins Fach " + std::to_string(i) + " verschoben";
        fs::create_directories(folder / "shared");
        // The temporary stream is flushed and closed at the end of this statement, before the
        // store below reads the file.
        std::ofstream(folder / "shared" / "de.json") << pack.dump();
        store = std::make_unique<kel::KelLocalizationStore>(
            std::vector<fs::path>{}, kel::KelLocalizationFolders{folder / "shared", {}, {}});
        // Loading here keeps parsing out of every timed loop; the count check then catches a pack
        // that failed to load or lost entries.
        store->preloadIfNeeded(KelLanguage::de);
        if (store->catalog(KelLanguage::de)->strings().size() != kStrings)
            throw std::runtime_error("catalog not loaded");
    }
    ~LargeCatalog() {
        std::error_code ec;
        // The error_code overload keeps removal failures from throwing during static destruction
        // at exit.
        fs::remove_all(folder, ec);
    }
};

LargeCatalog& catalog() {
    // A function-local static builds the catalog once, on the first benchmark that asks, and
    // always before that benchmark's timed loop.
    static LargeCatalog instance;
    return instance;
}

void lookup(benchmark::State& state, const std::string& en, const std::string& expected) {
    auto& store = *catalog().store;
    // The answer is checked once before timing, so a benchmark never reports speed for a wrong
    // translation; on a mismatch it is skipped and the loop never runs.
    if (store.resolve(std::nullopt, en, "", KelLanguage::de) != expected) {
        state.SkipWithError(("unexpected translation of " + en).c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(store.resolve(std::nullopt, en, "", KelLanguage::de));
}

// A template in the middle of its prefix bucket (20 templates start with "Move ").
void BM_TemplateHitPrefix(benchmark::State& state) {
    lookup(state, "Move 12 windows in set 400", "12 Fenster in Satz 400: Move");
}
BENCHMARK(BM_TemplateHitPrefix);

// The lightest template of the largest bucket ("Res": Resize, Restore and Reset, 60 templates),
// tried after every heavier one.
void BM_TemplateHitPrefixLastInBucket(benchmark::State& state) {
    lookup(state, "Reset 3 windows in set 38", "3 Fenster in Satz 38: Reset");
}
BENCHMARK(BM_TemplateHitPrefixLastInBucket);

// Found through the suffix index after the prefix index misses.
void BM_TemplateHitSuffix(benchmark::State& state) {
    lookup(state, "17 files moved to shelf 123", "17 Dateien ins Fach 123 verschoben");
}
BENCHMARK(BM_TemplateHitSuffix);

void BM_StringHit(benchmark::State& state) {
    lookup(state, "Sample text 4321", "Beispieltext 4321");
}
BENCHMARK(BM_StringHit);

void BM_Miss(benchmark::State& state) {
    // A miss is expected to come back as the English text unchanged.
    lookup(state, "Nothing translates this sentence", "Nothing translates this sentence");
}
BENCHMARK(BM_Miss);

void BM_EnglishLiteral(benchmark::State& state) {
    // Unlike the others this result goes unchecked, and it still forces the German catalog to be
    // built.
    auto& store = *catalog().store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.resolve(std::nullopt, "Left Half", "Sol Yarı", KelLanguage::en));
}
BENCHMARK(BM_EnglishLiteral);

} // namespace
