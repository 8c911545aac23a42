// The language preference, and KelLanguage's statics that match language tags and read or store the
// process-wide preference.

#include "KelKit/Localization/KelLanguagePreference.h"

#include "KelKit/KelLanguage.h"
#include "KelKit/KelNotificationCenter.h"
#include "KelKit/KelUserDefaults.h"
#include "KelKit/Localization/KelCodePoints.h"
#include "KelKit/Localization/KelLanguagePersistenceGuard.h"
#include "KelKit/Localization/KelLocalizationStore.h"
#include "KelKit/Localization/KelSystemLanguages.h"

#include <algorithm>

namespace kel {
namespace {

// Only A-Z change; every other byte, UTF-8 included, passes through.
std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool isSystemCode(std::string_view code) {
    return codepoints::equalsIgnoringAsciiCase(code, KelLanguage::systemPreferenceCode);
}

// "zh" itself or "zh-…".
bool isFamily(std::string_view lowerTag, std::string_view primary) {
    // The '-' must follow the prefix directly, so "zh-tw" is in the zh family but "zha" is not.
    return lowerTag == primary || (lowerTag.size() > primary.size() && lowerTag.starts_with(primary) &&
                                   lowerTag[primary.size()] == '-');
}

} // namespace

std::optional<KelLanguage> KelLanguage::match(std::string_view rawTag) {
    std::string tag(codepoints::trimmed(rawTag));
    // Underscore tags such as "pt_BR" become "pt-BR" before any comparison.
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (tag.empty()) return std::nullopt;

    // A case-insensitive match on a whole code wins over the family rules below.
    for (KelLanguage l : allCases())
        if (codepoints::equalsIgnoringAsciiCase(l.code(), tag)) return l;

    const std::string lower = asciiLower(tag);
    if (isFamily(lower, "zh")) {
        // Any of these substrings picks zhHant; every other zh-family tag gets zhHans, so
        // "zh-hant-tw" gives zhHant and "zh-sg" gives zhHans.
        for (std::string_view traditional : {"hant", "-tw", "-hk", "-mo"})
            if (lower.find(traditional) != std::string::npos) return KelLanguage(zhHant);
        return KelLanguage(zhHans);
    }
    // Only tags beginning "pt-pt" give ptPT; "pt", "pt-br" and any other region give ptBR.
    if (isFamily(lower, "pt")) return KelLanguage(lower.starts_with("pt-pt") ? ptPT : ptBR);
    if (isFamily(lower, "no") || isFamily(lower, "nb") || isFamily(lower, "nn")) return KelLanguage(nb);

    // The primary subtag is everything before the first '-', e.g. "de-ch" gives "de"; with no '-',
    // find returns npos and substr keeps the whole tag.
    const std::string_view primary = std::string_view(lower).substr(0, lower.find('-'));
    // Compared on the primary subtag, so "iw-il" also maps to he.
    if (primary == "iw") return KelLanguage(he);
    if (primary == "in") return KelLanguage(id);
    // Only a case whose whole code equals the primary subtag matches here, so "fr-ca" reaches a
    // plain "fr" case; a case coded with a region never matches this loop.
    for (KelLanguage l : allCases())
        if (asciiLower(l.code()) == primary) return l;
    return std::nullopt;
}

KelLanguage KelLanguage::resolve(std::span<const std::string> tags) {
    for (const auto& tag : tags)
        if (auto l = match(tag)) return *l;
    return KelLanguage(en);
}

KelLanguage KelLanguage::systemResolved() {
    return resolve(KelSystemLanguages::preferredTags());
}

std::string KelLanguage::storedPreferenceCode() {
    return KelLanguagePreference::standard().storedPreferenceCode();
}

bool KelLanguage::isFollowingSystem() {
    return KelLanguagePreference::standard().isFollowingSystem();
}

KelLanguage KelLanguage::current() {
    return KelLanguagePreference::standard().current();
}

KelLanguage KelLanguage::decodeStored(std::optional<std::string_view> stored) {
    // A missing, blank, "system" or unknown value all resolve to the system language, so decoding
    // always yields a language; fromRaw is tried before the looser match.
    if (!stored) return systemResolved();
    std::string_view code = codepoints::trimmed(*stored);
    if (code.empty() || isSystemCode(code)) return systemResolved();
    if (auto l = fromRaw(code)) return *l;
    if (auto l = match(code)) return *l;
    return systemResolved();
}

void KelLanguage::setCurrent(KelLanguage language) {
    KelLanguagePreference::standard().setCurrent(language);
}

void KelLanguage::setFollowSystem() {
    KelLanguagePreference::standard().setFollowSystem();
}

void KelLanguage::applyFollowSystem(const std::function<void()>& body) {
    KelLanguagePreference::standard().applyFollowSystem(body);
}

// ===== KelLanguagePreference =====

KelLanguagePreference& KelLanguagePreference::standard() {
    // Never destroyed, like the stores it reads: other statics may still ask while the process exits.
    static KelLanguagePreference* instance =
        new KelLanguagePreference(KelUserDefaults::standard(), KelLocalizationStore::shared());
    return *instance;
}

KelLanguagePreference::KelLanguagePreference(KelUserDefaults& defaults, KelLocalizationStore& localizations)
    : defaults_(defaults), localizations_(localizations) {}

std::string KelLanguagePreference::storedPreferenceCode() const {
    auto stored = defaults_.string(KelLanguage::defaultsKey);
    // A missing or blank stored value reads as "system", so a store with no entry follows the
    // system.
    if (!stored) return std::string(KelLanguage::systemPreferenceCode);
    std::string_view code = codepoints::trimmed(*stored);
    return code.empty() ? std::string(KelLanguage::systemPreferenceCode) : std::string(code);
}

bool KelLanguagePreference::isFollowingSystem() const {
    return isSystemCode(storedPreferenceCode());
}

KelLanguage KelLanguagePreference::current() const {
    const std::string code = storedPreferenceCode();
    if (!isSystemCode(code)) {
        // A stored code that matches no language falls back to the system language without
        // rewriting the store.
        if (auto l = KelLanguage::match(code)) return *l;
    }
    return KelLanguage::systemResolved();
}

void KelLanguagePreference::setCurrent(KelLanguage language) {
    // Inside an applyFollowSystem scope the store keeps "system", but the change is still
    // announced so listeners switch language.
    if (guard_.suppressDepth() < 1) defaults_.set(KelLanguage::defaultsKey, language.code());
    announce(language);
}

void KelLanguagePreference::setFollowSystem() {
    defaults_.set(KelLanguage::defaultsKey, KelLanguage::systemPreferenceCode);
    announce(KelLanguage::systemResolved());
}

void KelLanguagePreference::applyFollowSystem(const std::function<void()>& body) {
    // Stores "system" and announces before raising the guard, so setCurrent calls made by body
    // only announce.
    setFollowSystem();
    // The scope lowers the depth when this function returns, and also when body throws.
    KelLanguagePersistenceGuard::Scope suppress(guard_);
    if (body) body();
}

void KelLanguagePreference::announce(KelLanguage language) {
    // The language's localizations are preloaded before the notification is posted.
    localizations_.preloadIfNeeded(language);
    KelNotificationCenter::defaultCenter().post(std::string(kelLanguageDidChange), language);
}

} // namespace kel
