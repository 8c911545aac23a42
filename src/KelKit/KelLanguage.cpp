#include "KelKit/KelLanguage.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace kel {
namespace {

struct LanguageInfo {
    std::string_view code;
    std::string_view nativeName;
    std::string_view englishName;
};

constexpr std::array<LanguageInfo, KelLanguage::caseCount> kInfo{{
    {"ar", "العربية", "Arabic"},
    {"az", "Azərbaycanca", "Azerbaijani"},
    {"bg", "Български", "Bulgarian"},
    {"ca", "Català", "Catalan"},
    {"cs", "Čeština", "Czech"},
    {"da", "Dansk", "Danish"},
    {"de", "Deutsch", "German"},
    {"el", "Ελληνικά", "Greek"},
    {"en", "English", "English"},
    {"es", "Español", "Spanish"},
    {"fa", "فارسی", "Persian"},
    {"fi", "Suomi", "Finnish"},
    {"fr", "Français", "French"},
    {"he", "עברית", "Hebrew"},
    {"hi", "हिन्दी", "Hindi"},
    {"hr", "Hrvatski", "Croatian"},
    {"hu", "Magyar", "Hungarian"},
    {"id", "Bahasa Indonesia", "Indonesian"},
    {"it", "Italiano", "Italian"},
    {"ja", "日本語", "Japanese"},
    {"ko", "한국어", "Korean"},
    {"ms", "Bahasa Melayu", "Malay"},
    {"nb", "Norsk Bokmål", "Norwegian Bokmål"},
    {"nl", "Nederlands", "Dutch"},
    {"pl", "Polski", "Polish"},
    {"pt-BR", "Português (Brasil)", "Portuguese (Brazil)"},
    {"pt-PT", "Português (Portugal)", "Portuguese (Portugal)"},
    {"ro", "Română", "Romanian"},
    {"ru", "Русский", "Russian"},
    {"sk", "Slovenčina", "Slovak"},
    {"sv", "Svenska", "Swedish"},
    {"th", "ไทย", "Thai"},
    {"tr", "Türkçe", "Turkish"},
    {"uk", "Українська", "Ukrainian"},
    {"vi", "Tiếng Việt", "Vietnamese"},
    {"zh-Hans", "简体中文", "Chinese (Simplified)"},
    {"zh-Hant", "繁體中文", "Chinese (Traditional)"},
}};

template <std::size_t... I>
constexpr std::array<KelLanguage, sizeof...(I)> makeAllCases(std::index_sequence<I...>) {
    return {KelLanguage(static_cast<KelLanguage::Case>(I))...};
}

constexpr auto kAllCases = makeAllCases(std::make_index_sequence<KelLanguage::caseCount>{});

const LanguageInfo& info(KelLanguage l) { return kInfo[static_cast<std::size_t>(static_cast<KelLanguage::Case>(l))]; }

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::string_view KelLanguage::code() const { return info(*this).code; }
std::string_view KelLanguage::nativeName() const { return info(*this).nativeName; }
std::string_view KelLanguage::englishName() const { return info(*this).englishName; }

bool KelLanguage::isRTL() const { return value_ == ar || value_ == fa || value_ == he; }

KelLayoutDirection KelLanguage::layoutDirection() const {
    return isRTL() ? KelLayoutDirection::rightToLeft : KelLayoutDirection::leftToRight;
}

std::string KelLanguage::locale() const {
    std::string out(code());
    std::replace(out.begin(), out.end(), '-', '_');
    return out;
}

std::string KelLanguage::shortCode() const {
    switch (value_) {
    case ptBR: return "PT";
    case ptPT: return "PT-PT";
    case zhHans: return "ZH";
    case zhHant: return "ZH-TW";
    default: return upper(code());
    }
}

std::string KelLanguage::displayName() const {
    if (lower(nativeName()) == lower(englishName())) return std::string(nativeName());
    std::string out(nativeName());
    out += " (";
    out += englishName();
    out += ")";
    return out;
}

std::optional<KelLanguage> KelLanguage::fallbackParent() const {
    if (value_ == ptPT) return KelLanguage(ptBR);
    if (value_ == zhHant) return KelLanguage(zhHans);
    return std::nullopt;
}

std::span<const KelLanguage> KelLanguage::allCases() { return kAllCases; }

const std::vector<KelLanguage>& KelLanguage::sortedCases() {
    static const std::vector<KelLanguage> sorted = [] {
        std::vector<KelLanguage> out(kAllCases.begin(), kAllCases.end());
        std::stable_sort(out.begin(), out.end(), [](KelLanguage a, KelLanguage b) {
            return lower(a.englishName()) < lower(b.englishName());
        });
        return out;
    }();
    return sorted;
}

std::optional<KelLanguage> KelLanguage::fromRaw(std::string_view raw) {
    for (KelLanguage l : kAllCases)
        if (l.code() == raw) return l;
    return std::nullopt;
}

} // namespace kel
