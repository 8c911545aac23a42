// The Version & Logs tab's state: the shipped release log, the level filter, copy, clear, and the
// texts of its rows.

#include "KelKit/KelReleaseLogReader.h"
#include "KelKit/KelSemVer.h"
#include "Tilary/Studio/VersionLogsController.h"
#include "support/TestFiles.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tilary {
namespace {

using kel::KelLogLevel;
using testsupport::TempFolder;

class VersionLogsControllerTest : public ::testing::Test {
protected:
    void writeReleaseLog(const std::string& text) {
        // The share folder is created first, because an ofstream does not create missing folders.
        std::filesystem::create_directories(tmp / "share");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the controller reads it.
        std::ofstream(tmp / "share" / "release-log.jsonl") << text;
    }
    TempFolder tmp;
    // tmp is declared before logger and bundle, so it is built first and its path exists when they
    // use it.
    kel::KelAppLogger logger{"Tilary", tmp / "logs"};
    kel::KelBundle bundle{"1.0.4", "104", {tmp / "share"}};
};

TEST_F(VersionLogsControllerTest, ReleasesAreThisApplicationsNewestFirstAndFallBackWhenNoneShip) {
    // There are four lines: Tilary 1.0.3, another app's line, a line that is not JSON, and
    // lowercase "tilary" 1.0.4. The expected two releases show that the app name matches
    // regardless of case and that foreign or broken lines are skipped.
    writeReleaseLog(
        R"({"app":"Tilary","toVersion":"1.0.3","toBuild":103,"bumpKind":"patch","section":"Fixed","summary":"Old"})"
        "\n"
        R"({"app":"Other","toVersion":"9.0.0"})"
        "\n"
        "not json\n"
        R"({"app":"tilary","toVersion":"1.0.4","toBuild":104,"summary":"New","details":["a","b"],)"
        R"("summary_i18n":{"tr":"Yeni"}})"
        "\n");
    VersionLogsController c("Tilary", logger, bundle);
    int changes = 0;
    auto sub = c.onChange([&] { ++changes; });
    c.reload();
    // One reload gives exactly one change notification.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(c.state().releases.size(), 2u);
    const auto rows = VersionLogsController::releaseRows(c.state().releases, kel::KelLanguage::en);
    EXPECT_EQ(rows[0].version, "v1.0.4");
    // The 1.0.4 line has no bumpKind or section, yet it shows "patch/Changed", so those are the
    // values used when the fields are missing.
    EXPECT_EQ(rows[0].meta, "Build 104 · patch/Changed");
    EXPECT_EQ(rows[0].summary, "New");
    // Each detail becomes its own line, prefixed with a bullet.
    EXPECT_EQ(rows[0].details, (std::vector<std::string>{"• a", "• b"}));
    EXPECT_EQ(rows[1].meta, "Build 103 · patch/Fixed");
    // In Turkish the summary is taken from summary_i18n.
    EXPECT_EQ(VersionLogsController::releaseRows(c.state().releases, kel::KelLanguage::tr)[0].summary,
              "Yeni");

    kel::KelReleaseLogRecord fallback;
    fallback.app = "Tilary";
    fallback.toVersion = "0.9.0";
    const kel::KelBundle bare{"1.0.4", "104", {tmp / "nowhere"}};
    // The bare bundle points at a folder with no release log, so the records passed to the
    // constructor are used instead.
    VersionLogsController empty("Tilary", logger, bare, {fallback});
    empty.reload();
    ASSERT_EQ(empty.state().releases.size(), 1u);
    EXPECT_EQ(empty.state().releases[0].toVersion, "0.9.0");
}

TEST_F(VersionLogsControllerTest, TheFilterCopyAndClearWorkOnTheRuntimeLog) {
    logger.debug("starting", "lifecycle");
    logger.info("snapped", "window");
    logger.warn("slow", "x11");
    logger.error("lost", "x11");
    VersionLogsController c("Tilary", logger, bundle);
    c.reload();
    ASSERT_EQ(c.state().entries.size(), 4u);
    // Four entries, one per level, come back newest first, so the error is on top.
    EXPECT_EQ(c.state().entries.front().message, "lost") << "newest first";

    // A warn minimum keeps warn and error, which is 2 of the 4 entries, and the filter applies at
    // once without a reload.
    c.setMinimumLevel(KelLogLevel::warn);
    EXPECT_EQ(c.state().selectedMinLevel, KelLogLevel::warn);
    ASSERT_EQ(c.state().entries.size(), 2u);
    const auto rows = VersionLogsController::entryRows(c.state().entries);
    EXPECT_EQ(rows[0].level, "ERROR");
    EXPECT_EQ(rows[1].level, "WARN");
    EXPECT_EQ(rows[1].category, "x11");
    // The time column is "HH:MM:SS", eight characters.
    EXPECT_EQ(rows[0].time.size(), 8u);

    EXPECT_FALSE(c.state().copiedToast);
    // Copying returns the filtered entries as text and sets copiedToast.
    const std::string text = c.copyText();
    EXPECT_TRUE(c.state().copiedToast);
    EXPECT_NE(text.find("[WARN]"), std::string::npos) << text;
    EXPECT_EQ(text.find("snapped"), std::string::npos) << "the copy follows the filter";

    c.clear();
    EXPECT_TRUE(c.state().entries.empty());
    // clear also empties the logger's own store, not only the controller's list.
    EXPECT_TRUE(logger.recentEntries(10, KelLogLevel::debug).empty());
    EXPECT_TRUE(c.state().copiedToast) << "the copied label stays for the view's life";
}

TEST(VersionLogsTexts, TimeOfATimestampAndTheFilterTitles) {
    // These cases take the part after 'T' when there is one and drop everything from the
    // fractional dot on, so "2026-12-11T1" gives "1" and an empty stamp stays empty.
    EXPECT_EQ(VersionLogsController::timeText("2026-12-11T17:21:44.123Z"), "17:21:44");
    EXPECT_EQ(VersionLogsController::timeText("17:21:44.5"), "17:21:44");
    EXPECT_EQ(VersionLogsController::timeText(""), "");
    EXPECT_EQ(VersionLogsController::timeText("2026-12-11T1"), "1");

    std::vector<std::string> titles;
    // Each filter pairs a level with its title. In Turkish only "All" is translated.
    for (const auto& [level, title] : VersionLogsController::levelFilters(kel::KelLanguage::tr))
        titles.push_back(title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Tümü", "INFO+", "WARN+", "ERROR"}));
    EXPECT_EQ(VersionLogsController::levelFilters(kel::KelLanguage::en)[0].second, "All");
}

} // namespace
} // namespace tilary

namespace tilary {
namespace {

TEST(ShippedReleaseLog, DecodesAsThisApplicationsReleasesEachOneStepFromTheLast) {
    // The shipped file is reached from the fixtures folder through a relative path into the
    // sources.
    const auto file =
        std::filesystem::path(TILARY_TEST_FIXTURES) / "../../src/Tilary/Resources/release-log.jsonl";
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        lines += !line.empty();
    const auto releases = kel::KelReleaseLogReader::load(file, "Tilary");
    ASSERT_FALSE(releases.empty());
    EXPECT_EQ(static_cast<int>(releases.size()), lines) << "every line decodes";
    EXPECT_EQ(releases.front().toVersion, "1.0.4") << "the newest is this build's version";
    for (const auto& r : releases) {
        EXPECT_FALSE(r.localizedSummary(kel::KelLanguage::en).empty());
        // Every release must have a Turkish summary that differs from its English one.
        EXPECT_NE(r.localizedSummary(kel::KelLanguage::tr), r.localizedSummary(kel::KelLanguage::en));
        const auto from = kel::KelSemVer::parse(r.fromVersion);
        const auto to = kel::KelSemVer::parse(r.toVersion);
        const auto kind = kel::KelVersionBumpKind::fromRaw(r.bumpKind);
        ASSERT_TRUE(from && to && kind) << r.id();
        // Each step from fromVersion to toVersion must be valid for its bump kind, and each build
        // number must be exactly one above the last.
        EXPECT_TRUE(kel::KelSemVer::validateTransition(*from, *to, *kind)) << r.id();
        EXPECT_EQ(r.toBuild, r.fromBuild + 1) << r.id();
    }
}

} // namespace
} // namespace tilary
