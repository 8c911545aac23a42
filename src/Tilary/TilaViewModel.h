#pragma once
// The application's one view model. It owns every service, installs the closures through which they
// report back, registers the global shortcuts, watches the accessibility permission and the last
// other application in front, and carries the window commands. It is plain C++ on the desktop
// ports: the user interface reads its published fields through the getters and refreshes when a
// change observer is told that one of them changed. Main loop only.
//
// The overlay controllers hang off one aggregate (overlays()), created on first use; a command
// whose controller was never created treats it as absent.

#include "KelKit/KelAppLogger.h"
#include "KelKit/KelAppVersion.h"
#include "KelKit/KelBundle.h"
#include "KelKit/KelGlobalHotkeyManager.h"
#include "KelKit/KelHotkeyDescriptor.h"
#include "KelKit/KelLanguage.h"
#include "KelKit/KelLaunchAtLogin.h"
#include "KelKit/KelPermissionCenter.h"
#include "KelKit/KelPermissionPromptLedger.h"
#include "KelKit/KelUserDefaults.h"
#include "KelKit/Localization/KelLanguagePreference.h"
#include "KelKit/Localization/KelLocalizationStore.h"
#include "Platform/CallbackList.h"
#include "Platform/Desktop.h"
#include "Platform/KeyCodes.h"
#include "Platform/Lifetime.h"
#include "Platform/Subscription.h"
#include "Tilary/TilaTab.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/AppAutoPlacementRule.h"
#include "TilaryCore/AppAutoRuleService.h"
#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/DisplayTopologyService.h"
#include "TilaryCore/DragSnapMonitor.h"
#include "TilaryCore/ManagedWindowInfo.h"
#include "TilaryCore/MenuBarOrganizerService.h"
#include "TilaryCore/SmartTileLayout.h"
#include "TilaryCore/StashedWindowEdge.h"
#include "TilaryCore/StashedWindowRecord.h"
#include "TilaryCore/TilaSettings.h"
#include "TilaryCore/Uuid.h"
#include "TilaryCore/WindowSnapPreset.h"
#include "TilaryCore/WorkspaceOrchestrator.h"
#include "TilaryCore/WorkspaceProfile.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tilary {

class TilaOverlays;
enum class TilaOverlayKind;

// The published fields, as named to change observers.
enum class TilaPublishedField {
    selectedTab,
    displays,
    windows,
    stashedWindows,
    currentDisplaySignature,
    profiles,
    autoRules,
    settings,
    accessibilityGranted,
    isMenuBarCollapsed,
    launchAtLogin,
    language,
    toast, // toastMessage and toastIsError
};

// Where the view model keeps its files and which outside pieces it uses; the defaults are the
// application's own. Tests point everything at temporary folders.
struct TilaViewModelOptions {
    // Folder of the state file; empty: "Tilary" under $XDG_DATA_HOME.
    std::optional<std::filesystem::path> storeDirectory;
    // Folder of the log files; empty: the logger's default folder.
    std::optional<std::filesystem::path> logDirectory;
    // The login item; empty: this executable's autostart entry.
    std::optional<kel::KelLaunchAtLogin> launchAtLogin;
    // Where the language preference and the one-time prompt ledger live; null: the standard user
    // defaults.
    kel::KelUserDefaults* userDefaults = nullptr;
    // Where texts in languages other than English and Turkish come from; null: the shared store.
    kel::KelLocalizationStore* localizationStore = nullptr;
    // The version information; null: this build's bundle.
    const kel::KelBundle* bundle = nullptr;
    // Clears a stale permission entry; skipped unless it is an executable file.
    std::filesystem::path permissionResetTool = "/usr/bin/tccutil";
};

class TilaViewModel {
public:
    using ProcessId = platform::ProcessId;
    using ChangeObserver = std::function<void(TilaPublishedField)>;
    using ObserverId = std::uint64_t;
    using SettingsMutation = std::function<void(TilaSettings&)>;

    static constexpr std::string_view appName = "Tilary";
    static constexpr std::string_view fallbackVersion = "1.0.4";
    static constexpr std::string_view fallbackBuild = "104";
    // The kit's activation line uses the kit's own fallbacks.
    static constexpr std::string_view kitFallbackVersion = "1.0.0";
    static constexpr std::string_view kitFallbackBuild = "100";
    static constexpr std::string_view fallbackBundleID = "com.kelvanor.tilary";
    static constexpr std::string_view capturedProfileSymbol = "sparkles.rectangle.stack";
    static constexpr double toastDuration = 2.4;
    // False turns the desktop copy of toasts off (read from the user defaults at each toast).
    static constexpr std::string_view desktopToastsDefaultsKey = "com.kelvanor.tilary.desktopToasts";
    static constexpr double permissionPollInterval = 1.0;
    // An unhidden or de-miniaturised window settles this long before it is moved.
    static constexpr double restoredSnapDelay = 0.16;
    static constexpr double externalTransitionEndDelay = 0.08;
    static constexpr int smartTileMaxWindows = 6;

    // The preset shortcuts: Control+Option with these keys, one per preset, in registration order.
    struct PresetShortcut {
        std::uint32_t keyCode; // macOS virtual key code
        WindowSnapPreset preset;
    };
    static constexpr std::uint32_t controlOption =
        platform::carbonModifier::control | platform::carbonModifier::option;
    static constexpr std::uint32_t commandOption =
        platform::carbonModifier::command | platform::carbonModifier::option;
    static constexpr std::array<PresetShortcut, WindowSnapPreset::caseCount> presetShortcuts = {{
        {platform::keyCode::leftArrow, WindowSnapPreset::leftHalf},
        {platform::keyCode::rightArrow, WindowSnapPreset::rightHalf},
        {platform::keyCode::upArrow, WindowSnapPreset::topHalf},
        {platform::keyCode::downArrow, WindowSnapPreset::bottomHalf},
        {platform::keyCode::returnKey, WindowSnapPreset::maximize},
        {platform::keyCode::c, WindowSnapPreset::centerLarge},
        {platform::keyCode::d, WindowSnapPreset::leftThird},
        {platform::keyCode::f, WindowSnapPreset::centerThird},
        {platform::keyCode::g, WindowSnapPreset::rightThird},
        {platform::keyCode::e, WindowSnapPreset::leftTwoThirds},
        {platform::keyCode::t, WindowSnapPreset::rightTwoThirds},
        {platform::keyCode::u, WindowSnapPreset::topLeftQuarter},
        {platform::keyCode::i, WindowSnapPreset::topRightQuarter},
        {platform::keyCode::j, WindowSnapPreset::bottomLeftQuarter},
        {platform::keyCode::k, WindowSnapPreset::bottomRightQuarter},
        {platform::keyCode::a, WindowSnapPreset::almostMaximize},
        {platform::keyCode::n, WindowSnapPreset::nextDisplay},
        {platform::keyCode::p, WindowSnapPreset::previousDisplay},
    }};

    // One global shortcut and the command it runs.
    struct GlobalShortcut {
        kel::KelHotkeyDescriptor descriptor;
        std::function<void(TilaViewModel&)> command;
    };
    // The 24 shortcuts in registration order: the preset table, then undo, wheel, tile, swap,
    // park and switcher.
    static std::vector<GlobalShortcut> globalShortcuts();
    // "Control+Option+Left", "Command+Option+Space".
    static std::string shortcutName(const kel::KelHotkeyDescriptor& descriptor);

    // "<name> v<version> (<build>) launched (<operating system>)".
    static std::string kitLaunchMessage(std::string_view name, const kel::KelAppVersion& version,
                                        std::string_view osDescription);
    // The kit's activation line, written at launch through the kit's shared logger for `name`.
    static void logKitLaunch(std::string_view name = appName);

    // Runs the whole start-up sequence. The desktop's ports must outlive the view model.
    explicit TilaViewModel(const platform::Desktop& desktop, TilaViewModelOptions options = {});
    ~TilaViewModel();
    TilaViewModel(const TilaViewModel&) = delete;
    TilaViewModel& operator=(const TilaViewModel&) = delete;

    // ===== Change signal =====
    // Called on the main loop after a published field changed (the toast on every showToast).
    ObserverId addChangeObserver(ChangeObserver observer);
    // Unknown ids are ignored; safe from inside an observer.
    void removeChangeObserver(ObserverId id);
    // A closure that runs fn on this view model, and does nothing once it is gone.
    std::function<void()> weakAction(std::function<void(TilaViewModel&)> fn);

    // ===== Published fields =====
    TilaTab selectedTab() const { return selectedTab_; }
    void setSelectedTab(TilaTab tab);
    const std::vector<DisplayGeometry>& displays() const { return displays_; }
    const std::vector<ManagedWindowInfo>& windows() const { return windows_; }
    const std::vector<StashedWindowRecord>& stashedWindows() const { return stashedWindows_; }
    const std::string& currentDisplaySignature() const { return currentDisplaySignature_; }
    const std::vector<WorkspaceProfile>& profiles() const { return profiles_; }
    const std::vector<AppAutoPlacementRule>& autoRules() const { return autoRules_; }
    const TilaSettings& settings() const { return settings_; }
    bool accessibilityGranted() const { return accessibilityGranted_; }
    bool isMenuBarCollapsed() const { return isMenuBarCollapsed_; }
    bool launchAtLogin() const { return launchAtLogin_; }
    kel::KelLanguage language() const { return language_; }
    const std::optional<std::string>& toastMessage() const { return toastMessage_; }
    bool toastIsError() const { return toastIsError_; }
    // The edge stash's report of its parked windows.
    void setStashedWindows(std::vector<StashedWindowRecord> records);
    // Whether a compositor runs: overlays are translucent with one and drawn as outlines without.
    bool compositingActive() const { return compositingActive_; }
    // Called on the main loop with the new answer whenever a compositor starts or stops.
    platform::Subscription onCompositingChange(std::function<void(bool active)> fn) {
        return compositingObservers_.add(std::move(fn));
    }
    // A preset snap moved the application's focused window (by shortcut, menu or script).
    struct SnapEvent {
        ProcessId pid;
        WindowSnapPreset preset;
    };
    platform::Subscription onWindowSnapped(std::function<void(const SnapEvent&)> fn) {
        return snapObservers_.add(std::move(fn));
    }
    // A workspace finished applying, with the number of windows it placed.
    platform::Subscription onWorkspaceApplied(std::function<void(const WorkspaceProfile&, int)> fn) {
        return workspaceAppliedObservers_.add(std::move(fn));
    }

    // ===== Owned services and other state =====
    const kel::KelAppVersion& appVersion() const { return appVersion_; }
    kel::KelAppLogger& logger() { return logger_; }
    // The desktop's ports (the studio opens the feedback form through its system port).
    const platform::Desktop& desktop() const { return desktop_; }
    AccessibilityWindowService& windowService() { return windowService_; }
    WorkspaceOrchestrator& orchestrator() { return orchestrator_; }
    MenuBarOrganizerService& menuBarOrganizer() { return menuBarOrganizer_; }
    kel::KelGlobalHotkeyManager& hotkeyManager() { return hotkeyManager_; }
    // The language preference the view model reads and stores (a language menu changes it here).
    kel::KelLanguagePreference& languagePreference() { return languagePreference_; }
    DragSnapMonitor* dragSnapMonitor() { return dragSnapMonitor_.get(); }
    DisplayTopologyService* displayTopologyService() { return displayTopologyService_.get(); }
    AppAutoRuleService* autoRuleService() { return autoRuleService_.get(); }
    // The overlay controllers; each is created when first asked for.
    TilaOverlays& overlays() { return *overlays_; }
    std::optional<ProcessId> lastExternalPID() const { return lastExternalPID_; }
    kel::KelPermissionPromptLedger& permissionPromptLedger() { return permissionPromptLedger_; }
    // Shortcuts the desktop refused at start, in table order.
    const std::vector<kel::KelHotkeyDescriptor>& refusedShortcuts() const { return refusedShortcuts_; }

    // ===== Application operations =====
    // The text for the current language.
    std::string t(std::string_view en, std::string_view tr) const;
    void reloadState();
    void requestAccessibility();
    void promptAccessibilityIfNeededOnce();
    void resetStaleAccessibilityAndPrompt();
    void checkAccessibilityLive();
    void showToast(std::string message, bool isError);
    void toggleLanguage();
    void setLanguage(kel::KelLanguage language);
    void setLaunchAtLogin(bool enabled);
    // The shell calls this when this application becomes the active one.
    void applicationDidBecomeActive();
    // Whether the studio window is on screen. While it is not, toasts also appear on the desktop
    // (unless the user defaults turn that off); showing it withdraws the desktop copy.
    void setStudioVisible(bool visible);
    bool isStudioVisible() const { return studioVisible_; }
    // The shell calls this before the process ends (quit item, signals, lost display): parked
    // windows go back to their frames. Quiet: no toast.
    void applicationWillTerminate();
    // Where the parked windows are remembered across runs (beside the state file).
    std::filesystem::path parkedWindowsFile() const;

    // ===== Window commands =====
    // On the given display index when it is in range (no size cycling then), else on the window's.
    void snapFrontmost(WindowSnapPreset preset, std::optional<int> targetDisplayIndex = std::nullopt);
    void snapWindowPID(ProcessId pid, WindowSnapPreset preset, std::optional<int> targetDisplayIndex);
    void snapWindowPID(ProcessId pid, const Rect& customFrameAX, const std::string& label);
    void snapWindow(const ManagedWindowInfo& window, WindowSnapPreset preset);
    void smartTileDesktop(SmartTileLayout layout);
    void swapTopTwoWindows();
    void swapWindowWithFrontmost(ProcessId other);
    void toggleStashFrontmost(std::optional<StashedWindowEdge> edge);
    void toggleStashPID(ProcessId pid, std::optional<StashedWindowEdge> edge);
    void unstashWindow(const std::string& recordID);
    void restoreAllStashedWindows();
    void undoLastSnap();
    void toggleRadialWheel();
    void toggleWindowSwitcher();
    // Runs as a main-loop task; the toast follows when the workspace has been applied.
    void applyProfile(const WorkspaceProfile& profile);
    void captureCurrentWorkspace(const std::string& name);
    void deleteProfile(const Uuid& id);
    void toggleBindWorkspaceToCurrentDisplays(const WorkspaceProfile& profile);
    void addOrUpdateAutoRule(const std::string& bundleID, const std::string& applicationName,
                             WindowSnapPreset preset, int displayIndex);
    void toggleAutoRule(const AppAutoPlacementRule& rule);
    void deleteAutoRule(const Uuid& id);
    void applyAllAutoRulesNow();
    void excludeAppFromTila(const std::string& bundleID, const std::string& applicationName);
    void removeExcludedBundleID(const std::string& bundleID);
    // The only way settings change: saves them, then re-runs every start/stop step.
    void updateSettings(const SettingsMutation& mutation);
    void toggleMenuBarCollapsed();
    void toggleSecondaryGlassBar();
    void hideSecondaryGlassBar();

private:
    // Start-up steps.
    void followCompositor();
    void setupInteractiveOverlays();
    void recoverParkedWindows();
    void setupDockMenu();
    void wireSwitchingOverlay(TilaOverlayKind kind);
    void setupDragMonitor();
    void setupAutoRules();
    void registerGlobalHotkeys();
    void startPermissionAndAppObservers();
    // Problems of the state store (an unreadable file, failed saves) reach the user as toasts.
    void watchStoreProblems();
    void showStoreProblem(StoreProblem problem);

    // Shared steps of the commands.
    bool permissionGate();
    void beginExternalTransition();
    void endExternalTransition();
    bool isTilaryFrontmost();
    std::optional<ProcessId> fallbackTarget() const;
    WindowServiceSettings serviceSettings() const;
    void finishPresetSnap(ProcessId pid, WindowSnapPreset preset, std::optional<int> targetDisplayIndex,
                          const char* suffix);

    // The toast's desktop copy: shown, replaced or withdrawn to match the current toast.
    void updateDesktopToast();
    void notify(TilaPublishedField field);
    template <class T> void publish(T& field, T value, TilaPublishedField name);

    platform::Desktop desktop_;
    struct ObserverEntry {
        ObserverId id;
        std::shared_ptr<ChangeObserver> observer;
    };
    std::vector<ObserverEntry> changeObservers_;
    ObserverId nextObserverId_ = 1;
    kel::KelPermissionCenter permissions_;
    kel::KelLaunchAtLogin loginItem_;
    std::filesystem::path permissionResetTool_;

    kel::KelAppVersion appVersion_;
    kel::KelAppLogger logger_;
    AccessibilityWindowService windowService_;
    WorkspaceOrchestrator orchestrator_;
    MenuBarOrganizerService menuBarOrganizer_;
    kel::KelGlobalHotkeyManager hotkeyManager_;
    // Before the monitor, whose closures reach it.
    std::unique_ptr<TilaOverlays> overlays_;
    platform::Subscription overlaysCreated_;
    std::unique_ptr<DragSnapMonitor> dragSnapMonitor_;
    std::unique_ptr<DisplayTopologyService> displayTopologyService_;
    std::unique_ptr<AppAutoRuleService> autoRuleService_;
    // The process-wide preference, unless the options name other defaults or catalogs.
    std::unique_ptr<kel::KelLanguagePreference> ownLanguagePreference_;
    kel::KelLanguagePreference& languagePreference_;

    TilaTab selectedTab_ = TilaTab::snapGrid;
    std::vector<DisplayGeometry> displays_;
    std::vector<ManagedWindowInfo> windows_;
    std::vector<StashedWindowRecord> stashedWindows_;
    std::string currentDisplaySignature_;
    std::vector<WorkspaceProfile> profiles_;
    std::vector<AppAutoPlacementRule> autoRules_;
    TilaSettings settings_;
    bool accessibilityGranted_ = false;
    bool isMenuBarCollapsed_ = false;
    bool launchAtLogin_ = false;
    kel::KelLanguage language_;
    std::optional<std::string> toastMessage_;
    bool toastIsError_ = false;
    std::uint64_t toastGeneration_ = 0;
    bool studioVisible_ = false;

    platform::LoopHandle permissionPollTimer_;
    std::optional<platform::WorkspaceObserverId> activeAppObserver_;
    std::optional<ProcessId> lastExternalPID_;
    kel::KelPermissionPromptLedger permissionPromptLedger_;
    std::vector<kel::KelHotkeyDescriptor> refusedShortcuts_;
    bool compositingActive_ = false;
    platform::CallbackList<bool> compositingObservers_;
    platform::Subscription compositingWatch_;
    platform::CallbackList<const SnapEvent&> snapObservers_;
    platform::CallbackList<const WorkspaceProfile&, int> workspaceAppliedObservers_;
    platform::Lifetime lifetime_; // last, and ended first in the destructor
};

template <class T> void TilaViewModel::publish(T& field, T value, TilaPublishedField name) {
    if (field == value) return;
    field = std::move(value);
    notify(name);
}

} // namespace tilary
