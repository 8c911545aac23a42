/*
 * Writes and reads the parked-windows file with nlohmann::json. encode builds a versioned object
 * with one entry per window. decode parses without exceptions and checks every field by type and
 * range through small helpers. Both give nothing rather than a partial result.
 */
#include "TilaryCore/ParkedWindowsFile.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace tilary::ParkedWindowsFile {

namespace {

using nlohmann::json;

bool finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

json rectJson(const Rect& r) {
    return json{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

std::optional<Rect> rectFrom(const json& j) {
    if (!j.is_object()) return std::nullopt;
    Rect r;
    for (auto [key, field] : {std::pair{"x", &r.x}, std::pair{"y", &r.y}, std::pair{"width", &r.width},
                              std::pair{"height", &r.height}}) {
        const auto it = j.find(key);
        // Integer values count as numbers too; any key missing or not numeric refuses the whole
        // frame.
        if (it == j.end() || !it->is_number()) return std::nullopt;
        *field = it->get<double>();
    }
    // Refuses a frame with any non-finite value, the same rule encode applies.
    if (!finite(r)) return std::nullopt;
    return r;
}

template <class T> std::optional<T> integer(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    // Unsigned values are checked only against the top: pid 3000000000 exceeds the int32 maximum
    // 2147483647 and fails.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
        return static_cast<T>(v);
    }
    const auto v = it->get<std::int64_t>();
    // Signed values are checked against both ends: for an unsigned T the minimum is 0, so a
    // displayID of -1 fails. Comparing in unsigned form keeps the upper check exact when T is 64
    // bits wide.
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
        return std::nullopt;
    return static_cast<T>(v);
}

std::optional<std::string> text(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace

std::optional<std::string> encode(const std::vector<ParkedWindowEntry>& entries) {
    json windows = json::array();
    for (const auto& e : entries) {
        const auto& r = e.record;
        // One non-finite frame fails the whole encode; no entry is dropped alone.
        if (!finite(r.originalFrameAX()) || !finite(r.stashedFrameAX())) return std::nullopt;
        windows.push_back(json{{"windowID", e.windowID},
                               {"pid", r.pid()},
                               {"bundleID", r.bundleID()},
                               {"appName", r.appName()},
                               {"title", r.title()},
                               {"edge", std::string(r.edge().rawValue())},
                               {"originalFrame", rectJson(r.originalFrameAX())},
                               {"parkedFrame", rectJson(r.stashedFrameAX())},
                               {"displayID", r.displayID()}});
    }
    const json root{{"version", formatVersion}, {"windows", std::move(windows)}};
    // Indents by two spaces and keeps non-ASCII text as UTF-8. Invalid UTF-8 in any string is
    // replaced rather than throwing.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<std::vector<ParkedWindowEntry>> decode(std::string_view input) {
    const json root = json::parse(input, nullptr, false);
    // Parsing with exceptions off yields a discarded value on a syntax error.
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    // A missing or non-integer version compares unequal and fails.
    if (integer<int>(root, "version") != formatVersion) return std::nullopt;
    const auto list = root.find("windows");
    if (list == root.end() || !list->is_array()) return std::nullopt;
    std::vector<ParkedWindowEntry> entries;
    for (const auto& w : *list) {
        if (!w.is_object()) return std::nullopt;
        const auto windowID = integer<std::uint64_t>(w, "windowID");
        const auto pid = integer<std::int32_t>(w, "pid");
        const auto displayID = integer<std::uint32_t>(w, "displayID");
        const auto bundleID = text(w, "bundleID");
        const auto appName = text(w, "appName");
        const auto title = text(w, "title");
        const auto edgeRaw = text(w, "edge");
        // Missing, non-text or unknown edges all leave edge empty.
        const auto edge = edgeRaw ? StashedWindowEdge::fromRaw(*edgeRaw) : std::nullopt;
        const auto original = w.contains("originalFrame") ? rectFrom(w["originalFrame"]) : std::nullopt;
        const auto parked = w.contains("parkedFrame") ? rectFrom(w["parkedFrame"]) : std::nullopt;
        // One bad entry fails the whole list.
        if (!windowID || !pid || !displayID || !bundleID || !appName || !title || !edge || !original ||
            !parked)
            return std::nullopt;
        entries.push_back({StashedWindowRecord(*pid, *bundleID, *appName, *title, *edge, *original, *parked,
                                               *displayID, false),
                           *windowID});
    }
    return entries;
}

} // namespace tilary::ParkedWindowsFile
