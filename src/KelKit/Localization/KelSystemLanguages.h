#pragma once
// The system's preferred interface languages, as language tags in order of preference. On Linux
// they come from the environment: LANGUAGE (a colon-separated list), then LC_ALL, LC_MESSAGES and
// LANG. Tests replace the environment with their own.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

class KelSystemLanguages {
public:
    using Environment = std::function<std::optional<std::string>(std::string_view name)>;

    // The tags of the current environment (or of the one set for tests), duplicates removed.
    static std::vector<std::string> preferredTags();
    static std::vector<std::string> preferredTags(const Environment& environment);

    // "de_DE.UTF-8@euro" → "de-DE"; nothing for an empty locale name and for "C" and "POSIX".
    static std::optional<std::string> tagFromLocaleName(std::string_view name);

    // Replaces the process environment as the source of preferredTags(); nullptr restores it.
    static void setEnvironment(Environment environment);
};

} // namespace kel
