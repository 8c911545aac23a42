/*
 * Covers version handling. KelAppVersion reads a bundle's version and build, with fallbacks;
 * KelSemVer parses, bumps, orders, checks release transitions and round-trips through JSON.
 * KelReleaseLogRecord parses one JSON log line, applying defaults and picking localized texts with
 * fallbacks. KelReleaseLogReader loads a log file filtered by application name and returns the
 * records newest first.
 */
#include "KelKit/KelAppVersion.h"
#include "KelKit/KelReleaseLogReader.h"
#include "KelKit/KelSemVer.h"
#include "KelServicesTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kel {
namespace {

using kel::servicetest::TempFolder;
using kel::servicetest::writeFile;

// A missing or whitespace-only entry takes its fallback, and version and build fall back
// independently, as the last row shows.
TEST(KelAppVersion, BlankOrMissingEntriesTakeTheFallbacks) {
    const struct {
        std::optional<std::string> version, build;
        std::string expectVersion, expectBuild;
    } cases[] = {
        {"2.0.1", "201", "2.0.1", "201"},
        {std::nullopt, std::nullopt, "1.0.4", "104"},
        {"  \t", "", "1.0.4", "104"},
        {"3.1.0", " \n", "3.1.0", "104"},
    };
    for (const auto& c : cases) {
        const KelBundle bundle{c.version, c.build, {}};
        const auto v = KelAppVersion::current(bundle, "1.0.4", "104");
        EXPECT_EQ(v.shortVersion, c.expectVersion);
        EXPECT_EQ(v.buildNumber, c.expectBuild);
    }
    // With no fallbacks passed, the defaults 1.0.0 and 100 apply, and detailedDisplay adds the "v"
    // prefix and the build in parentheses.
    EXPECT_EQ(KelAppVersion::current(KelBundle{}).detailedDisplay(), "v1.0.0 (100)");
    // This build records its version information.
    EXPECT_TRUE(KelBundle::main().shortVersion && !KelBundle::main().shortVersion->empty());
}

TEST(KelSemVer, ParsesThreeNumbersWithAnOptionalV) {
    // Surrounding whitespace and a single v or V prefix are accepted.
    const auto ok = KelSemVer::parse(" v1.2.3 ");
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, (KelSemVer{1, 2, 3}));
    EXPECT_EQ(ok->description(), "1.2.3");
    EXPECT_EQ(*KelSemVer::parse("V0.10.0"), (KelSemVer{0, 10, 0}));

    // These fail through a wrong part count, an empty part, a non-digit, a sign, a pre-release
    // suffix or a doubled prefix. The message quotes the input verbatim.
    for (const char* bad : {"1.2", "1.2.3.4", "1..3", "1.2.x", "", "v", "-1.2.3", "1.2.3-beta", "vv1.2.3"}) {
        const auto r = KelSemVer::parse(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().kind(), KelSemVerError::Kind::invalidFormat);
        EXPECT_EQ(r.error().errorDescription(),
                  std::string("Invalid SemVer 2.0.0 string: '") + bad + "' (expected MAJOR.MINOR.PATCH).");
    }
}

TEST(KelSemVer, BumpsOneStep) {
    const KelSemVer v{1, 2, 3};
    // A build bump leaves the numbers unchanged; every other bump raises one part and resets the
    // parts below it to zero.
    EXPECT_EQ(v.bumped(KelVersionBumpKind::build), v);
    EXPECT_EQ(v.bumped(KelVersionBumpKind::patch), (KelSemVer{1, 2, 4}));
    EXPECT_EQ(v.bumped(KelVersionBumpKind::minor), (KelSemVer{1, 3, 0}));
    EXPECT_EQ(v.bumped(KelVersionBumpKind::major), (KelSemVer{2, 0, 0}));
    EXPECT_LT((KelSemVer{1, 9, 9}), (KelSemVer{2, 0, 0}));
    // Ordering is numeric part by part, so minor 2 sorts before minor 10.
    EXPECT_LT((KelSemVer{1, 2, 3}), (KelSemVer{1, 10, 0}));
}

TEST(KelSemVer, ReleasePolicyAllowsExactlyOneStep) {
    using K = KelSemVerError::Kind;
    // Each target is checked against 1.2.3. Going to 1.2.2 is a downgrade. 1.2.5 has the patch
    // shape but steps by two, so it is multiStepJumpBlocked. 1.3.0 under patch is the wrong kind.
    // 2.1.0 under major is the wrong kind because minor was not reset, and 3.0.0 has the major
    // shape but steps by two.
    const KelSemVer from{1, 2, 3};
    const struct {
        KelSemVer to;
        KelVersionBumpKind kind;
        std::optional<K> error;
        std::string message;
    } cases[] = {
        {{1, 2, 4}, KelVersionBumpKind::patch, std::nullopt, ""},
        {{1, 3, 0}, KelVersionBumpKind::minor, std::nullopt, ""},
        {{2, 0, 0}, KelVersionBumpKind::major, std::nullopt, ""},
        {{1, 2, 3}, KelVersionBumpKind::build, std::nullopt, ""},
        {{1, 3, 0},
         KelVersionBumpKind::patch,
         K::unexpectedBumpKind,
         "Transition 1.2.3 -> 1.3.0 does not match requested 'patch' bump."},
        {{1, 2, 5},
         KelVersionBumpKind::patch,
         K::multiStepJumpBlocked,
         "Multi-step version jump blocked by Kelvanor policy: 1.2.3 -> 1.2.5. Only +1 increments are "
         "permitted."},
        {{2, 1, 0},
         KelVersionBumpKind::major,
         K::unexpectedBumpKind,
         "Transition 1.2.3 -> 2.1.0 does not match requested 'major' bump."},
        {{3, 0, 0},
         KelVersionBumpKind::major,
         K::multiStepJumpBlocked,
         "Multi-step version jump blocked by Kelvanor policy: 1.2.3 -> 3.0.0. Only +1 increments are "
         "permitted."},
        {{1, 4, 0},
         KelVersionBumpKind::minor,
         K::multiStepJumpBlocked,
         "Multi-step version jump blocked by Kelvanor policy: 1.2.3 -> 1.4.0. Only +1 increments are "
         "permitted."},
        {{1, 2, 2},
         KelVersionBumpKind::patch,
         K::downgradeNotAllowed,
         "Version downgrade blocked: 1.2.3 -> 1.2.2."},
        {{1, 2, 4},
         KelVersionBumpKind::build,
         K::unexpectedBumpKind,
         "Transition 1.2.3 -> 1.2.4 does not match requested 'build' bump."},
    };
    for (const auto& c : cases) {
        const auto r = KelSemVer::validateTransition(from, c.to, c.kind);
        if (!c.error) {
            EXPECT_TRUE(r) << c.to.description();
            continue;
        }
        ASSERT_FALSE(r) << c.to.description();
        EXPECT_EQ(r.error().kind(), *c.error);
        EXPECT_EQ(r.error().errorDescription(), c.message);
    }
}

TEST(KelSemVer, JsonFormNeedsEveryKey) {
    const KelSemVer v{4, 5, 6};
    // The JSON form is compact; a missing key or a negative part makes fromJson fail.
    EXPECT_EQ(v.toJson(), R"({"major":4,"minor":5,"patch":6})");
    EXPECT_EQ(KelSemVer::fromJson(v.toJson()), v);
    EXPECT_FALSE(KelSemVer::fromJson(R"({"major":4,"minor":5})"));
    EXPECT_FALSE(KelSemVer::fromJson(R"({"major":4,"minor":5,"patch":-1})"));
    EXPECT_EQ(KelVersionBumpKind::fromRaw("minor"), KelVersionBumpKind(KelVersionBumpKind::minor));
    // Raw bump names are matched case-sensitively.
    EXPECT_FALSE(KelVersionBumpKind::fromRaw("Minor"));
}

TEST(KelReleaseLogRecord, AbsentKeysTakeTheirDefaultsAndWrongTypesFail) {
    // Absent keys take the defaults checked below. id joins timestamp, app, toVersion and toBuild
    // with hyphens, and shortDate keeps only the date portion, which is empty for a default
    // record.
    const auto r = KelReleaseLogRecord::fromJson(R"({"timestamp":"2026-03-04T10:00:00Z","app":"Tilary"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fromVersion, "0.0.0");
    EXPECT_EQ(r->toVersion, "1.0.0");
    EXPECT_EQ(r->fromBuild, 0);
    EXPECT_EQ(r->toBuild, 100);
    EXPECT_EQ(r->bumpKind, "patch");
    EXPECT_EQ(r->section, "Changed");
    EXPECT_TRUE(r->summary.empty() && r->details.empty() && r->gitCommit.empty());
    EXPECT_EQ(r->id(), "2026-03-04T10:00:00Z-Tilary-1.0.0-100");
    EXPECT_EQ(r->shortDate(), "2026-03-04");
    EXPECT_EQ(KelReleaseLogRecord{}.shortDate(), "");

    // A key whose value has the wrong type fails the whole record instead of taking its default.
    EXPECT_FALSE(KelReleaseLogRecord::fromJson(R"({"toBuild":"101"})"));
    EXPECT_FALSE(KelReleaseLogRecord::fromJson(R"({"details":["a",1]})"));
    EXPECT_FALSE(KelReleaseLogRecord::fromJson(R"({"summary_i18n":{"tr":3}})"));
    EXPECT_FALSE(KelReleaseLogRecord::fromJson(R"(["not an object"])"));
}

TEST(KelReleaseLogRecord, LocalizedTextsFallBackThroughParentAndEnglish) {
    // Lookup falls back to another regional variant of the same language: pt-PT uses pt-BR's
    // summary and zh-Hant uses zh-Hans'. An empty text or an empty list is skipped in favour of
    // English, and with no i18n maps the base fields are used.
    const auto r = KelReleaseLogRecord::fromJson(R"({
        "summary": "base", "details": ["base detail"],
        "summary_i18n": {"pt-BR": "brasil", "zh-Hans": "简体", "en": "english", "de": ""},
        "details_i18n": {"pt-PT": ["portugal"], "en": ["english detail"], "tr": []}})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->localizedSummary(KelLanguage::ptPT), "brasil");
    EXPECT_EQ(r->localizedSummary(KelLanguage::zhHant), "简体");
    EXPECT_EQ(r->localizedSummary(KelLanguage::de), "english"); // empty text is skipped
    EXPECT_EQ(r->localizedDetails(KelLanguage::ptPT), std::vector<std::string>{"portugal"});
    EXPECT_EQ(r->localizedDetails(KelLanguage::tr), std::vector<std::string>{"english detail"});
    const auto plain = KelReleaseLogRecord::fromJson(R"({"summary":"only","details":["d"]})");
    EXPECT_EQ(plain->localizedSummary(KelLanguage::fr), "only");
    EXPECT_EQ(plain->localizedDetails(KelLanguage::fr), std::vector<std::string>{"d"});
}

TEST(KelReleaseLogReader, FiltersByApplicationNewestFirstAndSkipsBadLines) {
    TempFolder tmp;
    const auto file = tmp / "release-log.jsonl";
    // The application name matches in any letter case, while blank lines, text that is not JSON
    // and records with wrong types are skipped. The results come back in reverse file order, so
    // the last line comes first.
    writeFile(file, R"({"app":"Tilary","toVersion":"1.0.1"})"
                    "\n"
                    R"({"app":"Other","toVersion":"9.0.0"})"
                    "\n\n"
                    "not json\n"
                    R"({"app":"tilary","toVersion":"1.0.2"})"
                    "\n"
                    R"({"app":"Tilary","toBuild":"bad"})"
                    "\n"
                    R"({"app":"TILARY","toVersion":"1.0.3"})");
    std::vector<std::string> versions;
    for (const auto& r : KelReleaseLogReader::load(file, "Tilary"))
        versions.push_back(r.toVersion);
    EXPECT_THAT(versions, ::testing::ElementsAre("1.0.3", "1.0.2", "1.0.1"));
    // With no application name, all four valid records are returned.
    EXPECT_EQ(KelReleaseLogReader::load(file, std::nullopt).size(), 4u);
    EXPECT_TRUE(KelReleaseLogReader::load(tmp / "missing.jsonl", "Tilary").empty());

    // The bundle's resource folders are searched, and the first folder, which lacks the log, is
    // passed over; a bundle with no log in any folder yields nothing.
    const KelBundle bundle{std::nullopt, std::nullopt, {tmp / "nowhere", tmp.path()}};
    EXPECT_EQ(KelReleaseLogReader::loadBundled("Other", bundle).size(), 1u);
    EXPECT_TRUE(KelReleaseLogReader::loadBundled("Tilary", KelBundle{std::nullopt, std::nullopt, {tmp / "x"}})
                    .empty());
}

} // namespace
} // namespace kel
