#pragma once
// A named arrangement of application windows, optionally bound to a monitor setup.

#include "TilaryCore/Uuid.h"
#include "TilaryCore/WorkspaceWindowRule.h"

#include <optional>
#include <string>
#include <vector>

namespace tilary {

struct WorkspaceProfile {
    Uuid id = Uuid::generate();
    std::string name;
    std::string symbolName;
    // One entry per application.
    std::vector<WorkspaceWindowRule> rules;
    // Matches what a stored profile without the key reads as.
    bool launchMissingApps = true;
    // The display topology signature this profile applies itself to; absent when unbound.
    std::optional<std::string> autoApplyDisplaySignature;

    friend bool operator==(const WorkspaceProfile&, const WorkspaceProfile&) = default;
};

} // namespace tilary
