#pragma once
// The settings record field by field, as scripts read and change it: names as stored
// ("innerGap") or in kebab case ("inner-gap"), values as JSON text (12, true, "topCenter", ["a"])
// or as the bare words a shell passes (top-center, a comma-separated list of application ids).
// A value of the wrong type or outside the store's range is refused, never clamped silently.

#include "Tilary/Cli/TilaScriptError.h"
#include "TilaryCore/TilaSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tilary::TilaSettingsFields {

// Every field's stored name, sorted.
std::vector<std::string> names();
// The stored name for `key` in either spelling; nothing for an unknown key.
std::optional<std::string> canonicalName(std::string_view key);
// The whole record as a JSON object (sorted keys, one line).
std::string toJson(const TilaSettings& settings);
// One field's value as JSON text; nothing for an unknown key.
std::optional<std::string> valueJson(const TilaSettings& settings, std::string_view key);
// `current` with one field set from `valueText`, or why that cannot be.
std::variant<TilaSettings, TilaScriptFailure> withValue(const TilaSettings& current, std::string_view key,
                                                        std::string_view valueText, const TilaTranslate& t);

} // namespace tilary::TilaSettingsFields
