#pragma once
// Translations of the kit's texts. English and Turkish come from the literals at each call site;
// the other languages come from catalogs on disk (code.json.lzfse or code.json), keyed by the
// English text, with templates for sentences that carry variable parts. Whatever cannot be
// translated stays English. Callable from any thread.

#include "KelKit/KelLanguage.h"
#include "KelKit/Localization/LoadedLanguageCatalog.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// The fixed catalog folders, besides the registered ones.
struct KelLocalizationFolders {
    // The suite's shared folder; its "Custom" subfolder takes precedence over the installed catalogs.
    std::filesystem::path sharedSuite;
    // The installed application's catalogs.
    std::optional<std::filesystem::path> application;
    // The source tree's catalogs, for runs from a build folder.
    std::optional<std::filesystem::path> development;

    static KelLocalizationFolders standard();
};

// The outcome of loadJSONPack: empty error on success.
struct KelPackLoadResult {
    std::string error;
    bool ok() const { return error.empty(); }
};

class KelLocalizationStore {
public:
    // The process-wide store, over the standard folders; kelText reads it.
    static KelLocalizationStore& shared();

    // `searchDirectories` come first, in the given order. Without `folders` the standard folders
    // are read afresh at each catalog load.
    explicit KelLocalizationStore(std::vector<std::filesystem::path> searchDirectories = {},
                                  std::optional<KelLocalizationFolders> folders = std::nullopt);
    KelLocalizationStore(const KelLocalizationStore&) = delete;
    KelLocalizationStore& operator=(const KelLocalizationStore&) = delete;

    // Custom overrides (by key, then by English text), then the literals for English and Turkish,
    // then the language's catalog, its parent's catalog (pt-PT → pt-BR, zh-Hant → zh-Hans), and
    // English last.
    std::string resolve(std::optional<std::string_view> key, std::string_view en, std::string_view tr,
                        KelLanguage language);
    std::string string(std::string_view key, std::string_view en, std::string_view tr, KelLanguage language) {
        return resolve(key, en, tr, language);
    }

    // Loads and caches a catalog language's catalog; nothing for English and Turkish.
    void preloadIfNeeded(KelLanguage language);
    // The cached catalog of a language, loading it on first use (English and Turkish included).
    std::shared_ptr<const LoadedLanguageCatalog> catalog(KelLanguage language);

    // Replaces the custom overrides with a flat string → string file, or a pack's "strings"
    // (LZFSE-compressed when the extension is "lzfse"). On error the overrides stay as they were.
    KelPackLoadResult loadJSONPack(const std::filesystem::path& file);
    void clearCustomPack();
    // Empties the catalog cache; the next lookup of each language reads the disk again.
    void reloadCatalogs();
    // Adds a folder ahead of every other (or only empties the cache when it is already listed).
    void registerSearchDirectory(const std::filesystem::path& folder);

    // The folders searched, highest precedence first.
    std::vector<std::filesystem::path> candidateFolders() const;

    // $XDG_DATA_HOME/Kelvanor/Localizations ($HOME/.local/share when unset or not absolute).
    static std::filesystem::path sharedSuiteLocalizationsDirectory();
    static std::filesystem::path customLanguagePacksDirectory();
    // <exe dir>/../share/tilary/Localizations of the running program.
    static std::optional<std::filesystem::path> applicationLocalizationsDirectory();
    // A development folder of catalogs, fixed at build time only when the build asks for one
    // (TILARY_DEV_LOCALIZATIONS_DIR); empty, so not searched, in every other build.
    static std::filesystem::path developmentLocalizationsDirectory();

private:
    using CatalogPtr = std::shared_ptr<const LoadedLanguageCatalog>;
    static std::vector<std::filesystem::path>
    candidateFolders(const std::vector<std::filesystem::path>& extra, const KelLocalizationFolders& folders);
    static CatalogPtr loadFromDisk(std::string_view code, const std::vector<std::filesystem::path>& folders);

    mutable std::mutex lock_;
    LoadedLanguageCatalog::StringMap customOverrides_;
    // Lets English and Turkish skip the lock entirely while no custom pack is loaded.
    std::atomic<bool> hasOverrides_{false};
    std::array<CatalogPtr, KelLanguage::caseCount> loadedCatalogs_;
    std::vector<std::filesystem::path> extraSearchDirectories_;
    std::optional<KelLocalizationFolders> folders_;
    // Bumped whenever the cache is emptied, so that a load that started before does not store a
    // catalog read from the old folder list.
    std::uint64_t cacheGeneration_ = 0;
};

} // namespace kel
