/*
 * Decodes one release-log line into a KelReleaseLogRecord and picks translated texts for it.
 * fromJson parses without exceptions, then runs one reader per field; each reader skips an absent
 * key and returns false on a wrong type, and the first false discards the whole record.
 * localizedSummary and localizedDetails walk the codes from lookupCodes in order and take the
 * first non-empty translation, else the untranslated field.
 */
#include "KelKit/KelReleaseLogRecord.h"

#include <nlohmann/json.hpp>

namespace kel {
namespace {

using nlohmann::json;

// Each reader leaves the default in place when the key is absent and fails on a wrong type.
bool readString(const json& doc, const char* key, std::string& out) {
    const auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Only JSON integers pass, so 2.0 or "2" fail. The parser stores a non-negative literal as
// unsigned, so one above INT64_MAX is rejected rather than turned into a negative build.
bool readInteger(const json& doc, const char* key, std::int64_t& out) {
    const auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (it->is_number_integer()) {
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return false;
        out = it->get<std::int64_t>();
        return true;
    }
    return false;
}

bool isStringList(const json& value) {
    if (!value.is_array()) return false;
    for (const auto& item : value)
        if (!item.is_string()) return false;
    return true;
}

bool readStringList(const json& doc, const char* key, std::vector<std::string>& out) {
    const auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!isStringList(*it)) return false;
    out = it->get<std::vector<std::string>>();
    return true;
}

// Values go into out one key at a time, so a failure midway leaves out partly filled; fromJson
// then drops the record anyway.
bool readStringMap(const json& doc, const char* key, std::map<std::string, std::string>& out) {
    const auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_object()) return false;
    for (const auto& [k, v] : it->items()) {
        if (!v.is_string()) return false;
        out[k] = v.get<std::string>();
    }
    return true;
}

bool readListMap(const json& doc, const char* key, std::map<std::string, std::vector<std::string>>& out) {
    const auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_object()) return false;
    for (const auto& [k, v] : it->items()) {
        if (!isStringList(v)) return false;
        out[k] = v.get<std::vector<std::string>>();
    }
    return true;
}

// The language's code, its parent's, then English: the lookup order of translated release texts.
std::vector<std::string> lookupCodes(KelLanguage language) {
    // For a language whose parent is P, the list is its own code, P's code, then "en"; when the
    // language's own code is "en", it appears twice, which only repeats one lookup.
    std::vector<std::string> codes{std::string(language.code())};
    if (const auto parent = language.fallbackParent()) codes.emplace_back(parent->code());
    codes.emplace_back("en");
    return codes;
}

} // namespace

std::string KelReleaseLogRecord::id() const {
    return timestamp + "-" + app + "-" + toVersion + "-" + std::to_string(toBuild);
}

std::string KelReleaseLogRecord::shortDate() const {
    // substr from position 0 never throws, so a timestamp shorter than 10 characters, or an empty
    // one, comes back whole.
    return timestamp.substr(0, 10);
}

std::string KelReleaseLogRecord::localizedSummary(KelLanguage language) const {
    for (const auto& code : lookupCodes(language)) {
        const auto it = summaryI18n.find(code);
        // An empty translation counts as missing, so the search moves on to the next code.
        if (it != summaryI18n.end() && !it->second.empty()) return it->second;
    }
    return summary;
}

std::vector<std::string> KelReleaseLogRecord::localizedDetails(KelLanguage language) const {
    for (const auto& code : lookupCodes(language)) {
        const auto it = detailsI18n.find(code);
        if (it != detailsI18n.end() && !it->second.empty()) return it->second;
    }
    return details;
}

std::optional<KelReleaseLogRecord> KelReleaseLogRecord::fromJson(std::string_view text) {
    // With exceptions off, bad JSON yields a discarded value, which is not an object, so the next
    // line rejects it along with arrays and scalars.
    const json doc = json::parse(text, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    KelReleaseLogRecord r;
    // Keys not read here are ignored.
    const bool ok =
        readString(doc, "timestamp", r.timestamp) && readString(doc, "app", r.app) &&
        readString(doc, "fromVersion", r.fromVersion) && readString(doc, "toVersion", r.toVersion) &&
        readInteger(doc, "fromBuild", r.fromBuild) && readInteger(doc, "toBuild", r.toBuild) &&
        readString(doc, "bumpKind", r.bumpKind) && readString(doc, "section", r.section) &&
        readString(doc, "summary", r.summary) && readStringList(doc, "details", r.details) &&
        readStringMap(doc, "summary_i18n", r.summaryI18n) &&
        readListMap(doc, "details_i18n", r.detailsI18n) && readString(doc, "gitCommit", r.gitCommit);
    if (!ok) return std::nullopt;
    return r;
}

} // namespace kel
