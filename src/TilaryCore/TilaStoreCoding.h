#pragma once
// The JSON form of the state file and of the records in it. Objects are written pretty-printed
// (two-space indent) with keys sorted at every level, identifiers as upper-case UUIDs and
// enumerations as their raw values. Reading is strict where the file format is: a value of the
// wrong type, an unknown enumeration value or a missing required key fails the whole decode;
// unknown keys are ignored, and a null optional key counts as missing. A display index may be any
// integral number: one beyond int's range is read as int's nearest bound. Ranges are not checked
// here (TilaStoreLimits does that).

#include "TilaryCore/AppAutoPlacementRule.h"
#include "TilaryCore/TilaSettings.h"
#include "TilaryCore/TilaStoreSnapshot.h"
#include "TilaryCore/WorkspaceProfile.h"
#include "TilaryCore/WorkspaceWindowRule.h"

#include <optional>
#include <string>
#include <string_view>

namespace tilary::TilaStoreCoding {

// The whole file, ending with a line break. Nothing when a number is not finite (JSON cannot
// hold it). Text that is not valid UTF-8 is written with replacement characters.
std::optional<std::string> encode(const TilaStoreSnapshot& snapshot);
// "profiles" and "autoRules" default to empty lists and "settings" to the defaults.
std::optional<TilaStoreSnapshot> decodeSnapshot(std::string_view json);

// Every key optional, each missing one taking its default; all are written.
std::optional<std::string> encode(const TilaSettings& settings);
std::optional<TilaSettings> decodeSettings(std::string_view json);

// "name" is required; a missing "id" gives a fresh one, "symbolName" "macwindow.on.rectangle",
// "rules" an empty list, "launchMissingApps" true and "autoApplyDisplaySignature" unbound. The
// signature is left out when unbound.
std::optional<std::string> encode(const WorkspaceProfile& profile);
std::optional<WorkspaceProfile> decodeProfile(std::string_view json);

// Every key required.
std::optional<std::string> encode(const WorkspaceWindowRule& rule);
std::optional<WorkspaceWindowRule> decodeWindowRule(std::string_view json);

// Every key required; "preset" must be one of the preset raw values.
std::optional<std::string> encode(const AppAutoPlacementRule& rule);
std::optional<AppAutoPlacementRule> decodeAutoRule(std::string_view json);

} // namespace tilary::TilaStoreCoding
