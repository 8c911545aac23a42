/*
 * Checks how language tags and locale names map to the app's languages, and the preference object
 * that reads a stored code from user defaults. That object resolves the code against the system
 * languages, writes changes back, preloads catalogs and posts language-change notifications. The
 * fixture swaps the system-language environment for a fixed map, with LANGUAGE set to fr_CA:de so
 * that following the system gives French. It also records every kelLanguageDidChange notification
 * in announced, and it removes both the observer and the environment override in TearDown. The
 * picker state and selection values are exercised on top of the same preference and stores.
 */
#include "KelKit/KelLanguage.h"
#include "KelKit/KelNotificationCenter.h"
#include "KelKit/KelUserDefaults.h"
#include "KelKit/Localization/KelLanguagePickerState.h"
#include "KelKit/Localization/KelLanguagePreference.h"
#include "KelKit/Localization/KelLanguageSelection.h"
#include "KelKit/Localization/KelLocalizationStore.h"
#include "KelKit/Localization/KelSystemLanguages.h"
#include "KelLocalizationTestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <unordered_set>

namespace fs = std::filesystem;
using kel::KelLanguage;
using kel::KelLanguagePickerState;
using kel::KelLanguagePreference;
using kel::KelLanguageSelection;
using kel::KelSystemLanguages;
using kel::KelUserDefaults;
using kel::l10n_test::TempFolder;
using kel::l10n_test::writeFile;

namespace {

// Turns a fixed map into the lookup function KelSystemLanguages accepts. A name absent from the
// map reads as unset (nullopt), while a name mapped to "" is present with an empty value, and the
// two cases are checked separately.
KelSystemLanguages::Environment environment(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

// A preference over the test's own defaults and catalogs, with the system languages the test sets,
// recording every language change announced.
class KelLanguagePreferenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // fr_CA is the first tag and matches fr, so every case that expects French while following
        // the system depends on this value.
        useSystemLanguages({{"LANGUAGE", "fr_CA:de"}});
        token = kel::KelNotificationCenter::defaultCenter().addObserver(
            std::string(kel::kelLanguageDidChange), [this](const kel::KelNotification& n) {
                // The notification's object carries the new KelLanguage; std::any_cast throws if
                // it holds any other type.
                announced.push_back(std::any_cast<KelLanguage>(n.object));
            });
    }
    void TearDown() override {
        kel::KelNotificationCenter::defaultCenter().removeObserver(token);
        // Passing nullptr clears the override installed in SetUp.
        KelSystemLanguages::setEnvironment(nullptr);
    }

    void useSystemLanguages(std::map<std::string, std::string> vars) {
        KelSystemLanguages::setEnvironment(environment(std::move(vars)));
    }
    // Writes the raw string under the preference key, untrimmed, so the cases can check how the
    // preference reads odd values.
    void store(const std::string& code) { defaults.set(KelLanguage::defaultsKey, code); }
    std::optional<std::string> stored() const { return defaults.string(KelLanguage::defaultsKey); }

    // Declared first because defaults and localizations build their paths from it, and members are
    // constructed in declaration order.
    TempFolder tmp;
    KelUserDefaults defaults{tmp / "config" / "defaults.json"};
    // No extra folders, and only the shared folder under tmp; the application and development
    // folders are left empty.
    kel::KelLocalizationStore localizations{{}, kel::KelLocalizationFolders{tmp / "shared", {}, {}}};
    // Holds both stores above, so it must be declared after them.
    KelLanguagePreference preference{defaults, localizations};
    kel::KelObserverToken token;
    std::vector<KelLanguage> announced;
};

} // namespace

TEST(KelLanguageMatch, TagsOfEveryShape) {
    struct Case {
        const char* tag;
        std::optional<KelLanguage> expected;
    };
    // match ignores case, accepts - or _, and trims surrounding whitespace. It maps iw, in, no and
    // nn to he, id, nb and nb. For zh, TW, HK, MO or Hant give zhHant and anything else gives
    // zhHans. For pt, only PT gives ptPT and any other region gives ptBR. The primary subtag must
    // equal a known code exactly, so zhx, ptx and nob fail, and sr has no case.
    const Case cases[] = {
        {"zh-TW", KelLanguage::zhHant},
        {"zh_HK", KelLanguage::zhHant},
        {"zh-Hant-MO", KelLanguage::zhHant},
        {"zh-hk", KelLanguage::zhHant},
        {"zh-CN", KelLanguage::zhHans},
        {"zh", KelLanguage::zhHans},
        {"ZH-hans", KelLanguage::zhHans},
        {"pt", KelLanguage::ptBR},
        {"pt_PT", KelLanguage::ptPT},
        {"PT-br", KelLanguage::ptBR},
        {"pt-AO", KelLanguage::ptBR},
        {"no", KelLanguage::nb},
        {"nn-NO", KelLanguage::nb},
        {"nb_NO", KelLanguage::nb},
        {"iw", KelLanguage::he},
        {"iw-IL", KelLanguage::he},
        {"in-ID", KelLanguage::id},
        {"in", KelLanguage::id},
        {"de-DE", KelLanguage::de},
        {"  fr_CA \n", KelLanguage::fr},
        {"EN", KelLanguage::en},
        {"xx", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"sr-Latn", std::nullopt},
        {"zhx", std::nullopt},
        {"ptx-BR", std::nullopt},
        {"nob", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KelLanguage::match(c.tag), c.expected) << "'" << c.tag << "'";
    // Every language's own code and locale must round-trip through match.
    for (KelLanguage l : KelLanguage::allCases()) {
        EXPECT_EQ(KelLanguage::match(l.code()), l) << l.code();
        EXPECT_EQ(KelLanguage::match(l.locale()), l) << l.locale();
    }
}

TEST(KelLanguageMatch, ResolveTakesTheFirstMatchingTag) {
    // Unmatched tags are skipped, and en is the result when nothing matches, including for an
    // empty list.
    EXPECT_EQ(KelLanguage::resolve(std::vector<std::string>{"xx", "fr-FR", "de"}), KelLanguage::fr);
    EXPECT_EQ(KelLanguage::resolve(std::vector<std::string>{"xx"}), KelLanguage::en);
    EXPECT_EQ(KelLanguage::resolve(std::vector<std::string>{}), KelLanguage::en);
}

TEST(KelSystemLanguages, LocaleNamesBecomeTags) {
    // tagFromLocaleName drops the codeset after the dot and the modifier after @ and turns _ into
    // -; C, C.UTF-8, POSIX and empty names give no tag.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"de_DE.UTF-8@euro", "de-DE"}, {"pt_BR", "pt-BR"},
        {"sr_RS@latin", "sr-RS"},      {"fr", "fr"},
        {"C", std::nullopt},           {"C.UTF-8", std::nullopt},
        {"POSIX", std::nullopt},       {"", std::nullopt},
    };
    for (const auto& [name, tag] : cases)
        EXPECT_EQ(KelSystemLanguages::tagFromLocaleName(name), tag) << name;
}

TEST(KelSystemLanguages, EnvironmentOrderIsLanguageThenLcAllLcMessagesLang) {
    // LANGUAGE is a colon list whose empty items and C are dropped. The empty LC_ALL and the C
    // value of LC_MESSAGES add nothing, LANG adds de-DE, and LC_CTYPE is not consulted.
    auto tags = KelSystemLanguages::preferredTags(environment({{"LANGUAGE", "fr_CA::de:C"},
                                                               {"LC_ALL", ""},
                                                               {"LC_MESSAGES", "C"},
                                                               {"LANG", "de_DE.UTF-8"},
                                                               {"LC_CTYPE", "ja_JP.UTF-8"}}));
    EXPECT_EQ(tags, (std::vector<std::string>{"fr-CA", "de", "de-DE"}));
    // LC_ALL and LANG name the same locale, and the tag appears only once.
    EXPECT_EQ(
        KelSystemLanguages::preferredTags(environment({{"LC_ALL", "pt_PT.UTF-8"}, {"LANG", "pt_PT.UTF-8"}})),
        std::vector<std::string>{"pt-PT"});
    EXPECT_TRUE(KelSystemLanguages::preferredTags(environment({})).empty());
}

TEST_F(KelLanguagePreferenceTest, SystemResolvedFollowsTheEnvironment) {
    EXPECT_EQ(KelLanguage::systemResolved(), KelLanguage::fr);
    // xx matches nothing, so the next source, LANG, decides and gives zhHant.
    useSystemLanguages({{"LANGUAGE", "xx"}, {"LANG", "zh_TW.UTF-8"}});
    EXPECT_EQ(KelLanguage::systemResolved(), KelLanguage::zhHant);
    // C yields no tag, which leaves the en fallback.
    useSystemLanguages({{"LC_ALL", "C"}});
    EXPECT_EQ(KelLanguage::systemResolved(), KelLanguage::en);
}

TEST_F(KelLanguagePreferenceTest, StoredPreferenceIsTrimmedAndSystemIgnoresCase) {
    struct Case {
        std::optional<std::string> stored;
        std::string code;
        bool following;
        KelLanguage current;
    };
    // The stored value is trimmed. Empty or blank values read as "system", and "system" in any
    // case means following the system, with the trimmed spelling kept as the code. An unknown code
    // is not following the system, yet current() falls back to the system language, which is fr
    // here.
    const Case cases[] = {
        {std::nullopt, "system", true, KelLanguage::fr},
        {"", "system", true, KelLanguage::fr},
        {" \n", "system", true, KelLanguage::fr},
        {"  System ", "System", true, KelLanguage::fr},
        {"SYSTEM", "SYSTEM", true, KelLanguage::fr},
        {" de\n", "de", false, KelLanguage::de},
        {"pt_PT", "pt_PT", false, KelLanguage::ptPT},
        {"xx", "xx", false, KelLanguage::fr}, // unknown: the system languages decide
    };
    for (const auto& c : cases) {
        if (c.stored)
            store(*c.stored);
        else
            defaults.remove(KelLanguage::defaultsKey);
        EXPECT_EQ(preference.storedPreferenceCode(), c.code);
        EXPECT_EQ(preference.isFollowingSystem(), c.following) << c.code;
        EXPECT_EQ(preference.current(), c.current) << c.code;
        // An unknown code such as xx gives an explicit selection of the fallback language, not the
        // system selection.
        EXPECT_EQ(KelLanguageSelection::current(preference),
                  c.following ? KelLanguageSelection::system()
                              : KelLanguageSelection::explicitLanguage(c.current));
    }
    // A stored value that is not a string reads as missing.
    defaults.set(KelLanguage::defaultsKey, 7);
    // The integer 7 under the key makes storedPreferenceCode return "system", the same as having
    // no value at all.
    EXPECT_EQ(preference.storedPreferenceCode(), "system");
}

TEST_F(KelLanguagePreferenceTest, DecodingAStoredLanguage) {
    // decodeStored follows the same rules as the preference: trim, "system" in any case, loose tag
    // matching, and the system language for anything absent or unknown.
    const std::pair<std::optional<std::string>, KelLanguage> cases[] = {
        {std::nullopt, KelLanguage::fr}, {"", KelLanguage::fr},          {" system ", KelLanguage::fr},
        {"System", KelLanguage::fr},     {"de", KelLanguage::de},        {" pt-PT ", KelLanguage::ptPT},
        {"pt_br", KelLanguage::ptBR},    {"zh-TW", KelLanguage::zhHant}, {"xx", KelLanguage::fr},
    };
    for (const auto& [raw, expected] : cases) {
        std::optional<std::string_view> view;
        if (raw) view = *raw;
        EXPECT_EQ(KelLanguage::decodeStored(view), expected) << raw.value_or("(none)");
    }
    // Encoding writes the canonical code, not the looser spellings that decoding accepts.
    EXPECT_EQ(KelLanguage(KelLanguage::zhHant).encodeStored(), "zh-Hant");
}

// Reads only: KelLanguage's statics work on the user's own defaults.
TEST(KelLanguagePreferenceStandard, IsOverTheProcessWideStoresAndBehindKelLanguagesStatics) {
    // standard() returns one instance over the process-wide defaults and the shared localization
    // store, and KelLanguage's statics must answer the same as that instance.
    auto& standard = KelLanguagePreference::standard();
    EXPECT_EQ(&standard, &KelLanguagePreference::standard());
    EXPECT_EQ(&standard.defaults(), &KelUserDefaults::standard());
    EXPECT_EQ(&standard.localizations(), &kel::KelLocalizationStore::shared());
    EXPECT_EQ(KelLanguage::storedPreferenceCode(), standard.storedPreferenceCode());
    EXPECT_EQ(KelLanguage::isFollowingSystem(), standard.isFollowingSystem());
    EXPECT_EQ(KelLanguage::current(), standard.current());
}

TEST_F(KelLanguagePreferenceTest, SetCurrentStoresPreloadsAndAnnounces) {
    writeFile(tmp / "shared" / "de.json", R"({"Undo": "Rückgängig"})");
    // setCurrent writes the code, posts one notification, and reads the de catalog right away.
    preference.setCurrent(KelLanguage::de);
    EXPECT_EQ(stored(), "de");
    EXPECT_EQ(announced, std::vector<KelLanguage>{KelLanguage::de});
    // The catalog was read by setCurrent: removing the file now changes nothing.
    fs::remove(tmp / "shared" / "de.json");
    EXPECT_EQ(localizations.resolve(std::nullopt, "Undo", "Geri Al", KelLanguage::de), "Rückgängig");

    // Following the system stores the literal "system" and announces the language it resolves to,
    // which is fr here.
    preference.setFollowSystem();
    EXPECT_EQ(stored(), "system");
    EXPECT_EQ(announced, (std::vector<KelLanguage>{KelLanguage::de, KelLanguage::fr}));
    EXPECT_EQ(preference.current(), KelLanguage::fr);
}

TEST_F(KelLanguagePreferenceTest, ApplyFollowSystemProtectsTheStoredSystemPreference) {
    store("de");
    // Inside the body the persistence guard is raised to depth 1, so the body's setCurrent
    // announces without storing. That makes two fr announcements: one from the body and one more
    // from applyFollowSystem.
    preference.applyFollowSystem([this] {
        EXPECT_EQ(preference.persistenceGuard().suppressDepth(), 1);
        preference.setCurrent(KelLanguage::systemResolved()); // what a bound setting does
    });
    EXPECT_EQ(stored(), "system");
    EXPECT_EQ(preference.persistenceGuard().suppressDepth(), 0);
    EXPECT_EQ(announced, (std::vector<KelLanguage>{KelLanguage::fr, KelLanguage::fr}));
    // Outside the body setCurrent stores again.
    preference.setCurrent(KelLanguage::de);
    EXPECT_EQ(stored(), "de");

    auto& guard = preference.persistenceGuard();
    // lower() at depth 0 leaves the depth at 0 rather than going below it.
    guard.lower();
    EXPECT_EQ(guard.suppressDepth(), 0);
}

TEST_F(KelLanguagePreferenceTest, ChoosingTheSystemEntryTwiceLeavesSystemStored) {
    KelLanguagePickerState picker{preference};
    int changes = 0;
    // onChange counts changes in the picker's own state; onSelect below records every language
    // handed to the binding.
    picker.setOnChange([&] { ++changes; });
    std::vector<KelLanguage> selected;
    auto onSelect = [&](KelLanguage l) {
        selected.push_back(l);
        preference.setCurrent(l); // the binding writes the settings, which set the language
    };
    EXPECT_TRUE(picker.isFollowingSystem());

    picker.chooseLanguage(KelLanguage::de, onSelect);
    EXPECT_EQ(stored(), "de");
    EXPECT_FALSE(picker.isFollowingSystem());
    picker.chooseSystem(onSelect);
    EXPECT_EQ(stored(), "system");
    EXPECT_TRUE(picker.isFollowingSystem());
    // Choosing the system again still calls onSelect with the resolved language, but the state is
    // unchanged, so changes stays at 2 and the store keeps "system".
    picker.chooseSystem(onSelect);
    EXPECT_EQ(stored(), "system");
    EXPECT_TRUE(preference.isFollowingSystem());
    EXPECT_EQ(selected, (std::vector<KelLanguage>{KelLanguage::de, KelLanguage::fr, KelLanguage::fr}));
    EXPECT_EQ(changes, 2);
}

// syncFromDefaults re-reads the stored value and calls onChange only when that value moves the
// picker between following the system and an explicit language.
TEST_F(KelLanguagePreferenceTest, PickerSyncChangesOnlyWhenTheStoredValueDiffers) {
    KelLanguagePickerState picker{preference};
    int changes = 0;
    picker.setOnChange([&] { ++changes; });
    // The store starts empty, which already reads as following the system.
    picker.syncFromDefaults();
    EXPECT_EQ(changes, 0);
    store("de");
    picker.syncFromDefaults();
    picker.syncFromDefaults();
    EXPECT_FALSE(picker.isFollowingSystem());
    EXPECT_EQ(changes, 1);
    // Surrounding spaces are trimmed, so this counts as following the system.
    store(" system ");
    picker.syncFromDefaults();
    EXPECT_TRUE(picker.isFollowingSystem());
    EXPECT_EQ(changes, 2);
}

TEST_F(KelLanguagePreferenceTest, MenuListsTheSystemEntryThenEveryLanguage) {
    KelLanguagePickerState picker{preference};
    // The argument sets the language of the menu's own text. The system entry names the resolved
    // system language by its native name, and the languages follow sortedCases with displayName
    // titles, giving 37 entries.
    auto menu = picker.menu(KelLanguage::en);
    EXPECT_EQ(menu.label, "EN");
    EXPECT_EQ(menu.tooltip, "Language");
    EXPECT_EQ(menu.systemEntry.title, "System Language (Français)");
    EXPECT_FALSE(menu.systemEntry.language.has_value());
    EXPECT_TRUE(menu.systemEntry.checked);
    ASSERT_EQ(menu.languages.size(), 37u);
    for (std::size_t i = 0; i < menu.languages.size(); ++i) {
        EXPECT_EQ(menu.languages[i].language, KelLanguage::sortedCases()[i]);
        EXPECT_EQ(menu.languages[i].title, KelLanguage::sortedCases()[i].displayName());
        EXPECT_FALSE(menu.languages[i].checked);
    }

    // A null onSelect is accepted, and only the picker's state changes.
    picker.chooseLanguage(KelLanguage::tr, nullptr);
    menu = picker.menu(KelLanguage::tr);
    EXPECT_EQ(menu.tooltip, "Dil");
    EXPECT_EQ(menu.systemEntry.title, "Sistem Dili (Français)");
    EXPECT_FALSE(menu.systemEntry.checked);
    for (const auto& entry : menu.languages)
        EXPECT_EQ(entry.checked, entry.language == KelLanguage::tr);
}

TEST_F(KelLanguagePreferenceTest, SelectionEqualityKeepsSystemApart) {
    // With no variables set, following the system resolves to en.
    useSystemLanguages({});
    const auto system = KelLanguageSelection::system();
    const auto english = KelLanguageSelection::explicitLanguage(KelLanguage::en);
    EXPECT_EQ(system.resolvedLanguage(), KelLanguage::en);
    // A system selection differs from an explicit en selection even though both resolve to en.
    EXPECT_NE(system, english);
    EXPECT_EQ(english, KelLanguageSelection::explicitLanguage(KelLanguage::en));
    EXPECT_EQ(KelLanguageSelection::explicitLanguage(KelLanguage::ptPT).resolvedLanguage(),
              KelLanguage::ptPT);
    std::unordered_set<KelLanguageSelection> set{system, english,
                                                 KelLanguageSelection::explicitLanguage(KelLanguage::en)};
    // Hashing agrees with equality: the two explicit en selections collapse, which leaves system
    // and en.
    EXPECT_EQ(set.size(), 2u);
}
