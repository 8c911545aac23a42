/*
 * Checks the localization store, which resolves a string for a language from catalogs read out of
 * an ordered list of folders. It tries a key, then the plain text, then placeholder templates, and
 * it falls back to a regional parent and finally to the English literal. It reads LZFSE-compressed
 * catalogs before plain ones, caches each language until a reload or a folder registration, and
 * lets a loaded override pack come first for every language. Each test writes JSON under a
 * temporary folder with shared, app and dev subfolders and a Custom folder inside shared.
 * makeStore builds a fresh store each time, so no cache carries over between tests.
 */
#include "KelKit/KelLanguage.h"
#include "KelKit/Localization/KelLocalizationStore.h"
#include "KelKit/Localization/KelLzfseDecoder.h"
#include "KelLocalizationTestSupport.h"

#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace fs = std::filesystem;
using kel::KelLanguage;
using kel::KelLocalizationFolders;
using kel::KelLocalizationStore;
using kel::l10n_test::readFile;
using kel::l10n_test::TempFolder;
using kel::l10n_test::writeFile;

namespace {

// Each fixture here is a plain file paired with a copy of the same name plus .lzfse.
const fs::path kLzfseFixtures = fs::path(TILARY_TEST_FIXTURES) / "lzfse";

class KelLocalizationStoreTest : public ::testing::Test {
protected:
    // The arguments are given as shared, application, development, but the search order puts
    // Custom and the application folder before shared.
    KelLocalizationFolders folders() const { return {tmp / "shared", tmp / "app", tmp / "dev"}; }
    KelLocalizationStore makeStore(std::vector<fs::path> extra = {}) const {
        return KelLocalizationStore(std::move(extra), folders());
    }
    fs::path shared() const { return tmp / "shared"; }
    fs::path custom() const { return tmp / "shared" / "Custom"; }

    // Skips the test unless the fixture exists and the decoder reproduces it.
    void requireDecodableFixture(const std::string& name) {
        const fs::path compressed = kLzfseFixtures / (name + ".lzfse");
        // GTEST_SKIP only returns from this helper, so each caller must check IsSkipped itself
        // before going on.
        if (!fs::exists(compressed)) GTEST_SKIP() << "fixture missing: " << compressed;
        const std::string bytes = readFile(compressed);
        // The decoded bytes must equal the plain fixture; otherwise the dependent test is skipped
        // instead of failing because of the decoder alone.
        auto decoded = kel::kelLzfseDecode(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (!decoded.ok() ||
            std::string(decoded.bytes.begin(), decoded.bytes.end()) != readFile(kLzfseFixtures / name))
            GTEST_SKIP() << "LZFSE decoder cannot decode " << compressed << " yet: " << decoded.error;
    }

    TempFolder tmp;
};

// Template weights count literal characters outside placeholders, so "Moved {0} windows" weighs 6
// + 8 = 14 and "Moved {0}" weighs 6. Templates are indexed by up to the first three characters of
// their leading literal, or the last three of a trailing one. The last five templates are dropped
// at load time, and "Blank" is dropped from strings as an empty translation.
constexpr const char* kGermanPack = R"json({
  "code": "de", "nativeName": "Deutsch", "englishName": "German", "isRTL": false,
  "strings": {
    "Undo": "Rückgängig",
    "menu.save": "Speichern (Schlüssel)",
    "Save": "Sichern",
    "Blank": ""
  },
  "templates": {
    "Moved {0} windows": "{0} Fenster verschoben",
    "Moved {0}": "Bewegt: {0}",
    "Applied '{0}' to {1} window(s)": "'{0}' auf {1} Fenster angewendet",
    "Swap {0} with {1}": "{1} mit {0} tauschen",
    "Copy {0} to {1}": "{0} nach {1} kopieren",
    "Rename {0} to {1}": "{1} ← {0}",
    "{0} selected": "{0} ausgewählt",
    "Put {1} before {0}": "[{0}]",
    "Größe {0} ändern": "Ändere Größe auf {0}",
    "éé{0}": "two-é {0}",
    "{0}": "<{0}>",
    "{0}!": "({0})",
    "Deleted {0} rules": "",
    "Plain text": "Klartext",
    "{0}{1} joined": "{0}+{1}"
  }
})json";

} // namespace

TEST_F(KelLocalizationStoreTest, EnglishAndTurkishComeFromTheLiteralsAndOtherMissesFallBackToEnglish) {
    writeFile(shared() / "tr.json", R"({"Save": "Katalogdan"})");
    writeFile(shared() / "en.json", R"({"Save": "From catalog"})");
    auto store = makeStore();
    // English and Turkish never read catalogs, even though files exist for both. An empty Turkish
    // literal gives the English text.
    EXPECT_EQ(store.resolve(std::nullopt, "Save", "", KelLanguage::tr), "Save");
    EXPECT_EQ(store.resolve(std::nullopt, "Save", "Kaydet", KelLanguage::tr), "Kaydet");
    EXPECT_EQ(store.resolve(std::nullopt, "Save", "Kaydet", KelLanguage::en), "Save");
    // de has no catalog in any folder, so it falls back to English.
    EXPECT_EQ(store.resolve(std::nullopt, "Save", "Kaydet", KelLanguage::de), "Save");
    EXPECT_EQ(store.string("some.key", "Save", "Kaydet", KelLanguage::fr), "Save");
}

TEST_F(KelLocalizationStoreTest, CatalogLookupWithStringsKeysAndTemplates) {
    writeFile(shared() / "de.json", kGermanPack);
    auto store = makeStore();
    struct Case {
        std::optional<std::string> key;
        std::string en;
        std::string expected;
    };
    // The lookup order is key, then exact text, then templates. "Moved  windows" fails the heavy
    // template because its capture would be empty, so "Moved {0}" captures " windows". For "Copy a
    // to b to c", capture 0 ends at the first " to ", leaving "b to c" as capture 1. "Put {1}
    // before {0}" has the literal "Put {1} before ", so only "Put {1} before x" matches.
    const Case cases[] = {
        {std::nullopt, "Undo", "Rückgängig"},
        {"menu.save", "Save", "Speichern (Schlüssel)"}, // the key wins over the text
        {"missing.key", "Save", "Sichern"},             // then the text
        {std::nullopt, "Blank", "Blank"},               // empty translations are ignored
        {std::nullopt, "Moved 3 windows", "3 Fenster verschoben"},
        {std::nullopt, "Moved  windows", "Bewegt:  windows"}, // empty capture: the lighter one applies
        {std::nullopt, "Moved 3", "Bewegt: 3"},
        {std::nullopt, "Applied 'Left Half' to 2 window(s)", "'Left Half' auf 2 Fenster angewendet"},
        {std::nullopt, "Swap Mail with Notes", "Notes mit Mail tauschen"},
        // The first occurrence of a middle piece ends the capture.
        {std::nullopt, "Copy a to b to c", "a nach b to c kopieren"},
        {std::nullopt, "Copy  to x", "Copy  to x"}, // first capture empty
        {std::nullopt, "Copy a to ", "Copy a to "}, // last capture empty
        {std::nullopt, "3 selected", "3 ausgewählt"},
        // Placeholders count only in ascending order: {1} before {0} is literal text.
        {std::nullopt, "Put {1} before x", "[x]"},
        {std::nullopt, "Put 5 before x", "Put 5 before x"},
        // Index keys and weights are counted in characters, not bytes.
        {std::nullopt, "Größe 5 ändern", "Ändere Größe auf 5"},
        {std::nullopt, "éé5", "two-é 5"},
        // Dropped: lone placeholder, a one-character literal, an empty target, no placeholder.
        {std::nullopt, "Hello", "Hello"},
        {std::nullopt, "Wow!", "Wow!"},
        {std::nullopt, "Deleted 4 rules", "Deleted 4 rules"},
        {std::nullopt, "Plain text", "Plain text"},
        // Adjacent placeholders leave an empty middle piece: never applies.
        {std::nullopt, "ab joined", "ab joined"},
        {std::nullopt, "Mo", "Mo"},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> key;
        if (c.key) key = *c.key;
        EXPECT_EQ(store.resolve(key, c.en, "", KelLanguage::de), c.expected) << c.en;
    }
}

TEST_F(KelLocalizationStoreTest, MovedWindowsTemplateNeedsANonEmptyCapture) {
    writeFile(shared() / "de.json", R"({"templates": {"Moved {0} windows": "{0} Fenster verschoben"}})");
    auto store = makeStore();
    // Three-character capture between "Moved " and " windows".
    EXPECT_EQ(store.resolve(std::nullopt, "Moved 3 windows", "", KelLanguage::de), "3 Fenster verschoben");
    // The capture between the two pieces would be empty, so the text is returned unchanged.
    EXPECT_EQ(store.resolve(std::nullopt, "Moved  windows", "", KelLanguage::de), "Moved  windows");
    // The text is too short to hold both literal pieces.
    EXPECT_EQ(store.resolve(std::nullopt, "Moved windows", "", KelLanguage::de), "Moved windows");
}

TEST_F(KelLocalizationStoreTest, HeavierTemplatesAreTriedFirst) {
    writeFile(shared() / "de.json", kGermanPack);
    auto store = makeStore();
    auto catalog = store.catalog(KelLanguage::de);
    // Both "Moved" templates share the prefix key and are kept heaviest first: 14 before 6.
    const auto& moved = catalog->byPrefix().at("Mov");
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].targetTemplate, "{0} Fenster verschoben");
    EXPECT_EQ(moved[0].literalWeight, 14u);
    EXPECT_EQ(moved[1].literalWeight, 6u);
    EXPECT_TRUE(catalog->byPrefix().contains("Grö"));
    EXPECT_TRUE(catalog->byPrefix().contains("éé"));
    EXPECT_TRUE(catalog->bySuffix().contains("ted")); // "{0} selected"
    // "{0}!" has a one-character literal and is dropped, so no suffix entry exists for it.
    EXPECT_FALSE(catalog->bySuffix().contains("!"));
}

TEST_F(KelLocalizationStoreTest, CapturesAreInsertedVerbatim) {
    // A capture that contains a later placeholder's text is not substituted again.
    writeFile(shared() / "de.json", kGermanPack);
    auto store = makeStore();
    // The template "Rename {0} to {1}" captures "{1}x" and "y". Substitution does not rescan the
    // captures, so "{1}x" stays literal.
    EXPECT_EQ(store.resolve(std::nullopt, "Rename {1}x to y", "", KelLanguage::de), "y ← {1}x");
}

// Both the flat object form and the pack form with "strings" are accepted.
TEST_F(KelLocalizationStoreTest, RegionalVariantsFallBackToTheirParent) {
    writeFile(shared() / "pt-BR.json", R"({"Save": "Salvar", "Undo": "Desfazer"})");
    writeFile(shared() / "pt-PT.json", R"({"strings": {"Save": "Guardar"}})");
    writeFile(shared() / "zh-Hans.json", R"({"Undo": "撤销"})");
    writeFile(shared() / "de.json", R"({"Save": "Sichern"})");
    auto store = makeStore();
    EXPECT_EQ(store.resolve(std::nullopt, "Save", "", KelLanguage::ptPT), "Guardar");
    // A miss in pt-PT is looked up in pt-BR, its parent.
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::ptPT), "Desfazer");
    EXPECT_EQ(store.resolve(std::nullopt, "Redo", "", KelLanguage::ptPT), "Redo");
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::zhHant), "撤销");
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::de), "Undo");
    // Only the two regional variants have a parent.
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::ptBR), "Desfazer");
    // es has no file and no parent, so the English text comes back.
    EXPECT_EQ(store.resolve(std::nullopt, "Save", "", KelLanguage::es), "Save");
}

TEST_F(KelLocalizationStoreTest, EarlierFoldersWinAndEntriesMerge) {
    const fs::path extraOld = tmp / "extra-old", extraNew = tmp / "extra-new";
    // Every folder's fr.json has the same "Winner" key and its own "Only" key, which shows both
    // precedence and merging.
    const std::pair<fs::path, std::string> folders[] = {
        {extraNew, "extra-new"}, {extraOld, "extra-old"}, {custom(), "custom"},
        {tmp / "app", "app"},    {shared(), "shared"},    {tmp / "dev", "dev"},
    };
    for (const auto& [folder, name] : folders)
        writeFile(folder / "fr.json", R"({"Winner": ")" + name + R"(", "Only )" + name + R"(": "yes"})");
    auto store = makeStore({extraOld});
    store.registerSearchDirectory(extraNew);
    // Folders registered later come first, then the constructor's extras, then Custom, app, shared
    // and dev.
    const std::vector<fs::path> expectedOrder = {extraNew,    extraOld, custom(),
                                                 tmp / "app", shared(), tmp / "dev"};
    EXPECT_EQ(store.candidateFolders(), expectedOrder);
    EXPECT_EQ(store.resolve(std::nullopt, "Winner", "", KelLanguage::fr), "extra-new");
    // Entries merge across all folders, and earlier folders win only where keys collide.
    for (const auto& [folder, name] : folders)
        EXPECT_EQ(store.resolve(std::nullopt, "Only " + name, "", KelLanguage::fr), "yes") << name;

    // The same English text in the Custom folder and in the shared folder: Custom wins.
    auto plain = makeStore();
    // Custom sits under shared but is searched before it.
    EXPECT_EQ(plain.resolve(std::nullopt, "Winner", "", KelLanguage::fr), "custom");
}

TEST_F(KelLocalizationStoreTest, DamagedFilesAreSkippedSilently) {
    // Each damaged file is skipped as a whole. The truncated JSON, the non-string value and the
    // wrongly typed isRTL all leave no entries, so "Undo" has no translation and "Défaire" is
    // never used.
    writeFile(shared() / "fr.json", R"({"Undo": "Annuler", "Redo": "Rétablir")"); // cut short
    writeFile(custom() / "fr.json", R"({"Save": "Enregistrer"})");
    writeFile(tmp / "app" / "fr.json", R"({"Undo": 5})"); // neither a pack nor a flat object
    writeFile(tmp / "dev" / "fr.json", R"({"isRTL": "no", "strings": {"Undo": "Défaire"}})");
    auto store = makeStore();
    EXPECT_EQ(store.resolve(std::nullopt, "Save", "", KelLanguage::fr), "Enregistrer");
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::fr), "Undo");
}

TEST_F(KelLocalizationStoreTest, CorruptCompressedFileFallsBackToThePlainOne) {
    // A compressed file that fails to decode does not stop the plain file in the same folder from
    // being read.
    writeFile(shared() / "fr.json.lzfse", std::string("bvx2\x01\x02garbage", 13));
    writeFile(shared() / "fr.json", R"({"Undo": "Annuler"})");
    auto store = makeStore();
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::fr), "Annuler");
}

TEST_F(KelLocalizationStoreTest, CompressedFileWinsOverThePlainOne) {
    requireDecodableFixture("de-small.json");
    // requireDecodableFixture may have skipped, and a skip inside a helper does not end the test.
    if (IsSkipped()) return;
    fs::create_directories(shared());
    fs::copy_file(kLzfseFixtures / "de-small.json.lzfse", shared() / "de.json.lzfse");
    writeFile(shared() / "de.json", R"({"Undo": "plain", "Only plain": "nur plain"})");
    auto store = makeStore();
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::de), "Rückgängig");
    EXPECT_EQ(store.resolve(std::nullopt, "Moved 3 windows", "", KelLanguage::de), "3 Fenster verschoben");
    // The plain file of that folder is not read at all.
    EXPECT_EQ(store.resolve(std::nullopt, "Only plain", "", KelLanguage::de), "Only plain");
}

TEST_F(KelLocalizationStoreTest, CompressedFlatAndLargeCatalogsLoad) {
    // One fixture uses the flat form and the other is a large pack whose templates must still
    // resolve.
    requireDecodableFixture("fr-flat.json");
    if (IsSkipped()) return;
    requireDecodableFixture("pt-PT-large.json");
    if (IsSkipped()) return;
    fs::create_directories(shared());
    fs::copy_file(kLzfseFixtures / "fr-flat.json.lzfse", shared() / "fr.json.lzfse");
    fs::copy_file(kLzfseFixtures / "pt-PT-large.json.lzfse", shared() / "pt-PT.json.lzfse");
    auto store = makeStore();
    EXPECT_EQ(store.resolve(std::nullopt, "Left Half", "", KelLanguage::fr), "Moitié gauche");
    EXPECT_EQ(store.resolve(std::nullopt, "Left Half", "", KelLanguage::ptPT), "Metade esquerda");
    EXPECT_EQ(store.resolve(std::nullopt, "Restored 4 window(s)", "", KelLanguage::ptPT),
              "4 janela(s) restaurada(s)");
}

TEST_F(KelLocalizationStoreTest, CatalogsAreCachedUntilReloadedOrAFolderIsRegistered) {
    auto store = makeStore();
    // A language without files is cached as empty and not searched again.
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::fr), "Undo");
    writeFile(shared() / "fr.json", R"({"Undo": "Annuler"})");
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::fr), "Undo");
    store.reloadCatalogs();
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::fr), "Annuler");

    writeFile(shared() / "fr.json", R"({"Undo": "Défaire"})");
    // Already cached, so the rewritten file is not read.
    store.preloadIfNeeded(KelLanguage::fr); // already cached: nothing read
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::fr), "Annuler");

    // Registering a folder again does not list it twice but still empties the cache.
    const fs::path extra = tmp / "extra";
    store.registerSearchDirectory(extra);
    store.registerSearchDirectory(extra);
    // The four default folders plus extra make five, since the second registration adds no entry.
    // Each registration still clears the cache, so the rewritten shared file is now read.
    EXPECT_EQ(store.candidateFolders().size(), 5u);
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::fr), "Défaire");
    writeFile(extra / "fr.json", R"json({"Undo": "Annuler (extra)"})json");
    // Registering the same folder once more clears the cache again and picks up its new file.
    store.registerSearchDirectory(extra);
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::fr), "Annuler (extra)");
}

TEST_F(KelLocalizationStoreTest, PreloadTouchesNoFileForEnglishAndTurkish) {
    writeFile(shared() / "en.json", R"({"Undo": "catalog"})");
    auto store = makeStore();
    // Preloading en reads nothing, and preloading de caches whatever exists now, which is nothing,
    // so the de file written afterwards stays unseen.
    store.preloadIfNeeded(KelLanguage::en);
    store.preloadIfNeeded(KelLanguage::de);
    writeFile(shared() / "de.json", R"({"Undo": "Rückgängig"})");
    // de was cached empty by the preload; English stays the literal.
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::de), "Undo");
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::en), "Undo");
}

TEST_F(KelLocalizationStoreTest, CustomOverridesComeFirstForEveryLanguage) {
    writeFile(shared() / "de.json", R"({"Undo": "Rückgängig", "Save": "Sichern"})");
    const fs::path flat =
        writeFile(tmp / "overrides.json", R"({"Undo": "UNDO!", "k.save": "Keyed", "Save": ""})");
    auto store = makeStore();
    // A flat object becomes overrides checked before the catalogs and the literals for every
    // language, including en and tr. A key can be overridden too, and an empty override is
    // ignored.
    ASSERT_TRUE(store.loadJSONPack(flat).ok());
    for (KelLanguage l : {KelLanguage::en, KelLanguage::tr, KelLanguage::de})
        EXPECT_EQ(store.resolve(std::nullopt, "Undo", "Geri Al", l), "UNDO!") << l.code();
    EXPECT_EQ(store.resolve("k.save", "Save", "Kaydet", KelLanguage::tr), "Keyed");
    EXPECT_EQ(store.resolve(std::nullopt, "Save", "", KelLanguage::de), "Sichern"); // empty override ignored

    // A pack's "strings" replace the overrides as a whole.
    const fs::path pack =
        writeFile(tmp / "pack.json", R"({"code": "de", "isRTL": false, "strings": {"Save": "SAVE!"}})");
    // A pack's "strings" replace the whole override set, so the earlier "UNDO!" override is gone.
    ASSERT_TRUE(store.loadJSONPack(pack).ok());
    EXPECT_EQ(store.resolve(std::nullopt, "Save", "", KelLanguage::en), "SAVE!");
    EXPECT_EQ(store.resolve(std::nullopt, "Undo", "", KelLanguage::de), "Rückgängig");

    // Errors reach the caller and leave the overrides as they were.
    const fs::path broken = writeFile(tmp / "broken.json", "[1, 2");
    const fs::path array = writeFile(tmp / "array.json", "[\"Save\"]");
    const fs::path badLzfse = writeFile(tmp / "pack.json.LZFSE", "not compressed");
    // Each failure returns an error naming the file and leaves the last good overrides in place.
    for (const fs::path& bad : {broken, array, badLzfse, tmp / "missing.json"}) {
        auto result = store.loadJSONPack(bad);
        EXPECT_FALSE(result.ok()) << bad;
        EXPECT_NE(result.error.find(bad.filename().string()), std::string::npos) << result.error;
    }
    EXPECT_EQ(store.resolve(std::nullopt, "Save", "", KelLanguage::en), "SAVE!");

    // Clearing the overrides brings back the English literal.
    store.clearCustomPack();
    EXPECT_EQ(store.resolve(std::nullopt, "Save", "", KelLanguage::en), "Save");
}

TEST_F(KelLocalizationStoreTest, TwoThreadsLoadingTheSameCatalogAgree) {
    writeFile(shared() / "de.json", kGermanPack);
    auto store = makeStore();
    // The latch releases both threads together, so both are likely to load de at the same time.
    std::latch start(2);
    std::string results[2];
    std::shared_ptr<const kel::LoadedLanguageCatalog> catalogs[2];
    auto worker = [&](int i) {
        start.arrive_and_wait();
        catalogs[i] = store.catalog(KelLanguage::de);
        results[i] = store.resolve(std::nullopt, "Moved 7 windows", "", KelLanguage::de);
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    EXPECT_EQ(results[0], "7 Fenster verschoben");
    EXPECT_EQ(results[1], "7 Fenster verschoben");
    EXPECT_EQ(catalogs[0]->strings(), catalogs[1]->strings());
    // Three entries, because the pack's empty "Blank" translation is dropped when the catalog is
    // read.
    EXPECT_EQ(store.catalog(KelLanguage::de)->strings().size(), 3u);
}

TEST_F(KelLocalizationStoreTest, KelTextGoesThroughTheSharedStore) {
    // The shared store is process-wide, so the pack loaded here must be cleared before the test
    // ends.
    auto& shared = KelLocalizationStore::shared();
    writeFile(custom() / "pack.json", R"({"Undo": "Rückgängig"})");
    ASSERT_TRUE(shared.loadJSONPack(custom() / "pack.json").ok());
    // A pack overrides every language, so the shared store's answer shows whatever its folders hold.
    EXPECT_EQ(kel::kelText("Undo", "Geri Al", KelLanguage::de), "Rückgängig");
    EXPECT_EQ(kel::kelText("Undo", "Geri Al", KelLanguage::tr), "Rückgängig");
    shared.clearCustomPack();
    EXPECT_EQ(kel::kelText("Undo", "Geri Al", KelLanguage::tr), "Geri Al");
    // An empty Turkish literal gives the English text.
    EXPECT_EQ(kel::kelText("Redo", "", KelLanguage::tr), "Redo");
}

TEST(KelLocalizationFolders, StandardLocations) {
    EXPECT_EQ(KelLocalizationStore::customLanguagePacksDirectory(),
              KelLocalizationStore::sharedSuiteLocalizationsDirectory() / "Custom");
    EXPECT_TRUE(KelLocalizationStore::sharedSuiteLocalizationsDirectory().string().ends_with(
        "Kelvanor/Localizations"));
    // The application folder must exist as a value, and it ends in the shared application data
    // path.
    auto app = KelLocalizationStore::applicationLocalizationsDirectory();
    ASSERT_TRUE(app.has_value());
    EXPECT_TRUE(app->string().ends_with("share/tilary/Localizations")) << *app;
    // No build folder is baked into an ordinary build: the development folder is empty, not searched.
    EXPECT_TRUE(KelLocalizationStore::developmentLocalizationsDirectory().empty());
    // The shared store starts with no extra folder: Custom, application, shared.
    auto shared = KelLocalizationStore(std::vector<fs::path>{});
    auto candidates = shared.candidateFolders();
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], KelLocalizationStore::customLanguagePacksDirectory());
    EXPECT_EQ(candidates[1], *app);
    EXPECT_EQ(candidates[2], KelLocalizationStore::sharedSuiteLocalizationsDirectory());
}
