/*
 * Builds the Workspaces tab's profile cards from the view model's profiles. Each profile's bound
 * display signature is compared with the one connected now, and that choice selects the badge, the
 * bind button's title and its symbol.
 */
#include "Tilary/Studio/WorkspaceProfileCard.h"

#include "Tilary/TilaViewModel.h"

namespace tilary {

std::vector<WorkspaceProfileCard> WorkspaceProfileCard::cards(const TilaViewModel& viewModel) {
    std::vector<WorkspaceProfileCard> out;
    const std::string& here = viewModel.currentDisplaySignature();
    for (const auto& profile : viewModel.profiles()) {
        WorkspaceProfileCard card;
        card.profile = profile;
        const auto& bound = profile.autoApplyDisplaySignature;
        // Requires a binding equal to the current signature, so an unbound profile is never
        // boundHere.
        card.boundHere = bound && *bound == here;
        if (bound)
            card.bindingBadge = card.boundHere ? viewModel.t("Auto on this setup", "Bu monitörlerde otomatik")
                                               : viewModel.t("Bound: " + *bound, "Bağlı: " + *bound);
        for (const auto& rule : profile.rules)
            card.appsLine += (card.appsLine.empty() ? "" : " · ") + rule.appName;
        card.bindButtonTitle = card.boundHere ? viewModel.t("Unbind Monitors", "Bağı Kaldır")
                                              : viewModel.t("Auto on These Monitors", "Bu Monitörlere Bağla");
        card.bindButtonSymbol = card.boundHere ? "display.trianglebadge.exclamationmark" : "display.2";
        out.push_back(std::move(card));
    }
    return out;
}

} // namespace tilary
