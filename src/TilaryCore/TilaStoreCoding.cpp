/*
 * Converts the state snapshot and each record type to and from JSON text through nlohmann::json.
 * Encoding runs a Writer that builds the JSON tree and flags any non-finite number, then finish
 * dumps the tree or gives nothing if the flag was raised. Decoding parses without exceptions, then
 * walks the tree with overloaded read functions: each record reader starts from a local default
 * value, fills it key by key through requiredKey or optionalKey, stops at the first failure and
 * assigns to its output only when every key succeeded, so a failed decode never leaves a
 * half-filled result.
 */
#include "TilaryCore/TilaStoreCoding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

namespace tilary::TilaStoreCoding {
namespace {

using json = nlohmann::json;

// Used for a profile whose "symbolName" is missing or null.
constexpr const char* kDefaultProfileSymbol = "macwindow.on.rectangle";

// ----- writing ----------------------------------------------------------------------------------

// Builds JSON values and remembers whether any number could not be represented.
class Writer {
public:
    bool ok() const { return ok_; }

    // A NaN or infinity is still put in the tree, where nlohmann would dump it as null; clearing
    // the flag makes finish drop the whole output instead.
    json number(double value) {
        if (!std::isfinite(value)) ok_ = false;
        return value;
    }

    // Writes all thirteen fields, defaults included, so text written here never relies on the
    // reader's defaults.
    json settings(const TilaSettings& s) {
        json o = json::object();
        o["outerPadding"] = number(s.outerPadding);
        o["innerGap"] = number(s.innerGap);
        o["enableDragToSnap"] = s.enableDragToSnap;
        o["enableTopSnapZonesBar"] = s.enableTopSnapZonesBar;
        o["enableWindowTitlebarBadge"] = s.enableWindowTitlebarBadge;
        o["enableDockRightClickMenu"] = s.enableDockRightClickMenu;
        o["enableSnapSizeCycling"] = s.enableSnapSizeCycling;
        o["enableAutoDisplayProfiles"] = s.enableAutoDisplayProfiles;
        o["windowBadgeAnchor"] = std::string(s.windowBadgeAnchor.rawValue());
        o["enableAutoAppRules"] = s.enableAutoAppRules;
        o["enableMenuBarSeparator"] = s.enableMenuBarSeparator;
        o["hideMenuBarItemsByDefault"] = s.hideMenuBarItemsByDefault;
        o["excludedBundleIDs"] = s.excludedBundleIDs;
        return o;
    }

    json windowRule(const WorkspaceWindowRule& r) {
        json o = json::object();
        // Uuids travel as their string form, which read(Uuid) turns back through Uuid::fromString.
        o["id"] = r.id.uuidString();
        o["bundleID"] = r.bundleID;
        o["appName"] = r.appName;
        o["normalizedX"] = number(r.normalizedX);
        o["normalizedY"] = number(r.normalizedY);
        o["normalizedWidth"] = number(r.normalizedWidth);
        o["normalizedHeight"] = number(r.normalizedHeight);
        // Written as a plain integer; readDisplayIndex also accepts an integral float such as 2.0.
        o["displayIndex"] = r.displayIndex;
        return o;
    }

    json profile(const WorkspaceProfile& p) {
        json o = json::object();
        o["id"] = p.id.uuidString();
        o["name"] = p.name;
        o["symbolName"] = p.symbolName;
        json rules = json::array();
        for (const auto& r : p.rules)
            rules.push_back(windowRule(r));
        o["rules"] = std::move(rules);
        o["launchMissingApps"] = p.launchMissingApps;
        // Left out when unbound; the reader treats a missing key as unbound, so both states
        // survive a round trip.
        if (p.autoApplyDisplaySignature) o["autoApplyDisplaySignature"] = *p.autoApplyDisplaySignature;
        return o;
    }

    json autoRule(const AppAutoPlacementRule& r) {
        json o = json::object();
        o["id"] = r.id.uuidString();
        o["bundleID"] = r.bundleID;
        o["appName"] = r.appName;
        o["preset"] = std::string(r.preset.rawValue());
        o["displayIndex"] = r.displayIndex;
        o["isEnabled"] = r.isEnabled;
        return o;
    }

    // Profiles and auto rules keep their order as JSON arrays.
    json snapshot(const TilaStoreSnapshot& s) {
        json profiles = json::array();
        for (const auto& p : s.profiles)
            profiles.push_back(profile(p));
        json autoRules = json::array();
        for (const auto& r : s.autoRules)
            autoRules.push_back(autoRule(r));
        json o = json::object();
        o["profiles"] = std::move(profiles);
        o["autoRules"] = std::move(autoRules);
        o["settings"] = settings(s.settings);
        return o;
    }

private:
    bool ok_ = true;
};

std::optional<std::string> finish(const Writer& writer, const json& value) {
    // The flag is checked only after the whole tree is built, so one non-finite coordinate in any
    // rule discards the entire text.
    if (!writer.ok()) return std::nullopt;
    // nlohmann's objects are ordered maps, so the keys come out sorted at every level. Names of
    // other applications' windows may carry invalid UTF-8; replacing it beats refusing to save.
    return value.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Any std::exception raised while building or dumping, an allocation failure for instance, becomes
// nullopt instead of reaching the caller.
template <typename Build> std::optional<std::string> encodeWith(Build build) {
    try {
        Writer writer;
        json value = build(writer);
        return finish(writer, value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ----- reading ----------------------------------------------------------------------------------

// Declared up front so that the list reader finds every element reader.
bool read(const json& v, TilaSettings& out);
bool read(const json& v, WorkspaceWindowRule& out);
bool read(const json& v, WorkspaceProfile& out);
bool read(const json& v, AppAutoPlacementRule& out);
template <typename T> bool read(const json& v, std::vector<T>& out);

// The value of a key, or nullptr when the key is missing or null.
const json* field(const json& object, const char* key) {
    // Folding null into missing is what lets an optional key written as null keep its default and
    // a required one fail.
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

bool read(const json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get_ref<const std::string&>();
    return true;
}

// is_number also accepts integers, so 8 reads as 8.0; a string such as "8" fails.
bool read(const json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return true;
}

// Only JSON true or false; 1 or "true" fails.
bool read(const json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

// A display index: any integral number, saturated to int's range. Every index outside the display
// list means the same, so a huge one is no reason to give up the whole file; the store narrows it
// further (TilaStoreLimits) and says so.
bool readDisplayIndex(const json& object, int& out) {
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    const json* v = field(object, "displayIndex");
    if (v == nullptr) return false;
    // nlohmann stores every non-negative integer as unsigned, and is_number_integer holds for
    // those too, so this branch must come first or a value above int64's maximum would come back
    // negative from get<int64_t>. Example: 5000000000 becomes 2147483647.
    if (v->is_number_unsigned()) {
        out = static_cast<int>(std::min<std::uint64_t>(v->get<std::uint64_t>(), hi));
        return true;
    }
    if (v->is_number_integer()) {
        // Negative integers land here, e.g. -5000000000 becomes -2147483648.
        out = static_cast<int>(std::clamp<std::int64_t>(v->get<std::int64_t>(), lo, hi));
        return true;
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // Rejects fractions such as 2.5 and infinities; 3.0 passes and becomes 3.
        if (!std::isfinite(d) || d != std::trunc(d)) return false;
        // Clamped while still a double, so 1e20 becomes 2147483647 rather than going through an
        // out-of-range cast.
        out = static_cast<int>(std::clamp<double>(d, lo, hi));
        return true;
    }
    return false;
}

bool read(const json& v, Uuid& out) {
    if (!v.is_string()) return false;
    auto id = Uuid::fromString(v.get_ref<const std::string&>());
    if (!id) return false;
    out = *id;
    return true;
}

// An unknown raw value fails the decode instead of falling back to a default preset, and the
// failure travels up to the enclosing record and file.
bool read(const json& v, WindowSnapPreset& out) {
    if (!v.is_string()) return false;
    auto preset = WindowSnapPreset::fromRaw(v.get_ref<const std::string&>());
    if (!preset) return false;
    out = *preset;
    return true;
}

bool read(const json& v, WindowBadgeAnchor& out) {
    if (!v.is_string()) return false;
    auto anchor = WindowBadgeAnchor::fromRaw(v.get_ref<const std::string&>());
    if (!anchor) return false;
    out = *anchor;
    return true;
}

// Chosen over the vector template for string lists because it is not a template; one non-string
// item fails the whole list and leaves out unchanged.
bool read(const json& v, std::vector<std::string>& out) {
    if (!v.is_array()) return false;
    std::vector<std::string> list;
    list.reserve(v.size());
    for (const auto& item : v) {
        if (!item.is_string()) return false;
        list.push_back(item.get_ref<const std::string&>());
    }
    out = std::move(list);
    return true;
}

// A missing or null key fails, as does a present value of the wrong type.
template <typename T> bool requiredKey(const json& object, const char* key, T& out) {
    const json* v = field(object, key);
    return v != nullptr && read(*v, out);
}

// Leaves `out` (already holding the default) alone when the key is missing or null.
template <typename T> bool optionalKey(const json& object, const char* key, T& out) {
    // Only absence is forgiven: a present value of the wrong type still fails.
    const json* v = field(object, key);
    return v == nullptr || read(*v, out);
}

bool read(const json& v, TilaSettings& out) {
    if (!v.is_object()) return false;
    // Starts from the defaults, so each missing key keeps its default; the && chain stops at the
    // first bad key and out is assigned only when all passed.
    TilaSettings s;
    bool ok = optionalKey(v, "outerPadding", s.outerPadding) && optionalKey(v, "innerGap", s.innerGap) &&
              optionalKey(v, "enableDragToSnap", s.enableDragToSnap) &&
              optionalKey(v, "enableTopSnapZonesBar", s.enableTopSnapZonesBar) &&
              optionalKey(v, "enableWindowTitlebarBadge", s.enableWindowTitlebarBadge) &&
              optionalKey(v, "enableDockRightClickMenu", s.enableDockRightClickMenu) &&
              optionalKey(v, "enableSnapSizeCycling", s.enableSnapSizeCycling) &&
              optionalKey(v, "enableAutoDisplayProfiles", s.enableAutoDisplayProfiles) &&
              optionalKey(v, "windowBadgeAnchor", s.windowBadgeAnchor) &&
              optionalKey(v, "enableAutoAppRules", s.enableAutoAppRules) &&
              optionalKey(v, "enableMenuBarSeparator", s.enableMenuBarSeparator) &&
              optionalKey(v, "hideMenuBarItemsByDefault", s.hideMenuBarItemsByDefault) &&
              optionalKey(v, "excludedBundleIDs", s.excludedBundleIDs);
    if (ok) out = std::move(s);
    return ok;
}

bool read(const json& v, WorkspaceWindowRule& out) {
    if (!v.is_object()) return false;
    WorkspaceWindowRule r;
    // All eight keys are required; the rule is rejected if any one is missing, null or mistyped.
    bool ok = requiredKey(v, "id", r.id) && requiredKey(v, "bundleID", r.bundleID) &&
              requiredKey(v, "appName", r.appName) && requiredKey(v, "normalizedX", r.normalizedX) &&
              requiredKey(v, "normalizedY", r.normalizedY) &&
              requiredKey(v, "normalizedWidth", r.normalizedWidth) &&
              requiredKey(v, "normalizedHeight", r.normalizedHeight) && readDisplayIndex(v, r.displayIndex);
    if (ok) out = std::move(r);
    return ok;
}

// Reads into a local list so a bad element at any position leaves out untouched and fails the
// whole list.
template <typename T> bool read(const json& v, std::vector<T>& out) {
    if (!v.is_array()) return false;
    std::vector<T> list;
    list.reserve(v.size());
    for (const auto& item : v) {
        T element;
        if (!read(item, element)) return false;
        list.push_back(std::move(element));
    }
    out = std::move(list);
    return true;
}

bool read(const json& v, WorkspaceProfile& out) {
    if (!v.is_object()) return false;
    WorkspaceProfile p;
    // A missing id gets a freshly generated one, so decoding the same id-less text twice yields
    // two different ids.
    p.id = Uuid::generate();
    p.symbolName = kDefaultProfileSymbol;
    p.launchMissingApps = true;
    std::string signature;
    // Tracked separately because the plain string cannot tell an absent signature from a present
    // one; a null signature counts as absent and leaves the profile unbound.
    const bool hasSignature = field(v, "autoApplyDisplaySignature") != nullptr;
    bool ok = optionalKey(v, "id", p.id) && requiredKey(v, "name", p.name) &&
              optionalKey(v, "symbolName", p.symbolName) && optionalKey(v, "rules", p.rules) &&
              optionalKey(v, "launchMissingApps", p.launchMissingApps) &&
              optionalKey(v, "autoApplyDisplaySignature", signature);
    if (!ok) return false;
    if (hasSignature) p.autoApplyDisplaySignature = std::move(signature);
    out = std::move(p);
    return true;
}

bool read(const json& v, AppAutoPlacementRule& out) {
    if (!v.is_object()) return false;
    AppAutoPlacementRule r;
    bool ok = requiredKey(v, "id", r.id) && requiredKey(v, "bundleID", r.bundleID) &&
              requiredKey(v, "appName", r.appName) && requiredKey(v, "preset", r.preset) &&
              readDisplayIndex(v, r.displayIndex) && requiredKey(v, "isEnabled", r.isEnabled);
    if (ok) out = std::move(r);
    return ok;
}

// Missing top-level keys keep the snapshot's own defaults; a bad profile, rule or settings value
// anywhere fails the whole file.
bool read(const json& v, TilaStoreSnapshot& out) {
    if (!v.is_object()) return false;
    TilaStoreSnapshot s;
    bool ok = optionalKey(v, "profiles", s.profiles) && optionalKey(v, "autoRules", s.autoRules) &&
              optionalKey(v, "settings", s.settings);
    if (ok) out = std::move(s);
    return ok;
}

template <typename T> std::optional<T> decodeAs(std::string_view text) {
    try {
        // The third argument turns off parse exceptions: malformed text yields a discarded value,
        // checked next, while the try still catches exceptions thrown later.
        json value = json::parse(text, nullptr, false);
        if (value.is_discarded()) return std::nullopt;
        T out;
        if (!read(value, out)) return std::nullopt;
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// Every public encode/decode pair shares the Writer and the read overloads, so a record encoded
// alone has the same shape as inside the file.
std::optional<std::string> encode(const TilaStoreSnapshot& snapshot) {
    return encodeWith([&](Writer& w) { return w.snapshot(snapshot); });
}

std::optional<TilaStoreSnapshot> decodeSnapshot(std::string_view json) {
    return decodeAs<TilaStoreSnapshot>(json);
}

std::optional<std::string> encode(const TilaSettings& settings) {
    return encodeWith([&](Writer& w) { return w.settings(settings); });
}

std::optional<TilaSettings> decodeSettings(std::string_view json) {
    return decodeAs<TilaSettings>(json);
}

std::optional<std::string> encode(const WorkspaceProfile& profile) {
    return encodeWith([&](Writer& w) { return w.profile(profile); });
}

std::optional<WorkspaceProfile> decodeProfile(std::string_view json) {
    return decodeAs<WorkspaceProfile>(json);
}

std::optional<std::string> encode(const WorkspaceWindowRule& rule) {
    return encodeWith([&](Writer& w) { return w.windowRule(rule); });
}

std::optional<WorkspaceWindowRule> decodeWindowRule(std::string_view json) {
    return decodeAs<WorkspaceWindowRule>(json);
}

std::optional<std::string> encode(const AppAutoPlacementRule& rule) {
    return encodeWith([&](Writer& w) { return w.autoRule(rule); });
}

std::optional<AppAutoPlacementRule> decodeAutoRule(std::string_view json) {
    return decodeAs<AppAutoPlacementRule>(json);
}

} // namespace tilary::TilaStoreCoding
