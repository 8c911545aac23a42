#pragma once
// The interface languages of the kit. English and Turkish come from the literals at each call
// site; the others come from translation catalogs.

#include "Platform/RawEnum.h"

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

// The cases, their codes and their names.
struct KelLanguageTable {
    // Declaration order matters: it is the order of allCases() and of tag matching.
    // clang-format off
    enum Case : std::uint8_t {
        ar, az, bg, ca, cs, da, de, el, en, es, fa, fi, fr, he, hi, hr, hu, id, it,
        ja, ko, ms, nb, nl, pl, ptBR, ptPT, ro, ru, sk, sv, th, tr, uk, vi, zhHans, zhHant,
    };
    // clang-format on
    struct Row {
        Case value;
        std::string_view raw; // the language code
        std::string_view nativeName;
        std::string_view englishName;
    };
    static constexpr std::array<Row, 37> rows{{
        {ar, "ar", "العربية", "Arabic"},
        {az, "az", "Azərbaycanca", "Azerbaijani"},
        {bg, "bg", "Български", "Bulgarian"},
        {ca, "ca", "Català", "Catalan"},
        {cs, "cs", "Čeština", "Czech"},
        {da, "da", "Dansk", "Danish"},
        {de, "de", "Deutsch", "German"},
        {el, "el", "Ελληνικά", "Greek"},
        {en, "en", "English", "English"},
        {es, "es", "Español", "Spanish"},
        {fa, "fa", "فارسی", "Persian"},
        {fi, "fi", "Suomi", "Finnish"},
        {fr, "fr", "Français", "French"},
        {he, "he", "עברית", "Hebrew"},
        {hi, "hi", "हिन्दी", "Hindi"},
        {hr, "hr", "Hrvatski", "Croatian"},
        {hu, "hu", "Magyar", "Hungarian"},
        {id, "id", "Bahasa Indonesia", "Indonesian"},
        {it, "it", "Italiano", "Italian"},
        {ja, "ja", "日本語", "Japanese"},
        {ko, "ko", "한국어", "Korean"},
        {ms, "ms", "Bahasa Melayu", "Malay"},
        {nb, "nb", "Norsk Bokmål", "Norwegian Bokmål"},
        {nl, "nl", "Nederlands", "Dutch"},
        {pl, "pl", "Polski", "Polish"},
        {ptBR, "pt-BR", "Português (Brasil)", "Portuguese (Brazil)"},
        {ptPT, "pt-PT", "Português (Portugal)", "Portuguese (Portugal)"},
        {ro, "ro", "Română", "Romanian"},
        {ru, "ru", "Русский", "Russian"},
        {sk, "sk", "Slovenčina", "Slovak"},
        {sv, "sv", "Svenska", "Swedish"},
        {th, "th", "ไทย", "Thai"},
        {tr, "tr", "Türkçe", "Turkish"},
        {uk, "uk", "Українська", "Ukrainian"},
        {vi, "vi", "Tiếng Việt", "Vietnamese"},
        {zhHans, "zh-Hans", "简体中文", "Chinese (Simplified)"},
        {zhHant, "zh-Hant", "繁體中文", "Chinese (Traditional)"},
    }};
};

class KelLanguage : public platform::RawEnum<KelLanguage, KelLanguageTable> {
public:
    using RawEnum::RawEnum;
    // The case `id` (Indonesian) keeps that name, so the identity has no id() accessor: use code().
    using KelLanguageTable::id;

    static constexpr std::string_view defaultsKey = "com.kelvanor.preferredLanguage";
    static constexpr std::string_view systemPreferenceCode = "system";

    // The language code, which is also the raw value and the identity ("pt-BR", "zh-Hant").
    constexpr std::string_view code() const { return rawValue(); }
    constexpr std::string_view nativeName() const { return row().nativeName; }
    constexpr std::string_view englishName() const { return row().englishName; }
    bool isRTL() const;
    KelLayoutDirection layoutDirection() const;
    // Locale name built from the code (for example "pt_BR", "zh_Hant").
    std::string locale() const;
    // Upper-cased code with a few shorter forms ("PT", "PT-PT", "ZH", "ZH-TW").
    std::string shortCode() const;
    // "Deutsch (German)"; the native name alone when it equals the English one ignoring case.
    std::string displayName() const;
    std::optional<KelLanguage> fallbackParent() const;

    // All cases by English name, case-insensitively: the order of the language menu.
    static const std::vector<KelLanguage>& sortedCases();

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
};

// The translation entry point: English and Turkish come from the literals (an empty Turkish text
// falls back to English); other languages are looked up through the localization store.
std::string kelText(std::string_view en, std::string_view tr, std::optional<std::string_view> key,
                    KelLanguage language);
inline std::string kelText(std::string_view en, std::string_view tr, KelLanguage language) {
    return kelText(en, tr, std::nullopt, language);
}

} // namespace kel
