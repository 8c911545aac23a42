/*
 * Reads and writes settings by name through the store's own JSON encoding. encoded turns a
 * TilaSettings into a JSON object keyed by setting name, and names, canonicalName, toJson and
 * valueJson all read from it. withValue resolves the key, converts the shell's text with valueFor
 * according to the JSON type of the current value, writes it into the encoded object and decodes
 * the whole object back, so the store's decoder decides what a setting accepts; the spacing bounds
 * are checked after decoding.
 */
#include "Tilary/Cli/TilaSettingsFields.h"

#include "Tilary/Cli/TilaCliNames.h"
#include "TilaryCore/TilaStoreCoding.h"
#include "TilaryCore/TilaStoreLimits.h"
#include "TilaryCore/WindowBadgeAnchor.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace tilary::TilaSettingsFields {

namespace {

using json = nlohmann::json;

json encoded(const TilaSettings& settings) {
    // Encoding fails only for numbers JSON cannot hold, which the store never keeps.
    const auto text = TilaStoreCoding::encode(settings);
    // On failure every lookup sees an empty object, so names() is empty and every key is unknown.
    if (!text) return json::object();
    auto parsed = json::parse(*text, nullptr, false);
    return parsed.is_object() ? parsed : json::object();
}

// What the shell handed over, read as the field's JSON value.
std::optional<json> valueFor(const json& current, std::string_view valueText) {
    auto parsed = json::parse(valueText, nullptr, false);
    // For any string-valued field, a quoted JSON string is used as is, a bare word naming a
    // WindowBadgeAnchor becomes its raw value, and any other text is stored as typed.
    if (current.is_string()) {
        if (parsed.is_string()) return parsed;
        // Bare words: an enumeration's raw value or its kebab form.
        const std::string text(valueText);
        if (auto anchor = enumNamed<WindowBadgeAnchor>(text)) return json(std::string(anchor->rawValue()));
        return json(text);
    }
    // A JSON array is used as is and a JSON string becomes a one-item list; anything else that
    // parses is refused.
    if (current.is_array()) {
        if (parsed.is_array()) return parsed;
        if (parsed.is_string()) return json::array({parsed});
        // JSON of another kind (a number, an object) is a mistake, not an application id.
        if (!parsed.is_discarded()) return std::nullopt;
        json list = json::array();
        std::string item;
        // Text that is not JSON is split on commas and each item trimmed of spaces, so "com.a,
        // ,com.b" gives ["com.a","com.b"]; tabs are not trimmed.
        const auto flush = [&] {
            const auto first = item.find_first_not_of(' ');
            if (first != std::string::npos)
                list.push_back(item.substr(first, item.find_last_not_of(' ') - first + 1));
            item.clear();
        };
        for (const char c : valueText) {
            if (c == ',')
                flush();
            else
                item += c;
        }
        flush();
        return list;
    }
    // Booleans and numbers take whatever JSON parses; a value of the wrong type is left for the
    // decoder to reject.
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

// Drops trailing zeros and then a bare point: 4.0 prints "4.000000" and ends as "4", 2.5 ends as
// "2.5", and 100.0 stops at the point and ends as "100".
std::string formatNumber(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

} // namespace

std::vector<std::string> names() {
    // Names come from the encoded defaults, in nlohmann's default object order, which sorts keys.
    const json defaults = encoded(TilaSettings{});
    std::vector<std::string> out;
    out.reserve(defaults.size());
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        out.push_back(it.key());
    return out;
}

std::optional<std::string> canonicalName(std::string_view key) {
    // Accepts the stored name or its kebab form; the list is rebuilt from the defaults on every
    // call.
    for (const auto& name : names())
        if (name == key || kebabCase(name) == key) return name;
    return std::nullopt;
}

std::string toJson(const TilaSettings& settings) {
    return encoded(settings).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<std::string> valueJson(const TilaSettings& settings, std::string_view key) {
    const auto name = canonicalName(key);
    if (!name) return std::nullopt;
    return encoded(settings)[*name].dump(-1, ' ', false, json::error_handler_t::replace);
}

std::variant<TilaSettings, TilaScriptFailure> withValue(const TilaSettings& current, std::string_view key,
                                                        std::string_view valueText, const TilaTranslate& t) {
    const auto name = canonicalName(key);
    if (!name) {
        std::string known;
        for (const auto& n : names())
            known += (known.empty() ? "" : ", ") + n;
        return TilaScriptFailure{TilaScriptError::unknownSetting,
                                 t("Unknown setting '" + std::string(key) + "'. Settings: " + known,
                                   "Bilinmeyen ayar '" + std::string(key) + "'. Ayarlar: " + known)};
    }
    json object = encoded(current);
    const json& old = object[*name];
    const auto value = valueFor(old, valueText);
    // Any field that is not a boolean, number or list is described by the WindowBadgeAnchor names.
    const std::string kind = old.is_boolean()  ? "true/false"
                             : old.is_number() ? t("a number", "bir sayı")
                             : old.is_array()
                                 ? t("a list of application ids", "uygulama kimliği listesi")
                                 : t("one of: ", "şunlardan biri: ") + kebabNames<WindowBadgeAnchor>();
    const auto invalid = [&] {
        return TilaScriptFailure{
            TilaScriptError::invalidValue,
            t("Invalid value '" + std::string(valueText) + "' for " + *name + ": expected " + kind,
              *name + " için geçersiz değer '" + std::string(valueText) + "': beklenen " + kind)};
    };
    if (!value) return invalid();
    // The whole object is decoded again, so a value of the right JSON type can still be refused by
    // the decoder and gets the same invalid message.
    object[*name] = *value;
    auto decoded =
        TilaStoreCoding::decodeSettings(object.dump(-1, ' ', false, json::error_handler_t::replace));
    if (!decoded) return invalid();
    // Both spacing fields are checked after every change, whichever key was set; NaN and infinity
    // are refused too.
    for (const double spacing : {decoded->outerPadding, decoded->innerGap}) {
        if (std::isfinite(spacing) && spacing >= TilaStoreLimits::minSpacing &&
            spacing <= TilaStoreLimits::maxSpacing)
            continue;
        const std::string range =
            formatNumber(TilaStoreLimits::minSpacing) + "–" + formatNumber(TilaStoreLimits::maxSpacing);
        return TilaScriptFailure{
            TilaScriptError::outOfRange,
            t(*name + " must be between " + range + " (got " + std::string(valueText) + ")",
              *name + " " + range + " arasında olmalı (verilen " + std::string(valueText) + ")")};
    }
    return *decoded;
}

} // namespace tilary::TilaSettingsFields
