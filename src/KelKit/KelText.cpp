/*
 * Resolves a user-visible text through the shared localization store from its English and Turkish
 * forms and optional key.
 */
#include "KelKit/KelLanguage.h"
#include "KelKit/Localization/KelLocalizationStore.h"

namespace kel {

std::string kelText(std::string_view en, std::string_view tr, std::optional<std::string_view> key,
                    KelLanguage language) {
    return KelLocalizationStore::shared().resolve(key, en, tr, language);
}

} // namespace kel
