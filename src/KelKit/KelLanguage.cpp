/*
 * Derives each language's display properties from its table row and handles a few cases by name;
 * the menu order is built once and reused.
 */
#include "KelKit/KelLanguage.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace kel {
namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char keeps bytes above 127 in the UTF-8 names from reaching toupper as
    // negative values.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

bool KelLanguage::isRTL() const {
    return *this == ar || *this == fa || *this == he;
}

KelLayoutDirection KelLanguage::layoutDirection() const {
    return isRTL() ? KelLayoutDirection::rightToLeft : KelLayoutDirection::leftToRight;
}

std::string KelLanguage::locale() const {
    std::string out(code());
    // Only hyphens change: "pt-BR" gives "pt_BR", and "de" stays "de".
    std::replace(out.begin(), out.end(), '-', '_');
    return out;
}

std::string KelLanguage::shortCode() const {
    switch (Case(*this)) {
    case ptBR:
        return "PT";
    case ptPT:
        return "PT-PT";
    case zhHans:
        return "ZH";
    case zhHant:
        return "ZH-TW";
    default:
        // Every other case is its code upper-cased: "de" gives "DE".
        return upper(code());
    }
}

std::string KelLanguage::displayName() const {
    // "English" equals itself and shows alone; "Bahasa Indonesia" differs from "Indonesian" and
    // shows as "Bahasa Indonesia (Indonesian)".
    if (lower(nativeName()) == lower(englishName())) return std::string(nativeName());
    std::string out(nativeName());
    out += " (";
    out += englishName();
    out += ")";
    return out;
}

std::optional<KelLanguage> KelLanguage::fallbackParent() const {
    if (*this == ptPT) return KelLanguage(ptBR);
    if (*this == zhHant) return KelLanguage(zhHans);
    return std::nullopt;
}

const std::vector<KelLanguage>& KelLanguage::sortedCases() {
    // Built on the first call only. stable_sort keeps table order for names that compare equal;
    // the result starts with Arabic and ends with Vietnamese.
    static const std::vector<KelLanguage> sorted = [] {
        std::vector<KelLanguage> out(allCases().begin(), allCases().end());
        std::stable_sort(out.begin(), out.end(), [](KelLanguage a, KelLanguage b) {
            return lower(a.englishName()) < lower(b.englishName());
        });
        return out;
    }();
    return sorted;
}

} // namespace kel
