#include "TilaryCore/TilaStoreCoding.h"
#include "TilaryCore/WorkspaceOrchestrator.h"
#include "WorkspaceStoreTestSupport.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tilary;
using tilary::testing::folderEntries;
using tilary::testing::readText;
using tilary::testing::TempFolder;
using tilary::testing::writeText;

namespace {

const std::string kStateFile = "tilary-store.json";

Uuid uuid(const char* text) {
    return *Uuid::fromString(text);
}

std::chrono::system_clock::time_point at2026_02_11_17_21_44_123() {
    using namespace std::chrono;
    return sys_days{year{2026} / 2 / 11} + hours{17} + minutes{21} + seconds{44} + milliseconds{123};
}

class StoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::chrono::system_clock::time_point clockTime = at2026_02_11_17_21_44_123();

    std::unique_ptr<WorkspaceOrchestrator> open() {
        return std::make_unique<WorkspaceOrchestrator>(folder.path(), [this] { return clockTime; });
    }
    std::filesystem::path stateFile() const { return folder / kStateFile; }
    std::optional<TilaStoreSnapshot> onDisk() const {
        return TilaStoreCoding::decodeSnapshot(readText(stateFile()));
    }
    std::vector<std::string> unreadableCopies() const {
        std::vector<std::string> copies;
        for (auto& name : folderEntries(folder.path()))
            if (name.starts_with("tilary-store.json.unreadable-")) copies.push_back(name);
        return copies;
    }
};

// Names and symbols of the profiles, bundle ids of the rules: the shape of the default content.
void expectDefaultContent(const TilaStoreSnapshot& s) {
    ASSERT_EQ(s.profiles.size(), 2u);
    EXPECT_EQ(s.profiles[0].name, "Coding Focus");
    EXPECT_EQ(s.profiles[0].symbolName, "chevron.left.forwardslash.chevron.right");
    EXPECT_EQ(s.profiles[1].name, "Research Split");
    EXPECT_EQ(s.profiles[1].symbolName, "rectangle.split.2x1");
    ASSERT_EQ(s.autoRules.size(), 2u);
    EXPECT_EQ(s.autoRules[0].bundleID, "com.apple.Terminal");
    EXPECT_EQ(s.autoRules[1].bundleID, "com.apple.Notes");
    EXPECT_EQ(s.settings, TilaSettings{});
}

WorkspaceProfile makeProfile(const char* name, std::optional<std::string> signature = std::nullopt) {
    WorkspaceProfile p;
    p.name = name;
    p.symbolName = "macwindow";
    p.launchMissingApps = true;
    p.autoApplyDisplaySignature = std::move(signature);
    return p;
}

AppAutoPlacementRule makeAutoRule(const char* bundleID, WindowSnapPreset preset) {
    AppAutoPlacementRule r;
    r.bundleID = bundleID;
    r.appName = bundleID;
    r.preset = preset;
    return r;
}

} // namespace

// ----- the file format --------------------------------------------------------------------------

TEST(TilaStoreCoding, WritesSortedPrettyJsonWithUpperCaseIdsAndNoSignatureWhenUnbound) {
    TilaStoreSnapshot s;
    WorkspaceProfile mail{
        uuid("6f1c2a9e-0b7d-4c1e-9a55-3e2d1c0b9a87"),
        "Mail",
        "envelope",
        {{uuid("a1b2c3d4-e5f6-4711-8899-aabbccddeeff"), "org.example.mail", "Mail", 0.5, 0, 0.5, 1, 1}},
        false,
        "2d:1512x982+2560x1440"};
    WorkspaceProfile empty{
        uuid("00000000-0000-4000-8000-00000000000a"), "Empty", "macwindow", {}, true, std::nullopt};
    s.profiles = {mail, empty};
    s.autoRules = {{uuid("0f0e0d0c-0b0a-4908-8706-050403020100"), "org.example.term", "Terminal",
                    WindowSnapPreset::rightThird, 2, true}};
    s.settings.excludedBundleIDs = {"org.example.secret"};

    const std::string expected = R"({
  "autoRules": [
    {
      "appName": "Terminal",
      "bundleID": "org.example.term",
      "displayIndex": 2,
      "id": "0F0E0D0C-0B0A-4908-8706-050403020100",
      "isEnabled": true,
      "preset": "rightThird"
    }
  ],
  "profiles": [
    {
      "autoApplyDisplaySignature": "2d:1512x982+2560x1440",
      "id": "6F1C2A9E-0B7D-4C1E-9A55-3E2D1C0B9A87",
      "launchMissingApps": false,
      "name": "Mail",
      "rules": [
        {
          "appName": "Mail",
          "bundleID": "org.example.mail",
          "displayIndex": 1,
          "id": "A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF",
          "normalizedHeight": 1.0,
          "normalizedWidth": 0.5,
          "normalizedX": 0.5,
          "normalizedY": 0.0
        }
      ],
      "symbolName": "envelope"
    },
    {
      "id": "00000000-0000-4000-8000-00000000000A",
      "launchMissingApps": true,
      "name": "Empty",
      "rules": [],
      "symbolName": "macwindow"
    }
  ],
  "settings": {
    "enableAutoAppRules": true,
    "enableAutoDisplayProfiles": true,
    "enableDockRightClickMenu": true,
    "enableDragToSnap": true,
    "enableMenuBarSeparator": true,
    "enableSnapSizeCycling": true,
    "enableTopSnapZonesBar": true,
    "enableWindowTitlebarBadge": true,
    "excludedBundleIDs": [
      "org.example.secret"
    ],
    "hideMenuBarItemsByDefault": false,
    "innerGap": 8.0,
    "outerPadding": 8.0,
    "windowBadgeAnchor": "topLeftAfterTrafficLights"
  }
}
)";
    EXPECT_EQ(TilaStoreCoding::encode(s), expected);
    EXPECT_EQ(TilaStoreCoding::decodeSnapshot(expected), s);
}

TEST(TilaStoreCoding, OptionalKeysTakeTheirDefaultsAndNullCountsAsMissing) {
    auto profile = TilaStoreCoding::decodeProfile(R"({"name": "Bare"})");
    ASSERT_TRUE(profile);
    EXPECT_FALSE(profile->id.isNil());
    EXPECT_EQ(profile->symbolName, "macwindow.on.rectangle");
    EXPECT_TRUE(profile->rules.empty());
    EXPECT_TRUE(profile->launchMissingApps);
    EXPECT_EQ(profile->autoApplyDisplaySignature, std::nullopt);

    auto nulls = TilaStoreCoding::decodeProfile(
        R"({"name": "N", "id": null, "symbolName": null, "launchMissingApps": null, "autoApplyDisplaySignature": null})");
    ASSERT_TRUE(nulls);
    EXPECT_EQ(nulls->symbolName, "macwindow.on.rectangle");
    EXPECT_TRUE(nulls->launchMissingApps);
    EXPECT_EQ(nulls->autoApplyDisplaySignature, std::nullopt);

    // Integral numbers are accepted for integers, any number for doubles; lower-case ids too.
    auto rule = TilaStoreCoding::decodeWindowRule(
        R"({"id": "a1b2c3d4-e5f6-4711-8899-aabbccddeeff", "bundleID": "b", "appName": "B", "normalizedX": 0,
            "normalizedY": 1, "normalizedWidth": 0.25, "normalizedHeight": 1, "displayIndex": 2.0, "extra": [1]})");
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->id.uuidString(), "A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF");
    EXPECT_EQ(rule->displayIndex, 2);
    EXPECT_EQ(rule->normalizedY, 1.0);

    EXPECT_EQ(TilaStoreCoding::decodeSettings("{}"), TilaSettings{});
    EXPECT_EQ(TilaStoreCoding::decodeSettings(R"({"innerGap": null})"), TilaSettings{});
}

TEST(TilaStoreCoding, NumbersJsonCannotHoldFailTheEncode) {
    TilaSettings s;
    s.outerPadding = std::nan("");
    EXPECT_EQ(TilaStoreCoding::encode(s), std::nullopt);
    WorkspaceWindowRule r;
    r.normalizedWidth = INFINITY;
    EXPECT_EQ(TilaStoreCoding::encode(r), std::nullopt);
}

TEST(TilaStoreCoding, InvalidUtf8IsReplacedRatherThanRefusingTheSave) {
    WorkspaceProfile p = makeProfile("bad \xff name");
    auto text = TilaStoreCoding::encode(p);
    ASSERT_TRUE(text);
    auto back = TilaStoreCoding::decodeProfile(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "bad \xEF\xBF\xBD name");
}

// ----- start-up ---------------------------------------------------------------------------------

TEST_F(StoreTest, MissingFileGetsTheDefaultContentWrittenAtOnce) {
    auto store = open();
    EXPECT_EQ(store->stateURL(), stateFile());
    auto s = store->currentSnapshot();
    expectDefaultContent(s);
    const auto& coding = s.profiles[0].rules;
    ASSERT_EQ(coding.size(), 2u);
    EXPECT_EQ(coding[0].bundleID, "com.apple.Terminal");
    EXPECT_EQ((std::vector<double>{coding[0].normalizedX, coding[0].normalizedY, coding[0].normalizedWidth,
                                   coding[0].normalizedHeight}),
              (std::vector<double>{0.65, 0, 0.35, 1}));
    EXPECT_EQ(s.profiles[1].rules[1].bundleID, "com.apple.Notes");
    EXPECT_EQ(s.profiles[1].rules[1].normalizedX, 0.51);
    for (const auto& p : s.profiles) {
        EXPECT_TRUE(p.launchMissingApps);
        EXPECT_EQ(p.autoApplyDisplaySignature, std::nullopt);
    }
    EXPECT_EQ(s.autoRules[0].preset, WindowSnapPreset::rightThird);
    EXPECT_EQ(s.autoRules[1].preset, WindowSnapPreset::rightHalf);
    EXPECT_FALSE(s.autoRules[0].isEnabled);
    EXPECT_FALSE(s.autoRules[1].isEnabled);

    EXPECT_EQ(onDisk(), s);
    EXPECT_TRUE(unreadableCopies().empty());
    // A second start reads what the first wrote.
    EXPECT_EQ(open()->currentSnapshot(), s);
}

TEST_F(StoreTest, WithoutABaseDirectoryTheStoreLivesUnderTheUsersDataFolder) {
    // Sets an environment variable for the test's duration.
    struct ScopedEnv {
        std::string name;
        std::optional<std::string> saved;
        ScopedEnv(std::string n, const std::string& value) : name(std::move(n)) {
            if (const char* v = std::getenv(name.c_str())) saved = v;
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ~ScopedEnv() {
            if (saved)
                ::setenv(name.c_str(), saved->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    };
    ScopedEnv home("HOME", (folder / "home").string());
    {
        ScopedEnv xdg("XDG_DATA_HOME", (folder / "data").string());
        WorkspaceOrchestrator store;
        EXPECT_EQ(store.stateURL(), folder / "data" / "Tilary" / "tilary-store.json");
        EXPECT_TRUE(std::filesystem::is_regular_file(store.stateURL()));
    }
    ScopedEnv relative("XDG_DATA_HOME", "relative/data"); // not absolute: ignored
    WorkspaceOrchestrator store;
    EXPECT_EQ(store.stateURL(), folder / "home" / ".local" / "share" / "Tilary" / "tilary-store.json");
    EXPECT_TRUE(std::filesystem::is_regular_file(store.stateURL()));
}

TEST_F(StoreTest, ReadableFilesAreTakenAsTheyAreAndNotRewritten) {
    struct Case {
        const char* name;
        std::string file;
        std::function<void(const TilaStoreSnapshot&)> check;
    };
    std::vector<Case> cases{
        {"an empty object gives no profiles, no rules and default settings", "{}",
         [](const TilaStoreSnapshot& s) {
             EXPECT_TRUE(s.profiles.empty());
             EXPECT_TRUE(s.autoRules.empty());
             EXPECT_EQ(s.settings, TilaSettings{});
         }},
        {"settings without innerGap keep the others and use 8",
         R"({"settings": {"outerPadding": 14, "enableDragToSnap": false, "windowBadgeAnchor": "topRight",
                          "excludedBundleIDs": ["org.example.a"], "hideMenuBarItemsByDefault": true}})",
         [](const TilaStoreSnapshot& s) {
             TilaSettings expected;
             expected.outerPadding = 14;
             expected.enableDragToSnap = false;
             expected.windowBadgeAnchor = WindowBadgeAnchor::topRight;
             expected.excludedBundleIDs = {"org.example.a"};
             expected.hideMenuBarItemsByDefault = true;
             EXPECT_EQ(s.settings, expected);
             EXPECT_EQ(s.settings.innerGap, 8);
         }},
        {"unknown keys are ignored",
         R"({"version": 3, "profiles": [{"name": "A", "colour": "red"}], "settings": {"theme": "dark"}})",
         [](const TilaStoreSnapshot& s) {
             ASSERT_EQ(s.profiles.size(), 1u);
             EXPECT_EQ(s.profiles[0].name, "A");
         }},
        {"null top-level keys count as missing", R"({"profiles": null, "autoRules": null, "settings": null})",
         [](const TilaStoreSnapshot& s) {
             EXPECT_TRUE(s.profiles.empty());
             EXPECT_EQ(s.settings, TilaSettings{});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder caseFolder;
        writeText(caseFolder / kStateFile, c.file);
        WorkspaceOrchestrator store(caseFolder.path());
        c.check(store.currentSnapshot());
        EXPECT_EQ(readText(caseFolder / kStateFile), c.file) << "a readable file is not rewritten at start";
        EXPECT_EQ(folderEntries(caseFolder.path()), std::vector<std::string>{kStateFile});
    }
}

TEST_F(StoreTest, ProfileWithoutIdGetsAFreshIdOnEveryStartUntilSavedOnce) {
    writeText(stateFile(), R"({"profiles": [{"name": "No id", "rules": []}]})");
    const Uuid first = open()->currentSnapshot().profiles.at(0).id;
    auto store = open();
    const Uuid second = store->currentSnapshot().profiles.at(0).id;
    EXPECT_NE(first, second);

    store->updateSettings(TilaSettings{}); // any change saves the whole snapshot
    store->flushSaves();
    EXPECT_EQ(open()->currentSnapshot().profiles.at(0).id, second);
    EXPECT_NE(readText(stateFile()).find(second.uuidString()), std::string::npos);
}

TEST_F(StoreTest, UnreadableFileIsKeptAsideAndReplacedByTheDefaultContent) {
    const std::string autoRule =
        R"({"id": "0F0E0D0C-0B0A-4908-8706-050403020100", "bundleID": "b", "appName": "B", "preset": "leftHalf",
            "displayIndex": 0, "isEnabled": true})";
    auto withRule = [&](const std::string& from, const std::string& to) {
        std::string r = autoRule;
        r.replace(r.find(from), from.size(), to);
        return R"({"autoRules": [)" + r + "]}";
    };
    const std::string windowRule =
        R"({"id": "A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF", "bundleID": "b", "appName": "B", "normalizedX": 0,
            "normalizedY": 0, "normalizedWidth": 1, "normalizedHeight": 1})"; // no displayIndex
    struct Case {
        const char* name;
        std::string file;
    };
    std::vector<Case> cases{
        {"a preset that is none of the 18", withRule("\"leftHalf\"", "\"leftHalfish\"")},
        {"a preset in another letter case", withRule("\"leftHalf\"", "\"LeftHalf\"")},
        {"a required key that is null", withRule("\"b\"", "null")},
        {"a Boolean given as a string", withRule("true", "\"yes\"")},
        {"a fractional display index", withRule("\"displayIndex\": 0", "\"displayIndex\": 1.5")},
        {"an identifier that is not a UUID", withRule("0F0E0D0C-0B0A", "0F0E0D0C=0B0A")},
        {"a window rule without displayIndex",
         R"({"profiles": [{"name": "P", "rules": [)" + windowRule + "]}]}"},
        {"a profile without name", R"({"profiles": [{"id": "A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF"}]})"},
        {"an unknown pill anchor", R"({"settings": {"windowBadgeAnchor": "bottom"}})"},
        {"a settings value of the wrong type", R"({"settings": {"outerPadding": "8"}})"},
        {"an excluded id that is a number", R"({"settings": {"excludedBundleIDs": ["a", 3]}})"},
        {"settings that are not an object", R"({"settings": []})"},
        {"a top level that is an array", "[]"},
        {"broken JSON", R"({"profiles": [)"},
        {"an empty file", ""},
        {"binary junk", std::string("\x00\xff\xfe{", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder caseFolder;
        writeText(caseFolder / kStateFile, c.file);
        WorkspaceOrchestrator store(caseFolder.path(), [this] { return clockTime; });
        auto s = store.currentSnapshot();
        expectDefaultContent(s);
        EXPECT_EQ(TilaStoreCoding::decodeSnapshot(readText(caseFolder / kStateFile)), s)
            << "the default content is written at once";
        const std::string copy = "tilary-store.json.unreadable-20260211T172144.123Z";
        EXPECT_EQ(folderEntries(caseFolder.path()), (std::vector<std::string>{kStateFile, copy}));
        EXPECT_EQ(readText(caseFolder / copy), c.file) << "the unreadable bytes are kept as they were";
    }
}

TEST_F(StoreTest, AtMostTheFiveNewestUnreadableCopiesAreKept) {
    using std::chrono::seconds;
    const auto t0 = clockTime;
    // Two failures within the same millisecond keep both copies.
    const std::vector<std::chrono::system_clock::time_point> times{
        t0, t0, t0 + seconds(1), t0 + seconds(2), t0 + seconds(3), t0 + seconds(4)};
    for (std::size_t i = 0; i < times.size(); ++i) {
        clockTime = times[i];
        writeText(stateFile(), "damaged " + std::to_string(i));
        open();
        if (i == 1) {
            EXPECT_EQ(unreadableCopies(),
                      (std::vector<std::string>{"tilary-store.json.unreadable-20260211T172144.123Z",
                                                "tilary-store.json.unreadable-20260211T172144.123Z-2"}));
        }
    }
    // The sixth copy pruned the oldest.
    EXPECT_EQ(unreadableCopies(), (std::vector<std::string>{
                                      "tilary-store.json.unreadable-20260211T172144.123Z-2",
                                      "tilary-store.json.unreadable-20260211T172145.123Z",
                                      "tilary-store.json.unreadable-20260211T172146.123Z",
                                      "tilary-store.json.unreadable-20260211T172147.123Z",
                                      "tilary-store.json.unreadable-20260211T172148.123Z",
                                  }));
    EXPECT_EQ(readText(folder / "tilary-store.json.unreadable-20260211T172144.123Z-2"), "damaged 1");
    EXPECT_EQ(readText(folder / "tilary-store.json.unreadable-20260211T172148.123Z"), "damaged 5");
    expectDefaultContent(*onDisk());
}

TEST_F(StoreTest, FolderThatCannotBeCreatedLeavesAStoreWorkingInMemory) {
    writeText(folder / "blocker", "a file where a folder should be");
    const auto base = folder / "blocker" / "Tilary";
    WorkspaceOrchestrator store(base);
    EXPECT_EQ(store.stateURL(), base / kStateFile);
    expectDefaultContent(store.currentSnapshot());

    WorkspaceProfile p = makeProfile("Kept in memory");
    store.upsertProfile(p);
    store.bindProfile(p.id, "1d:1440x900");
    EXPECT_EQ(store.currentSnapshot().profiles.back().name, "Kept in memory");
    EXPECT_EQ(store.profileBound("1d:1440x900")->id, p.id);
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"blocker"});
}

// ----- changes and saves ------------------------------------------------------------------------

TEST_F(StoreTest, FailedSavesAreIgnoredAndTheNextSaveWritesEverything) {
    auto store = open();
    std::filesystem::remove_all(folder.path());
    WorkspaceProfile p = makeProfile("While the folder was gone");
    store->upsertProfile(p);
    EXPECT_EQ(store->currentSnapshot().profiles.back(), p);

    std::filesystem::create_directories(folder.path());
    TilaSettings settings;
    settings.innerGap = 12;
    store->updateSettings(settings);
    store->flushSaves();
    EXPECT_EQ(onDisk(), store->currentSnapshot());
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{kStateFile}) << "no temporary file left";
}

TEST_F(StoreTest, AValueJsonCannotHoldNeverReachesTheFile) {
    auto store = open();
    const auto before = readText(stateFile());
    TilaSettings broken;
    broken.outerPadding = std::nan("");
    store->updateSettings(broken);
    EXPECT_EQ(store->currentSnapshot().settings.outerPadding, 8)
        << "a padding that is not a number is refused";
    EXPECT_EQ(readText(stateFile()), before) << "written as null it would make the whole file unreadable";
}

TEST_F(StoreTest, UpsertAndDeleteProfilesByIdentity) {
    auto store = open();
    WorkspaceProfile a = makeProfile("A");
    WorkspaceProfile b = makeProfile("B");
    store->upsertProfile(a);
    store->upsertProfile(b);
    a.name = "A renamed";
    a.rules.push_back({Uuid::generate(), "org.example.a", "A", 0.1, 0.2, 0.3, 0.4, 1});
    store->upsertProfile(a);

    auto profiles = store->currentSnapshot().profiles;
    ASSERT_EQ(profiles.size(), 4u);
    EXPECT_EQ(profiles[2], a) << "replaced in place";
    EXPECT_EQ(profiles[3], b);

    store->deleteProfile(a.id);
    store->deleteProfile(Uuid::generate()); // unknown: nothing happens
    profiles = store->currentSnapshot().profiles;
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(profiles[2], b);
    store->flushSaves();
    EXPECT_EQ(open()->currentSnapshot(), store->currentSnapshot()) << "every change is saved";
}

TEST_F(StoreTest, AutoRulesAreOnePerApplicationWithNewOnesFirst) {
    writeText(stateFile(), "{}");
    auto store = open();
    AppAutoPlacementRule term = makeAutoRule("org.example.term", WindowSnapPreset::rightThird);
    AppAutoPlacementRule notes = makeAutoRule("org.example.notes", WindowSnapPreset::rightHalf);
    store->upsertAutoRule(term);
    store->upsertAutoRule(notes);
    EXPECT_EQ(store->currentSnapshot().autoRules, (std::vector<AppAutoPlacementRule>{notes, term}));

    // Same application, different id: replaces that rule where it stands.
    AppAutoPlacementRule termAgain = makeAutoRule("org.example.term", WindowSnapPreset::leftHalf);
    store->upsertAutoRule(termAgain);
    EXPECT_EQ(store->currentSnapshot().autoRules, (std::vector<AppAutoPlacementRule>{notes, termAgain}));

    // Same id, another application: still replaced in place.
    AppAutoPlacementRule moved = notes;
    moved.bundleID = "org.example.mail";
    moved.isEnabled = false;
    store->upsertAutoRule(moved);
    EXPECT_EQ(store->currentSnapshot().autoRules, (std::vector<AppAutoPlacementRule>{moved, termAgain}));

    store->deleteAutoRule(moved.id);
    EXPECT_EQ(store->currentSnapshot().autoRules, std::vector<AppAutoPlacementRule>{termAgain});
    store->flushSaves();
    EXPECT_EQ(open()->currentSnapshot(), store->currentSnapshot());
}

TEST_F(StoreTest, ASignatureIsBoundToAtMostOneProfile) {
    writeText(stateFile(), "{}");
    auto store = open();
    WorkspaceProfile a = makeProfile("A");
    WorkspaceProfile b = makeProfile("B", "2d:1512x982+2560x1440");
    WorkspaceProfile c = makeProfile("C", "1d:1440x900");
    for (const auto& p : {a, b, c})
        store->upsertProfile(p);
    auto signatureOf = [&](std::size_t i) {
        return store->currentSnapshot().profiles.at(i).autoApplyDisplaySignature;
    };

    // Binding A to B's signature leaves only A bound to it.
    store->bindProfile(a.id, "2d:1512x982+2560x1440");
    EXPECT_EQ(signatureOf(0), "2d:1512x982+2560x1440");
    EXPECT_EQ(signatureOf(1), std::nullopt);
    EXPECT_EQ(signatureOf(2), "1d:1440x900");
    EXPECT_EQ(store->profileBound("2d:1512x982+2560x1440")->id, a.id);

    // Unbinding touches no other profile.
    store->bindProfile(a.id, std::nullopt);
    EXPECT_EQ(signatureOf(0), std::nullopt);
    EXPECT_EQ(signatureOf(2), "1d:1440x900");
    EXPECT_EQ(store->profileBound("2d:1512x982+2560x1440"), std::nullopt);

    // An unknown profile takes nothing away from the one that holds the signature.
    store->bindProfile(Uuid::generate(), "1d:1440x900");
    EXPECT_EQ(store->profileBound("1d:1440x900")->id, c.id);
    EXPECT_EQ(store->profileBound("1d:1440x90"), std::nullopt) << "exact signatures only";
    store->flushSaves();
    EXPECT_EQ(open()->currentSnapshot(), store->currentSnapshot());
}

TEST_F(StoreTest, ConcurrentChangesAndReadsNeverLoseOrTearAChange) {
    writeText(stateFile(), "{}");
    auto store = open();
    constexpr int kThreads = 4, kEach = 5;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                WorkspaceProfile p = makeProfile(("T" + std::to_string(t)).c_str());
                store->upsertProfile(p);
                auto s = store->currentSnapshot();
                EXPECT_NE(std::find(s.profiles.begin(), s.profiles.end(), p), s.profiles.end());
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(store->currentSnapshot().profiles.size(), std::size_t{kThreads * kEach});
    store->flushSaves();
    EXPECT_EQ(onDisk(), store->currentSnapshot());
}
