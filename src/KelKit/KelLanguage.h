#pragma once
// The interface languages of the kit. English and Turkish come from the literals at each call
// site; the others come from translation catalogs.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

enum class KelLayoutDirection { leftToRight, rightToLeft };

class KelLanguage {
public:
    // Declaration order matters: it is the order of allCases() and of tag matching.
    enum Case : std::uint8_t {
        ar, az, bg, ca, cs, da, de, el, en, es, fa, fi, fr, he, hi, hr, hu, id, it,
        ja, ko, ms, nb, nl, pl, ptBR, ptPT, ro, ru, sk, sv, th, tr, uk, vi, zhHans, zhHant,
    };
    static constexpr std::size_t caseCount = 37;

    static constexpr std::string_view defaultsKey = "com.kelvanor.preferredLanguage";
    static constexpr std::string_view systemPreferenceCode = "system";

    constexpr KelLanguage(Case c) : value_(c) {}
    constexpr operator Case() const { return value_; }

    // The language code, which is also the raw value and the identity ("pt-BR", "zh-Hant"). The
    // identity has no id() accessor: the case `id` (Indonesian) takes that name.
    std::string_view code() const;
    std::string_view rawValue() const { return code(); }
    std::string_view nativeName() const;
    std::string_view englishName() const;
    bool isRTL() const;
    KelLayoutDirection layoutDirection() const;
    // Locale name built from the code (for example "pt_BR", "zh_Hant").
    std::string locale() const;
    // Upper-cased code with a few shorter forms ("PT", "PT-PT", "ZH", "ZH-TW").
    std::string shortCode() const;
    // "Deutsch (German)"; the native name alone when it equals the English one ignoring case.
    std::string displayName() const;
    std::optional<KelLanguage> fallbackParent() const;

    static std::span<const KelLanguage> allCases();
    // All cases by English name, case-insensitively: the order of the language menu.
    static const std::vector<KelLanguage>& sortedCases();
    // Exact raw value only; an unknown or differently-cased code gives nothing.
    static std::optional<KelLanguage> fromRaw(std::string_view raw);

    // --- The interface language preference (stored under defaultsKey in the standard user
    // defaults; "system" follows the system languages). Defined in KelLanguagePreference.cpp.

    // The effective interface language: the stored preference when it names a language, else the
    // first system language that matches, else English.
    static KelLanguage current();
    // Stores the language (unless a follow-the-system change is being applied), preloads its
    // catalog and posts kelLanguageDidChange with it.
    static void setCurrent(KelLanguage language);
    // Stores "system", preloads the system language's catalog and posts kelLanguageDidChange.
    static void setFollowSystem();
    // setFollowSystem(), then runs body with the stored preference protected: a body that feeds the
    // resolved language back through setCurrent does not overwrite "system".
    static void applyFollowSystem(const std::function<void()>& body);
    // The first of the system's preferred languages that matches a case; English when none does.
    static KelLanguage systemResolved();
    // The stored preference, trimmed; "system" when missing or empty.
    static std::string storedPreferenceCode();
    static bool isFollowingSystem();
    // A language tag ("pt_PT", "zh-Hant-MO", "iw") or stored code → a case, if any matches.
    static std::optional<KelLanguage> match(std::string_view tag);
    // The first tag that matches; English when none does.
    static KelLanguage resolve(std::span<const std::string> tags);
    // A language stored inside another record. Missing, empty or "system" gives the system
    // language; otherwise the exact code, then tag matching, then the system language.
    static KelLanguage decodeStored(std::optional<std::string_view> stored);
    // What decodeStored reads back: the code.
    std::string_view encodeStored() const { return code(); }

    friend constexpr bool operator==(KelLanguage a, KelLanguage b) { return a.value_ == b.value_; }
    friend constexpr bool operator==(KelLanguage a, Case b) { return a.value_ == b; }

private:
    Case value_;
};

// The translation entry point: English and Turkish come from the literals (an empty Turkish text
// falls back to English); other languages are looked up through the localization store.
std::string kelText(std::string_view en, std::string_view tr, std::optional<std::string_view> key,
                    KelLanguage language);
inline std::string kelText(std::string_view en, std::string_view tr, KelLanguage language) {
    return kelText(en, tr, std::nullopt, language);
}

} // namespace kel
