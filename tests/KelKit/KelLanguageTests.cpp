/*
 * Checks the fixed list of 37 languages: declaration order and codes, exact parsing from raw
 * codes, derived labels and text direction, the two fallback parents, the order sorted by English
 * name, and how kelText picks between the English and Turkish literals.
 */
#include "KelKit/KelLanguage.h"

#include <gtest/gtest.h>
#include <strings.h>

using kel::KelLanguage;

TEST(KelLanguage, CasesKeepDeclarationOrderAndCodes) {
    auto all = KelLanguage::allCases();
    ASSERT_EQ(all.size(), 37u);
    EXPECT_EQ(all.front(), KelLanguage::ar);
    EXPECT_EQ(all[8].code(), "en");
    EXPECT_EQ(all[25].code(), "pt-BR");
    EXPECT_EQ(all[32].code(), "tr");
    EXPECT_EQ(all.back().code(), "zh-Hant");
    // Converting a language to its Case gives its index in allCases.
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(KelLanguage::Case(all[i])), i);
}

TEST(KelLanguage, FromRawIsExact) {
    struct Case { const char* raw; std::optional<KelLanguage> expected; };
    const Case cases[] = {
        {"de", KelLanguage::de}, {"pt-PT", KelLanguage::ptPT}, {"zh-Hans", KelLanguage::zhHans},
        {"DE", std::nullopt}, {"pt-pt", std::nullopt}, {"ptPT", std::nullopt}, {"", std::nullopt}, {"xx", std::nullopt},
    };
    // fromRaw accepts only the exact canonical code, unlike match: case, separator and hyphen all
    // count.
    for (const auto& c : cases) EXPECT_EQ(KelLanguage::fromRaw(c.raw), c.expected) << c.raw;
}

TEST(KelLanguage, DerivedProperties) {
    struct Case { KelLanguage lang; const char* shortCode; const char* displayName; bool rtl; };
    // displayName is the native name followed by the English name in parentheses, and English
    // alone for en. shortCode collapses ptBR and zhHans to PT and ZH, while ptPT and zhHant keep a
    // regional suffix.
    const Case cases[] = {
        {KelLanguage::en, "EN", "English", false},
        {KelLanguage::de, "DE", "Deutsch (German)", false},
        {KelLanguage::ptBR, "PT", "Português (Brasil) (Portuguese (Brazil))", false},
        {KelLanguage::ptPT, "PT-PT", "Português (Portugal) (Portuguese (Portugal))", false},
        {KelLanguage::zhHans, "ZH", "简体中文 (Chinese (Simplified))", false},
        {KelLanguage::zhHant, "ZH-TW", "繁體中文 (Chinese (Traditional))", false},
        {KelLanguage::ar, "AR", "العربية (Arabic)", true},
        {KelLanguage::fa, "FA", "فارسی (Persian)", true},
        {KelLanguage::he, "HE", "עברית (Hebrew)", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.lang.shortCode(), c.shortCode);
        EXPECT_EQ(c.lang.displayName(), c.displayName);
        EXPECT_EQ(c.lang.isRTL(), c.rtl) << c.lang.code();
        EXPECT_EQ(c.lang.layoutDirection(),
                  c.rtl ? kel::KelLayoutDirection::rightToLeft : kel::KelLayoutDirection::leftToRight);
    }
    int rtlCount = 0;
    for (auto l : KelLanguage::allCases()) rtlCount += l.isRTL();
    // Only ar, fa and he are right-to-left.
    EXPECT_EQ(rtlCount, 3);
}

// Only ptPT (parent ptBR) and zhHant (parent zhHans) have a parent; every other language reports
// none.
TEST(KelLanguage, FallbackParentOnlyForTheTwoVariants) {
    for (auto l : KelLanguage::allCases()) {
        auto parent = l.fallbackParent();
        if (l == KelLanguage::ptPT) EXPECT_EQ(parent, KelLanguage::ptBR);
        else if (l == KelLanguage::zhHant) EXPECT_EQ(parent, KelLanguage::zhHans);
        else EXPECT_FALSE(parent.has_value()) << l.code();
    }
}

TEST(KelLanguage, SortedCasesFollowEnglishNamesIgnoringCase) {
    const auto& sorted = KelLanguage::sortedCases();
    ASSERT_EQ(sorted.size(), 37u);
    EXPECT_EQ(sorted.front(), KelLanguage::ar);     // Arabic
    EXPECT_EQ(sorted[1], KelLanguage::az);          // Azerbaijani
    EXPECT_EQ(sorted.back(), KelLanguage::vi);      // Vietnamese
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        std::string a(sorted[i - 1].englishName()), b(sorted[i].englishName());
        // Strictly less than, so no two English names may be equal when case is ignored.
        EXPECT_LT(strcasecmp(a.c_str(), b.c_str()), 0) << a << " / " << b;
    }
}

TEST(KelText, EnglishAndTurkishComeFromTheLiterals) {
    // An empty Turkish literal falls back to the English text, and English ignores the Turkish
    // literal.
    EXPECT_EQ(kel::kelText("Save", "", std::nullopt, KelLanguage::tr), "Save");
    EXPECT_EQ(kel::kelText("Save", "Kaydet", std::nullopt, KelLanguage::tr), "Kaydet");
    EXPECT_EQ(kel::kelText("Save", "Kaydet", std::nullopt, KelLanguage::en), "Save");
}
