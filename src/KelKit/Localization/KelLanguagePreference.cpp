// The language preference statics of KelLanguage: reading and storing the preference, matching
// language tags, and announcing changes.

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
    return lowerTag == primary || (lowerTag.size() > primary.size() && lowerTag.starts_with(primary) &&
                                   lowerTag[primary.size()] == '-');
}

void announce(KelLanguage language) {
    KelLocalizationStore::shared().preloadIfNeeded(language);
    KelNotificationCenter::defaultCenter().post(std::string(kelLanguageDidChange), language);
}

} // namespace

std::optional<KelLanguage> KelLanguage::match(std::string_view rawTag) {
    std::string tag(codepoints::trimmed(rawTag));
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (tag.empty()) return std::nullopt;

    for (KelLanguage l : allCases())
        if (codepoints::equalsIgnoringAsciiCase(l.code(), tag)) return l;

    const std::string lower = asciiLower(tag);
    if (isFamily(lower, "zh")) {
        for (std::string_view traditional : {"hant", "-tw", "-hk", "-mo"})
            if (lower.find(traditional) != std::string::npos) return KelLanguage(zhHant);
        return KelLanguage(zhHans);
    }
    if (isFamily(lower, "pt")) return KelLanguage(lower.starts_with("pt-pt") ? ptPT : ptBR);
    if (isFamily(lower, "no") || isFamily(lower, "nb") || isFamily(lower, "nn")) return KelLanguage(nb);

    const std::string_view primary = std::string_view(lower).substr(0, lower.find('-'));
    if (primary == "iw") return KelLanguage(he);
    if (primary == "in") return KelLanguage(id);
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
    auto stored = KelUserDefaults::standard().string(defaultsKey);
    if (!stored) return std::string(systemPreferenceCode);
    std::string_view code = codepoints::trimmed(*stored);
    return code.empty() ? std::string(systemPreferenceCode) : std::string(code);
}

bool KelLanguage::isFollowingSystem() {
    return isSystemCode(storedPreferenceCode());
}

KelLanguage KelLanguage::current() {
    const std::string code = storedPreferenceCode();
    if (!isSystemCode(code)) {
        if (auto l = match(code)) return *l;
    }
    return systemResolved();
}

KelLanguage KelLanguage::decodeStored(std::optional<std::string_view> stored) {
    if (!stored) return systemResolved();
    std::string_view code = codepoints::trimmed(*stored);
    if (code.empty() || isSystemCode(code)) return systemResolved();
    if (auto l = fromRaw(code)) return *l;
    if (auto l = match(code)) return *l;
    return systemResolved();
}

void KelLanguage::setCurrent(KelLanguage language) {
    if (KelLanguagePersistenceGuard::shared().suppressDepth() < 1)
        KelUserDefaults::standard().set(defaultsKey, language.code());
    announce(language);
}

void KelLanguage::setFollowSystem() {
    KelUserDefaults::standard().set(defaultsKey, systemPreferenceCode);
    announce(systemResolved());
}

void KelLanguage::applyFollowSystem(const std::function<void()>& body) {
    setFollowSystem();
    KelLanguagePersistenceGuard::Scope suppress(KelLanguagePersistenceGuard::shared());
    if (body) body();
}

} // namespace kel
