#pragma once
// A language choice as the settings hold it: one explicit language, or "follow the system".

#include "KelKit/KelLanguage.h"
#include "KelKit/Localization/KelLanguagePreference.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace kel {

class KelLanguageSelection {
public:
    static KelLanguageSelection system() { return KelLanguageSelection(std::nullopt); }
    static KelLanguageSelection explicitLanguage(KelLanguage language) {
        return KelLanguageSelection(language);
    }
    // system while the stored preference is "system", otherwise the current language.
    static KelLanguageSelection current(const KelLanguagePreference& preference);

    bool isSystem() const { return !language_; }
    // The explicit language; nothing for system.
    std::optional<KelLanguage> explicitValue() const { return language_; }
    // The explicit language, or the system-resolved one.
    KelLanguage resolvedLanguage() const;

    friend bool operator==(const KelLanguageSelection& a, const KelLanguageSelection& b) {
        return a.language_ == b.language_;
    }

private:
    explicit KelLanguageSelection(std::optional<KelLanguage> language) : language_(language) {}
    std::optional<KelLanguage> language_;
};

} // namespace kel

template <> struct std::hash<kel::KelLanguageSelection> {
    std::size_t operator()(const kel::KelLanguageSelection& s) const {
        auto l = s.explicitValue();
        return l ? std::hash<std::string_view>{}(l->code()) : std::hash<std::string_view>{}("system");
    }
};
