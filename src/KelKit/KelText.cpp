#include "KelKit/KelLanguage.h"

namespace kel {

std::string kelText(std::string_view en, std::string_view tr, std::optional<std::string_view> key,
                    KelLanguage language) {
    (void)key;
    if (language == KelLanguage::tr && !tr.empty()) return std::string(tr);
    // Catalog languages fall back to English until the localization store answers them.
    return std::string(en);
}

} // namespace kel
