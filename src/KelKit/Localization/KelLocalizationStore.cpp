/*
 * Resolves kit texts for a language by trying custom overrides, then call-site literals, then
 * per-language catalogs cached under one mutex. catalog loads a language on first use by merging
 * its files across candidateFolders, later folders first. It caches the result unless
 * reloadCatalogs or registerSearchDirectory bumped cacheGeneration_ in the meantime. Files may be
 * LZFSE-compressed and decode as a pack or a flat map. loadJSONPack swaps in a whole override map,
 * and hasOverrides_ lets resolve skip the lock while none is loaded.
 */
#include "KelKit/Localization/KelLocalizationStore.h"

#include "KelKit/KelFiles.h"
#include "KelKit/KelXdgFolders.h"
#include "KelKit/Localization/KelCodePoints.h"
#include "KelKit/Localization/KelLocalizationPack.h"
#include "KelKit/Localization/KelLzfseDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace kel {
namespace fs = std::filesystem;

namespace {

// Catalogs are small; anything larger is not one of ours and is not read into memory.
constexpr std::size_t kMaxCatalogFileBytes = 64u * 1024u * 1024u;

std::size_t indexOf(KelLanguage l) {
    // The enum case doubles as the slot in loadedCatalogs_, which has caseCount entries.
    return static_cast<std::size_t>(static_cast<KelLanguage::Case>(l));
}

bool hasLzfseExtension(const fs::path& file) {
    return codepoints::equalsIgnoringAsciiCase(file.extension().string(), ".lzfse");
}

// The file's text, decompressed when it is an LZFSE file; nothing with `error` set otherwise.
std::optional<std::string> readCatalogText(const fs::path& file, std::string& error) {
    // The file read is capped at kMaxCatalogFileBytes, and the decompressed output uses the
    // decoder's default cap.
    auto read = readFile(file, kMaxCatalogFileBytes);
    if (!read) {
        error = read.error().description();
        return std::nullopt;
    }
    std::string bytes = std::move(read).value();
    // The extension test ignores ASCII case, so "de.json.LZFSE" is decompressed too. Any other
    // extension is returned as read.
    if (!hasLzfseExtension(file)) return bytes;
    auto decoded = kelLzfseDecode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!decoded.ok()) {
        error = "cannot decompress " + file.string() + ": " + decoded.error;
        return std::nullopt;
    }
    return std::string(decoded.bytes.begin(), decoded.bytes.end());
}

// Merges one catalog file into the accumulated maps; false when it yields no entry.
bool mergeCatalogFile(std::string_view text, LoadedLanguageCatalog::StringMap& strings,
                      std::map<std::string, std::string>& templates) {
    bool merged = false;
    // Empty translations are skipped so they never hide an entry from another file, while
    // insert_or_assign lets this file replace what earlier merges stored.
    auto mergeInto = [&merged](auto& target, const std::map<std::string, std::string>& source) {
        for (const auto& [k, v] : source) {
            if (v.empty()) continue;
            target.insert_or_assign(k, v);
            merged = true;
        }
    };
    // A flat file such as {"Save":"Speichern"} also decodes as a pack, because unknown keys are
    // ignored, but with both maps empty. It therefore falls through to decodeFlat.
    if (auto pack = KelLocalizationPack::decode(text);
        pack && (!pack->strings.empty() || !pack->templates.empty())) {
        mergeInto(strings, pack->strings);
        mergeInto(templates, pack->templates);
    } else if (auto flat = KelLocalizationPack::decodeFlat(text)) {
        mergeInto(strings, *flat);
    }
    // merged is set only by a non-empty value, so a file of nothing but empty values returns
    // false.
    return merged;
}

} // namespace

KelLocalizationFolders KelLocalizationFolders::standard() {
    return {KelLocalizationStore::sharedSuiteLocalizationsDirectory(),
            KelLocalizationStore::applicationLocalizationsDirectory(),
            KelLocalizationStore::developmentLocalizationsDirectory()};
}

fs::path KelLocalizationStore::sharedSuiteLocalizationsDirectory() {
    auto base = kelDataHome();
    // Without a data home the result is empty, which candidateFolders treats as absent.
    if (!base) return {};
    return *base / "Kelvanor" / "Localizations";
}

fs::path KelLocalizationStore::customLanguagePacksDirectory() {
    fs::path shared = sharedSuiteLocalizationsDirectory();
    return shared.empty() ? shared : shared / "Custom";
}

std::optional<fs::path> KelLocalizationStore::applicationLocalizationsDirectory() {
    std::error_code ec;
    // The program's own path comes from the /proc symlink; if that fails, the application folder
    // is left out.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return (exe.parent_path() / ".." / "share" / "tilary" / "Localizations").lexically_normal();
}

fs::path KelLocalizationStore::developmentLocalizationsDirectory() {
    return fs::path(KELKIT_DEV_LOCALIZATIONS_DIR);
}

KelLocalizationStore& KelLocalizationStore::shared() {
    // Never destroyed: texts may still be translated from other statics while the process exits.
    static KelLocalizationStore* instance = new KelLocalizationStore();
    return *instance;
}

KelLocalizationStore::KelLocalizationStore(std::vector<fs::path> searchDirectories,
                                           std::optional<KelLocalizationFolders> folders)
    : extraSearchDirectories_(std::move(searchDirectories)), folders_(std::move(folders)) {}

std::string KelLocalizationStore::resolve(std::optional<std::string_view> key, std::string_view en,
                                          std::string_view tr, KelLanguage language) {
    // The acquire load pairs with the release stores in loadJSONPack and clearCustomPack. With no
    // overrides loaded, every language skips the lock here.
    if (hasOverrides_.load(std::memory_order_acquire)) {
        std::lock_guard guard(lock_);
        if (key) {
            if (auto it = customOverrides_.find(*key); it != customOverrides_.end() && !it->second.empty())
                return it->second;
        }
        if (auto it = customOverrides_.find(en); it != customOverrides_.end() && !it->second.empty())
            return it->second;
    }
    if (language == KelLanguage::en) return std::string(en);
    // Turkish uses its literal unless the call site passed an empty one, in which case the English
    // text is used.
    if (language == KelLanguage::tr) return std::string(tr.empty() ? en : tr);

    if (auto hit = catalog(language)->lookup(key, en)) return std::move(*hit);
    // Only one parent level is tried; the parent's own parent is never consulted.
    if (auto parent = language.fallbackParent()) {
        if (auto hit = catalog(*parent)->lookup(key, en)) return std::move(*hit);
    }
    return std::string(en);
}

void KelLocalizationStore::preloadIfNeeded(KelLanguage language) {
    // English and Turkish come from literals, so reading their catalogs here would be wasted disk
    // work. catalog itself still loads them when called directly.
    if (language == KelLanguage::en || language == KelLanguage::tr) return;
    (void)catalog(language);
}

std::shared_ptr<const LoadedLanguageCatalog> KelLocalizationStore::catalog(KelLanguage language) {
    std::vector<fs::path> extra;
    std::optional<KelLocalizationFolders> folders;
    std::uint64_t generation;
    {
        std::lock_guard guard(lock_);
        // A cached catalog is returned under the lock. Otherwise the folder settings and
        // generation are copied, so the disk read can run without holding the lock.
        if (auto& cached = loadedCatalogs_[indexOf(language)]) return cached;
        extra = extraSearchDirectories_;
        folders = folders_;
        generation = cacheGeneration_;
    }
    // The disk is read outside the lock. Two threads loading the same language both read it and
    // the later store wins; both results are equal.
    CatalogPtr loaded = loadFromDisk(
        language.code(), candidateFolders(extra, folders ? *folders : KelLocalizationFolders::standard()));
    std::lock_guard guard(lock_);
    // If the cache was emptied during the read, this caller still gets the catalog, but it is not
    // cached. The next lookup then reads the new folder list.
    if (generation == cacheGeneration_) loadedCatalogs_[indexOf(language)] = loaded;
    return loaded;
}

std::vector<fs::path> KelLocalizationStore::candidateFolders(const std::vector<fs::path>& extra,
                                                             const KelLocalizationFolders& folders) {
    // The order is registered folders, the suite's Custom folder, the installed application, the
    // suite folder, then the development folder. With all of them set, a Custom catalog outranks
    // an installed one.
    std::vector<fs::path> out = extra;
    if (!folders.sharedSuite.empty()) out.push_back(folders.sharedSuite / "Custom");
    if (folders.application && !folders.application->empty()) out.push_back(*folders.application);
    if (!folders.sharedSuite.empty()) out.push_back(folders.sharedSuite);
    if (folders.development && !folders.development->empty()) out.push_back(*folders.development);
    return out;
}

std::vector<fs::path> KelLocalizationStore::candidateFolders() const {
    std::vector<fs::path> extra;
    std::optional<KelLocalizationFolders> folders;
    {
        std::lock_guard guard(lock_);
        extra = extraSearchDirectories_;
        folders = folders_;
    }
    return candidateFolders(extra, folders ? *folders : KelLocalizationFolders::standard());
}

KelLocalizationStore::CatalogPtr KelLocalizationStore::loadFromDisk(std::string_view code,
                                                                    const std::vector<fs::path>& folders) {
    LoadedLanguageCatalog::StringMap strings;
    std::map<std::string, std::string> templates;
    bool any = false;
    const std::string compressedName = std::string(code) + ".json.lzfse";
    const std::string plainName = std::string(code) + ".json";
    // Later folders first, so that entries of earlier folders overwrite them.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        // In each folder the compressed file is tried first. The plain one is read only when the
        // compressed one is missing, unreadable or contributes nothing.
        for (const std::string* name : {&compressedName, &plainName}) {
            const fs::path file = *folder / *name;
            std::error_code ec;
            if (!fs::is_regular_file(file, ec)) continue;
            std::string ignored;
            auto text = readCatalogText(file, ignored);
            if (!text) continue;
            if (mergeCatalogFile(*text, strings, templates)) {
                any = true;
                break;
            }
        }
    }
    if (!any) return LoadedLanguageCatalog::empty();
    return LoadedLanguageCatalog::build(std::move(strings), templates);
}

KelPackLoadResult KelLocalizationStore::loadJSONPack(const fs::path& file) {
    std::string error;
    auto text = readCatalogText(file, error);
    if (!text) return {error};
    LoadedLanguageCatalog::StringMap overrides;
    // The flat form is tried first here, the reverse of mergeCatalogFile, and a pack's templates
    // never become overrides.
    if (auto flat = KelLocalizationPack::decodeFlat(*text)) {
        overrides.insert(flat->begin(), flat->end());
    } else if (auto pack = KelLocalizationPack::decode(*text)) {
        overrides.insert(pack->strings.begin(), pack->strings.end());
    } else {
        return {"cannot decode " + file.string() + ": not a JSON object of texts or a language pack"};
    }
    std::lock_guard guard(lock_);
    // The new map replaces the old one whole and the flag follows it, so a file that decodes to no
    // entries turns overrides off.
    customOverrides_ = std::move(overrides);
    hasOverrides_.store(!customOverrides_.empty(), std::memory_order_release);
    return {};
}

void KelLocalizationStore::clearCustomPack() {
    std::lock_guard guard(lock_);
    customOverrides_.clear();
    hasOverrides_.store(false, std::memory_order_release);
}

void KelLocalizationStore::reloadCatalogs() {
    std::lock_guard guard(lock_);
    loadedCatalogs_ = {};
    ++cacheGeneration_;
}

void KelLocalizationStore::registerSearchDirectory(const fs::path& folder) {
    std::lock_guard guard(lock_);
    // A folder already listed keeps its place instead of moving to the front, yet the cache is
    // still emptied.
    if (std::find(extraSearchDirectories_.begin(), extraSearchDirectories_.end(), folder) ==
        extraSearchDirectories_.end())
        extraSearchDirectories_.insert(extraSearchDirectories_.begin(), folder);
    loadedCatalogs_ = {};
    ++cacheGeneration_;
}

} // namespace kel
