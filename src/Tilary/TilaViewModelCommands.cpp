// The window commands of the view model: each does its work through a service, then reports with a
// toast and, for the important ones, a log line.

#include "KelKit/Localization/KelCodePoints.h"
#include "Tilary/Overlays/TilaOverlays.h"
#include "Tilary/TilaViewModel.h"
#include "TilaryCore/WindowLayoutCalculator.h"

#include <algorithm>
#include <string>

namespace tilary {

namespace {

// Messages shared by several commands below; each pair goes to t() as the English text followed by
// the Turkish one.
constexpr const char* kPermissionPromptEn = "Grant Accessibility permission in System Settings";
constexpr const char* kPermissionPromptTr = "Sistem Ayarları'ndan Erişilebilirlik izni verin";
constexpr const char* kPermissionRequiredEn = "Accessibility permission required";
constexpr const char* kPermissionRequiredTr = "Erişilebilirlik izni gerekiyor";
constexpr const char* kMoveFailedEn = "Window could not be moved or resized";
constexpr const char* kMoveFailedTr = "Pencere taşınamadı veya boyutlandırılamadı";

} // namespace

// ===== Shared steps =====

bool TilaViewModel::permissionGate() {
    // Re-queries permission on every call and publishes the result into accessibilityGranted_, so
    // the published state follows the latest query; the return value is that refreshed field.
    publish(accessibilityGranted_, permissions_.isAccessibilityGranted(false),
            TilaPublishedField::accessibilityGranted);
    return accessibilityGranted_;
}

// The bracket keeps the title-bar badge from chasing windows this application moves. Without a
// badge controller there is nothing to close or to pause.
void TilaViewModel::beginExternalTransition() {
    if (auto* badge = overlays_->titlebarBadgeIfCreated()) {
        badge->closePopover();
        badge->observer().beginExternalTransition();
    }
}

// Closes the bracket opened by beginExternalTransition, passing externalTransitionEndDelay to the
// observer. In snapWindowPID the closing happens inside finishPresetSnap, so the bracket can span
// restoredSnapDelay.
void TilaViewModel::endExternalTransition() {
    if (auto* badge = overlays_->titlebarBadgeIfCreated())
        badge->observer().endExternalTransition(externalTransitionEndDelay);
}

// Compares application ids, not pids. With no frontmost application the id is absent, which
// matches only when the own id is absent too.
bool TilaViewModel::isTilaryFrontmost() {
    const auto front = desktop_.workspace.frontmostApplication();
    const std::optional<std::string> frontID = front ? front->applicationId : std::nullopt;
    return frontID == desktop_.workspace.ownApplicationId();
}

// Picks the window to act on when this application itself is frontmost: the remembered
// lastExternalPID_, else the pid of the first entry in windows_, else nothing.
std::optional<TilaViewModel::ProcessId> TilaViewModel::fallbackTarget() const {
    if (lastExternalPID_) return lastExternalPID_;
    if (!windows_.empty()) return windows_.front().pid;
    return std::nullopt;
}

// Rebuilt from settings_ on each call, so every command uses the padding, gap, cycling flag and
// exclusions in force at that moment.
WindowServiceSettings TilaViewModel::serviceSettings() const {
    return WindowServiceSettings{settings_.outerPadding, settings_.innerGap, settings_.enableSnapSizeCycling,
                                 settings_.excludedBundleIDs};
}

// ===== Snapping =====

void TilaViewModel::snapFrontmost(WindowSnapPreset preset, std::optional<int> targetDisplayIndex) {
    // Without permission the prompt is requested, an error toast is shown, and nothing moves.
    if (!permissionGate()) {
        promptAccessibilityIfNeededOnce();
        showToast(t(kPermissionPromptEn, kPermissionPromptTr), true);
        return;
    }
    // When this application is frontmost, the fallback target is snapped through snapWindowPID,
    // which also focuses it. With no fallback target, the frontmost path below still runs.
    if (isTilaryFrontmost()) {
        if (auto target = fallbackTarget()) {
            snapWindowPID(*target, preset, targetDisplayIndex);
            return;
        }
    }
    beginExternalTransition();
    // Cycling is allowed here, so the service may return a preset other than the one requested.
    // The log records both, and the toast and observers use the returned one.
    const auto result =
        windowService_.snapFrontmostWindow(preset, serviceSettings(), true, targetDisplayIndex);
    endExternalTransition();
    if (result) {
        logger_.info("Snapped frontmost -> " + std::string(result->rawValue()) +
                         " (requested=" + std::string(preset.rawValue()) + ")",
                     "window");
        showToast(result->title(language_), false);
        // Observers get the pid of whatever is frontmost after the snap, paired with the resolved
        // preset.
        if (const auto front = desktop_.workspace.frontmostApplication())
            snapObservers_.notify({front->pid, *result});
    } else {
        showToast(
            t("Active window does not allow resizing", "Aktif pencere yeniden boyutlandırmaya izin vermiyor"),
            true);
    }
}

// Focuses pid first, then snaps either at once or after restoredSnapDelay. The transition bracket
// opened here is closed by finishPresetSnap in both cases.
void TilaViewModel::snapWindowPID(ProcessId pid, WindowSnapPreset preset,
                                  std::optional<int> targetDisplayIndex) {
    if (!permissionGate()) {
        showToast(t(kPermissionRequiredEn, kPermissionRequiredTr), true);
        return;
    }
    beginExternalTransition();
    const bool restored = windowService_.focusApplication(pid);
    // focusApplication returns true only when it unhid or de-miniaturised something. An already
    // visible window is therefore snapped immediately, and the suffix just closes the log's
    // parenthesis.
    if (!restored) {
        finishPresetSnap(pid, preset, targetDisplayIndex, ")");
        return;
    }
    // An unhidden or de-miniaturised window is still settling; moving it now would be undone.
    desktop_.loop.after(restoredSnapDelay, lifetime_.guard([this, pid, preset, targetDisplayIndex] {
        finishPresetSnap(pid, preset, targetDisplayIndex, ", restored=true)");
    }));
}

// Cycling is off here, so the preset logged, toasted and sent to observers is exactly the one
// requested. The suffix completes the log text: pid 42, display 1 and a restored window give
// "Snapped pid=42 -> <preset> (display=1, restored=true)".
void TilaViewModel::finishPresetSnap(ProcessId pid, WindowSnapPreset preset,
                                     std::optional<int> targetDisplayIndex, const char* suffix) {
    const bool ok =
        windowService_.snapApplicationWindow(pid, preset, serviceSettings(), targetDisplayIndex, false);
    endExternalTransition();
    const std::string raw(preset.rawValue());
    if (!ok) {
        logger_.warn("Failed to snap pid=" + std::to_string(pid) + " -> " + raw, "window");
        showToast(t(kMoveFailedEn, kMoveFailedTr), true);
        return;
    }
    // Without an index the service chooses the display containing the window, which the log shows
    // as auto.
    const std::string display = targetDisplayIndex ? std::to_string(*targetDisplayIndex) : "auto";
    logger_.info("Snapped pid=" + std::to_string(pid) + " -> " + raw + " (display=" + display + suffix,
                 "window");
    showToast(preset.title(language_), false);
    reloadState();
    snapObservers_.notify({pid, preset});
}

// Moves pid's focused window to an explicit AX frame and uses label as the toast. Unlike the
// preset overload, it ignores whether focusing restored the window, waits for nothing, logs
// nothing and notifies no snap observers.
void TilaViewModel::snapWindowPID(ProcessId pid, const Rect& customFrameAX, const std::string& label) {
    if (!permissionGate()) {
        showToast(t(kPermissionRequiredEn, kPermissionRequiredTr), true);
        return;
    }
    beginExternalTransition();
    (void)windowService_.focusApplication(pid);
    const bool ok = windowService_.snapApplicationWindow(pid, customFrameAX);
    endExternalTransition();
    if (!ok) {
        showToast(t(kMoveFailedEn, kMoveFailedTr), true);
        return;
    }
    showToast(label, false);
    reloadState();
}

// Always leaves the choice of display to the service.
void TilaViewModel::snapWindow(const ManagedWindowInfo& window, WindowSnapPreset preset) {
    snapWindowPID(window.pid, preset, std::nullopt);
}

// ===== Tiling, swapping, parking, undo =====

void TilaViewModel::smartTileDesktop(SmartTileLayout layout) {
    // No permission gate runs here. Without permission the service yields 0, which shows the same
    // toast as having no visible windows.
    beginExternalTransition();
    const int count = windowService_.smartTileVisibleWindows(layout, serviceSettings(), smartTileMaxWindows);
    endExternalTransition();
    // State is reloaded even when nothing moved.
    reloadState();
    if (count < 1) {
        showToast(t("Check Accessibility permission or visible windows",
                    "Erişilebilirlik iznini veya açık pencereleri kontrol edin"),
                  true);
        return;
    }
    const std::string n = std::to_string(count);
    // Both localized layout titles are built up front, and t() chooses between the two finished
    // strings.
    showToast(t(layout.title(kel::KelLanguage::en) + ": arranged " + n + " windows",
                layout.title(kel::KelLanguage::tr) + ": " + n + " pencere dizildi"),
              false);
}

void TilaViewModel::swapTopTwoWindows() {
    if (!permissionGate()) {
        promptAccessibilityIfNeededOnce();
        showToast(t(kPermissionPromptEn, kPermissionPromptTr), true);
        return;
    }
    beginExternalTransition();
    const auto names = windowService_.swapTopTwoWindows(settings_.excludedBundleIDs);
    endExternalTransition();
    // A missing result covers both fewer than two eligible windows and a failed swap, and both
    // show this toast.
    if (!names) {
        showToast(t("Need at least 2 visible windows to swap", "Takas için en az 2 açık pencere gerekli"),
                  true);
        return;
    }
    const auto& [a, b] = *names;
    logger_.info("Swapped windows: " + a + " <-> " + b, "window");
    showToast(t("Swapped " + a + " ↔ " + b, "Takas: " + a + " ↔ " + b), false);
    reloadState();
}

void TilaViewModel::swapWindowWithFrontmost(ProcessId other) {
    // The remembered external pid is preferred over the actual frontmost application, which may be
    // this application itself.
    std::optional<ProcessId> front = lastExternalPID_;
    if (!front) {
        if (auto app = desktop_.workspace.frontmostApplication()) front = app->pid;
    }
    // With no partner, or a partner equal to other, this falls back to swapping the top two
    // visible windows, and that path runs its own permission gate.
    if (!front || *front == other) {
        swapTopTwoWindows();
        return;
    }
    beginExternalTransition();
    const bool ok = windowService_.swapWindows(*front, other);
    endExternalTransition();
    if (!ok) {
        showToast(t("Could not swap selected windows", "Seçili pencereler takas edilemedi"), true);
        return;
    }
    logger_.info("Swapped pid=" + std::to_string(*front) + " <-> pid=" + std::to_string(other), "window");
    showToast(t("Windows swapped", "Pencereler takas edildi"), false);
    reloadState();
}

void TilaViewModel::toggleStashFrontmost(std::optional<StashedWindowEdge> edge) {
    if (!permissionGate()) {
        promptAccessibilityIfNeededOnce();
        showToast(t(kPermissionPromptEn, kPermissionPromptTr), true);
        return;
    }
    const auto front = desktop_.workspace.frontmostApplication();
    const std::optional<std::string> frontID = front ? front->applicationId : std::nullopt;
    // If another application is frontmost, its pid is toggled. If there is no frontmost
    // application and the own id is known, nothing happens. When this application is frontmost,
    // fallbackTarget decides.
    if (frontID != desktop_.workspace.ownApplicationId()) {
        if (front) toggleStashPID(front->pid, edge);
        return;
    }
    if (auto target = fallbackTarget()) toggleStashPID(*target, edge);
}

void TilaViewModel::toggleStashPID(ProcessId pid, std::optional<StashedWindowEdge> edge) {
    beginExternalTransition();
    // Unlike unstashWindow, this asks for edgeStash() rather than edgeStashIfCreated(). A null
    // stash and a refused toggle show the same error toast.
    auto* stash = overlays_->edgeStash();
    const auto outcome = stash ? stash->toggleStash(pid, edge) : std::nullopt;
    endExternalTransition();
    if (!outcome) {
        showToast(t("Could not park active window", "Aktif pencere park edilemedi"), true);
        return;
    }
    const auto& [action, name] = *outcome;
    logger_.info("Edge stash " + action + ": " + name + " (pid=" + std::to_string(pid) + ")", "stash");
    // Only the action word "stashed" selects the parked message; any other word is reported as a
    // restore.
    if (action == "stashed")
        showToast(t("Parked " + name + " to screen edge", name + " kenara park edildi"), false);
    else
        showToast(t("Restored " + name, name + " geri açıldı"), false);
    reloadState();
}

void TilaViewModel::unstashWindow(const std::string& recordID) {
    // Never created: nothing is parked.
    if (auto* stash = overlays_->edgeStashIfCreated()) stash->unstash(recordID);
    reloadState();
}

void TilaViewModel::restoreAllStashedWindows() {
    if (auto* stash = overlays_->edgeStashIfCreated()) stash->restoreAllStashedWindows();
    // The log line and success toast appear even when no stash exists and nothing was restored.
    logger_.info("Restored all parked windows", "stash");
    showToast(t("Restored all parked windows", "Park edilen tüm pencereler geri açıldı"), false);
    reloadState();
}

void TilaViewModel::undoLastSnap() {
    beginExternalTransition();
    const int count = windowService_.undoLastSnap();
    endExternalTransition();
    // count is the number of windows put back. 0 also covers an empty undo history or missing
    // permission.
    if (count < 1) {
        showToast(t("Nothing to undo", "Geri alınacak işlem yok"), true);
        return;
    }
    const std::string n = std::to_string(count);
    showToast(t("Restored " + n + " window(s)", n + " pencere önceki konumuna alındı"), false);
    reloadState();
}

// A second press while open closes; an open layout popover closes first.
void TilaViewModel::toggleRadialWheel() {
    if (auto* badge = overlays_->titlebarBadgeIfCreated()) {
        badge->closePopover();
        badge->hideBadgeImmediately();
    }
    auto& wheel = overlays_->radialWheel();
    if (wheel.isVisible())
        wheel.hide();
    else
        wheel.show();
}

void TilaViewModel::toggleWindowSwitcher() {
    // Same order as toggleRadialWheel: any open badge popover closes and the badge hides before
    // the switcher's visibility flips.
    if (auto* badge = overlays_->titlebarBadgeIfCreated()) {
        badge->closePopover();
        badge->hideBadgeImmediately();
    }
    auto& switcher = overlays_->windowSwitcher();
    if (switcher.isVisible())
        switcher.hide();
    else
        switcher.show();
}

// ===== Workspaces =====

void TilaViewModel::applyProfile(const WorkspaceProfile& profile) {
    // Deferred to the loop, so the profile is applied after this call returns. The profile is
    // copied into both closures, and the completion receives the number of windows placed.
    desktop_.loop.post(lifetime_.guard([this, profile] {
        orchestrator_.applyProfile(
            profile, windowService_, desktop_, lifetime_.guard([this, profile](int count) {
                const std::string& name = profile.name;
                reloadState();
                // Observers are told before the toast, even when the count is 0.
                workspaceAppliedObservers_.notify(profile, count);
                if (count < 1) {
                    showToast(t("Check Accessibility permission or running apps",
                                "Erişilebilirlik iznini veya açık uygulamaları "
                                "kontrol edin"),
                              true);
                    return;
                }
                const std::string n = std::to_string(count);
                showToast(t("Applied '" + name + "' to " + n + " window(s)",
                            "'" + name + "' " + n + " pencereye uygulandı"),
                          false);
            }));
    }));
}

void TilaViewModel::captureCurrentWorkspace(const std::string& name) {
    // Names are trimmed, and an empty or all-space name is ignored without a toast.
    const std::string clean(kel::codepoints::trimmed(name));
    if (clean.empty()) return;
    // The first reload refreshes windows_ and displays_ so the snapshot reflects the desktop now;
    // the second makes the new profile visible. The count in the toast is the number of rules
    // captured.
    reloadState();
    const auto profile =
        orchestrator_.captureSnapshotProfile(clean, std::string(capturedProfileSymbol), windows_, displays_);
    reloadState();
    const std::string n = std::to_string(profile.rules.size());
    showToast(t("Saved workspace '" + clean + "' (" + n + " apps)",
                "'" + clean + "' çalışma alanı kaydedildi (" + n + " uygulama)"),
              false);
}

void TilaViewModel::deleteProfile(const Uuid& id) {
    orchestrator_.deleteProfile(id);
    reloadState();
}

void TilaViewModel::toggleBindWorkspaceToCurrentDisplays(const WorkspaceProfile& profile) {
    const auto displays = windowService_.connectedDisplays();
    const std::string signature = WindowLayoutCalculator::displayTopologySignature(displays);
    // `profile` may live in the state that reloadState() replaces: keep what is read afterwards.
    const std::string name = profile.name;
    // A profile already bound to the current monitor layout is unbound. Any other profile, whether
    // unbound or bound to a different layout, is bound to this signature.
    if (profile.autoApplyDisplaySignature == signature) {
        orchestrator_.bindProfile(profile.id, std::nullopt);
        reloadState();
        logger_.info("Unbound workspace '" + name + "' from display signature " + signature, "workspace");
        showToast(t("Removed monitor auto-apply for '" + name + "'",
                    "'" + name + "' monitör otomatiğinden kaldırıldı"),
                  false);
        return;
    }
    orchestrator_.bindProfile(profile.id, signature);
    reloadState();
    logger_.info("Bound workspace '" + name + "' to display signature " + signature, "workspace");
    showToast(t("'" + name + "' will auto-apply on this monitor setup",
                "'" + name + "' bu monitör diziliminde otomatik uygulanacak"),
              false);
}

// ===== Automatic rules and exclusions =====

void TilaViewModel::addOrUpdateAutoRule(const std::string& bundleID, const std::string& applicationName,
                                        WindowSnapPreset preset, int displayIndex) {
    // The bundle id is trimmed and an empty one is ignored. An empty application name falls back
    // to the trimmed id.
    const std::string id(kel::codepoints::trimmed(bundleID));
    if (id.empty()) return;
    const std::string name = applicationName.empty() ? id : applicationName;
    AppAutoPlacementRule rule;
    // A fresh id is generated on every call, and the rule is always saved enabled.
    rule.id = Uuid::generate();
    rule.bundleID = id;
    rule.appName = name;
    rule.preset = preset;
    rule.displayIndex = displayIndex;
    rule.isEnabled = true;
    orchestrator_.upsertAutoRule(rule);
    reloadState();
    showToast(t("Auto-Rule saved: " + name + " → " + preset.title(kel::KelLanguage::en),
                "Otomatik kural kaydedildi: " + name + " → " + preset.title(kel::KelLanguage::tr)),
              false);
}

void TilaViewModel::toggleAutoRule(const AppAutoPlacementRule& rule) {
    // rule is const, so a copy with the flag flipped is upserted.
    AppAutoPlacementRule copy = rule;
    copy.isEnabled = !copy.isEnabled;
    orchestrator_.upsertAutoRule(copy);
    reloadState();
}

void TilaViewModel::deleteAutoRule(const Uuid& id) {
    orchestrator_.deleteAutoRule(id);
    reloadState();
}

void TilaViewModel::applyAllAutoRulesNow() {
    // Without an auto-rule service the count is 0, and the toast still reports it.
    const int count = autoRuleService_ ? autoRuleService_->applyAllEnabledRulesNow() : 0;
    reloadState();
    const std::string n = std::to_string(count);
    showToast(t("Applied auto-rules to " + n + " running app(s)",
                "Otomatik kurallar " + n + " açık uygulamaya uygulandı"),
              false);
}

void TilaViewModel::excludeAppFromTila(const std::string& bundleID, const std::string& applicationName) {
    if (bundleID.empty()) return;
    // The id is added only when absent, so repeated calls keep one entry. Capturing bundleID by
    // reference holds because updateSettings calls the mutation before returning.
    updateSettings([&bundleID](TilaSettings& s) {
        if (std::find(s.excludedBundleIDs.begin(), s.excludedBundleIDs.end(), bundleID) ==
            s.excludedBundleIDs.end())
            s.excludedBundleIDs.push_back(bundleID);
    });
    // The toast is shown even when the id was already excluded.
    showToast(t("Hidden Tilary badge on " + applicationName, applicationName + " uygulamasında yerleşim ikonu gizlendi"),
              false);
}

void TilaViewModel::removeExcludedBundleID(const std::string& bundleID) {
    // Removes every occurrence. An absent id changes nothing but still runs the full
    // updateSettings pass.
    updateSettings([&bundleID](TilaSettings& s) { std::erase(s.excludedBundleIDs, bundleID); });
}

// ===== Settings =====

void TilaViewModel::updateSettings(const SettingsMutation& mutation) {
    // Mutates a copy, saves it through the orchestrator, then publishes it into settings_. A null
    // mutation still saves and reapplies the current settings.
    TilaSettings copy = settings_;
    if (mutation) mutation(copy);
    orchestrator_.updateSettings(copy);
    publish(settings_, copy, TilaPublishedField::settings);

    // Every step runs on every call, whatever changed: install and start are harmless when
    // already done.
    if (copy.enableMenuBarSeparator)
        menuBarOrganizer_.install(isMenuBarCollapsed_);
    else
        menuBarOrganizer_.uninstall();
    // Drag monitoring runs while either drag-to-snap or the top snap zones bar is enabled.
    if (dragSnapMonitor_) {
        if (copy.enableDragToSnap || copy.enableTopSnapZonesBar)
            dragSnapMonitor_->start();
        else {
            dragSnapMonitor_->stop();
            // A dock open mid-drag would get no release any more.
            if (auto* dock = overlays_->topSnapZonesIfCreated()) dock->hide();
        }
    }
    // Only overlays that already exist are restarted or stopped; ones not yet created are left
    // alone.
    if (auto* badge = overlays_->titlebarBadgeIfCreated()) {
        if (copy.enableWindowTitlebarBadge)
            badge->restart();
        else
            badge->stop();
    }
    if (auto* menu = overlays_->dockContextMenuIfCreated()) {
        if (copy.enableDockRightClickMenu) {
            menu->interceptor().start();
        } else {
            menu->interceptor().stop();
            menu->dismiss();
        }
    }
}

void TilaViewModel::toggleMenuBarCollapsed() {
    // Installs with false as the collapsed flag, the same parameter updateSettings fills from
    // isMenuBarCollapsed_. It then flips whatever collapsed state the organizer reports.
    if (!menuBarOrganizer_.isInstalled()) menuBarOrganizer_.install(false);
    menuBarOrganizer_.setCollapsed(!menuBarOrganizer_.isCollapsed());
}

void TilaViewModel::toggleSecondaryGlassBar() {
    // Reloads first so the profiles_ handed to the bar are current.
    reloadState();
    overlays_->quickGlassBar().toggle(language_, profiles_);
}

void TilaViewModel::hideSecondaryGlassBar() {
    // A bar never created has nothing to hide.
    if (auto* bar = overlays_->quickGlassBarIfCreated()) bar->hide();
}

} // namespace tilary
