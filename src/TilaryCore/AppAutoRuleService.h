#pragma once
// Places an application's window at its rule's preset the first time the application becomes
// active, and applies every enabled rule at once on request. Rules and settings are read through
// the provider at each use; this service never stores them. Main thread only.

#include "Platform/Desktop.h"
#include "Platform/Lifetime.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/AppAutoPlacementRule.h"
#include "TilaryCore/TilaSettings.h"
#include "TilaryCore/WindowSnapPreset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tilary {

// What the owner answers each time the service asks for its rules.
struct AppAutoRuleInputs {
    // The global switch for placing on activation.
    bool enabled = false;
    std::vector<AppAutoPlacementRule> rules;
    // Only the padding and the gap are used.
    TilaSettings settings;
};

class AppAutoRuleService {
public:
    using RulesProvider = std::function<AppAutoRuleInputs()>;
    using RuleAppliedHandler = std::function<void(const std::string& appName, WindowSnapPreset preset)>;

    // An application that has just been activated is still bringing its window forward; placing it
    // at once races its own restore of the window's frame.
    static constexpr double placementDelay = 0.16;

    AppAutoRuleService(AccessibilityWindowService& windowService, const platform::Desktop& desktop,
                       RulesProvider rulesProvider);
    ~AppAutoRuleService();
    AppAutoRuleService(const AppAutoRuleService&) = delete;
    AppAutoRuleService& operator=(const AppAutoRuleService&) = delete;

    // Restarts observation of application activations.
    void start();
    void stop();
    bool isObserving() const { return observer_.has_value(); }

    // Every running application becomes eligible again.
    void resetAppliedCache() { appliedPIDs_.clear(); }
    // Applies every enabled rule to its running application now, whatever the global switch and
    // whether the process was placed before. Returns how many windows were moved.
    int applyAllEnabledRulesNow();

    // An application became active: when a rule matches and the process has not been placed since
    // the last reset, its window is placed placementDelay seconds later.
    void handleActivation(std::int32_t pid, const std::string& bundleID, const std::string& appName);

    // Processes placed (or tried) since the last reset; ended processes stay listed.
    const std::set<std::int32_t>& appliedPIDs() const { return appliedPIDs_; }

    // Called after a successful placement on activation only.
    RuleAppliedHandler onRuleApplied;

private:
    AppAutoRuleInputs readInputs() const;
    // Moves the process's focused window to the rule's target, with an undo entry. True on success.
    bool place(std::int32_t pid, const AppAutoPlacementRule& rule, const TilaSettings& settings);

    AccessibilityWindowService& windowService_;
    platform::WorkspacePort& workspace_;
    platform::MainLoop& loop_;
    RulesProvider rulesProvider_;
    std::optional<platform::WorkspaceObserverId> observer_;
    std::set<std::int32_t> appliedPIDs_;
    platform::Lifetime lifetime_; // last: dies first
};

} // namespace tilary
