#pragma once
// One profile card of the "Workspaces" tab, as shown.

#include "TilaryCore/WorkspaceProfile.h"

#include <optional>
#include <string>
#include <vector>

namespace tilary {

class TilaViewModel;

struct WorkspaceProfileCard {
    // The profile the card's buttons act on.
    WorkspaceProfile profile;
    // Bound to the monitor setup connected now.
    bool boundHere = false;
    // "Auto on this setup" when bound here, "Bound: <signature>" when bound elsewhere; empty
    // when unbound.
    std::optional<std::string> bindingBadge;
    // The applications of the profile's rules, joined with " · ".
    std::string appsLine;
    // "Unbind Monitors" when bound here, else "Auto on These Monitors".
    std::string bindButtonTitle;
    std::string bindButtonSymbol;

    friend bool operator==(const WorkspaceProfileCard&, const WorkspaceProfileCard&) = default;

    // One card per profile, in order, in the view model's language.
    static std::vector<WorkspaceProfileCard> cards(const TilaViewModel& viewModel);
};

} // namespace tilary
