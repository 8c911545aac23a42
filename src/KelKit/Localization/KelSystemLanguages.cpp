/*
 * Turns locale environment variables into an ordered, duplicate-free list of language tags. The
 * variables are read from the process environment or from a test environment swapped in under a
 * mutex. The override is held by shared pointer, so a reader copies it under the lock and calls it
 * after releasing the lock.
 */
#include "KelKit/Localization/KelSystemLanguages.h"

#include "KelKit/Localization/KelCodePoints.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace kel {
namespace {

std::mutex& environmentMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const KelSystemLanguages::Environment>& environmentOverride() {
    static std::shared_ptr<const KelSystemLanguages::Environment> env;
    return env;
}

std::optional<std::string> processEnvironment(std::string_view name) {
    // An unset variable gives nothing, while a set but empty one gives an empty string, which
    // tagFromLocaleName then rejects.
    if (const char* v = std::getenv(std::string(name).c_str())) return std::string(v);
    return std::nullopt;
}

} // namespace

std::optional<std::string> KelSystemLanguages::tagFromLocaleName(std::string_view name) {
    name = codepoints::trimmed(name);
    // Encoding and modifier are not part of the language: "de_DE.UTF-8@euro", "sr_RS@latin".
    name = name.substr(0, std::min(name.find('.'), name.find('@')));
    if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
    std::string tag(name);
    // Only underscores change: "pt_BR" becomes "pt-BR" and letter case is kept.
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

std::vector<std::string> KelSystemLanguages::preferredTags(const Environment& environment) {
    std::vector<std::string> tags;
    auto add = [&tags](std::string_view localeName) {
        auto tag = tagFromLocaleName(localeName);
        if (tag && std::find(tags.begin(), tags.end(), *tag) == tags.end()) tags.push_back(std::move(*tag));
    };
    if (auto list = environment("LANGUAGE")) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            // Every piece goes through add, including the empty one in "de::fr", and add drops
            // empty names.
            std::size_t colon = rest.find(':');
            add(rest.substr(0, colon));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    // These come after the LANGUAGE list, so LANGUAGE=fr:de with LANG=de_DE.UTF-8 gives fr, de,
    // de-DE.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (auto value = environment(name)) add(*value);
    return tags;
}

std::vector<std::string> KelSystemLanguages::preferredTags() {
    std::shared_ptr<const Environment> env;
    {
        std::lock_guard lock(environmentMutex());
        env = environmentOverride();
    }
    if (env) return preferredTags(*env);
    return preferredTags(Environment(processEnvironment));
}

void KelSystemLanguages::setEnvironment(Environment environment) {
    std::lock_guard lock(environmentMutex());
    environmentOverride() =
        environment ? std::make_shared<const Environment>(std::move(environment)) : nullptr;
}

} // namespace kel
