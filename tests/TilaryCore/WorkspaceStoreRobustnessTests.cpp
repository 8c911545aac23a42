// The store against hostile or unlucky files: numbers out of range, a file that cannot be moved
// aside, symbolic links, and what interrupted saves left behind.
#include "TilaryCore/TilaStoreCoding.h"
#include "TilaryCore/TilaStoreLimits.h"
#include "TilaryCore/WorkspaceOrchestrator.h"
#include "WorkspaceStoreTestSupport.h"
#include "support/PermissionBitsApply.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace tilary;
using testsupport::PermissionBitsApply;
using tilary::testing::folderEntries;
using tilary::testing::readText;
using tilary::testing::TempFolder;
using tilary::testing::writeText;
namespace fs = std::filesystem;

namespace {

// Name of the store's state file inside the store folder.
const std::string kStateFile = "tilary-store.json";
// Name a kept-aside copy gets under the fixed clock: the state file name, ".unreadable-" and the
// clock's UTC time stamp to the millisecond.
const std::string kCopy = "tilary-store.json.unreadable-20260211T172144.123Z";

// Every store in these tests is given this clock, so each kept-aside copy is named kCopy.
std::chrono::system_clock::time_point fixedTime() {
    using namespace std::chrono;
    return sys_days{year{2026} / 2 / 11} + hours{17} + minutes{21} + seconds{44} + milliseconds{123};
}

// Permission bits of file, or 0 when stat fails.
mode_t modeOf(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class RobustStoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::vector<std::string> logLines;

    // Opens a store on base with the fixed clock and a logger that appends each line to logLines,
    // so tests can count how often the store logged.
    std::unique_ptr<WorkspaceOrchestrator> open(const fs::path& base) {
        return std::make_unique<WorkspaceOrchestrator>(
            base, [] { return fixedTime(); }, [this](std::string_view line) { logLines.emplace_back(line); });
    }
    std::unique_ptr<WorkspaceOrchestrator> open() { return open(folder.path()); }
    fs::path stateFile() const { return folder / kStateFile; }
};

// The index text is spliced into the JSON unquoted, so numbers out of range reach the decoder as
// written.
std::string autoRuleWithIndex(const std::string& index) {
    return R"({"id": "0F0E0D0C-0B0A-4908-8706-050403020100", "bundleID": "b", "appName": "B", "preset": "leftHalf",
               "displayIndex": )" +
           index + R"(, "isEnabled": true})";
}

// A workspace rule whose x, width and display index are spliced in unquoted; y is 0 and height is
// 1.
std::string windowRule(const std::string& x, const std::string& width, const std::string& index) {
    return R"({"id": "A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF", "bundleID": "w", "appName": "W", "normalizedX": )" +
           x + R"(, "normalizedY": 0, "normalizedWidth": )" + width +
           R"(, "normalizedHeight": 1, "displayIndex": )" + index + "}";
}

} // namespace

// ----- numbers out of range -----------------------------------------------------------------------

TEST_F(RobustStoreTest, NumbersOutOfRangeAreClampedOnLoadAndTheFileKeepsThemUntilTheNextSave) {
    struct Case {
        const char* name;
        std::string file;
        std::function<void(const TilaStoreSnapshot&)> expect;
        // How many lines the store should log while loading: one per value it changed in these
        // cases.
        std::size_t logLines;
    };
    const std::vector<Case> cases = {
        {"a huge padding", R"({"settings": {"outerPadding": 1e308}})",
         [](const TilaStoreSnapshot& s) { EXPECT_EQ(s.settings.outerPadding, 64); }, 1},
        {"a negative padding and a gap just above the range",
         R"({"settings": {"outerPadding": -5000, "innerGap": 64.5}})",
         [](const TilaStoreSnapshot& s) {
             EXPECT_EQ(s.settings.outerPadding, 0);
             EXPECT_EQ(s.settings.innerGap, 64);
         },
         2},
        {"the bounds themselves are kept", R"({"settings": {"outerPadding": 0, "innerGap": 64}})",
         [](const TilaStoreSnapshot& s) {
             EXPECT_EQ(s.settings.outerPadding, 0);
             EXPECT_EQ(s.settings.innerGap, 64);
         },
         0},
        {"display indices beyond int's range, either way",
         R"({"autoRules": [)" + autoRuleWithIndex("99999999999999999999") + "], " +
             R"("profiles": [{"name": "P", "rules": [)" + windowRule("0", "1", "-1e12") + "]}]}",
         [](const TilaStoreSnapshot& s) {
             // A 20-digit index becomes maxDisplayIndex, and −1e12 becomes −1, the lowest index
             // kept.
             EXPECT_EQ(s.autoRules.at(0).displayIndex, TilaStoreLimits::maxDisplayIndex);
             EXPECT_EQ(s.profiles.at(0).rules.at(0).displayIndex, -1);
         },
         2},
        {"an index just outside the list is kept: it means the window's own display",
         R"({"autoRules": [)" + autoRuleWithIndex("5") + "]}",
         [](const TilaStoreSnapshot& s) { EXPECT_EQ(s.autoRules.at(0).displayIndex, 5); }, 0},
        {"fractions of a workspace rule",
         R"({"profiles": [{"name": "P", "rules": [)" + windowRule("-3", "0", "0") + "," +
             windowRule("1e308", "7", "0") + "]}]}",
         [](const TilaStoreSnapshot& s) {
             // x −3 becomes 0, width 0 becomes the minimum 0.1, x 1e308 becomes 1 and width 7
             // becomes 1: four changes, four log lines.
             const auto& rules = s.profiles.at(0).rules;
             EXPECT_EQ(rules.at(0).normalizedX, 0);
             EXPECT_EQ(rules.at(0).normalizedWidth, 0.1);
             EXPECT_EQ(rules.at(1).normalizedX, 1);
             EXPECT_EQ(rules.at(1).normalizedWidth, 1);
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder caseFolder;
        writeText(caseFolder / kStateFile, c.file);
        logLines.clear();
        // Each case uses its own folder, so no file is left from a previous case.
        auto store = open(caseFolder.path());
        c.expect(store->currentSnapshot());
        EXPECT_EQ(logLines.size(), c.logLines) << ::testing::PrintToString(logLines);
        // Clamping happens only in memory; the file stays byte for byte until a save.
        EXPECT_EQ(readText(caseFolder / kStateFile), c.file) << "loading writes nothing";
        EXPECT_EQ(folderEntries(caseFolder.path()), std::vector<std::string>{kStateFile})
            << "nothing kept aside";

        // Deleting an id that is not in the store still leads to a save, and that save writes the
        // clamped values.
        store->deleteProfile(Uuid::generate());
        store->flushSaves();
        EXPECT_EQ(TilaStoreCoding::decodeSnapshot(readText(caseFolder / kStateFile)),
                  store->currentSnapshot())
            << "the next save writes the clamped values";
    }
}

TEST_F(RobustStoreTest, PaddingAndGapAreClampedWhenSetAndNotANumberKeepsTheOldValue) {
    auto store = open();
    TilaSettings settings;
    settings.outerPadding = 1e308;
    settings.innerGap = -5000;
    // 1e308 becomes 64 and −5000 becomes 0, each with a log line; the first line prints the value
    // as 1e+308.
    store->updateSettings(settings);
    EXPECT_EQ(store->currentSnapshot().settings.outerPadding, 64);
    EXPECT_EQ(store->currentSnapshot().settings.innerGap, 0);
    store->flushSaves();
    EXPECT_EQ(TilaStoreCoding::decodeSnapshot(readText(stateFile()))->settings,
              store->currentSnapshot().settings);
    EXPECT_EQ(logLines.size(), 2u);
    EXPECT_NE(logLines.at(0).find("1e+308"), std::string::npos) << logLines.at(0);

    // NaN leaves outerPadding at its old 64, infinity is clamped to the upper bound 64, and each
    // logs one more line, four in all.
    settings.outerPadding = std::numeric_limits<double>::quiet_NaN();
    settings.innerGap = std::numeric_limits<double>::infinity();
    settings.enableDragToSnap = false;
    store->updateSettings(settings);
    EXPECT_EQ(store->currentSnapshot().settings.outerPadding, 64) << "the value before the change";
    EXPECT_EQ(store->currentSnapshot().settings.innerGap, 64);
    EXPECT_FALSE(store->currentSnapshot().settings.enableDragToSnap) << "the rest of the change stands";
    store->flushSaves();
    EXPECT_EQ(TilaStoreCoding::decodeSnapshot(readText(stateFile()))->settings,
              store->currentSnapshot().settings);
    EXPECT_EQ(logLines.size(), 4u);
}

TEST_F(RobustStoreTest, AFileFullOfBadNumbersDoesNotFloodTheLog) {
    std::string rules;
    // Fifty rules, each with x −1, so loading clamps fifty values.
    for (int i = 0; i < 50; ++i)
        rules += (i ? "," : "") + windowRule("-1", "1", "0");
    writeText(stateFile(), R"({"profiles": [{"name": "P", "rules": [)" + rules + "]}]}");
    auto store = open();
    // Ten clamps are logged one by one and an eleventh line counts the remaining 40.
    ASSERT_EQ(logLines.size(), 11u);
    EXPECT_NE(logLines.back().find("40 more"), std::string::npos) << logLines.back();
}

// ----- a file that was not read -------------------------------------------------------------------

TEST_F(RobustStoreTest, AnUnreadFileInAReadOnlyFolderIsNeverOverwrittenOnceTheFolderBecomesWritable) {
    const PermissionBitsApply bits;
    // Where permission bits do not bind the current user, the read-only folder below could not
    // block anything.
    if (!bits.holds()) GTEST_SKIP() << "permission bits do not apply to this user";
    // Cut off mid-array, so the file cannot be decoded.
    const std::string damaged = R"({"profiles": [{"name": "My only profile", "rules": [)";
    writeText(stateFile(), damaged);
    fs::permissions(stateFile(), static_cast<fs::perms>(0644));
    // A read-only folder means the unreadable file cannot be moved aside when the store opens.
    fs::permissions(folder.path(), static_cast<fs::perms>(0555));

    auto store = open();
    ASSERT_EQ(store->currentSnapshot().profiles.size(), 2u) << "the default content, in memory";
    TilaSettings settings;
    settings.innerGap = 12;
    store->updateSettings(settings);
    // Two changes and a flush, yet the refusal to save is logged only once.
    store->upsertProfile(WorkspaceProfile{});
    store->flushSaves();
    EXPECT_EQ(readText(stateFile()), damaged);
    ASSERT_EQ(logLines.size(), 1u) << "the refusal is said once";
    EXPECT_NE(logLines[0].find("Not saving"), std::string::npos) << logLines[0];

    // Once the folder is writable, the next save first copies the unread file aside as kCopy with
    // mode 0600 and then writes the current state.
    fs::permissions(folder.path(), fs::perms::owner_all);
    settings.innerGap = 16;
    store->updateSettings(settings);
    store->flushSaves();
    EXPECT_EQ(folderEntries(folder.path()), (std::vector<std::string>{kStateFile, kCopy}));
    EXPECT_EQ(readText(folder / kCopy), damaged) << "kept aside byte for byte";
    EXPECT_EQ(modeOf(folder / kCopy), 0600u) << "private, although the original was not";
    EXPECT_EQ(TilaStoreCoding::decodeSnapshot(readText(stateFile())), store->currentSnapshot());
    EXPECT_EQ(store->currentSnapshot().settings.innerGap, 16);
    EXPECT_EQ(logLines.size(), 2u);
}

TEST_F(RobustStoreTest, AnUnreadFileRemovedMeanwhileLetsSavingResume) {
    const PermissionBitsApply bits;
    if (!bits.holds()) GTEST_SKIP() << "permission bits do not apply to this user";
    writeText(stateFile(), "damaged");
    // Opening with the folder read-only leaves the unread file in place; it is then deleted before
    // any save.
    fs::permissions(folder.path(), static_cast<fs::perms>(0555));
    auto store = open();
    fs::permissions(folder.path(), fs::perms::owner_all);
    fs::remove(stateFile());
    store->upsertProfile(WorkspaceProfile{});
    store->flushSaves();
    EXPECT_EQ(TilaStoreCoding::decodeSnapshot(readText(stateFile())), store->currentSnapshot());
    // With the unread file gone, nothing is kept aside and the save writes only the state file.
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{kStateFile});
}

// ----- symbolic links -----------------------------------------------------------------------------

TEST_F(RobustStoreTest, ASymlinkedStoreIsReadAndWrittenThroughTheLink) {
    const fs::path dotfiles = folder / "dotfiles", data = folder / "data";
    fs::create_directories(dotfiles);
    fs::create_directories(data);
    writeText(dotfiles / "tilary.json", R"({"settings": {"innerGap": 3}})");
    // A relative link target, resolved from the data folder.
    fs::create_symlink("../dotfiles/tilary.json", data / kStateFile);

    auto store = open(data);
    EXPECT_EQ(store->currentSnapshot().settings.innerGap, 3);
    TilaSettings settings;
    settings.innerGap = 5;
    store->updateSettings(settings);
    // Changing settings leaves the link in place rather than replacing it with a file.
    EXPECT_TRUE(fs::is_symlink(data / kStateFile)) << "the link stays";
    store->flushSaves();
    EXPECT_EQ(TilaStoreCoding::decodeSnapshot(readText(dotfiles / "tilary.json"))->settings.innerGap, 5);
    // Neither folder is left with temporary files or copies after the save.
    EXPECT_EQ(folderEntries(data), std::vector<std::string>{kStateFile});
    EXPECT_EQ(folderEntries(dotfiles), std::vector<std::string>{"tilary.json"});
}

TEST_F(RobustStoreTest, ADamagedTargetIsKeptAsideBesideItAndTheLinkStays) {
    const fs::path dotfiles = folder / "dotfiles", data = folder / "data";
    fs::create_directories(dotfiles);
    fs::create_directories(data);
    writeText(dotfiles / "tilary.json", "{damaged");
    // An absolute link to a file that cannot be decoded.
    fs::create_symlink(dotfiles / "tilary.json", data / kStateFile);

    auto store = open(data);
    EXPECT_TRUE(fs::is_symlink(data / kStateFile));
    // On opening, the copy goes beside the link's target, not beside the link itself.
    EXPECT_EQ(folderEntries(dotfiles), (std::vector<std::string>{kCopy, "tilary.json"}));
    EXPECT_EQ(readText(dotfiles / kCopy), "{damaged");
    // Opening also rewrites the target with the content now in memory, without a flush.
    EXPECT_EQ(TilaStoreCoding::decodeSnapshot(readText(dotfiles / "tilary.json")), store->currentSnapshot());
}

TEST_F(RobustStoreTest, ADanglingLinkIsLeftAloneAtStartAndWrittenThroughAtTheFirstChange) {
    const fs::path drive = folder / "drive", data = folder / "data";
    fs::create_directories(data);
    // The link points into a folder that does not exist yet.
    fs::create_symlink(drive / "tilary.json", data / kStateFile);

    auto store = open(data);
    EXPECT_TRUE(fs::is_symlink(data / kStateFile));
    EXPECT_FALSE(fs::exists(drive)) << "nothing created at start";
    EXPECT_EQ(store->currentSnapshot().profiles.size(), 2u);
    // One log line, while defaults are in memory.
    EXPECT_EQ(logLines.size(), 1u);

    // A change while the drive is away is not saved; then the drive comes back with the user's
    // store on it: kept aside before the first save that can be made.
    store->upsertProfile(WorkspaceProfile{});
    // The unsaved change did not create the missing folder.
    EXPECT_FALSE(fs::exists(drive));
    writeText(drive / "tilary.json", R"({"settings": {"innerGap": 3}})");
    store->upsertProfile(WorkspaceProfile{});
    EXPECT_TRUE(fs::is_symlink(data / kStateFile));
    store->flushSaves();
    // The file that appeared is kept aside beside it before the first save that goes through.
    EXPECT_EQ(readText(drive / kCopy), R"({"settings": {"innerGap": 3}})");
    EXPECT_EQ(TilaStoreCoding::decodeSnapshot(readText(drive / "tilary.json")), store->currentSnapshot());
}

// ----- litter -------------------------------------------------------------------------------------

TEST_F(RobustStoreTest, TemporaryFilesOfInterruptedSavesAreRemovedAtStartAndOthersStay) {
    writeText(stateFile(), R"({"settings": {"innerGap": 3}})");
    // A 1 MiB leftover, so large temporary files are removed as well.
    writeText(folder / ".tilary-store.json.a1b2c3d4", std::string(1 << 20, 'x'));
    writeText(folder / ".tilary-store.json.zzzzzzzz", "{");
    writeText(folder / ".tilary-store.json.backup", "the user's own");
    writeText(folder / "notes.txt", "the user's own");
    auto store = open();
    // Both eight-character suffixes are removed, while the ".backup" suffix and unrelated files
    // stay.
    EXPECT_EQ(folderEntries(folder.path()),
              (std::vector<std::string>{".tilary-store.json.backup", "notes.txt", kStateFile}));
    EXPECT_EQ(store->currentSnapshot().settings.innerGap, 3);
}
