/*
 * Tests for how the feedback service builds a web feedback address from a base URL, a language, a
 * feedback kind, an app name and a version, and how it picks that base from a parameter, an
 * environment variable, stored user defaults or a built-in default. The fixture's url helper fixes
 * the kind to feature and the base to a test host unless told otherwise. Expected addresses get
 * their os part from the real system description through encodedOS. Other tests cover passing
 * addresses to a simulated desktop, the app slug rules across scripts, the shape of the OS
 * description, and the kind identifiers and titles.
 */
#include "KelKit/KelFeedbackService.h"
#include "KelServicesTestSupport.h"
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <sys/utsname.h>

namespace kel {
namespace {

using kel::servicetest::ScopedEnvironmentVariable;

class FeedbackTest : public ::testing::Test {
protected:
    // In memory: nothing read or written.
    KelUserDefaults defaults{std::filesystem::path()};
    // Keeps the base-URL variable unset while each test runs, so a value in the test process's
    // environment cannot take precedence over the bases the tests pass in.
    ScopedEnvironmentVariable noEnvironmentOverride{"KELVANOR_FEEDBACK_BASE_URL", std::nullopt};

    // Each address is built with kind feature and the shared in-memory defaults; the result is
    // nullopt when no absolute address can be formed, as ABaseThatMakesNoAbsoluteUrlGivesNone
    // shows.
    std::optional<std::string> url(KelLanguage language, std::string_view app = "Tilary",
                                   std::string_view version = "1.0.4",
                                   std::optional<std::string_view> base = "https://feedback.example") {
        return KelFeedbackService::webFeedbackURL(app, version, KelFeedbackKind::feature, language, base,
                                                  defaults);
    }
    // Only spaces are escaped because the expected query carries the rest of the description
    // unchanged: a description shaped like "Linux 6.1.0 (x86_64)" is expected as
    // "Linux%206.1.0%20(x86_64)", parentheses included.
    static std::string encodedOS() {
        std::string os = KelFeedbackService::currentOSDescription();
        std::string out;
        for (char c : os)
            out += c == ' ' ? std::string("%20") : std::string(1, c);
        return out;
    }
};

// Turkish gets a translated path segment; the other languages shown keep "feedback" under their
// language tag, with region or script after a hyphen (pt-BR, zh-Hant).
TEST_F(FeedbackTest, ThePathFollowsTheLanguage) {
    const struct {
        KelLanguage language;
        std::string path;
    } cases[] = {
        {KelLanguage::tr, "/tr/geri-bildirim"},     {KelLanguage::de, "/de/feedback"},
        {KelLanguage::ptBR, "/pt-BR/feedback"},     {KelLanguage::en, "/en/feedback"},
        {KelLanguage::zhHant, "/zh-Hant/feedback"},
    };
    for (const auto& c : cases) {
        const auto u = url(c.language);
        ASSERT_TRUE(u);
        // The trailing "?" requires the path to end exactly there, with the query following
        // directly.
        EXPECT_THAT(*u, ::testing::StartsWith("https://feedback.example" + c.path + "?")) << *u;
    }
}

// Query order is fixed: type, source, os, app, version.
TEST_F(FeedbackTest, TheQueryCarriesKindSourceSystemAppAndVersion) {
    EXPECT_EQ(url(KelLanguage::en),
              "https://feedback.example/en/feedback?type=feature&source=desktop_app&os=" + encodedOS() +
                  "&app=tilary&version=1.0.4");
    // A name with no letters or digits gives an empty slug; with the version also empty, both the
    // app and version parameters are left out rather than sent empty.
    EXPECT_EQ(url(KelLanguage::en, "?!--", ""),
              "https://feedback.example/en/feedback?type=feature&source=desktop_app&os=" + encodedOS());
    // Spaces and "&" vanish from the slug, while "+" in the version is percent-encoded as %2B so a
    // form decoder cannot read it as a space.
    EXPECT_THAT(*url(KelLanguage::en, "My App & Co", "1.0.4+5"),
                ::testing::EndsWith("&app=myappco&version=1.0.4%2B5"));
}

// Precedence is a non-blank parameter, then the environment variable, then the stored default,
// then the built-in default; each value is trimmed of surrounding whitespace and trailing slashes,
// and a blank value counts as absent.
TEST_F(FeedbackTest, BlankOverridesFallThroughInOrder) {
    EXPECT_EQ(KelFeedbackService::resolvedBaseURL("  https://a.example/ \n", defaults), "https://a.example");
    EXPECT_EQ(KelFeedbackService::resolvedBaseURL("   ", defaults), KelFeedbackService::defaultBaseURL);
    EXPECT_EQ(KelFeedbackService::resolvedBaseURL(std::nullopt, defaults), "https://kelvanor.com");

    // Both trailing slashes and the surrounding spaces are stripped, so this stored value resolves
    // to the bare host.
    defaults.set(KelFeedbackService::baseURLDefaultsKey, " https://defaults.example// ");
    EXPECT_EQ(KelFeedbackService::resolvedBaseURL("", defaults), "https://defaults.example");
    {
        // The environment beats the stored default and a blank parameter, but a non-blank
        // parameter still wins.
        ScopedEnvironmentVariable env("KELVANOR_FEEDBACK_BASE_URL", "https://env.example/");
        EXPECT_EQ(KelFeedbackService::resolvedBaseURL(" ", defaults), "https://env.example");
        EXPECT_EQ(KelFeedbackService::resolvedBaseURL("https://param.example", defaults),
                  "https://param.example");
    }
    {
        // A variable holding only a space and a tab is skipped, so resolution falls through to the
        // stored default.
        ScopedEnvironmentVariable blankEnv("KELVANOR_FEEDBACK_BASE_URL", " \t");
        EXPECT_EQ(KelFeedbackService::resolvedBaseURL(std::nullopt, defaults), "https://defaults.example");
    }
    // A blank stored default is skipped as well, leaving the built-in default.
    defaults.set(KelFeedbackService::baseURLDefaultsKey, "  ");
    EXPECT_EQ(KelFeedbackService::resolvedBaseURL(std::nullopt, defaults), "https://kelvanor.com");
}

// Rejected bases: no scheme, a scheme with no host, a space in the host or scheme, a base already
// holding a query, and an invalid percent escape.
TEST_F(FeedbackTest, ABaseThatMakesNoAbsoluteUrlGivesNone) {
    for (const char* bad : {"not a url", "feedback.example", "https://", "https://a b.example",
                            "https://x.example?q=1", "ht tp://x.example", "https://x.example/%zz"})
        EXPECT_FALSE(url(KelLanguage::en, "Tilary", "1", bad)) << bad;
    // A port and a path segment in the base are accepted.
    EXPECT_TRUE(url(KelLanguage::en, "Tilary", "1", "http://localhost:8080/site"));
}

// The first call builds the Turkish bug address and hands it to the simulated desktop, which
// records each opened address.
TEST_F(FeedbackTest, OpenInBrowserHandsOnlyWebAddressesToTheDesktop) {
    platform::ManualMainLoop loop;
    platform::sim::SimDesktop sim(loop);
    EXPECT_TRUE(KelFeedbackService::openInBrowser(sim, "Tilary", "1.0.4", KelFeedbackKind::bug,
                                                  KelLanguage::tr, "https://feedback.example", defaults));
    ASSERT_EQ(sim.openedURLs().size(), 1u);
    EXPECT_THAT(sim.openedURLs()[0],
                ::testing::StartsWith("https://feedback.example/tr/geri-bildirim?type=bug&"));

    // A file: base and a string that is no address both return false.
    EXPECT_FALSE(KelFeedbackService::openInBrowser(sim, "Tilary", "1.0.4", KelFeedbackKind::bug,
                                                   KelLanguage::en, "file:///etc", defaults));
    EXPECT_FALSE(KelFeedbackService::openInBrowser(sim, "Tilary", "1.0.4", KelFeedbackKind::bug,
                                                   KelLanguage::en, "no url", defaults));
    // The two refused calls added nothing, so the desktop still holds only the first address.
    EXPECT_EQ(sim.openedURLs().size(), 1u);
}

// The slug keeps only letters and digits, lower-cased; the OS description is checked against
// uname's system name and machine.
TEST(KelFeedbackService, SlugAndSystemDescription) {
    EXPECT_EQ(KelFeedbackService::normalizedAppSlug("Tilary"), "tilary");
    EXPECT_EQ(KelFeedbackService::normalizedAppSlug("My App 2!"), "myapp2");
    EXPECT_EQ(KelFeedbackService::normalizedAppSlug("--"), "");

    utsname u{};
    ASSERT_EQ(::uname(&u), 0);
    const std::string os = KelFeedbackService::currentOSDescription();
    // The pattern allows nothing after the third number, so any suffix in the kernel release must
    // not reach the description.
    EXPECT_TRUE(std::regex_match(os, std::regex(R"(\S+ \d+\.\d+\.\d+ \(\S+\))"))) << os;
    EXPECT_THAT(os, ::testing::StartsWith(std::string(u.sysname) + " "));
    EXPECT_THAT(os, ::testing::EndsWith("(" + std::string(u.machine) + ")"));
}

// Combining marks are invisible on their own, so they are spelled out.
constexpr std::string_view kCombiningDotAbove = "\u0307";
constexpr std::string_view kCombiningAcute = "\u0301";

// Lower-casing is language-neutral Unicode; everything but letters, digits and marks attached to a
// kept letter is dropped, including emoji, superscript digits, fractions and bytes that do not
// form valid UTF-8. Full-width letters are lowered but not folded to ASCII.
TEST(KelFeedbackService, SlugKeepsLettersAndDigitsOfEveryScriptInLowerCase) {
    const struct {
        std::string name;
        std::string slug;
    } cases[] = {
        {"Çalışkan Dağ", "çalışkandağ"},
        // Language-neutral lower case: I gives i (not the Turkish ı) and İ gives i with a combining
        // dot above (the unconditional Unicode mapping; the Turkish one would drop the dot). The slug
        // does not know the user's language.
        {"ÇALIŞKAN DAĞ", "çalişkandağ"},
        {"İstanbul", "i" + std::string(kCombiningDotAbove) + "stanbul"},
        {"ΟΔΟΣ Ελληνικά 2", "οδοσελληνικά2"}, // no final-sigma rule either
        {"Москва-24", "москва24"},
        {"日本語 アプリ", "日本語アプリ"},
        {"٣ أيام", "٣أيام"},     // Arabic letters, an Arabic-Indic digit
        {"हिन्दी ऐप", "हिन्दीऐप"}, // vowel signs and virama are marks of their letters
        {"Cafe" + std::string(kCombiningAcute), "cafe" + std::string(kCombiningAcute)},
        {"- " + std::string(kCombiningAcute) + "x", "x"}, // a mark whose letter went goes too
        {"ＡＢＣ", "ａｂｃ"},
        {"𐐀pp", "𐐨pp"}, // four-byte letters map too
        {"Tilary 🚀 ²½", "tilary"},
        {"App\xC3", "app"},
        {"\xFF\xFEok\xE2\x82", "ok"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KelFeedbackService::normalizedAppSlug(c.name), c.slug) << c.name;
}

// Kinds list in a fixed order with snake_case ids, and fromRaw accepts only the exact id, so the
// camelCase enumerator spelling is rejected.
TEST(KelFeedbackKind, IdentifiersTitlesAndSymbols) {
    std::vector<std::string> ids;
    for (KelFeedbackKind k : KelFeedbackKind::allCases())
        ids.emplace_back(k.id());
    EXPECT_THAT(ids, ::testing::ElementsAre("bug", "feature", "new_app", "general"));
    EXPECT_EQ(KelFeedbackKind(KelFeedbackKind::newApp).title(KelLanguage::en), "New App Idea");
    EXPECT_EQ(KelFeedbackKind(KelFeedbackKind::newApp).title(KelLanguage::tr), "Yeni Program Fikri");
    EXPECT_EQ(KelFeedbackKind(KelFeedbackKind::feature).title(KelLanguage::tr), "Özellik & İyileştirme");
    EXPECT_EQ(KelFeedbackKind(KelFeedbackKind::general).symbolName(), "bubble.left.and.bubble.right.fill");
    EXPECT_EQ(KelFeedbackKind::fromRaw("new_app"), KelFeedbackKind(KelFeedbackKind::newApp));
    EXPECT_FALSE(KelFeedbackKind::fromRaw("newApp"));
}

} // namespace
} // namespace kel
