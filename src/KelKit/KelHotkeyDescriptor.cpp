/*
 * Turns a shortcut into a two-key JSON object and back. Reading never throws, ignores any other
 * keys, and accepts only an object whose two keys both hold integers from 0 to 4294967295.
 */
#include "KelKit/KelHotkeyDescriptor.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace kel {
namespace {

std::optional<std::uint32_t> readUInt32(const nlohmann::json& doc, const char* key) {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_number_integer()) return std::nullopt;
    // nlohmann stores non-negative integer literals as unsigned and negative ones as signed, so
    // both branches are needed: 4294967296 fails the first and -1 the second, while 2304.0 is a
    // float and was already refused above.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        return static_cast<std::uint32_t>(v);
    }
    const auto v = it->get<std::int64_t>();
    if (v < 0 || v > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

} // namespace

std::string KelHotkeyDescriptor::toJson() const {
    return nlohmann::json{{"keyCode", keyCode}, {"carbonModifiers", carbonModifiers}}.dump();
}

std::optional<KelHotkeyDescriptor> KelHotkeyDescriptor::fromJson(std::string_view json) {
    // With exceptions off, malformed text parses to a discarded value, which is not an object.
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    const auto keyCode = readUInt32(doc, "keyCode");
    const auto modifiers = readUInt32(doc, "carbonModifiers");
    if (!keyCode || !modifiers) return std::nullopt;
    return KelHotkeyDescriptor{*keyCode, *modifiers};
}

} // namespace kel
