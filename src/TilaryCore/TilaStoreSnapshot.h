#pragma once
// Everything the state file holds: workspace profiles, automatic placement rules and settings.

#include "TilaryCore/AppAutoPlacementRule.h"
#include "TilaryCore/TilaSettings.h"
#include "TilaryCore/WorkspaceProfile.h"

#include <vector>

namespace tilary {

struct TilaStoreSnapshot {
    std::vector<WorkspaceProfile> profiles;
    std::vector<AppAutoPlacementRule> autoRules;
    TilaSettings settings;

    // What a fresh (or unreadable) store starts with: two sample workspaces, two disabled rules
    // and default settings. Identifiers are drawn afresh on every call.
    static TilaStoreSnapshot defaultContent();

    friend bool operator==(const TilaStoreSnapshot&, const TilaStoreSnapshot&) = default;
};

} // namespace tilary
