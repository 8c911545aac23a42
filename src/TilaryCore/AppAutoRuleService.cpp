/*
 * Places an application's focused window at its rule's preset, either when the application becomes
 * active or, on request, for every enabled rule at once. start registers one workspace observer,
 * which keeps only activations with a non-empty application identifier and hands them to
 * handleActivation. handleActivation reads the provider afresh, records the process in
 * appliedPIDs_ and defers the move by placementDelay through the main loop. Both paths share
 * place, which picks the display, computes the target frame and pushes an undo entry before
 * moving. The lifetime guard keeps deferred callbacks from running once the service is gone.
 */
#include "TilaryCore/AppAutoRuleService.h"

#include "TilaryCore/WindowLayoutCalculator.h"

#include <algorithm>

namespace tilary {

namespace calc = WindowLayoutCalculator;

AppAutoRuleService::AppAutoRuleService(AccessibilityWindowService& windowService,
                                       const platform::Desktop& desktop, RulesProvider rulesProvider)
    : windowService_(windowService), workspace_(desktop.workspace), loop_(desktop.loop),
      rulesProvider_(std::move(rulesProvider)) {}

AppAutoRuleService::~AppAutoRuleService() {
    stop();
}

void AppAutoRuleService::start() {
    // Without this stop, a second start would register a second observer; stopping first leaves
    // exactly one.
    stop();
    observer_ = workspace_.addObserver(platform::WorkspaceEvent::didActivateApplication,
                                       lifetime_.guard([this](const platform::WorkspaceNotification& note) {
                                           if (!note.application) return;
                                           const auto& app = *note.application;
                                           if (!app.applicationId || app.applicationId->empty()) return;
                                           const auto& bundleID = *app.applicationId;
                                           // A missing or empty display name falls back to the
                                           // identifier, so onRuleApplied always receives a
                                           // non-empty name.
                                           auto appName = app.localizedName && !app.localizedName->empty()
                                                              ? *app.localizedName
                                                              : bundleID;
                                           handleActivation(app.pid, bundleID, appName);
                                       }));
}

void AppAutoRuleService::stop() {
    if (observer_) workspace_.removeObserver(*observer_);
    observer_.reset();
}

AppAutoRuleInputs AppAutoRuleService::readInputs() const {
    return rulesProvider_ ? rulesProvider_() : AppAutoRuleInputs{};
}

void AppAutoRuleService::handleActivation(std::int32_t pid, const std::string& bundleID,
                                          const std::string& appName) {
    // A process that was placed, or only tried, is skipped until resetAppliedCache; any process
    // with a different pid is handled again.
    if (appliedPIDs_.contains(pid)) return;
    auto inputs = readInputs();
    if (!inputs.enabled) return;
    // The first enabled rule with this identifier wins; later rules for the same application are
    // never consulted.
    auto rule = std::find_if(inputs.rules.begin(), inputs.rules.end(), [&](const AppAutoPlacementRule& r) {
        return r.isEnabled && r.bundleID == bundleID;
    });
    if (rule == inputs.rules.end()) return;
    // Marked before the move so that a window that refuses to move is not retried on every
    // activation.
    appliedPIDs_.insert(pid);

    // The rule and settings are captured by value, so a provider change during the delay does not
    // affect this placement. If the window is gone by then, place fails and onRuleApplied is not
    // called.
    loop_.after(placementDelay,
                lifetime_.guard([this, pid, rule = *rule, settings = inputs.settings, appName] {
                    if (!place(pid, rule, settings)) return;
                    if (onRuleApplied) onRuleApplied(appName, rule.preset);
                }));
}

bool AppAutoRuleService::place(std::int32_t pid, const AppAutoPlacementRule& rule,
                               const TilaSettings& settings) {
    auto frame = windowService_.focusedWindowFrameAX(pid);
    if (!frame) return false;
    auto displays = windowService_.connectedDisplays();
    std::optional<DisplayGeometry> display;
    // A valid index picks that display. For example, index 2 with two displays falls back to the
    // display containing the window's current frame. If no display contains it, the placement
    // ends.
    if (rule.displayIndex >= 0 && static_cast<std::size_t>(rule.displayIndex) < displays.size())
        display = displays[static_cast<std::size_t>(rule.displayIndex)];
    else
        display = calc::displayContaining(*frame, displays);
    if (!display) return false;
    auto target =
        calc::targetFrame(rule.preset, *display, displays, *frame, settings.outerPadding, settings.innerGap);
    // The undo entry is pushed before the move, and it stays even if the move then fails.
    windowService_.pushUndoBatch({{pid, *frame}});
    return windowService_.setApplicationWindowFrame(pid, target);
}

int AppAutoRuleService::applyAllEnabledRulesNow() {
    auto inputs = readInputs();
    int moved = 0;
    for (const auto& rule : inputs.rules) {
        if (!rule.isEnabled || rule.bundleID.empty()) continue;
        // The process list is read again for each rule, and only the first live process with the
        // identifier is placed.
        auto running = workspace_.runningApplications();
        auto app =
            std::find_if(running.begin(), running.end(), [&](const platform::RunningApplicationInfo& a) {
                return !a.isTerminated && a.applicationId == rule.bundleID;
            });
        if (app == running.end()) continue;
        if (!place(app->pid, rule, inputs.settings)) continue;
        // Unlike handleActivation, this path records only successful placements, so a failed
        // process stays eligible on its next activation.
        appliedPIDs_.insert(app->pid);
        ++moved;
    }
    return moved;
}

} // namespace tilary
