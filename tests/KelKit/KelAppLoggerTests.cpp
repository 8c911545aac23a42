/*
 * Exercises the application logger end to end: level order and names, secret masking, where the
 * folder and files go, the compact JSON line written for each entry, rotation by size, reading
 * entries back, clearing, failure reports on standard error, concurrent writers, one shared logger
 * per name, and revealing the log. Most tests give the logger a temporary folder and a fixed
 * version provider, so the written lines can be predicted exactly. Each test reads the file
 * straight after logging, with no flush call, so it relies on every logging call having written
 * its line before it returns. Two helpers support this: one splits a file back into lines, and one
 * builds a complete entry line to seed a file before it is read.
 */
#include "KelKit/KelAppLogger.h"
#include "KelServicesTestSupport.h"
#include "Platform/Sim/SimDesktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

namespace kel {
namespace {

using kel::servicetest::readFile;
using kel::servicetest::ScopedEnvironmentVariable;
using kel::servicetest::TempFolder;
using kel::servicetest::writeFile;
using ::testing::ElementsAre;

// The lambda captures copies of both strings, so every entry written through this provider carries
// version "2.3.4" and build "234"; the sorted-keys test checks exactly these values.
KelAppLogger::VersionProvider fixedVersion(std::string v = "2.3.4", std::string b = "234") {
    return [v, b] { return KelAppVersion{v, b}; };
}

// Splits the whole file content at newlines. An empty line in the middle comes back as an empty
// string, and a last line with no newline is still returned, so a half-written tail shows up as a
// line of its own.
std::vector<std::string> fileLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The id is built from the message, so seeded entries differ, and version "1.0.4" build "104"
// differ from the fixed provider, which lets export output show which lines were seeded. fromRaw
// is dereferenced, so the level must be one of the four lowercase raw names.
std::string entryLine(const std::string& level, const std::string& message) {
    KelLogEntry e{"ID-" + message,
                  "2026-12-11T17:21:44.123Z",
                  *KelLogLevel::fromRaw(level),
                  "window",
                  message,
                  "1.0.4",
                  "104"};
    return e.toJson();
}

TEST(KelLogLevel, OrderLabelsAndRawValues) {
    EXPECT_LT(KelLogLevel(KelLogLevel::debug), KelLogLevel(KelLogLevel::info));
    EXPECT_LT(KelLogLevel(KelLogLevel::info), KelLogLevel(KelLogLevel::warn));
    EXPECT_LT(KelLogLevel(KelLogLevel::warn), KelLogLevel(KelLogLevel::error));
    std::vector<std::string> raw, labels;
    for (KelLogLevel l : KelLogLevel::allCases()) {
        raw.emplace_back(l.rawValue());
        labels.emplace_back(l.label());
    }
    EXPECT_THAT(raw, ElementsAre("debug", "info", "warn", "error"));
    EXPECT_THAT(labels, ElementsAre("DEBUG", "INFO", "WARN", "ERROR"));
    // Only the lowercase raw value parses; the uppercase label gives no level.
    EXPECT_FALSE(KelLogLevel::fromRaw("WARN"));
}

// The cases mark the thresholds. A bearer token is masked from 8 characters up (7 stay). An "sk-"
// key needs 10 characters after the prefix (9 stay). The 20-character key is masked but its
// 19-character prefix is not. A key=value or key: value pair is masked up to the next delimiter. A
// value that starts with a quote is left as it is, and "token" without a separator is plain text.
// In "token=sk-…" the pair rule applies, giving [REDACTED] rather than [REDACTED_KEY].
TEST(KelAppLoggerRedaction, MasksSecretsAndLeavesTheRest) {
    const std::string key16 = "AIza" + std::string(16, 'B');
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Authorization: Bearer abcdefgh", "Authorization: Bearer [REDACTED]"},
        {"bearer   ab.cd_ef-gh more", "bearer   [REDACTED] more"},
        {"BEARER abcdefg", "BEARER abcdefg"}, // 7 characters stay
        {"key sk-abcdefghij here", "key [REDACTED_KEY] here"},
        {"key sk-abcdefghi here", "key sk-abcdefghi here"}, // 9 after the prefix
        {"google " + key16 + ".", "google [REDACTED_KEY]."},
        {"google " + key16.substr(0, 19), "google " + key16.substr(0, 19)},
        {"user password = hunter2, next", "user password = [REDACTED], next"},
        {"API-KEY: abc123;rest", "API-KEY: [REDACTED];rest"},
        {"api-key:abc", "api-key:[REDACTED]"},
        {"Api_Key=zz9 tail", "Api_Key=[REDACTED] tail"},
        {"secret=\"quoted\"", "secret=\"quoted\""}, // the value starts with a quote: nothing to mask
        {"token=sk-abcdefghijkl", "token=[REDACTED]"},
        {"window moved to 10,20 (token bucket full)", "window moved to 10,20 (token bucket full)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KelAppLogger::redactSecrets(c.in), c.out) << c.in;
}

// With no folder given, logs go under XDG_DATA_HOME: a vendor folder, then the name unchanged,
// then "logs". File name and subsystem use the slug, lowercased with spaces turned into hyphens.
// The defaults are 2 MiB and 5 rotated files.
TEST(KelAppLogger, NamesFolderFileAndSubsystemFromTheSlug) {
    TempFolder tmp;
    ScopedEnvironmentVariable xdg("XDG_DATA_HOME", tmp.path().string());
    KelAppLogger logger("My App");
    EXPECT_EQ(logger.logDirectoryURL(), tmp.path() / "Kelvanor" / "My App" / "logs");
    EXPECT_EQ(logger.currentLogFileURL().filename(), "my-app.log");
    EXPECT_EQ(logger.subsystem(), "com.kelvanor.my-app");
    EXPECT_EQ(logger.rotatedFileURL(3).filename(), "my-app.log.3");
    EXPECT_EQ(logger.maxFileBytes(), 2097152u);
    EXPECT_EQ(logger.maxRotatedFiles(), 5);

    // Limits below the floors are raised: 100 bytes becomes 4096, and zero rotated files becomes
    // 1.
    KelAppLogger clamped("Tilary", tmp.path(), 100, 0);
    EXPECT_EQ(clamped.maxFileBytes(), 4096u);
    EXPECT_EQ(clamped.maxRotatedFiles(), 1);
}

// A 1 MiB limit keeps both entries in one file. Only the message is redacted; the category is
// written as given. The line must equal nlohmann's compact dump, so the keys come out in sorted
// order with no spaces. The id has the uppercase version-4 UUID form and is new for each entry.
TEST(KelAppLogger, WritesOneSortedSevenKeyJsonLinePerEntry) {
    TempFolder tmp;
    KelAppLogger logger("Tilary", tmp / "logs", 1 << 20, 5, fixedVersion());
    logger.info("token=abc123 set", "password=category stays");
    logger.error("second", "window");

    const auto lines = fileLines(tmp / "logs" / "tilary.log");
    ASSERT_EQ(lines.size(), 2u);
    const auto doc = nlohmann::json::parse(lines[0]);
    std::vector<std::string> keys;
    for (const auto& [k, v] : doc.items())
        keys.push_back(k);
    EXPECT_THAT(keys, ElementsAre("build", "category", "id", "level", "message", "timestamp", "version"));
    EXPECT_EQ(lines[0], doc.dump()); // compact, keys sorted
    EXPECT_EQ(doc["message"], "token=[REDACTED] set");
    EXPECT_EQ(doc["category"], "password=category stays");
    EXPECT_EQ(doc["level"], "info");
    EXPECT_EQ(doc["version"], "2.3.4");
    EXPECT_EQ(doc["build"], "234");
    EXPECT_TRUE(std::regex_match(doc["timestamp"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)")));
    EXPECT_TRUE(std::regex_match(
        doc["id"].get<std::string>(),
        std::regex(R"([0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12})")));
    EXPECT_NE(doc["id"], nlohmann::json::parse(lines[1])["id"]);
}

// Decoding then encoding gives back the exact line. A missing key, an unknown level or a wrong
// value type each make decoding fail rather than fill in a default.
TEST(KelAppLogger, EntryDecodingNeedsEveryKeyAndAKnownLevel) {
    const std::string good = entryLine("warn", "m");
    ASSERT_TRUE(KelLogEntry::fromJson(good));
    EXPECT_EQ(KelLogEntry::fromJson(good)->toJson(), good);
    auto missing = nlohmann::json::parse(good);
    missing.erase("build");
    EXPECT_FALSE(KelLogEntry::fromJson(missing.dump()));
    auto badLevel = nlohmann::json::parse(good);
    badLevel["level"] = "fatal";
    EXPECT_FALSE(KelLogEntry::fromJson(badLevel.dump()));
    auto wrongType = nlohmann::json::parse(good);
    wrongType["version"] = 104;
    EXPECT_FALSE(KelLogEntry::fromJson(wrongType.dump()));
}

// The current file is exactly 4096 bytes, equal to the limit, so it rotates before the new entry
// is written. It becomes .1, each .k moves to .k+1, and the old .5 is dropped, so no .6 appears.
// For example, "old 4" ends up in .5, and the fresh current file holds only the new line.
TEST(KelAppLogger, RotationShiftsFiveFilesAndDropsTheOldest) {
    TempFolder tmp;
    KelAppLogger logger("Tilary", tmp.path(), 4096, 5, fixedVersion());
    const auto file = [&](int k) { return k == 0 ? logger.currentLogFileURL() : logger.rotatedFileURL(k); };
    writeFile(file(0), std::string(4096, 'c'));
    for (int k = 1; k <= 5; ++k)
        writeFile(file(k), "old " + std::to_string(k));

    logger.warn("fresh", "lifecycle");

    EXPECT_EQ(readFile(file(1)), std::string(4096, 'c'));
    for (int k = 2; k <= 5; ++k)
        EXPECT_EQ(readFile(file(k)), "old " + std::to_string(k - 1)) << k;
    EXPECT_FALSE(std::filesystem::exists(file(6)));
    const auto current = fileLines(file(0));
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(KelLogEntry::fromJson(current[0])->message, "fresh");
}

// At 4095 bytes, one below the limit, the entry is appended instead: no .1 appears, and the
// existing bytes stay at the start of the file.
TEST(KelAppLogger, NoRotationBelowTheLimit) {
    TempFolder tmp;
    KelAppLogger logger("Tilary", tmp.path(), 4096, 5, fixedVersion());
    writeFile(logger.currentLogFileURL(), std::string(4095, 'c'));
    logger.info("appended", "window");
    EXPECT_FALSE(std::filesystem::exists(logger.rotatedFileURL(1)));
    EXPECT_EQ(readFile(logger.currentLogFileURL()).substr(0, 4095), std::string(4095, 'c'));
}

// Seeded as i1, e1, w1, e2. The warn-and-above filter leaves e1, w1, e2, and a count of 2 takes
// the newest, e2 then w1. Export reverses these to oldest first, in the form "[timestamp] [LABEL]
// [vversion#build] [category] message", joined by newlines with no trailing one. A count of zero
// returns nothing.
TEST(KelAppLogger, RecentEntriesAreNewestFirstAndExportIsOldestFirst) {
    TempFolder tmp;
    KelAppLogger logger("Tilary", tmp.path(), 1 << 20, 5, fixedVersion());
    writeFile(logger.currentLogFileURL(), entryLine("info", "i1") + "\n" + entryLine("error", "e1") + "\n" +
                                              entryLine("warn", "w1") + "\n" + entryLine("error", "e2") +
                                              "\n");

    const auto entries = logger.recentEntries(2, KelLogLevel::warn);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "e2");
    EXPECT_EQ(entries[1].message, "w1");
    EXPECT_EQ(logger.exportPlainText(2, KelLogLevel::warn),
              "[2026-12-11T17:21:44.123Z] [WARN] [v1.0.4#104] [window] w1\n"
              "[2026-12-11T17:21:44.123Z] [ERROR] [v1.0.4#104] [window] e2");
    EXPECT_EQ(logger.recentEntries(10, KelLogLevel::debug).size(), 4u);
    EXPECT_TRUE(logger.recentEntries(0, KelLogLevel::debug).empty());
}

// Only complete, decodable lines count. Plain text, the blank line, a JSON object missing keys and
// the 40-character cut-off tail are all skipped, and rotated files are not read. A logger whose
// folder does not exist returns an empty list rather than failing.
TEST(KelAppLogger, ReadingSkipsForeignAndHalfWrittenLinesAndIgnoresRotatedFiles) {
    TempFolder tmp;
    KelAppLogger logger("Tilary", tmp.path(), 1 << 20, 5, fixedVersion());
    const std::string half = entryLine("info", "cut").substr(0, 40);
    writeFile(logger.currentLogFileURL(), entryLine("info", "first") + "\n" +
                                              "plain text from elsewhere\n\n" + "{\"level\":\"info\"}\n" +
                                              entryLine("info", "second") + "\n" + half);
    writeFile(logger.rotatedFileURL(1), entryLine("error", "rotated") + "\n");

    std::vector<std::string> messages;
    for (const auto& e : logger.recentEntries(10, KelLogLevel::debug))
        messages.push_back(e.message);
    EXPECT_THAT(messages, ElementsAre("second", "first"));
    EXPECT_TRUE(KelAppLogger("Other", tmp / "none", 4096, 1).recentEntries(5, KelLogLevel::debug).empty());
}

// Clearing removes only the logger's own files and leaves other files in the folder. The next
// entry creates a new current file holding just that entry.
TEST(KelAppLogger, ClearRemovesTheCurrentAndEveryRotatedFile) {
    TempFolder tmp;
    KelAppLogger logger("Tilary", tmp.path(), 4096, 3, fixedVersion());
    logger.info("x", "window");
    for (int k = 1; k <= 3; ++k)
        writeFile(logger.rotatedFileURL(k), "r");
    writeFile(tmp / "unrelated.txt", "keep");
    logger.clear();
    EXPECT_FALSE(std::filesystem::exists(logger.currentLogFileURL()));
    for (int k = 1; k <= 3; ++k)
        EXPECT_FALSE(std::filesystem::exists(logger.rotatedFileURL(k)));
    EXPECT_TRUE(std::filesystem::exists(tmp / "unrelated.txt"));
    logger.info("after clear", "window");
    EXPECT_EQ(logger.recentEntries(5, KelLogLevel::debug).size(), 1u);
}

// A folder at the file's path makes the append fail. This produces exactly one standard-error
// line, prefixed with the logger's name and followed by the system's error text. Once the path is
// free, the next entry is written normally and the failed one is not written later.
TEST(KelAppLogger, AWriteFailureReportsOneLineAndLosesOnlyThatEntry) {
    TempFolder tmp;
    KelAppLogger logger("Tilary", tmp.path(), 4096, 2, fixedVersion());
    // A folder where the file should be: the append cannot open it.
    std::filesystem::create_directories(logger.currentLogFileURL());
    ::testing::internal::CaptureStderr();
    logger.error("lost", "window");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[KelAppLogger:Tilary] write failed: Is a directory\n");

    std::filesystem::remove(logger.currentLogFileURL());
    logger.info("kept", "window");
    const auto entries = logger.recentEntries(5, KelLogLevel::debug);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "kept");
}

// The folder cannot be created under a regular file. Constructing the logger does not throw; the
// failure only shows when the first entry is written, as the same one-line report.
TEST(KelAppLogger, AnUncreatableFolderIsReportedNotThrown) {
    TempFolder tmp;
    writeFile(tmp / "file", "x");
    KelAppLogger logger("Tilary", tmp / "file" / "logs", 4096, 2, fixedVersion());
    ::testing::internal::CaptureStderr();
    logger.info("lost", "window");
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::StartsWith("[KelAppLogger:Tilary] write failed: "));
}

TEST(KelAppLogger, ConcurrentWritersProduceWholeLinesAcrossRotations) {
    TempFolder tmp;
    KelAppLogger logger("Tilary", tmp.path(), 4096, 200, fixedVersion());
    constexpr int threads = 4, perThread = 150;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                logger.info("writer " + std::to_string(t) + " entry " + std::to_string(i), "window");
        });
    for (auto& w : writers)
        w.join();

    int decoded = 0;
    for (int k = 0; k <= 200; ++k) {
        const auto file = k == 0 ? logger.currentLogFileURL() : logger.rotatedFileURL(k);
        if (!std::filesystem::exists(file)) continue;
        for (const auto& line : fileLines(file)) {
            ASSERT_TRUE(KelLogEntry::fromJson(line)) << line;
            ++decoded;
        }
    }
    EXPECT_EQ(decoded, threads * perThread);
    EXPECT_TRUE(std::filesystem::exists(logger.rotatedFileURL(2)));
}

// Loggers are shared by application name: the second call, this time with a version provider,
// returns the same pointer, and a different name gives a different one. The shared logger uses the
// default folder and limits.
TEST(KelAppLogger, SharedKeepsOneLoggerPerApplicationName) {
    TempFolder tmp;
    ScopedEnvironmentVariable xdg("XDG_DATA_HOME", tmp.path().string());
    const auto a = KelAppLogger::shared("Shared Test App");
    const auto b = KelAppLogger::shared("Shared Test App", fixedVersion());
    const auto c = KelAppLogger::shared("Other Shared App");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->currentLogFileURL(),
              tmp.path() / "Kelvanor" / "Shared Test App" / "logs" / "shared-test-app.log");
    EXPECT_EQ(a->maxFileBytes(), 2097152u);
    EXPECT_EQ(a->maxRotatedFiles(), 5);
}

// setSystemPort routes reveals to the simulated desktop, which records them. With no log file yet,
// the logger creates the folder and opens it as a file URL, with the space percent-encoded. Once a
// file exists, that file is revealed instead.
TEST(KelAppLogger, RevealShowsTheFileOrOpensTheFolder) {
    TempFolder tmp;
    platform::ManualMainLoop loop;
    platform::sim::SimDesktop sim(loop);
    KelAppLogger logger("Tilary", tmp / "my logs", 4096, 2, fixedVersion());
    logger.setSystemPort(&sim);

    logger.revealInFinder();
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "my logs"));
    ASSERT_EQ(sim.openedURLs().size(), 1u);
    EXPECT_EQ(sim.openedURLs()[0], "file://" + (tmp.path() / "my%20logs").string());

    logger.info("now there is a file", "window");
    logger.revealInFinder();
    EXPECT_THAT(sim.revealedFiles(), ElementsAre(logger.currentLogFileURL().string()));
}

} // namespace
} // namespace kel
