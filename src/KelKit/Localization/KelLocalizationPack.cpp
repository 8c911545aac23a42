/*
 * Decodes catalog text as JSON into a pack record or a flat map. Parsing never throws, and the
 * whole text is rejected at the first value of the wrong type.
 */
#include "KelKit/Localization/KelLocalizationPack.h"

#include <nlohmann/json.hpp>

namespace kel {
namespace {

using nlohmann::json;

json parseObject(std::string_view text) {
    // With exceptions off, bad JSON gives a discarded value instead of throwing. Both that and a
    // non-object become null, so callers only need to test is_object.
    json j = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) return json();
    return j;
}

bool readStringMap(const json& j, std::map<std::string, std::string>& out) {
    if (!j.is_object()) return false;
    for (const auto& [k, v] : j.items()) {
        if (!v.is_string()) return false;
        // emplace keeps an entry that is already in out, and a map rejected partway may leave its
        // earlier entries behind.
        out.emplace(k, v.get<std::string>());
    }
    return true;
}

bool readString(const json& obj, const char* key, std::string& out) {
    auto it = obj.find(key);
    // A missing or null key leaves out untouched, so the field keeps its default empty string.
    if (it == obj.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

} // namespace

std::optional<KelLocalizationPack> KelLocalizationPack::decode(std::string_view text) {
    json obj = parseObject(text);
    if (!obj.is_object()) return std::nullopt;
    KelLocalizationPack pack;
    if (!readString(obj, "code", pack.code) || !readString(obj, "nativeName", pack.nativeName) ||
        !readString(obj, "englishName", pack.englishName))
        return std::nullopt;
    if (auto it = obj.find("isRTL"); it != obj.end() && !it->is_null()) {
        if (!it->is_boolean()) return std::nullopt;
        pack.isRTL = it->get<bool>();
    }
    // Both maps get the same check: a missing or null one stays empty, and any non-string value
    // rejects the whole pack.
    for (auto [key, target] :
         {std::pair{"strings", &pack.strings}, std::pair{"templates", &pack.templates}}) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) continue;
        if (!readStringMap(*it, *target)) return std::nullopt;
    }
    return pack;
}

std::optional<std::map<std::string, std::string>> KelLocalizationPack::decodeFlat(std::string_view text) {
    json obj = parseObject(text);
    std::map<std::string, std::string> out;
    if (!readStringMap(obj, out)) return std::nullopt;
    return out;
}

} // namespace kel
