/*
 * Exercises TilaViewModel end to end against a simulated desktop (sim), a manually driven main
 * loop (loop) and a temporary folder (tmp) that holds the store, logs, catalogs and autostart
 * entries. Each test sets up the desktop, store or defaults first and only then calls start(),
 * because start-up reads them once: permission, windows, settings, language and shortcut
 * registrations. Timed behaviour such as toast expiry, permission polling and delayed snaps is
 * driven by loop.advance. loop.runPending flushes work the view model posted without a delay.
 * Results are read back through the view model's accessors, the simulator's counters, the recorded
 * toasts and the log lines.
 */
#include "TilaTestSupport.h"

#include <algorithm>
#include <fstream>
#include <gmock/gmock.h>
#include <set>
#include <sys/stat.h>

using namespace tilary;
using namespace tilary::test;
using kel::KelLanguage;
using platform::ActivationPolicy;
using platform::sim::SimCallKind;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Keeps only lines that begin with "warn ". rfind with position 0 can match only at the start, so
// this is a prefix test. Filtering lets ElementsAre check the warnings in order without the info
// lines between them.
std::vector<std::string> warnLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [](const std::string& l) { return l.rfind("warn ", 0) == 0; });
    return out;
}

} // namespace

// ----- start-up -----------------------------------------------------------------------------------

TEST_F(ViewModelTest, StartUpLoadsStateStartsServicesAndLogsTheLaunchLineLast) {
    // The application is added before start() so the initial load lists its window; added
    // afterwards it would not appear until a reload.
    addApp(10, "org.example.editor", "Editor");
    auto& m = start();

    EXPECT_TRUE(m.accessibilityGranted());
    ASSERT_EQ(m.displays().size(), 1u);
    // The cached signature is exactly the calculator's signature of the loaded displays, so other
    // tests can rebuild it from the same display list.
    EXPECT_EQ(m.currentDisplaySignature(), WindowLayoutCalculator::displayTopologySignature(m.displays()));
    ASSERT_EQ(m.windows().size(), 1u);
    EXPECT_EQ(m.windows()[0].pid, 10);
    // A fresh store: default settings, the sample workspaces and rules.
    EXPECT_EQ(m.settings(), TilaSettings{});
    // The profiles shown are the orchestrator's snapshot, and the next check shows that a fresh
    // store is seeded with samples.
    EXPECT_EQ(m.profiles(), m.orchestrator().currentSnapshot().profiles);
    EXPECT_FALSE(m.profiles().empty());
    EXPECT_TRUE(std::filesystem::exists(tmp / "store" / "tilary-store.json"));
    EXPECT_EQ(m.selectedTab(), TilaTab::snapGrid);
    EXPECT_EQ(m.language(), KelLanguage::en);
    EXPECT_FALSE(m.launchAtLogin());
    EXPECT_FALSE(m.toastMessage());
    EXPECT_EQ(m.appVersion().detailedDisplay(), "v1.0.4 (104)");

    EXPECT_TRUE(m.menuBarOrganizer().isInstalled());
    EXPECT_FALSE(m.isMenuBarCollapsed());
    ASSERT_NE(m.dragSnapMonitor(), nullptr);
    EXPECT_TRUE(m.dragSnapMonitor()->isRunning());
    ASSERT_NE(m.displayTopologyService(), nullptr);
    EXPECT_TRUE(m.displayTopologyService()->isObserving());
    ASSERT_NE(m.autoRuleService(), nullptr);
    EXPECT_TRUE(m.autoRuleService()->isObserving());
    // 24 registrations are the 18 preset rows plus the six tail rows checked in the shortcut-table
    // test, and the simulator and the manager must report the same count.
    EXPECT_EQ(sim.registeredHotKeyCount(), 24u);
    EXPECT_EQ(m.hotkeyManager().registrationCount(), 24u);
    EXPECT_THAT(m.refusedShortcuts(), IsEmpty());

    const auto lines = logLines();
    ASSERT_FALSE(lines.empty());
    // The launch line is checked with back(), so nothing logged during start-up may come after it;
    // it reports the permission state and display count read at start.
    EXPECT_EQ(lines.back(), "info lifecycle Tilary v1.0.4 (104) launched (accessibility=true, displays=1)");
    EXPECT_TRUE(std::filesystem::exists(tmp / "logs" / "tilary.log"));
}

TEST_F(ViewModelTest, StartUpWithoutPermissionNeitherPromptsNorFails) {
    sim.setTrusted(false);
    auto& m = start();
    EXPECT_FALSE(m.accessibilityGranted());
    // Start-up only reads the permission state; prompting is left to explicit commands, as the
    // one-time prompt test shows.
    EXPECT_EQ(sim.trustPromptCount(), 0);
    EXPECT_EQ(logLines().back(),
              "info lifecycle Tilary v1.0.4 (104) launched (accessibility=false, displays=1)");
}

TEST_F(ViewModelTest, StoredSettingsDecideWhatStartsAndEverythingStillExists) {
    {
        // The store is written through a separate orchestrator inside a block, so it is destroyed
        // before start() opens the same folder and reads these four switches as off.
        WorkspaceOrchestrator store(tmp / "store");
        TilaSettings off;
        off.enableDragToSnap = false;
        off.enableTopSnapZonesBar = false;
        off.enableMenuBarSeparator = false;
        off.enableAutoAppRules = false;
        store.updateSettings(off);
    }
    auto& m = start();
    ASSERT_NE(m.dragSnapMonitor(), nullptr);
    EXPECT_FALSE(m.dragSnapMonitor()->isRunning());
    EXPECT_FALSE(m.menuBarOrganizer().isInstalled());
    // With the separator off, no status item exists at all, not even a hidden one.
    EXPECT_TRUE(sim.statusItems().empty());
    // The rule and topology services always run; they read the switches at event time.
    EXPECT_TRUE(m.autoRuleService()->isObserving());
    EXPECT_TRUE(m.displayTopologyService()->isObserving());

    // Enabling a feature later starts it in place.
    m.updateSettings([](TilaSettings& s) { s.enableTopSnapZonesBar = true; });
    // The zones bar alone is enough to run the drag monitor even though drag-to-snap stays off;
    // the monitor object existed all along and is started in place.
    EXPECT_TRUE(m.dragSnapMonitor()->isRunning());
    m.updateSettings([](TilaSettings& s) { s.enableMenuBarSeparator = true; });
    EXPECT_TRUE(m.menuBarOrganizer().isInstalled());
}

TEST_F(ViewModelTest, HideMenuBarItemsByDefaultInstallsTheDividerCollapsed) {
    {
        WorkspaceOrchestrator store(tmp / "store");
        TilaSettings s;
        s.hideMenuBarItemsByDefault = true;
        store.updateSettings(s);
    }
    auto& m = start();
    // The organizer and the view model's published flag both start collapsed, so nothing has to be
    // toggled after launch.
    EXPECT_TRUE(m.menuBarOrganizer().isCollapsed());
    EXPECT_TRUE(m.isMenuBarCollapsed());
}

// ----- shortcuts ----------------------------------------------------------------------------------

TEST_F(ViewModelTest, ShortcutTableHasTwentyFourDistinctCombinationsAndEveryPresetOnce) {
    const auto table = TilaViewModel::globalShortcuts();
    // All 24 rows must differ in their (key code, modifiers) pair; a duplicate pair would make one
    // registration refuse the other.
    ASSERT_EQ(table.size(), 24u);
    std::set<std::pair<std::uint32_t, std::uint32_t>> combos;
    for (const auto& s : table)
        combos.insert({s.descriptor.keyCode, s.descriptor.carbonModifiers});
    EXPECT_EQ(combos.size(), 24u);

    std::set<int> presets;
    for (const auto& row : TilaViewModel::presetShortcuts)
        presets.insert(static_cast<int>(WindowSnapPreset::Case(row.preset)));
    // Putting each preset row's case into a set and comparing the set's size with caseCount shows
    // that every case has at least one row.
    EXPECT_EQ(presets.size(), WindowSnapPreset::caseCount);

    // Registration order: the preset rows, then Z, Space, M, S, H, W.
    for (std::size_t i = 0; i < TilaViewModel::presetShortcuts.size(); ++i)
        EXPECT_EQ(table[i].descriptor.keyCode, TilaViewModel::presetShortcuts[i].keyCode);
    // The six tail rows sit at indices 18 to 23, right after the preset rows, and each has its own
    // modifier pair.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> tail{
        {6, TilaViewModel::controlOption},  {49, TilaViewModel::commandOption},
        {46, TilaViewModel::controlOption}, {1, TilaViewModel::controlOption},
        {4, TilaViewModel::controlOption},  {13, TilaViewModel::commandOption}};
    for (std::size_t i = 0; i < tail.size(); ++i) {
        EXPECT_EQ(table[18 + i].descriptor.keyCode, tail[i].first);
        EXPECT_EQ(table[18 + i].descriptor.carbonModifiers, tail[i].second);
    }
}

TEST_F(ViewModelTest, PressingAShortcutRunsItsCommand) {
    const auto editor = addApp(10, "org.example.editor", "Editor");
    sim.setFrontmost(10);
    start();
    // Key code 123 with Control+Option is the Left shortcut. injectHotKey returns true only for a
    // registered combination, and the command runs once the loop drains its posted work.
    ASSERT_TRUE(sim.injectHotKey(123, TilaViewModel::controlOption));
    loop.runPending();
    EXPECT_EQ(frame(editor), kLeftHalf);
    ASSERT_TRUE(sim.injectHotKey(6, TilaViewModel::controlOption)); // Z: undo
    loop.runPending();
    EXPECT_EQ(frame(editor), kSomewhere);
}

TEST_F(ViewModelTest, RefusedShortcutsAreSkippedAndEachLoggedOnceNamingTheCombination) {
    // The refusals are set before start() so registration meets them: 24 minus 2 leaves 22.
    sim.refuseHotKey(123, TilaViewModel::controlOption);
    sim.refuseHotKey(49, TilaViewModel::commandOption);
    auto& m = start();
    EXPECT_EQ(sim.registeredHotKeyCount(), 22u);
    EXPECT_EQ(m.refusedShortcuts().size(), 2u);
    // The warnings come in registration order, so the Left preset row comes before the Space tail
    // row, and each refused combination is named by the same text shortcutName produces.
    EXPECT_THAT(warnLines(logLines()),
                ElementsAre("warn lifecycle Shortcut Control+Option+Left could not be registered (taken by "
                            "another application)",
                            "warn lifecycle Shortcut Command+Option+Space could not be registered (taken by "
                            "another application)"));
    // The others still work.
    EXPECT_TRUE(sim.injectHotKey(124, TilaViewModel::controlOption));
    // The refused combination was never registered, so the simulator reports the press as
    // unhandled.
    EXPECT_FALSE(sim.injectHotKey(123, TilaViewModel::controlOption));
}

TEST(TilaShortcutName, NamesModifiersAndKeys) {
    EXPECT_EQ(TilaViewModel::shortcutName({123, TilaViewModel::controlOption}), "Control+Option+Left");
    EXPECT_EQ(TilaViewModel::shortcutName({49, TilaViewModel::commandOption}), "Command+Option+Space");
    EXPECT_EQ(TilaViewModel::shortcutName({36, TilaViewModel::controlOption}), "Control+Option+Return");
    EXPECT_EQ(TilaViewModel::shortcutName({13, TilaViewModel::commandOption}), "Command+Option+W");
    // A key code without a name falls back to "key code N", and modifier 0x0200 is spelled Shift.
    EXPECT_EQ(TilaViewModel::shortcutName({200, 0x0200}), "Shift+key code 200");
}

TEST(TilaLaunchLine, KitLineNamesVersionBuildAndSystem) {
    // The kit form puts the system description in the parentheses where the app's own launch line
    // puts the permission state and display count.
    EXPECT_EQ(TilaViewModel::kitLaunchMessage("Tilary", {"1.0.0", "100"}, "Linux 6.1.0 (x86_64)"),
              "Tilary v1.0.0 (100) launched (Linux 6.1.0 (x86_64))");
}

// ----- toasts -------------------------------------------------------------------------------------

TEST_F(ViewModelTest, ToastExpiresAfterTwoPointFourSeconds) {
    auto& m = start();
    // The second argument marks the toast as an error.
    m.showToast("Saved", true);
    EXPECT_EQ(m.toastMessage(), "Saved");
    EXPECT_TRUE(m.toastIsError());
    // Expiry is 2.4 seconds: at 2.39 the text remains, and at 2.41 it is gone.
    loop.advance(2.39);
    EXPECT_EQ(m.toastMessage(), "Saved");
    loop.advance(0.02);
    EXPECT_FALSE(m.toastMessage());
    EXPECT_TRUE(m.toastIsError()); // the flag keeps its value
}

TEST_F(ViewModelTest, SecondToastWithinTheWindowKeepsItsFullTime) {
    auto& m = start();
    m.showToast("First", false);
    loop.advance(1.0);
    // The second toast restarts the clock at t=1.0. The first toast's expiry at 2.4 must not clear
    // it, and its own expiry is at 3.4, so it still shows at 2.5 and 3.39 but not at 3.41.
    m.showToast("Second", true);
    EXPECT_EQ(m.toastMessage(), "Second");
    loop.advance(1.5); // the first toast's expiry passes
    EXPECT_EQ(m.toastMessage(), "Second");
    loop.advance(0.89);
    EXPECT_EQ(m.toastMessage(), "Second");
    loop.advance(0.02);
    EXPECT_FALSE(m.toastMessage());
}

TEST_F(ViewModelTest, RepeatedToastWithTheSameTextAlsoKeepsItsFullTime) {
    auto& m = start();
    m.showToast("Nothing to undo", true);
    loop.advance(2.0);
    // Shown again at t=2.0: the first expiry at 2.4 passes by t=4.0 without clearing it, and the
    // new expiry at 4.4 is checked at 4.41. The fixture still records two toasts, so a repeat is
    // not merged with the first.
    m.showToast("Nothing to undo", true);
    loop.advance(2.0); // the first toast's expiry passes
    EXPECT_EQ(m.toastMessage(), "Nothing to undo");
    loop.advance(0.41);
    EXPECT_FALSE(m.toastMessage());
    EXPECT_EQ(toasts.size(), 2u);
}

TEST_F(ViewModelTest, ChangeObserversHearEachChangeAndCanBeRemoved) {
    auto& m = start();
    std::vector<TilaPublishedField> heard;
    // The returned id is what removeChangeObserver takes, and the callback receives which
    // published field changed, not its value.
    const auto id = m.addChangeObserver([&](TilaPublishedField f) { heard.push_back(f); });
    m.setSelectedTab(TilaTab::workspaces);
    m.setSelectedTab(TilaTab::workspaces); // unchanged: no report
    m.setLanguage(KelLanguage::tr);
    EXPECT_THAT(heard, ElementsAre(TilaPublishedField::selectedTab, TilaPublishedField::language));
    m.removeChangeObserver(id);
    // After removal the tab change is no longer heard, so heard stays at two entries.
    m.setSelectedTab(TilaTab::windows);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ViewModelTest, CompositingFollowsTheDesktopFromStartAndAnnouncesEachChange) {
    sim.setCompositingActive(false);
    auto& m = start();
    EXPECT_FALSE(m.compositingActive());
    std::vector<bool> heard;
    // The returned handle holds the subscription. Resetting it below unsubscribes, while
    // compositingActive keeps following the desktop.
    auto watch = m.onCompositingChange([&](bool on) { heard.push_back(on); });
    sim.setCompositingActive(true);
    EXPECT_TRUE(m.compositingActive());
    sim.setCompositingActive(false);
    EXPECT_FALSE(m.compositingActive());
    EXPECT_THAT(heard, ElementsAre(true, false));
    // The change to active is logged as well as announced.
    EXPECT_TRUE(logged("info display Compositor started"));
    watch.reset();
    sim.setCompositingActive(true);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_TRUE(m.compositingActive());
}

// ----- last external application ------------------------------------------------------------------

TEST_F(ViewModelTest, LastExternalPIDIgnoresThisApplicationAndAccessoryApplications) {
    addApp(10, "org.example.editor", "Editor");
    addApp(11, "org.example.mail", "Mail");
    sim.addApplication({.pid = 20,
                        .applicationId = "org.example.tray",
                        .name = "Tray",
                        .policy = ActivationPolicy::accessory});
    // Tilary is frontmost at start, so there is no last external application yet.
    sim.setFrontmost(kTilaryPID);
    auto& m = start();
    EXPECT_FALSE(m.lastExternalPID());

    sim.userActivate(10);
    loop.runPending();
    EXPECT_EQ(m.lastExternalPID(), 10);
    sim.userActivate(kTilaryPID);
    loop.runPending();
    EXPECT_EQ(m.lastExternalPID(), 10);
    // Pid 20 is an accessory application, so its activation leaves the value at 10, just as
    // Tilary's own activation did.
    sim.userActivate(20);
    loop.runPending();
    EXPECT_EQ(m.lastExternalPID(), 10);
    sim.userActivate(11);
    loop.runPending();
    EXPECT_EQ(m.lastExternalPID(), 11);
}

TEST_F(ViewModelTest, WithoutOwnApplicationIdAnApplicationWithoutIdCountsAsThisOne) {
    // With no own application id, an application that also lacks an id counts as Tilary itself, so
    // pid 30 is skipped.
    sim.setOwnApplication(kTilaryPID, std::nullopt);
    sim.addApplication({.pid = 30, .name = "Nameless"});
    addApp(10, "org.example.editor", "Editor");
    auto& m = start();
    sim.injectWorkspaceNotification(platform::WorkspaceEvent::didActivateApplication, 30);
    loop.runPending();
    EXPECT_FALSE(m.lastExternalPID());
    sim.injectWorkspaceNotification(platform::WorkspaceEvent::didActivateApplication, 10);
    loop.runPending();
    EXPECT_EQ(m.lastExternalPID(), 10);
}

// ----- permission ---------------------------------------------------------------------------------

TEST_F(ViewModelTest, LiveGrantShowsTheToastOnceAndRevocationOnlyFlipsTheFlag) {
    sim.setTrusted(false);
    auto& m = start();
    EXPECT_FALSE(m.accessibilityGranted());

    sim.setTrusted(true);
    // The grant is noticed by a poll within one second of loop time, not by a prompt.
    loop.advance(1.0);
    EXPECT_TRUE(m.accessibilityGranted());
    EXPECT_THAT(toasts, ElementsAre(Toast{"Accessibility granted — Tilary is active!", false}));
    EXPECT_TRUE(
        logged("info permission Accessibility permission granted live — overlays & Dock menu active"));
    // Three more seconds of polling while permission stays granted show no second toast; only a
    // change from denied to granted shows one.
    loop.advance(3.0);
    EXPECT_EQ(toasts.size(), 1u);

    sim.setTrusted(false);
    loop.advance(1.0);
    EXPECT_FALSE(m.accessibilityGranted());
    // Revocation flips the flag without any toast.
    EXPECT_EQ(toasts.size(), 1u);

    sim.setTrusted(true);
    loop.advance(1.0);
    EXPECT_TRUE(m.accessibilityGranted());
    // Granting again after revocation is a new change and shows a toast again; the prompt count
    // stays at 0 throughout.
    EXPECT_EQ(toasts.size(), 2u);
    EXPECT_EQ(sim.trustPromptCount(), 0);
}

TEST_F(ViewModelTest, LiveGrantReloadsTheState) {
    sim.setTrusted(false);
    auto& m = start();
    // Added after an untrusted start, the window is missing until the live grant reloads the
    // state.
    addApp(10, "org.example.editor", "Editor");
    EXPECT_TRUE(m.windows().empty());
    sim.setTrusted(true);
    loop.advance(1.0);
    EXPECT_EQ(m.windows().size(), 1u);
}

TEST_F(ViewModelTest, BecomingActiveChecksThePermissionWithoutWaitingForThePoll) {
    sim.setTrusted(false);
    auto& m = start();
    sim.setTrusted(true);
    // Becoming active checks the permission at once: only runPending is needed, and no loop time
    // passes for the poll.
    m.applicationDidBecomeActive();
    loop.runPending();
    EXPECT_TRUE(m.accessibilityGranted());
    EXPECT_EQ(toasts.size(), 1u);
}

TEST_F(ViewModelTest, OneTimePromptIsClaimedOnceAcrossCommands) {
    sim.setTrusted(false);
    auto& m = start();
    // The one-time prompt is claimed on the first call, so the second call does nothing.
    m.promptAccessibilityIfNeededOnce();
    m.promptAccessibilityIfNeededOnce();
    EXPECT_EQ(sim.trustPromptCount(), 1);
    m.requestAccessibility(); // asking explicitly always prompts
    EXPECT_EQ(sim.trustPromptCount(), 2);
    EXPECT_FALSE(m.accessibilityGranted());

    // Now the simulator grants permission when prompted, so an explicit request updates the flag
    // at once.
    sim.setGrantsTrustOnPrompt(true);
    m.requestAccessibility();
    EXPECT_TRUE(m.accessibilityGranted());
}

TEST_F(ViewModelTest, StaleEntryResetPromptsLogsAndToastsWithoutTheTool) {
    sim.setTrusted(false);
    sim.setGrantsTrustOnPrompt(true);
    auto& m = start();
    // With the fixture's default options this runs no reset tool, yet it still prompts, logs the
    // warning and shows the instruction toast. Because grant-on-prompt is set, the flag turns
    // true.
    m.resetStaleAccessibilityAndPrompt();
    EXPECT_EQ(sim.trustPromptCount(), 1);
    EXPECT_TRUE(m.accessibilityGranted());
    EXPECT_TRUE(logged("warn permission Reset stale TCC Accessibility entry for org.kelvanor.tilary"));
    EXPECT_EQ(lastToast(), (Toast{"Cleared stale entry — toggle Tilary ON in Accessibility now", false}));
}

TEST_F(ViewModelTest, StaleEntryResetRunsTheToolWithTheFallbackIdAndIgnoresItsFailure) {
    sim.setOwnApplication(kTilaryPID, std::nullopt);
    const auto tool = tmp / "reset-tool";
    const auto record = tmp / "arguments";
    {
        // The script writes its arguments, each followed by '|', into the record file and exits
        // with status 3; it is then made executable with mode 0755.
        std::ofstream out(tool);
        out << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << record.string() << "'\nexit 3\n";
    }
    ::chmod(tool.c_str(), 0755);
    auto o = options();
    o.permissionResetTool = tool;
    // The tool path is set only on this view model's options.
    auto& m = start(std::move(o));
    m.resetStaleAccessibilityAndPrompt();
    std::ifstream in(record);
    std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With no own application id the tool receives the fallback id. The non-zero exit status is
    // ignored, and the warning is still logged.
    EXPECT_EQ(args, "reset|Accessibility|com.kelvanor.tilary|");
    EXPECT_TRUE(logged("warn permission Reset stale TCC Accessibility entry for com.kelvanor.tilary"));
}

// ----- language and login item --------------------------------------------------------------------

TEST_F(ViewModelTest, ToggleLanguageSwitchesBetweenEnglishAndTurkishAndFromAnyOtherToTurkish) {
    auto& m = start();
    struct Case {
        KelLanguage from;
        KelLanguage to;
    };
    // en and tr swap with each other, and any other language, here de and ja, toggles to tr.
    for (const Case c : {Case{KelLanguage::en, KelLanguage::tr}, Case{KelLanguage::tr, KelLanguage::en},
                         Case{KelLanguage::de, KelLanguage::tr}, Case{KelLanguage::ja, KelLanguage::tr}}) {
        m.setLanguage(c.from);
        EXPECT_EQ(m.languagePreference().current(), c.from);
        m.toggleLanguage();
        EXPECT_EQ(m.language(), c.to) << c.from.code();
        // The new choice is stored in defaults, as its code, under the language key.
        EXPECT_EQ(defaults->string(KelLanguage::defaultsKey), std::string(c.to.code())) << c.from.code();
    }
    m.setLanguage(KelLanguage::tr);
    // t takes the English and Turkish texts and returns the one for the current language.
    EXPECT_EQ(m.t("Yes", "Evet"), "Evet");
}

TEST_F(ViewModelTest, StartsInTheStoredLanguageWithTextsFromTheGivenCatalogs) {
    // A catalog in tmp/l10n keyed by the English text supplies the German, and the stored default
    // selects German at start.
    testsupport::writeFile(tmp / "l10n" / "de.json", R"({"Yes": "Ja"})");
    defaults->set(KelLanguage::defaultsKey, "de");
    auto& m = start();
    EXPECT_EQ(m.language(), KelLanguage::de);
    EXPECT_EQ(m.t("Yes", "Evet"), "Ja");
    // A key missing from the catalog falls back to the English text, not the Turkish one.
    EXPECT_EQ(m.t("No", "Hayır"), "No");
}

TEST_F(ViewModelTest, LaunchAtLoginShowsTheRealState) {
    auto& m = start();
    m.setLaunchAtLogin(true);
    EXPECT_TRUE(m.launchAtLogin());
    // Enabling writes a desktop entry under tmp/autostart.
    EXPECT_TRUE(std::filesystem::exists(tmp / "autostart" / "tilary.desktop"));
    m.setLaunchAtLogin(false);
    EXPECT_FALSE(m.launchAtLogin());

    // An entry that cannot be written leaves the flag off.
    std::filesystem::remove_all(tmp / "blocked");
    { std::ofstream(tmp / "blocked") << "a file where a folder should be"; }
    // A plain file named "blocked" occupies the folder path the entry needs, so writing the entry
    // fails.
    auto o = options();
    o.launchAtLogin = kel::KelLaunchAtLogin(tmp / "blocked" / "tilary.desktop", "/usr/bin/tilary", "Tilary");
    // The first view model is destroyed before the second starts, so only one view model holds the
    // desktop's registrations at a time.
    vm.reset();
    auto& other = start(std::move(o));
    other.setLaunchAtLogin(true);
    // The flag reports what was actually written, so the failed write leaves it false.
    EXPECT_FALSE(other.launchAtLogin());
}

// ----- lifetime -----------------------------------------------------------------------------------

TEST_F(ViewModelTest, PendingWorkDoesNothingOnceTheViewModelIsGone) {
    const auto editor = addApp(10, "org.example.editor", "Editor");
    sim.application(10)->hidden = true;
    // Each call below leaves work pending on the loop: the toast expiry, the snap that waits for
    // the hidden application, and the permission check.
    auto& m = start();
    m.showToast("Bye", false);
    m.snapWindowPID(10, WindowSnapPreset::leftHalf, std::nullopt); // delayed: the application was hidden
    m.applicationDidBecomeActive();
    vm.reset();
    // Five seconds of loop time run every pending item after destruction, and none of them may
    // move the window or reach the view model.
    loop.advance(5.0);
    EXPECT_EQ(frame(editor), kSomewhere);
    // Destruction unregisters hot keys, workspace observers, mouse monitors and compositing
    // observers, so each count drops to zero.
    EXPECT_EQ(sim.registeredHotKeyCount(), 0u);
    EXPECT_EQ(sim.workspaceObserverCount(), 0u);
    EXPECT_EQ(sim.mouseMonitorCount(), 0u);
    EXPECT_EQ(sim.compositingObserverCount(), 0u);
    sim.setCompositingActive(false); // reaches nothing that is gone
}

// ----- the store's problems reach the user ------------------------------------------------------

TEST_F(ViewModelTest, AnUnreadableStoreAndAFailedSaveEachShowOneErrorToast) {
    const auto store = tmp / "store";
    std::filesystem::create_directories(store);
    // A damaged store still starts the view model, with default settings and one error toast.
    std::ofstream(store / "tilary-store.json") << "{ damaged";
    auto& m = start();
    ASSERT_TRUE(m.toastMessage());
    EXPECT_THAT(*m.toastMessage(), HasSubstr("Settings file unreadable"));
    EXPECT_TRUE(m.toastIsError());
    EXPECT_EQ(m.settings(), TilaSettings{}) << "the defaults are in use";

    m.showToast("cleared", false);
    // A folder in the file's place: the writer's rename fails.
    std::filesystem::remove(store / "tilary-store.json");
    // A folder with content inside now stands in the file's place, so the rename cannot replace
    // it.
    std::filesystem::create_directories(store / "tilary-store.json" / "occupied");
    m.updateSettings([](TilaSettings& s) { s.innerGap = 12; });
    // flushSaves forces the pending save now, and runPending delivers the failure toast posted
    // back to the loop.
    m.orchestrator().flushSaves();
    loop.runPending();
    ASSERT_TRUE(m.toastMessage());
    EXPECT_THAT(*m.toastMessage(), HasSubstr("Settings could not be saved"));
    EXPECT_TRUE(m.toastIsError());
    EXPECT_EQ(m.settings().innerGap, 12) << "kept in memory";

    m.showToast("cleared", false);
    m.updateSettings([](TilaSettings& s) { s.innerGap = 14; });
    m.orchestrator().flushSaves();
    loop.runPending();
    // While saving keeps failing, a second failure shows no new toast, so "cleared" stays.
    EXPECT_EQ(m.toastMessage(), "cleared") << "one toast until saving works again";
}
