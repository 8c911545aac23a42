/*
 * Implements the application's central view model. The constructor wires the logger, window
 * service, store orchestrator, overlays, drag monitor, auto rules, hotkeys and permission polling.
 * Almost every callback it hands out is wrapped by lifetime_.guard, so after the destructor calls
 * lifetime_.end() those calls yield a default value instead of running. State fields change
 * through publish, each tagged with a TilaPublishedField, and change observers receive such a
 * field through notify. Reports from other threads or observers are posted to desktop_.loop before
 * they touch members.
 */
#include "Tilary/TilaViewModel.h"

#include "KelKit/KelFeedbackService.h"
#include "KelKit/KelProcessRunner.h"
#include "KelKit/KelSystemPermissionKind.h"
#include "Tilary/Overlays/TilaOverlays.h"
#include "TilaryCore/ParkedWindowsFile.h"
#include "TilaryCore/WindowLayoutCalculator.h"

#include <algorithm>
#include <unistd.h>
#include <utility>

namespace tilary {

namespace {

// Without an injected bundle, the process's main bundle is used.
const kel::KelBundle& bundleOf(const TilaViewModelOptions& options) {
    return options.bundle ? *options.bundle : kel::KelBundle::main();
}

std::unique_ptr<kel::KelLanguagePreference> ownLanguagePreference(const TilaViewModelOptions& options) {
    // Builds a preference of its own only when options inject defaults or a localization store;
    // otherwise it returns nullptr, and the constructor uses the shared standard preference. A
    // missing half falls back to the standard defaults or the shared store.
    if (!options.userDefaults && !options.localizationStore) return nullptr;
    return std::make_unique<kel::KelLanguagePreference>(
        options.userDefaults ? *options.userDefaults : kel::KelUserDefaults::standard(),
        options.localizationStore ? *options.localizationStore : kel::KelLocalizationStore::shared());
}

std::string keyName(std::uint32_t keyCode) {
    // Unknown codes still get a name: 99 gives "key code 99".
    if (const auto key = platform::keyCodeInfo(keyCode)) return std::string(key->name);
    return "key code " + std::to_string(keyCode);
}

bool isExecutableFile(const std::filesystem::path& path) {
    std::error_code ec;
    // True only for a regular file this process may execute. A filesystem error counts as not
    // executable instead of throwing.
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

// ===== Shortcuts and launch lines =====

std::vector<TilaViewModel::GlobalShortcut> TilaViewModel::globalShortcuts() {
    std::vector<GlobalShortcut> table;
    // Room for the preset shortcuts plus the six fixed ones appended below.
    table.reserve(presetShortcuts.size() + 6);
    // Every preset key uses Control+Option; each lambda captures its preset by value.
    for (const auto& [keyCode, preset] : presetShortcuts)
        table.push_back(
            {{keyCode, controlOption}, [preset](TilaViewModel& vm) { vm.snapFrontmost(preset); }});
    namespace key = platform::keyCode;
    table.push_back({{key::z, controlOption}, [](TilaViewModel& vm) { vm.undoLastSnap(); }});
    table.push_back({{key::space, commandOption}, [](TilaViewModel& vm) { vm.toggleRadialWheel(); }});
    table.push_back({{key::m, controlOption},
                     [](TilaViewModel& vm) { vm.smartTileDesktop(SmartTileLayout::masterStack); }});
    table.push_back({{key::s, controlOption}, [](TilaViewModel& vm) { vm.swapTopTwoWindows(); }});
    table.push_back(
        {{key::h, controlOption}, [](TilaViewModel& vm) { vm.toggleStashFrontmost(std::nullopt); }});
    table.push_back({{key::w, commandOption}, [](TilaViewModel& vm) { vm.toggleWindowSwitcher(); }});
    return table;
}

std::string TilaViewModel::shortcutName(const kel::KelHotkeyDescriptor& descriptor) {
    namespace mod = platform::carbonModifier;
    std::string name;
    // Modifiers are checked in the fixed order Command, Control, Option, Shift. Control and Option
    // with some key therefore read "Control+Option+" followed by the key's name.
    const std::pair<std::uint32_t, const char*> modifiers[] = {
        {mod::command, "Command"}, {mod::control, "Control"}, {mod::option, "Option"}, {mod::shift, "Shift"}};
    for (const auto& [mask, label] : modifiers)
        if (descriptor.carbonModifiers & mask) name += std::string(label) + "+";
    return name + keyName(descriptor.keyCode);
}

std::string TilaViewModel::kitLaunchMessage(std::string_view name, const kel::KelAppVersion& version,
                                            std::string_view osDescription) {
    // Reads "<name> v<short version> (<build>) launched (<OS description>)".
    return std::string(name) + " v" + version.shortVersion + " (" + version.buildNumber + ") launched (" +
           std::string(osDescription) + ")";
}

void TilaViewModel::logKitLaunch(std::string_view name) {
    // Uses the main bundle, the kit's fallback version and the shared logger for that name, so it
    // needs no view model.
    const auto version =
        kel::KelAppVersion::current(kel::KelBundle::main(), kitFallbackVersion, kitFallbackBuild);
    kel::KelAppLogger::shared(name)->info(
        kitLaunchMessage(name, version, kel::KelFeedbackService::currentOSDescription()), "lifecycle");
}

// ===== Start-up =====

TilaViewModel::TilaViewModel(const platform::Desktop& desktop, TilaViewModelOptions options)
    : desktop_(desktop), permissions_(desktop.accessibility),
      loginItem_(options.launchAtLogin ? *options.launchAtLogin : kel::KelLaunchAtLogin::mainApp()),
      permissionResetTool_(options.permissionResetTool),
      appVersion_(kel::KelAppVersion::current(bundleOf(options), fallbackVersion, fallbackBuild)),
      logger_(std::string(appName), options.logDirectory, kel::KelAppLogger::defaultMaxFileBytes,
              kel::KelAppLogger::defaultMaxRotatedFiles,
              [bundle = bundleOf(options)] {
                  // The init-capture holds a copy of the bundle, so the logger's version closure
                  // no longer depends on options once the constructor returns.
                  return kel::KelAppVersion::current(bundle, fallbackVersion, fallbackBuild);
              }),
      windowService_(desktop),
      orchestrator_(options.storeDirectory, nullptr,
                    [this](std::string_view message) { logger_.warn(message, "store"); }),
      menuBarOrganizer_(desktop.statusItems), hotkeyManager_(desktop.hotKeys, desktop.loop),
      ownLanguagePreference_(ownLanguagePreference(options)),
      languagePreference_(ownLanguagePreference_ ? *ownLanguagePreference_
                                                 : kel::KelLanguagePreference::standard()),
      accessibilityGranted_(permissions_.isAccessibilityGranted(false)),
      launchAtLogin_(loginItem_.isEnabled()), language_(languagePreference_.current()),
      permissionPromptLedger_(std::string(kel::KelPermissionPromptLedger::tilaryStorageKey),
                              languagePreference_.defaults()) {
    // The system port is set before anything below is logged.
    logger_.setSystemPort(&desktop.system);
    followCompositor();
    // reloadState loads settings_ from the store snapshot. The menu bar, overlay, drag and
    // auto-rule setup below all read settings_, so it must run first.
    reloadState();

    // Wired before install or uninstall, so every collapse change reported from then on is
    // published.
    menuBarOrganizer_.onToggle = lifetime_.guard([this](bool collapsed) {
        publish(isMenuBarCollapsed_, collapsed, TilaPublishedField::isMenuBarCollapsed);
    });
    if (settings_.enableMenuBarSeparator)
        menuBarOrganizer_.install(settings_.hideMenuBarItemsByDefault);
    else
        menuBarOrganizer_.uninstall();

    // Must come first among these steps: recoverParkedWindows, startPermissionAndAppObservers and
    // later calls dereference overlays_.
    setupInteractiveOverlays();
    recoverParkedWindows();
    setupDragMonitor();
    setupAutoRules();
    registerGlobalHotkeys();
    startPermissionAndAppObservers();
    watchStoreProblems();

    // One start-up line with the version, whether access is granted and the display count found by
    // reloadState.
    logger_.info("Tilary " + appVersion_.detailedDisplay() +
                     " launched (accessibility=" + (accessibilityGranted_ ? "true" : "false") +
                     ", displays=" + std::to_string(displays_.size()) + ")",
                 "lifecycle");
}

void TilaViewModel::watchStoreProblems() {
    // The writer thread reports; the toast follows on the main loop (and not at all once the view
    // model is gone: the guard is made here, on the main thread, and only called there).
    auto show = lifetime_.guard([this](StoreProblem problem) { showStoreProblem(problem); });
    // The sink runs on the writer thread and only posts. The copied guard is called later on the
    // main loop.
    orchestrator_.setProblemSink([show, loop = &desktop_.loop](StoreProblem problem) {
        loop->post([show, problem] { show(problem); });
    });
    // A problem the orchestrator already holds is shown now, because the sink only covers later
    // reports.
    if (auto problem = orchestrator_.startProblem()) showStoreProblem(*problem);
}

void TilaViewModel::showStoreProblem(StoreProblem problem) {
    // Each store problem is shown as an error toast (isError true).
    switch (problem) {
    case StoreProblem::unreadableKeptAside:
        showToast(t("Settings file unreadable: a copy was kept, defaults are in use",
                    "Ayar dosyası okunamadı: bir kopyası saklandı, varsayılanlar kullanılıyor"),
                  true);
        return;
    case StoreProblem::savingRefused:
        showToast(t("Settings are not saved: the unreadable settings file cannot be moved aside",
                    "Ayarlar kaydedilmiyor: okunamayan ayar dosyası kenara taşınamıyor"),
                  true);
        return;
    case StoreProblem::saveFailed:
        showToast(t("Settings could not be saved; they are kept until saving works again",
                    "Ayarlar kaydedilemedi; yeniden kaydedilebilene kadar bellekte tutuluyor"),
                  true);
        return;
    }
}

TilaViewModel::~TilaViewModel() {
    // Ending the lifetime first makes every guarded callback inert before the timer and the
    // observer are taken down, so a callback firing during teardown does nothing.
    lifetime_.end();
    permissionPollTimer_.cancel();
    // Removed only if startPermissionAndAppObservers stored a token.
    if (activeAppObserver_) desktop_.workspace.removeObserver(*activeAppObserver_);
}

void TilaViewModel::setupInteractiveOverlays() {
    // The overlay controllers are created on first use; the commit of the zones dock is wired
    // whenever it comes into being, whoever asked for it first (a drag or a view).
    auto languageNow = lifetime_.guard([this] { return std::optional(language_); });
    // Once the view model is gone, the guard yields nullopt and the overlays fall back to the
    // system's current language.
    auto languageProvider = [languageNow] { return languageNow().value_or(kel::KelLanguage::current()); };
    // Overlays read settings through a guarded closure, getting the live settings_ each time.
    overlays_ = std::make_unique<TilaOverlays>(
        desktop_, windowService_, lifetime_.guard([this] { return settings_; }), languageProvider);
    // The edge stash is built lazily through this factory and keeps its records in the
    // parked-windows file beside the store state.
    overlays_->setEdgeStashFactory(lifetime_.guard([this, languageProvider] {
        return std::make_unique<EdgeStashController>(windowService_, desktop_, languageProvider,
                                                     parkedWindowsFile());
    }));
    overlays_->setExternalTarget(lifetime_.guard([this] { return fallbackTarget(); }));
    // Runs for each created overlay. Switching overlays are wired first; then the edge stash or
    // the top snap zones get their own callbacks.
    overlaysCreated_ = overlays_->onCreated(lifetime_.guard([this](TilaOverlayKind kind) {
        wireSwitchingOverlay(kind);
        if (kind == TilaOverlayKind::edgeStash) {
            auto* stash = overlays_->edgeStashIfCreated();
            // The stash's records are published as stashedWindows, which feeds the tray's restore
            // item and its count.
            stash->onRecordsChanged = lifetime_.guard(
                [this](const std::vector<StashedWindowRecord>& records) { setStashedWindows(records); });
            stash->onNotice =
                lifetime_.guard([this](const std::string& text) { logger_.warn(text, "stash"); });
            return;
        }
        if (kind != TilaOverlayKind::topSnapZones) return;
        overlays_->topSnapZones().onCommitZoneRect =
            lifetime_.guard([this](const Rect& frameAX, const std::string& label) {
                // A committed zone snaps the frontmost application's window. With no frontmost
                // application the commit is dropped.
                if (const auto front = desktop_.workspace.frontmostApplication())
                    snapWindowPID(front->pid, frameAX, label);
            });
    }));

    setupDockMenu();

    // The title-bar pill exists from the start, whatever the settings say; they decide whether it runs.
    auto& badge = overlays_->titlebarBadge();
    badge.onSnapPreset = lifetime_.guard(
        [this](ProcessId pid, WindowSnapPreset preset) { snapWindowPID(pid, preset, std::nullopt); });
    badge.onSnapCustomRect =
        lifetime_.guard([this](ProcessId pid, const Rect& frameAX, const std::string& label) {
            snapWindowPID(pid, frameAX, label);
        });
    badge.onUndo = lifetime_.guard([this] { undoLastSnap(); });
    badge.onPinAutoRule =
        lifetime_.guard([this](const std::string& bundleID, const std::string& name,
                               WindowSnapPreset preset) { addOrUpdateAutoRule(bundleID, name, preset, 0); });
    badge.onExcludeApp = lifetime_.guard(
        [this](const std::string& bundleID, const std::string& name) { excludeAppFromTila(bundleID, name); });
    // The badge's callbacks are set above either way; restart only when the setting enables it.
    if (settings_.enableWindowTitlebarBadge) badge.restart();

    // Of the other controllers of this step only the display topology service exists so far; the
    // rest are absent and their commands act accordingly.
    auto topology = std::make_unique<DisplayTopologyService>(windowService_, desktop_);
    // On a topology change, displays are published before the signature, then the change is
    // logged.
    topology->onTopologyChanged =
        lifetime_.guard([this](const std::string& signature, const std::vector<DisplayGeometry>& displays) {
            publish(displays_, displays, TilaPublishedField::displays);
            publish(currentDisplaySignature_, signature, TilaPublishedField::currentDisplaySignature);
            logger_.info("Display topology changed -> " + signature + " (" + std::to_string(displays.size()) +
                             " displays)",
                         "display");
            // Auto-applies only when the setting is on and a profile is bound to the new
            // signature. The apply is posted, so it runs after this callback returns and is
            // dropped if the view model is gone by then.
            if (!settings_.enableAutoDisplayProfiles) return;
            auto profile = orchestrator_.profileBound(signature);
            if (!profile) return;
            logger_.info("Auto-applying workspace '" + profile->name + "' for monitor setup " + signature,
                         "workspace");
            desktop_.loop.post(lifetime_.guard([this, profile = *profile] { applyProfile(profile); }));
        });
    topology->start();
    displayTopologyService_ = std::move(topology);
}

std::filesystem::path TilaViewModel::parkedWindowsFile() const {
    // The parked-windows file sits in the same directory as the store's state file.
    return orchestrator_.stateURL().parent_path() / ParkedWindowsFile::fileName;
}

void TilaViewModel::recoverParkedWindows() {
    // Only a run that ended with windows still parked leaves the file behind.
    std::error_code ec;
    // symlink_status counts even a dangling link as present. Any error counts as no file, and
    // recovery is skipped.
    const auto status = std::filesystem::symlink_status(parkedWindowsFile(), ec);
    if (ec || !std::filesystem::exists(status)) return;
    // Unlike edgeStashIfCreated, this asks for the stash itself, so it may be built here. If none
    // is given, recovery is skipped.
    auto* stash = overlays_->edgeStash();
    if (!stash) return;
    const auto recovery = stash->recoverFromStateFile();
    if (!recovery.problem.empty())
        logger_.warn("Parked windows of the last run could not be read: " + recovery.problem, "stash");
    // Logs only when something moved: 2 restored and 1 dropped reads "Brought back 2 window(s) …
    // (1 gone or moved since)".
    if (recovery.restored > 0 || recovery.dropped > 0)
        logger_.info("Brought back " + std::to_string(recovery.restored) +
                         " window(s) parked when Tilary last ended (" + std::to_string(recovery.dropped) +
                         " gone or moved since)",
                     "stash");
}

void TilaViewModel::applicationWillTerminate() {
    // The IfCreated accessor means quitting never builds a stash just to find it empty.
    auto* stash = overlays_->edgeStashIfCreated();
    if (!stash || stash->records().empty()) return;
    // Counted before restoring, so the log reports what was parked.
    const std::size_t count = stash->records().size();
    stash->restoreAllStashedWindows();
    logger_.info("Restored " + std::to_string(count) + " parked window(s) before quitting", "stash");
}

void TilaViewModel::setupDockMenu() {
    // The dock menu reads the live profile list through this guarded closure each time.
    overlays_->setProfilesProvider(lifetime_.guard([this] { return profiles_; }));
    auto& menu = overlays_->dockContextMenu();
    menu.onSnapAppToDisplay =
        lifetime_.guard([this](ProcessId pid, WindowSnapPreset preset, int displayIndex) {
            snapWindowPID(pid, preset, displayIndex);
        });
    menu.onSmartTile = lifetime_.guard([this](SmartTileLayout layout) { smartTileDesktop(layout); });
    menu.onApplyWorkspace = lifetime_.guard([this](const WorkspaceProfile& profile) {
        // The workspace is applied on a later loop turn, not inside the menu callback.
        desktop_.loop.post(lifetime_.guard([this, profile] { applyProfile(profile); }));
    });
    menu.onPinAutoRule = lifetime_.guard(
        [this](const std::string& bundleID, const std::string& applicationName, WindowSnapPreset preset,
               int displayIndex) { addOrUpdateAutoRule(bundleID, applicationName, preset, displayIndex); });
    menu.onStashApp =
        lifetime_.guard([this](ProcessId pid, StashedWindowEdge edge) { toggleStashPID(pid, edge); });
    menu.onSwapTopTwo = lifetime_.guard([this] { swapTopTwoWindows(); });
    menu.onUndo = lifetime_.guard([this] { undoLastSnap(); });
    menu.onShowAppWindows = lifetime_.guard([this](const DockAppHit& hit) {
        // The desktop has no per-application overview: the window switcher, limited to the
        // application, stands in for it.
        if (auto* badge = overlays_->titlebarBadgeIfCreated()) badge->closePopover();
        // An empty first argument with the application's pid limits the switcher to that
        // application.
        overlays_->windowSwitcher().show("", hit.pid);
    });
    menu.onNativeMenuUnavailable = lifetime_.guard([this] {
        showToast(t("Right-click the task button again for the panel's own menu (or Alt+Right-Click)",
                    "Panelin kendi menüsü için görev düğmesine yeniden sağ tıklayın (ya da Alt+Sağ Tık)"),
                  false);
    });
    // The interceptor starts only when the setting is on; checkAccessibilityLive may start it
    // later.
    if (settings_.enableDockRightClickMenu) menu.interceptor().start();
}

// The wheel, the switcher and the quick bar report through the window commands.
void TilaViewModel::wireSwitchingOverlay(TilaOverlayKind kind) {
    // Only the radial wheel, the window switcher and the quick glass bar get callbacks here; other
    // kinds pass through.
    if (kind == TilaOverlayKind::radialWheel) {
        overlays_->radialWheel().onCommitSnap = lifetime_.guard(
            [this](ProcessId pid, WindowSnapPreset preset) { snapWindowPID(pid, preset, std::nullopt); });
    } else if (kind == TilaOverlayKind::windowSwitcher) {
        auto& switcher = overlays_->windowSwitcher();
        switcher.onFocusWindow = lifetime_.guard(
            [this](const ManagedWindowInfo& w) { (void)windowService_.focusApplication(w.pid); });
        switcher.onSnapWindow = lifetime_.guard(
            [this](const ManagedWindowInfo& w, WindowSnapPreset preset, std::optional<int> displayIndex) {
                snapWindowPID(w.pid, preset, displayIndex);
            });
        switcher.onSwapWithFrontmost =
            lifetime_.guard([this](const ManagedWindowInfo& w) { swapWindowWithFrontmost(w.pid); });
        switcher.onStashWindow =
            lifetime_.guard([this](const ManagedWindowInfo& w) { toggleStashPID(w.pid, std::nullopt); });
        switcher.onCloseWindow = lifetime_.guard(
            [this](const ManagedWindowInfo& w) { (void)windowService_.closeFocusedWindow(w.pid); });
    } else if (kind == TilaOverlayKind::quickGlassBar) {
        auto& bar = overlays_->quickGlassBar();
        bar.onSnapFrontmost = lifetime_.guard([this](WindowSnapPreset preset) { snapFrontmost(preset); });
        bar.onSmartTile = lifetime_.guard([this](SmartTileLayout layout) { smartTileDesktop(layout); });
        bar.onApplyProfile =
            lifetime_.guard([this](const WorkspaceProfile& profile) { applyProfile(profile); });
    }
}

void TilaViewModel::followCompositor() {
    compositingWatch_ = desktop_.screens.onCompositingChange(lifetime_.guard([this](bool active) {
        // Repeats of the current state are ignored, so observers are told once per transition.
        if (active == compositingActive_) return;
        compositingActive_ = active;
        logger_.info(std::string("Compositor ") + (active ? "started" : "stopped"), "display");
        compositingObservers_.notify(active);
    }));
    // The initial value is read after subscribing, so a change between the two steps is not lost.
    compositingActive_ = desktop_.screens.compositingActive();
}

void TilaViewModel::setupDragMonitor() {
    auto monitor = std::make_unique<DragSnapMonitor>(desktop_, windowService_,
                                                     lifetime_.guard([this] { return settings_; }));
    // The monitor speaks AppKit space, the overlays root space: converted here, with the same
    // primary height the monitor used.
    monitor->onPreviewChanged =
        lifetime_.guard([this](std::optional<WindowSnapPreset> preset, std::optional<Rect> frameAppKit) {
            if (!preset || !frameAppKit) {
                // Never shown: nothing to withdraw, and nothing to create for it.
                if (auto* preview = overlays_->snapPreviewIfCreated()) preview->hide();
                return;
            }
            // Converts to AX space with the primary height the monitor also used; the preview is
            // labelled in the current language.
            overlays_->snapPreview().show(
                WindowLayoutCalculator::appKitToAX(*frameAppKit, windowService_.primaryScreenHeight()),
                preset->title(language_));
        });
    // On the display the preview was drawn on, which is the one under the pointer; the window's
    // centre may still be on another.
    monitor->onCommitSnap = lifetime_.guard([this](WindowSnapPreset preset, const DisplayGeometry& display) {
        const auto displays = windowService_.connectedDisplays();
        std::optional<int> index;
        // Finds the preview's display in the current list by id. If it is gone, index stays empty
        // and snapFrontmost gets nullopt.
        for (std::size_t i = 0; i < displays.size() && !index; ++i)
            if (displays[i].id == display.id) index = static_cast<int>(i);
        snapFrontmost(preset, index);
    });
    monitor->onTopDockDragUpdate =
        lifetime_.guard([this](Point cursorAppKit, const DisplayGeometry& display, bool inTriggerStrip) {
            // Per drag event: the primary display's height without reading the screens again when
            // the pointer is on it (the monitor's height is that of the first, primary, display).
            const double h =
                display.isPrimary ? display.fullFrameAX.height : windowService_.primaryScreenHeight();
            // Flips y about the primary height: with h = 900 and an AppKit y of 100, the AX y is
            // 800.
            const Point cursorAX{cursorAppKit.x, h - cursorAppKit.y};
            return overlays_->topSnapZones().updateDrag(cursorAX, display, inTriggerStrip);
        });
    monitor->onTopDockCommitIfHovered = lifetime_.guard([this] {
        auto* dock = overlays_->topSnapZonesIfCreated();
        // Nothing is committed if the dock was never created.
        return dock && dock->commitIfHovered();
    });
    dragSnapMonitor_ = std::move(monitor);
    // The monitor runs when either drag feature is enabled, since both rely on drag events.
    if (settings_.enableDragToSnap || settings_.enableTopSnapZonesBar) dragSnapMonitor_->start();
}

void TilaViewModel::setupAutoRules() {
    // Once the view model is gone the service reads the default inputs, which are disabled.
    auto service = std::make_unique<AppAutoRuleService>(windowService_, desktop_, lifetime_.guard([this] {
        // Rules, settings and the enable flag are read live on each call.
        return AppAutoRuleInputs{settings_.enableAutoAppRules, autoRules_, settings_};
    }));
    service->onRuleApplied = lifetime_.guard([this](const std::string& name, WindowSnapPreset preset) {
        // The toast reads "<app name> → <preset title>".
        showToast(name + " → " + preset.title(language_), false);
    });
    service->start();
    autoRuleService_ = std::move(service);
}

void TilaViewModel::registerGlobalHotkeys() {
    for (auto& shortcut : globalShortcuts()) {
        // Each command runs through a guard, so a hotkey firing after teardown does nothing.
        auto registered = hotkeyManager_.registerHotkey(
            shortcut.descriptor, lifetime_.guard([this, command = shortcut.command] { command(*this); }));
        if (registered) continue;
        // A shortcut the desktop refuses would otherwise do nothing without a trace.
        if (std::find(refusedShortcuts_.begin(), refusedShortcuts_.end(), shortcut.descriptor) !=
            refusedShortcuts_.end())
            continue;
        refusedShortcuts_.push_back(shortcut.descriptor);
        logger_.warn("Shortcut " + shortcutName(shortcut.descriptor) +
                         " could not be registered (taken by another application)",
                     "lifecycle");
    }
}

void TilaViewModel::startPermissionAndAppObservers() {
    activeAppObserver_ = desktop_.workspace.addObserver(
        platform::WorkspaceEvent::didActivateApplication,
        lifetime_.guard([this](const platform::WorkspaceNotification& note) {
            // Only regular applications other than this one count as external. Their pid is stored
            // on a later loop turn.
            if (!note.application) return;
            const auto& app = *note.application;
            if (app.activationPolicy != platform::ActivationPolicy::regular) return;
            if (app.applicationId == desktop_.workspace.ownApplicationId()) return;
            desktop_.loop.post(lifetime_.guard([this, pid = app.pid] { lastExternalPID_ = pid; }));
        }));
    // Runs for the life of the view model: it notices a revocation as well as a grant.
    if (auto* badge = overlays_->titlebarBadgeIfCreated(); badge && settings_.enableWindowTitlebarBadge)
        badge->restart();
    // Each interval the timer posts a live check. That check does work only when the granted state
    // has changed.
    permissionPollTimer_ = desktop_.loop.every(permissionPollInterval, lifetime_.guard([this] {
        desktop_.loop.post(lifetime_.guard([this] { checkAccessibilityLive(); }));
    }));
}

// ===== Change signal =====

TilaViewModel::ObserverId TilaViewModel::addChangeObserver(ChangeObserver observer) {
    // Ids come from a counter that only grows, so removing one id cannot remove a later observer.
    const ObserverId id = nextObserverId_++;
    // Held by shared_ptr so the copy taken in notify keeps each observer alive while it runs, even
    // if it is removed meanwhile.
    changeObservers_.push_back({id, std::make_shared<ChangeObserver>(std::move(observer))});
    return id;
}

void TilaViewModel::removeChangeObserver(ObserverId id) {
    std::erase_if(changeObservers_, [id](const ObserverEntry& e) { return e.id == id; });
}

void TilaViewModel::notify(TilaPublishedField field) {
    // A copy: observers may add or remove observers while being told.
    const auto observers = changeObservers_;
    for (const auto& entry : observers) {
        // An observer removed earlier in this round is skipped. One added during the round is not
        // in the copy and waits for the next notify.
        const bool stillRegistered = std::any_of(changeObservers_.begin(), changeObservers_.end(),
                                                 [&](const ObserverEntry& e) { return e.id == entry.id; });
        if (stillRegistered && *entry.observer) (*entry.observer)(field);
    }
}

std::function<void()> TilaViewModel::weakAction(std::function<void(TilaViewModel&)> fn) {
    return lifetime_.guard([this, fn = std::move(fn)] {
        // An empty fn makes the action do nothing.
        if (fn) fn(*this);
    });
}

void TilaViewModel::setSelectedTab(TilaTab tab) {
    publish(selectedTab_, tab, TilaPublishedField::selectedTab);
}

void TilaViewModel::setStashedWindows(std::vector<StashedWindowRecord> records) {
    publish(stashedWindows_, std::move(records), TilaPublishedField::stashedWindows);
}

// ===== Application operations =====

std::string TilaViewModel::t(std::string_view en, std::string_view tr) const {
    return languagePreference_.localizations().resolve(std::nullopt, en, tr, language_);
}

void TilaViewModel::reloadState() {
    // Reads everything fresh, without prompting. The signature is derived from displays_, so it
    // must follow them.
    publish(accessibilityGranted_, permissions_.isAccessibilityGranted(false),
            TilaPublishedField::accessibilityGranted);
    publish(displays_, windowService_.connectedDisplays(), TilaPublishedField::displays);
    publish(currentDisplaySignature_, WindowLayoutCalculator::displayTopologySignature(displays_),
            TilaPublishedField::currentDisplaySignature);
    publish(windows_, windowService_.listVisibleWindows(), TilaPublishedField::windows);
    // The store snapshot supplies profiles, rules and settings together.
    auto snapshot = orchestrator_.currentSnapshot();
    publish(profiles_, std::move(snapshot.profiles), TilaPublishedField::profiles);
    publish(autoRules_, std::move(snapshot.autoRules), TilaPublishedField::autoRules);
    publish(settings_, std::move(snapshot.settings), TilaPublishedField::settings);
}

void TilaViewModel::checkAccessibilityLive() {
    const bool granted = permissions_.isAccessibilityGranted(false);
    if (granted == accessibilityGranted_) return;
    // On a revocation only the flag is published. On a grant, state is reloaded, the badge and
    // dock interceptor restart when their settings allow, and a toast confirms.
    publish(accessibilityGranted_, granted, TilaPublishedField::accessibilityGranted);
    if (!granted) return;
    logger_.info("Accessibility permission granted live — overlays & Dock menu active", "permission");
    reloadState();
    if (auto* badge = overlays_->titlebarBadgeIfCreated(); badge && settings_.enableWindowTitlebarBadge)
        badge->restart();
    if (auto* menu = overlays_->dockContextMenuIfCreated(); menu && settings_.enableDockRightClickMenu)
        menu->interceptor().start();
    showToast(
        t("Accessibility granted — Tilary is active!", "Erişilebilirlik izni onaylandı — Tilary aktif!"),
        false);
}

void TilaViewModel::requestAccessibility() {
    // Asks with the argument true, unlike the silent checks elsewhere. System settings open only
    // when access is still not granted.
    publish(accessibilityGranted_, permissions_.isAccessibilityGranted(true),
            TilaPublishedField::accessibilityGranted);
    if (!accessibilityGranted_) permissions_.openSystemSettings(kel::KelSystemPermissionKind::accessibility);
}

void TilaViewModel::promptAccessibilityIfNeededOnce() {
    // The ledger allows one claim. Later calls return without asking.
    if (!permissionPromptLedger_.claimOneTimePrompt(kel::KelPermissionPromptLedger::accessibilityActionKey))
        return;
    requestAccessibility();
}

void TilaViewModel::resetStaleAccessibilityAndPrompt() {
    std::string bundleID = desktop_.workspace.ownApplicationId().value_or("");
    // Uses the running application's id, or fallbackBundleID when there is none or it is empty.
    if (bundleID.empty()) bundleID = std::string(fallbackBundleID);
    // The reset tool runs only when it is an executable file; the rest of the method runs either
    // way.
    if (isExecutableFile(permissionResetTool_)) {
        // Whatever the tool answers, the prompt below is the useful part.
        (void)kel::KelProcessRunner::run(permissionResetTool_, {"reset", "Accessibility", bundleID},
                                         std::nullopt, std::nullopt, true);
    }
    publish(accessibilityGranted_, permissions_.isAccessibilityGranted(true),
            TilaPublishedField::accessibilityGranted);
    permissions_.openSystemSettings(kel::KelSystemPermissionKind::accessibility);
    logger_.warn("Reset stale TCC Accessibility entry for " + bundleID, "permission");
    showToast(t("Cleared stale entry — toggle Tilary ON in Accessibility now",
                "Eski kayıt temizlendi — şimdi Erişilebilirlik'ten Tilary'i açın"),
              false);
}

void TilaViewModel::showToast(std::string message, bool isError) {
    toastMessage_ = std::move(message);
    toastIsError_ = isError;
    // Toast A gets generation 5 and toast B gets 6. When A's timer fires it sees 6 and leaves B
    // shown.
    const std::uint64_t generation = ++toastGeneration_;
    updateDesktopToast();
    notify(TilaPublishedField::toast);
    // Only the toast it was started for may be cleared: a newer one keeps its full time, also when
    // it repeats the same text.
    desktop_.loop.after(toastDuration, lifetime_.guard([this, generation] {
        if (toastGeneration_ != generation) return;
        toastMessage_.reset();
        // The studio's own toast disappears through the notify below.
        if (auto* desktopToast = overlays_->desktopToastIfCreated()) desktopToast->hide();
        notify(TilaPublishedField::toast);
    }));
}

void TilaViewModel::updateDesktopToast() {
    auto* shown = overlays_->desktopToastIfCreated();
    // Shown on the desktop only while the studio is hidden, a message exists and the
    // desktop-toasts default is on. A missing default counts as on.
    const bool wanted = !studioVisible_ && toastMessage_ &&
                        languagePreference_.defaults().boolean(desktopToastsDefaultsKey).value_or(true);
    if (!wanted) {
        if (shown) shown->hide();
        return;
    }
    // On the screen under the pointer, where the user is looking.
    const auto displays = windowService_.connectedDisplays();
    const auto index =
        WindowLayoutCalculator::displayIndexContaining(desktop_.input.pointerLocation(), displays);
    // No display contains the pointer, so the toast is hidden rather than placed on a guessed
    // screen.
    if (!index) {
        if (shown) shown->hide();
        return;
    }
    overlays_->desktopToast().show(*toastMessage_, toastIsError_, displays[*index].visibleFrameAX);
}

void TilaViewModel::setStudioVisible(bool visible) {
    // Becoming hidden does not bring back a current toast on the desktop; only a later
    // updateDesktopToast shows one.
    studioVisible_ = visible;
    // The studio shows the toast itself.
    if (auto* shown = overlays_->desktopToastIfCreated(); shown && visible) shown->hide();
}

void TilaViewModel::toggleLanguage() {
    // Any language other than tr switches to tr.
    setLanguage(language_ == kel::KelLanguage::tr ? kel::KelLanguage::en : kel::KelLanguage::tr);
}

void TilaViewModel::setLanguage(kel::KelLanguage language) {
    // Published first, then stored in the preference, then the stash's texts are refreshed if the
    // stash exists.
    publish(language_, language, TilaPublishedField::language);
    languagePreference_.setCurrent(language);
    if (auto* stash = overlays_->edgeStashIfCreated()) stash->refreshTexts();
}

void TilaViewModel::setLaunchAtLogin(bool enabled) {
    (void)loginItem_.setEnabled(enabled);
    // Read back, so that a failed change shows the real state.
    publish(launchAtLogin_, loginItem_.isEnabled(), TilaPublishedField::launchAtLogin);
}

void TilaViewModel::applicationDidBecomeActive() {
    // Checks on the next loop turn, so a grant made in system settings is seen without waiting for
    // the poll.
    desktop_.loop.post(lifetime_.guard([this] { checkAccessibilityLive(); }));
}

} // namespace tilary
