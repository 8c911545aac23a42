#pragma once
// The record of a translation catalog file.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kel {

struct KelLocalizationPack {
    std::string code;
    std::string nativeName;
    std::string englishName;
    bool isRTL = false;
    // English text → translation.
    std::map<std::string, std::string> strings;
    // English pattern with {0}, {1}, … → translated pattern using the same placeholders.
    std::map<std::string, std::string> templates;

    // A JSON object whose keys are all optional; unknown keys are ignored and null counts as
    // absent. Nothing when the text is not a JSON object or a known key has the wrong type.
    static std::optional<KelLocalizationPack> decode(std::string_view json);
    // A flat JSON object of string → string; nothing when any value is not a string.
    static std::optional<std::map<std::string, std::string>> decodeFlat(std::string_view json);

    friend bool operator==(const KelLocalizationPack&, const KelLocalizationPack&) = default;
};

} // namespace kel
