/*
 * Tests a persistent key-value store kept as a single JSON object file. Typed setters write
 * through to disk, typed getters return nullopt for a missing key or a value of another type, and
 * a new instance rereads whatever reached the file. Also covered: recovering from a damaged file,
 * a location that cannot be written, an in-memory store with no path, the shared standard
 * instance, and two threads writing at once.
 */
#include "KelKit/KelUserDefaults.h"
#include "KelLocalizationTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace fs = std::filesystem;
using kel::KelDefaultsValue;
using kel::KelUserDefaults;
using kel::l10n_test::readFile;
using kel::l10n_test::TempFolder;
using kel::l10n_test::writeFile;

namespace {

// Sorted bare file names, so comparisons do not depend on directory order and any leftover
// temporary file shows up.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(KelUserDefaults, ValuesSurviveARestart) {
    TempFolder tmp;
    const fs::path folder = tmp / "config" / "Kelvanor"; // created on the first write
    {
        auto defaults = KelUserDefaults::inFolder(folder);
        KelDefaultsValue::Dictionary ledger{{"accessibility", true}, {"count", 3}};
        EXPECT_TRUE(defaults->set("com.kelvanor.preferredLanguage", "de"));
        EXPECT_TRUE(defaults->set("flag", true));
        EXPECT_TRUE(defaults->set("ratio", 0.25));
        // 2^40 is beyond 32-bit range, so this checks that integers round-trip at 64 bits.
        EXPECT_TRUE(defaults->set("big", std::int64_t{1} << 40));
        EXPECT_TRUE(defaults->set("ledger", ledger));
        EXPECT_TRUE(defaults->set("list", KelDefaultsValue::Array{"a", 1, false}));
        EXPECT_TRUE(defaults->set("gone", "soon"));
        EXPECT_TRUE(defaults->remove("gone"));
    }
    // Only the file itself is left behind: no temporary files.
    EXPECT_EQ(filesIn(folder), std::vector<fs::path>{"defaults.json"});
    EXPECT_TRUE(nlohmann::json::parse(readFile(folder / "defaults.json")).is_object());

    // A second instance on the same path sees only what was written to disk.
    KelUserDefaults reread(folder / "defaults.json");
    EXPECT_EQ(reread.string("com.kelvanor.preferredLanguage"), "de");
    EXPECT_EQ(reread.boolean("flag"), true);
    EXPECT_EQ(reread.number("ratio"), 0.25);
    EXPECT_EQ(reread.integer("big"), std::int64_t{1} << 40);
    // A fractional number does not read as an integer.
    EXPECT_EQ(reread.integer("ratio"), std::nullopt);
    auto ledger = reread.dictionary("ledger");
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->at("accessibility").boolean(), true);
    EXPECT_EQ(ledger->at("count").integer(), 3);
    EXPECT_EQ(*reread.value("list"), (KelDefaultsValue(KelDefaultsValue::Array{"a", 1, false})));
    EXPECT_FALSE(reread.value("gone"));
    // A value of another type reads as missing through the typed getters.
    EXPECT_EQ(reread.string("flag"), std::nullopt);
    EXPECT_EQ(reread.boolean("com.kelvanor.preferredLanguage"), std::nullopt);
    EXPECT_EQ(reread.keys(), (std::vector<std::string>{"big", "com.kelvanor.preferredLanguage", "flag",
                                                       "ledger", "list", "ratio"}));
    EXPECT_EQ(reread.lastError(), "");
}

TEST(KelUserDefaults, DamagedFileIsKeptAsideAndReadingStartsEmpty) {
    // Truncated JSON, an array, a bare string and invalid bytes; anything that is not a JSON
    // object counts as damaged.
    const std::string damaged[] = {"{\"a\": 1,", "[1, 2, 3]", "\"just a string\"", "\xff\xfe{}"};
    for (const auto& contents : damaged) {
        TempFolder tmp;
        const fs::path file = writeFile(tmp / "defaults.json", contents);
        KelUserDefaults defaults(file);
        EXPECT_TRUE(defaults.keys().empty());
        auto aside = defaults.damagedFileKeptAside();
        ASSERT_TRUE(aside) << contents;
        // The damaged file is renamed beside the original with the "defaults.json.damaged-"
        // prefix, which frees the original path.
        EXPECT_TRUE(aside->filename().string().starts_with("defaults.json.damaged-")) << *aside;
        EXPECT_EQ(aside->parent_path(), tmp.path());
        EXPECT_EQ(readFile(*aside), contents);
        EXPECT_FALSE(fs::exists(file));

        // The next write creates a fresh file and leaves the set-aside copy untouched.
        EXPECT_TRUE(defaults.set("fresh", "start"));
        EXPECT_EQ(KelUserDefaults(file).string("fresh"), "start");
        EXPECT_EQ(readFile(*aside), contents);
    }
}

TEST(KelUserDefaults, EmptyFileReadsAsEmptyWithoutBeingMoved) {
    TempFolder tmp;
    // Content that is only whitespace reads as an empty store rather than a damaged one.
    const fs::path file = writeFile(tmp / "defaults.json", " \n");
    KelUserDefaults defaults(file);
    EXPECT_TRUE(defaults.keys().empty());
    EXPECT_FALSE(defaults.damagedFileKeptAside());
    EXPECT_EQ(filesIn(tmp.path()), std::vector<fs::path>{"defaults.json"});
}

TEST(KelUserDefaults, UnreadableLocationIsNeverOverwritten) {
    TempFolder tmp;
    const fs::path file = tmp / "defaults.json";
    // A directory at the file's path makes loading fail and sets lastError. Writes then return
    // false, but values stay in memory and the directory is left in place.
    fs::create_directories(file / "inside"); // a folder where the file should be
    KelUserDefaults defaults(file);
    EXPECT_NE(defaults.lastError(), "");
    EXPECT_FALSE(defaults.set("key", "value"));
    EXPECT_EQ(defaults.string("key"), "value"); // still held in memory
    EXPECT_TRUE(fs::is_directory(file / "inside"));
}

TEST(KelUserDefaults, InMemoryStoreWritesNothing) {
    // An empty path gives a store that lives only in memory; set still succeeds.
    KelUserDefaults defaults{fs::path()};
    EXPECT_TRUE(defaults.set("key", 1));
    EXPECT_EQ(defaults.integer("key"), 1);
    EXPECT_TRUE(defaults.filePath().empty());
}

// Reads only: the standard store is the user's own file.
TEST(KelUserDefaults, StandardStoreIsAtTheDefaultPath) {
    EXPECT_TRUE(KelUserDefaults::defaultFilePath().string().ends_with("Kelvanor/defaults.json"));
    EXPECT_EQ(KelUserDefaults::standard().filePath(), KelUserDefaults::defaultFilePath());
    // standard() returns the same object on every call.
    EXPECT_EQ(&KelUserDefaults::standard(), &KelUserDefaults::standard());
}

// Two threads each write ten distinct keys. Seeing twenty keys both in memory and on disk shows
// that no write was lost between threads, and only one file remains afterwards.
TEST(KelUserDefaults, ConcurrentWritersLoseNothing) {
    TempFolder tmp;
    auto defaults = KelUserDefaults::inFolder(tmp.path());
    auto writer = [&](int thread) {
        for (int i = 0; i < 10; ++i)
            defaults->set("t" + std::to_string(thread) + "-" + std::to_string(i), i);
    };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    EXPECT_EQ(defaults->keys().size(), 20u);
    EXPECT_EQ(KelUserDefaults(tmp / "defaults.json").keys().size(), 20u);
    EXPECT_EQ(filesIn(tmp.path()), std::vector<fs::path>{"defaults.json"});
}
