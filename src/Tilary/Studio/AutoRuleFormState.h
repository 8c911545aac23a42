#pragma once
// The rule form of the "Auto-Tile & Rules" tab: the chosen application, preset and display, the
// applications the picker offers, and the add step. It lives as long as the tab's content.

#include "Platform/WorkspacePort.h"
#include "TilaryCore/WindowSnapPreset.h"

#include <string>
#include <string_view>
#include <vector>

namespace tilary {

class TilaViewModel;

// An application the rule form can name: its id and the name shown for it.
struct RuleCandidate {
    std::string bundleID;
    std::string name;
    friend bool operator==(const RuleCandidate&, const RuleCandidate&) = default;
};

// A display the rule form can choose: its index in the view model's displays and its name.
struct RuleDisplayChoice {
    int index = 0;
    std::string name;
    friend bool operator==(const RuleDisplayChoice&, const RuleDisplayChoice&) = default;
};

class AutoRuleFormState {
public:
    // Empty: nothing chosen.
    std::string selectedRunningBundleID;
    WindowSnapPreset selectedPreset = WindowSnapPreset::rightHalf;
    int selectedDisplayIndex = 0;

    // Regular applications with an id other than ours, one per id (the first in running order),
    // named by their name or else their id, sorted by name ignoring case (stable).
    static std::vector<RuleCandidate>
    candidateApplications(const std::vector<platform::RunningApplicationInfo>& running,
                          std::string_view ownBundleID);
    // The same for the applications running now.
    static std::vector<RuleCandidate> candidateApplications(const TilaViewModel& viewModel);

    // The display picker is offered with two displays or more.
    static bool showsDisplayPicker(const TilaViewModel& viewModel);
    static std::vector<RuleDisplayChoice> displayChoices(const TilaViewModel& viewModel);

    bool canAddRule() const { return !selectedRunningBundleID.empty(); }
    // Adds (or replaces) the rule for the chosen application when it still runs; false, and
    // nothing done, when none is chosen or it has quit. The form keeps its values.
    bool addRule(TilaViewModel& viewModel) const;
};

} // namespace tilary
