#pragma once
// The JSON a script receives for the view model's lists (windows, displays, workspaces, rules),
// one line each, keys sorted. Windows carry their X window id ("window"), which is what the
// snap-a-window request takes, and the index of their display, which is what it takes as display.

#include "TilaryCore/AppAutoPlacementRule.h"
#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/ManagedWindowInfo.h"
#include "TilaryCore/WorkspaceProfile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tilary::TilaScriptJson {

// The window number of a listing id ("pid-number"); nothing when the id carries none.
std::optional<std::uint64_t> windowNumber(const ManagedWindowInfo& window);

std::string windows(std::span<const ManagedWindowInfo> windows, std::span<const DisplayGeometry> displays);
std::string displays(std::span<const DisplayGeometry> displays, const std::string& signature);
std::string workspaces(std::span<const WorkspaceProfile> profiles);
std::string rules(std::span<const AppAutoPlacementRule> rules);

// A list's JSON (as above) as a plain-text table for a terminal; the JSON itself when it does not
// parse as one of the lists. `kind` is "windows", "displays", "workspaces" or "rules".
std::string table(const std::string& kind, const std::string& json);

} // namespace tilary::TilaScriptJson
