/*
 * Builds the one-line JSON lists that scripts receive for windows, displays, workspaces and rules,
 * and turns that same JSON back into terminal text. Each list function fills an nlohmann array
 * from the view model's types and passes it through dump. A window entry gets its number from
 * windowNumber and its display as a position in the displays span, which is also the "index" the
 * displays list prints. table parses the text again without exceptions and picks a layout by kind,
 * reading each field on its own terms so that a missing or mistyped field prints "?" or nothing
 * instead of failing.
 */
#include "Tilary/Cli/TilaScriptJson.h"

#include "Tilary/Cli/TilaCliNames.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace tilary::TilaScriptJson {

namespace {

using json = nlohmann::json;

// An indent of -1 writes everything on one line, and the replace handler puts U+FFFD in place of
// invalid UTF-8 in names or titles instead of letting dump throw.
std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

json rect(const Rect& r) {
    // JSON has no NaN or infinity, so such a coordinate is written as null, and number() later
    // prints it as "?".
    const auto n = [](double v) { return std::isfinite(v) ? json(v) : json(nullptr); };
    return json{{"x", n(r.x)}, {"y", n(r.y)}, {"width", n(r.width)}, {"height", n(r.height)}};
}

// Lowercase hex without leading zeros, for example 255 gives "0xff"; 24 bytes hold the at most 16
// hex digits of a 64-bit value.
std::string hexWindow(std::uint64_t number) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number, 16).ptr;
    return "0x" + std::string(buffer, end);
}

// Whole values below 1e15 print without decimals (800.0 gives "800"); others go through to_string
// with six decimals (12.5 gives "12.500000"); null or any non-number gives "?".
std::string number(const json& v) {
    if (!v.is_number()) return "?";
    const double d = v.get<double>();
    if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    return std::to_string(d);
}

// Prints "x,y widthxheight", so {"x":0,"y":25,"width":800,"height":600} gives "0,25 800x600"; a
// frame that is not an object gives "?".
std::string frameText(const json& f) {
    if (!f.is_object()) return "?";
    return number(f.value("x", json())) + "," + number(f.value("y", json())) + " " +
           number(f.value("width", json())) + "x" + number(f.value("height", json()));
}

// Gives an empty string when the key is missing or its value is not a string.
std::string text(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

// Reads the digits after the last dash, so "412-7731" gives 7731. No dash, nothing after it, a
// non-digit after it, trailing text, a value too large for 64 bits, or zero all give nothing.
std::optional<std::uint64_t> windowNumber(const ManagedWindowInfo& window) {
    const auto dash = window.id.rfind('-');
    if (dash == std::string::npos) return std::nullopt;
    std::uint64_t number = 0;
    const char* first = window.id.data() + dash + 1;
    const char* last = window.id.data() + window.id.size();
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last || number == 0) return std::nullopt;
    return number;
}

std::string windows(std::span<const ManagedWindowInfo> windows, std::span<const DisplayGeometry> displays) {
    json list = json::array();
    for (const auto& w : windows) {
        // Stays null when no display has this window's displayID; if several share that id, the
        // last index wins.
        json display = nullptr;
        for (std::size_t i = 0; i < displays.size(); ++i)
            if (displays[i].id == w.displayID) display = i;
        const auto number = windowNumber(w);
        // A window without a number is listed with null here, and snapWindow cannot address it.
        list.push_back(json{{"window", number ? json(*number) : json(nullptr)},
                            {"pid", w.pid},
                            {"applicationId", w.bundleID},
                            {"name", w.appName},
                            {"title", w.title},
                            {"frame", rect(w.frameAX)},
                            {"display", display},
                            {"displayId", w.displayID}});
    }
    return dump(list);
}

std::string displays(std::span<const DisplayGeometry> displays, const std::string& signature) {
    json list = json::array();
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const auto& d = displays[i];
        list.push_back(json{{"index", i},
                            {"id", d.id},
                            {"name", d.name},
                            {"frame", rect(d.fullFrameAX)},
                            {"visibleFrame", rect(d.visibleFrameAX)},
                            {"primary", d.isPrimary}});
    }
    return dump(json{{"signature", signature}, {"displays", list}});
}

std::string workspaces(std::span<const WorkspaceProfile> profiles) {
    json list = json::array();
    for (const auto& p : profiles) {
        json apps = json::array();
        // A workspace's applications are just the bundle ids of its rules, in rule order.
        for (const auto& r : p.rules)
            apps.push_back(r.bundleID);
        list.push_back(
            json{{"id", p.id.uuidString()},
                 {"name", p.name},
                 {"applications", apps},
                 {"displaySignature",
                  p.autoApplyDisplaySignature ? json(*p.autoApplyDisplaySignature) : json(nullptr)}});
    }
    return dump(list);
}

std::string rules(std::span<const AppAutoPlacementRule> rules) {
    json list = json::array();
    for (const auto& r : rules)
        list.push_back(json{{"id", r.id.uuidString()},
                            {"applicationId", r.bundleID},
                            {"name", r.appName},
                            {"preset", kebabCase(r.preset.rawValue())},
                            {"display", r.displayIndex},
                            {"enabled", r.isEnabled}});
    return dump(list);
}

std::string table(const std::string& kind, const std::string& jsonText) {
    // With exceptions off, text that is not JSON parses to a discarded value, which matches none
    // of the branches below and is echoed unchanged at the end.
    const auto value = json::parse(jsonText, nullptr, false);
    std::string out;
    if (kind == "windows" && value.is_array()) {
        for (const auto& w : value) {
            if (!w.is_object()) continue;
            const auto id = w.value("window", json());
            // Any id that is not an unsigned integer, including null, prints as "-".
            out += (id.is_number_unsigned() ? hexWindow(id.get<std::uint64_t>()) : std::string("-")) + "  " +
                   frameText(w.value("frame", json())) + "  display " + number(w.value("display", json())) +
                   "  " + text(w, "applicationId") + "  " + text(w, "title") + "\n";
        }
        return out;
    }
    if (kind == "displays" && value.is_object()) {
        out += "signature " + text(value, "signature") + "\n";
        // A missing "displays" key reads as an empty list, leaving only the signature line.
        for (const auto& d : value.value("displays", json::array())) {
            if (!d.is_object()) continue;
            out += number(d.value("index", json())) + "  " + text(d, "name") + "  " +
                   frameText(d.value("frame", json())) + "  visible " +
                   frameText(d.value("visibleFrame", json())) +
                   (d.value("primary", false) ? "  primary" : "") + "\n";
        }
        return out;
    }
    if (kind == "workspaces" && value.is_array()) {
        for (const auto& p : value) {
            if (!p.is_object()) continue;
            out += text(p, "id") + "  " + text(p, "name") + "  (" +
                   std::to_string(p.value("applications", json::array()).size()) + ")" + "\n";
        }
        return out;
    }
    if (kind == "rules" && value.is_array()) {
        for (const auto& r : value) {
            if (!r.is_object()) continue;
            out += text(r, "id") + "  " + text(r, "applicationId") + "  " + text(r, "preset") + "  display " +
                   number(r.value("display", json())) + (r.value("enabled", true) ? "" : "  (off)") + "\n";
        }
        return out;
    }
    // An unknown kind, or JSON of the wrong shape for its kind, comes back as it was given plus a
    // newline.
    return jsonText + "\n";
}

} // namespace tilary::TilaScriptJson
