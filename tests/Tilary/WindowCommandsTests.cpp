/*
 * Checks the results of each TilaViewModel window command: frames in the simulator, toasts, log
 * lines and stored state. The table test rebuilds a whole desktop, loop, store folder and view
 * model for every case and language. It runs an optional scene, then the command, and compares the
 * last toast reported through the change observer. The remaining tests use the CommandsTest
 * fixture, which adds Mail and then Editor with one window each and puts Editor in front, so
 * Editor and Mail are the top two windows. They cover cycling, fallbacks when Tilary is frontmost,
 * delayed snaps, tiling, swaps, parking, workspaces, rules, exclusions and settings side effects.
 */
#include "TilaTestSupport.h"

#include <functional>
#include <gmock/gmock.h>

using namespace tilary;
using namespace tilary::test;
using kel::KelLanguage;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Invisible white space, spelled out.
constexpr const char* kNoBreakSpace = "\u00a0";
// The capture test uses these to show that trimming removes Unicode spaces as well as ASCII white
// space.
constexpr const char* kEmSpace = "\u2003";

// Two applications with a window each; the editor in front.
class CommandsTest : public ViewModelTest {
protected:
    // Mail is added before Editor, and then Editor is made frontmost; Mail's window sits at (100,
    // 100, 500, 400), so swaps can be checked against a known frame.
    void SetUp() override {
        ViewModelTest::SetUp();
        mail = addApp(11, "org.example.mail", "Mail", {100, 100, 500, 400});
        editor = addApp(10, "org.example.editor", "Editor");
        sim.setFrontmost(10);
    }
    // English preset titles are what the snap toasts show.
    std::string en(WindowSnapPreset p) { return p.title(KelLanguage::en); }

    // Window handles used to read frames back from the simulator.
    platform::WindowRef editor;
    platform::WindowRef mail;
};

} // namespace

// ----- every command's toast, in both languages ---------------------------------------------------

TEST_F(CommandsTest, EveryCommandReportsItsOutcomeInBothLanguages) {
    // Each case pairs an optional desktop change with one command and the toast expected in each
    // language.
    struct Case {
        const char* name;
        std::function<void(platform::sim::SimDesktop&)> scene; // may be empty
        std::function<void(TilaViewModel&)> command;
        Toast english;
        Toast turkish;
    };
    const std::vector<Case> cases{
        {"snap frontmost",
         {},
         [](TilaViewModel& m) { m.snapFrontmost(WindowSnapPreset::leftHalf); },
         {"Left Half", false},
         {"Sol Yarım", false}},
        {"snap frontmost refused",
         [](auto& s) {
             // Refusing both size and position makes the frontmost snap fail with an error toast.
             s.window(s.zOrder().front())->refusesSize = true;
             s.window(s.zOrder().front())->refusesPosition = true;
         },
         [](TilaViewModel& m) { m.snapFrontmost(WindowSnapPreset::leftHalf); },
         {"Active window does not allow resizing", true},
         {"Aktif pencere yeniden boyutlandırmaya izin vermiyor", true}},
        {"snap frontmost without permission",
         [](auto& s) { s.setTrusted(false); },
         [](TilaViewModel& m) { m.snapFrontmost(WindowSnapPreset::leftHalf); },
         {"Grant Accessibility permission in System Settings", true},
         {"Sistem Ayarları'ndan Erişilebilirlik izni verin", true}},
        {"snap pid",
         {},
         [](TilaViewModel& m) { m.snapWindowPID(11, WindowSnapPreset::rightHalf, std::nullopt); },
         {"Right Half", false},
         {"Sağ Yarım", false}},
        {"snap pid of no application",
         {},
         [](TilaViewModel& m) { m.snapWindowPID(99, WindowSnapPreset::rightHalf, std::nullopt); },
         {"Window could not be moved or resized", true},
         {"Pencere taşınamadı veya boyutlandırılamadı", true}},
        {"snap pid without permission",
         [](auto& s) { s.setTrusted(false); },
         [](TilaViewModel& m) { m.snapWindowPID(11, WindowSnapPreset::rightHalf, 0); },
         {"Accessibility permission required", true},
         {"Erişilebilirlik izni gerekiyor", true}},
        {"custom frame",
         {},
         [](TilaViewModel& m) {
             // A custom frame's toast is the label passed in, unchanged in either language.
             m.snapWindowPID(11, Rect{0, 25, 720, 437}, "Zone A");
         },
         {"Zone A", false},
         {"Zone A", false}},
        {"custom frame of no application",
         {},
         [](TilaViewModel& m) {
             m.snapWindowPID(99, Rect{0, 25, 720, 437}, "Zone A");
         },
         {"Window could not be moved or resized", true},
         {"Pencere taşınamadı veya boyutlandırılamadı", true}},
        {"custom frame without permission",
         [](auto& s) { s.setTrusted(false); },
         [](TilaViewModel& m) {
             m.snapWindowPID(11, Rect{0, 25, 720, 437}, "Zone A");
         },
         {"Accessibility permission required", true},
         {"Erişilebilirlik izni gerekiyor", true}},
        {"smart tile",
         {},
         [](TilaViewModel& m) { m.smartTileDesktop(SmartTileLayout::equalColumns); },
         {SmartTileLayout(SmartTileLayout::equalColumns).title(KelLanguage::en) + ": arranged 2 windows",
          false},
         {SmartTileLayout(SmartTileLayout::equalColumns).title(KelLanguage::tr) + ": 2 pencere dizildi",
          false}},
        {"smart tile without permission",
         [](auto& s) { s.setTrusted(false); },
         [](TilaViewModel& m) { m.smartTileDesktop(SmartTileLayout::masterStack); },
         {"Check Accessibility permission or visible windows", true},
         {"Erişilebilirlik iznini veya açık pencereleri kontrol edin", true}},
        {"swap top two",
         {},
         [](TilaViewModel& m) { m.swapTopTwoWindows(); },
         {"Swapped Editor ↔ Mail", false},
         {"Takas: Editor ↔ Mail", false}},
        {"swap top two with one application",
         [](auto& s) { s.terminateProcess(11); },
         [](TilaViewModel& m) { m.swapTopTwoWindows(); },
         {"Need at least 2 visible windows to swap", true},
         {"Takas için en az 2 açık pencere gerekli", true}},
        {"swap top two without permission",
         [](auto& s) { s.setTrusted(false); },
         [](TilaViewModel& m) { m.swapTopTwoWindows(); },
         {"Grant Accessibility permission in System Settings", true},
         {"Sistem Ayarları'ndan Erişilebilirlik izni verin", true}},
        {"swap with frontmost",
         {},
         [](TilaViewModel& m) { m.swapWindowWithFrontmost(11); },
         {"Windows swapped", false},
         {"Pencereler takas edildi", false}},
        {"swap with frontmost fails",
         {},
         [](TilaViewModel& m) { m.swapWindowWithFrontmost(99); },
         {"Could not swap selected windows", true},
         {"Seçili pencereler takas edilemedi", true}},
        {"park",
         {},
         [](TilaViewModel& m) { m.toggleStashFrontmost(std::nullopt); },
         {"Parked Editor to screen edge", false},
         {"Editor kenara park edildi", false}},
        {"park twice brings it back",
         {},
         [](TilaViewModel& m) {
             // Parking twice restores the window, so the second toast reports the restore.
             m.toggleStashFrontmost(std::nullopt);
             m.toggleStashFrontmost(std::nullopt);
         },
         {"Restored Editor", false},
         {"Editor geri açıldı", false}},
        {"park a window that cannot move",
         [](auto& s) {
             s.window(s.zOrder().front())->refusesSize = true;
             s.window(s.zOrder().front())->refusesPosition = true;
         },
         [](TilaViewModel& m) { m.toggleStashFrontmost(std::nullopt); },
         {"Could not park active window", true},
         {"Aktif pencere park edilemedi", true}},
        {"park without permission",
         [](auto& s) { s.setTrusted(false); },
         [](TilaViewModel& m) { m.toggleStashFrontmost(StashedWindowEdge::left); },
         {"Grant Accessibility permission in System Settings", true},
         {"Sistem Ayarları'ndan Erişilebilirlik izni verin", true}},
        {"restore all parked",
         {},
         [](TilaViewModel& m) { m.restoreAllStashedWindows(); },
         {"Restored all parked windows", false},
         {"Park edilen tüm pencereler geri açıldı", false}},
        {"undo after a snap",
         {},
         [](TilaViewModel& m) {
             // Undo after a snap restores the one window the snap moved.
             m.snapFrontmost(WindowSnapPreset::leftHalf);
             m.undoLastSnap();
         },
         {"Restored 1 window(s)", false},
         {"1 pencere önceki konumuna alındı", false}},
        {"nothing to undo",
         {},
         [](TilaViewModel& m) { m.undoLastSnap(); },
         {"Nothing to undo", true},
         {"Geri alınacak işlem yok", true}},
        {"apply all rules now",
         {},
         [](TilaViewModel& m) { m.applyAllAutoRulesNow(); },
         {"Applied auto-rules to 0 running app(s)", false},
         {"Otomatik kurallar 0 açık uygulamaya uygulandı", false}},
        {"save a rule",
         {},
         [](TilaViewModel& m) {
             m.addOrUpdateAutoRule("org.example.editor", "Editor", WindowSnapPreset::leftHalf, 0);
         },
         {"Auto-Rule saved: Editor → Left Half", false},
         {"Otomatik kural kaydedildi: Editor → Sol Yarım", false}},
        {"capture a workspace",
         {},
         [](TilaViewModel& m) { m.captureCurrentWorkspace(" Focus\n"); },
         {"Saved workspace 'Focus' (2 apps)", false},
         {"'Focus' çalışma alanı kaydedildi (2 uygulama)", false}},
        {"exclude an application",
         {},
         [](TilaViewModel& m) { m.excludeAppFromTila("org.example.editor", "Editor"); },
         {"Hidden Tilary badge on Editor", false},
         {"Editor uygulamasında yerleşim ikonu gizlendi", false}},
    };
    // Every case runs in both languages. Each run gets fresh state because commands leave undo
    // history, parked windows, rules or profiles behind.
    for (const KelLanguage language : {KelLanguage::en, KelLanguage::tr}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " / " + std::string(language.code()));
            // A fresh desktop and view model per case.
            TempFolder folder;
            platform::ManualMainLoop caseLoop{1000};
            platform::sim::SimDesktop s{caseLoop};
            s.addStandardDisplay(1, "Built-in");
            // The own application id lets the view model tell Tilary apart from the two example
            // applications.
            s.setOwnApplication(kTilaryPID, kTilaryID);
            s.addApplication({.pid = kTilaryPID, .applicationId = kTilaryID, .name = "Tilary"});
            s.addApplication({.pid = 11, .applicationId = "org.example.mail", .name = "Mail"});
            s.addWindow({.pid = 11, .title = "Inbox", .frame = {100, 100, 500, 400}});
            s.addApplication({.pid = 10, .applicationId = "org.example.editor", .name = "Editor"});
            s.addWindow({.pid = 10, .title = "Document", .frame = kSomewhere});
            s.setFrontmost(10);
            // The scene runs before the view model exists, so start-up already sees, for example,
            // the missing permission.
            if (c.scene) c.scene(s);
            auto o = options();
            // The store and logs go to this case's folder, not the fixture's, so cases share
            // nothing on disk.
            o.storeDirectory = folder / "store";
            o.logDirectory = folder / "logs";
            TilaViewModel m(s.desktop(), o);
            m.setLanguage(language);
            std::vector<Toast> shown;
            m.addChangeObserver([&](TilaPublishedField f) {
                // Only reports that come with a message are kept; a toast report while no message
                // is shown is skipped.
                if (f == TilaPublishedField::toast && m.toastMessage())
                    shown.push_back({*m.toastMessage(), m.toastIsError()});
            });
            c.command(m);
            // runPending flushes commands that finish on the loop.
            caseLoop.runPending();
            ASSERT_FALSE(shown.empty());
            // back() is compared because some cases, such as parking twice, show more than one
            // toast.
            EXPECT_EQ(shown.back(), language == KelLanguage::en ? c.english : c.turkish);
        }
    }
}

// ----- snapping -----------------------------------------------------------------------------------

TEST_F(CommandsTest, SnapFrontmostLogsResultAndRequestAndToastsTheCycledPreset) {
    auto& m = start();
    // The first left-half press moves Editor to the left half.
    m.snapFrontmost(WindowSnapPreset::leftHalf);
    EXPECT_EQ(frame(editor), kLeftHalf);
    m.snapFrontmost(WindowSnapPreset::leftHalf);
    // Pressing the same preset again while the window is already there cycles to the next size,
    // and the log keeps the requested preset beside the one applied.
    EXPECT_EQ(lastToast(), (Toast{en(WindowSnapPreset::leftTwoThirds), false}));
    EXPECT_TRUE(logged("info window Snapped frontmost -> leftHalf (requested=leftHalf)"));
    EXPECT_TRUE(logged("info window Snapped frontmost -> leftTwoThirds (requested=leftHalf)"));

    m.updateSettings([](TilaSettings& s) { s.enableSnapSizeCycling = false; });
    // With cycling off, a repeated press stays on the left half.
    m.snapFrontmost(WindowSnapPreset::leftHalf);
    m.snapFrontmost(WindowSnapPreset::leftHalf);
    EXPECT_EQ(frame(editor), kLeftHalf);
}

TEST_F(CommandsTest, MissingPermissionPromptsOncePerUserHoweverOftenAShortcutIsPressed) {
    sim.setTrusted(false);
    auto& m = start();
    m.snapFrontmost(WindowSnapPreset::leftHalf);
    m.swapTopTwoWindows();
    m.toggleStashFrontmost(std::nullopt);
    m.snapFrontmost(WindowSnapPreset::rightHalf);
    // Four frontmost commands without permission prompt only once between them, yet each still
    // shows a toast.
    EXPECT_EQ(sim.trustPromptCount(), 1);
    EXPECT_EQ(toasts.size(), 4u);
    // The pid forms never prompt.
    m.snapWindowPID(10, WindowSnapPreset::leftHalf, std::nullopt);
    // Without permission, the pid form neither prompts nor moves the window.
    EXPECT_EQ(sim.trustPromptCount(), 1);
    EXPECT_EQ(frame(editor), kSomewhere);
}

TEST_F(CommandsTest, SnapPIDLogsTheDisplayAndNeverCycles) {
    auto& m = start();
    m.snapWindowPID(11, WindowSnapPreset::leftHalf, std::nullopt);
    // The second identical request leaves the frame at the left half, so the pid form does not
    // cycle. std::nullopt is logged as display=auto, and 0 as display=0.
    m.snapWindowPID(11, WindowSnapPreset::leftHalf, 0);
    EXPECT_EQ(frame(mail), kLeftHalf);
    EXPECT_TRUE(logged("info window Snapped pid=11 -> leftHalf (display=auto)"));
    EXPECT_TRUE(logged("info window Snapped pid=11 -> leftHalf (display=0)"));
    m.snapWindowPID(99, WindowSnapPreset::maximize, std::nullopt);
    // An unknown pid is logged as a warning naming the requested preset.
    EXPECT_TRUE(logged("warn window Failed to snap pid=99 -> maximize"));
}

TEST_F(CommandsTest, SnappingAHiddenApplicationWaitsForItToSettleAndSaysSo) {
    sim.application(11)->hidden = true;
    auto& m = start();
    // The hidden application is unhidden at once, but its window is moved only later, and no toast
    // is shown yet.
    m.snapWindowPID(11, WindowSnapPreset::rightHalf, 0);
    EXPECT_FALSE(sim.application(11)->hidden);
    EXPECT_EQ(frame(mail), (Rect{100, 100, 500, 400}));
    EXPECT_THAT(toasts, IsEmpty());

    // A command issued meanwhile runs at once.
    m.snapWindowPID(10, WindowSnapPreset::leftHalf, std::nullopt);
    // Another command issued while Mail waits runs immediately.
    EXPECT_EQ(frame(editor), kLeftHalf);

    loop.advance(0.15);
    EXPECT_EQ(frame(mail), (Rect{100, 100, 500, 400}));
    loop.advance(0.02);
    // The delayed snap lands between 0.15 and 0.17 seconds; its log line adds restored=true, and
    // the toast comes with it.
    EXPECT_EQ(frame(mail), kRightHalf);
    EXPECT_TRUE(logged("info window Snapped pid=11 -> rightHalf (display=0, restored=true)"));
    EXPECT_EQ(lastToast(), (Toast{en(WindowSnapPreset::rightHalf), false}));
}

TEST_F(CommandsTest, SnappingAMinimizedWindowAlsoWaits) {
    sim.window(mail)->minimized = true;
    auto& m = start();
    m.snapWindowPID(11, WindowSnapPreset::rightHalf, std::nullopt);
    // A minimized window is restored at once and snapped after a similar wait, within 0.2 seconds.
    EXPECT_FALSE(sim.window(mail)->minimized);
    loop.advance(0.2);
    EXPECT_EQ(frame(mail), kRightHalf);
    EXPECT_TRUE(logged("info window Snapped pid=11 -> rightHalf (display=auto, restored=true)"));
}

TEST_F(CommandsTest, WithTilaryInFrontCommandsGoToTheLastExternalApplication) {
    auto& m = start();
    sim.userActivate(11);
    loop.runPending();
    // Activating Mail and then Tilary leaves Mail as the last external application.
    sim.userActivate(kTilaryPID);
    loop.runPending();
    ASSERT_EQ(m.lastExternalPID(), 11);

    m.snapFrontmost(WindowSnapPreset::leftHalf);
    // With Tilary in front, the command goes to pid 11 and is logged in the pid form.
    EXPECT_EQ(frame(mail), kLeftHalf);
    EXPECT_EQ(frame(editor), kSomewhere);
    EXPECT_TRUE(logged("info window Snapped pid=11 -> leftHalf (display=auto)"));

    // The snap brought Mail forward; back in the studio, the same preset again leaves the window
    // where it is: the fallback path never cycles.
    sim.userActivate(kTilaryPID);
    loop.runPending();
    m.snapFrontmost(WindowSnapPreset::leftHalf);
    EXPECT_EQ(frame(mail), kLeftHalf);
}

TEST_F(CommandsTest, WithoutALastExternalApplicationTheFirstListedWindowIsTheTarget) {
    sim.setFrontmost(kTilaryPID);
    auto& m = start();
    ASSERT_FALSE(m.lastExternalPID());
    // With no last external application, the first listed window, Editor's, is the target.
    ASSERT_EQ(m.windows().front().pid, 10);
    m.snapFrontmost(WindowSnapPreset::rightHalf);
    EXPECT_EQ(frame(editor), kRightHalf);
}

TEST_F(CommandsTest, WithNoTargetAtAllTheSnapFallsThroughToTilarysOwnWindow) {
    sim.terminateProcess(10);
    sim.terminateProcess(11);
    sim.setFrontmost(kTilaryPID);
    // Only Tilary's own window remains, added after the other processes are gone.
    const auto studio = sim.addWindow({.pid = kTilaryPID, .title = "Studio", .frame = kSomewhere});
    auto& m = start();
    ASSERT_TRUE(m.windows().empty());
    // With nothing else to target, the frontmost snap moves Tilary's window and logs in the
    // frontmost form.
    m.snapFrontmost(WindowSnapPreset::leftHalf);
    EXPECT_EQ(frame(studio), kLeftHalf);
    EXPECT_TRUE(logged("info window Snapped frontmost -> leftHalf (requested=leftHalf)"));
}

TEST_F(CommandsTest, CustomFrameMovesAsGivenAndLogsNothing) {
    auto& m = start();
    // The line count is taken after start-up, so only lines written by the custom snap could add
    // to it.
    const auto before = logLines().size();
    m.snapWindowPID(11, Rect{0, 25, 720, 437}, "Top Left");
    EXPECT_EQ(frame(mail), (Rect{0, 25, 720, 437}));
    EXPECT_EQ(logLines().size(), before);
}

// ----- tiling, swapping, parking ------------------------------------------------------------------

TEST_F(CommandsTest, SmartTileArrangesAtMostSixWindows) {
    // Six more applications make eight windows in all.
    for (int pid = 20; pid < 26; ++pid)
        addApp(pid, "org.example.app" + std::to_string(pid), "App " + std::to_string(pid));
    auto& m = start();
    ASSERT_EQ(m.windows().size(), 8u);
    m.smartTileDesktop(SmartTileLayout::masterStack);
    // Only six of the eight windows are arranged.
    EXPECT_EQ(lastToast(), (Toast{SmartTileLayout(SmartTileLayout::masterStack).title(KelLanguage::en) +
                                      ": arranged 6 windows",
                                  false}));
}

TEST_F(CommandsTest, SwapsLogAndFallBackToTheTopTwo) {
    auto& m = start();
    m.swapTopTwoWindows();
    // Editor takes Mail's frame, and Mail takes Editor's.
    EXPECT_EQ(frame(editor), (Rect{100, 100, 500, 400}));
    EXPECT_EQ(frame(mail), kSomewhere);
    EXPECT_TRUE(logged("info window Swapped windows: Editor <-> Mail"));

    // The frontmost application's own pid swaps the top two instead.
    m.swapWindowWithFrontmost(10);
    EXPECT_EQ(frame(editor), kSomewhere);
    EXPECT_EQ(lastToast(), (Toast{"Swapped Editor ↔ Mail", false}));

    sim.userActivate(11);
    loop.runPending();
    // With Mail now frontmost, pid 10 belongs to a different application, so that pair is swapped
    // and logged by pid.
    m.swapWindowWithFrontmost(10);
    EXPECT_TRUE(logged("info window Swapped pid=11 <-> pid=10"));
}

TEST_F(CommandsTest, ParkingSomethingWithoutAWindowFailsAndMovesNothing) {
    auto& m = start();
    // No window belongs to pid 99, so the park fails with an error toast and no entry is parked.
    m.toggleStashPID(99, StashedWindowEdge::right);
    EXPECT_EQ(lastToast(), (Toast{"Could not park active window", true}));
    EXPECT_EQ(frame(editor), kSomewhere);
    EXPECT_THAT(m.stashedWindows(), IsEmpty());

    // With Tilary in front and nothing to fall back to, parking does nothing at all.
    sim.terminateProcess(10);
    sim.terminateProcess(11);
    sim.setFrontmost(kTilaryPID);
    // reloadState refreshes the window list after the processes end, so no fallback window
    // remains.
    m.reloadState();
    toasts.clear();
    m.toggleStashFrontmost(std::nullopt);
    // Here there is not even an error toast.
    EXPECT_THAT(toasts, IsEmpty());
}

TEST_F(CommandsTest, RestoringAllParkedWindowsLogs) {
    auto& m = start();
    m.restoreAllStashedWindows();
    // Restore-all logs its line even when nothing is parked.
    EXPECT_TRUE(logged("info stash Restored all parked windows"));
}

TEST_F(CommandsTest, TogglesWithoutControllersDoNothing) {
    auto& m = start();
    // The accessibility write count taken before the toggles must not change.
    const auto writes = sim.accessibilityWrites();
    m.toggleRadialWheel();
    m.toggleWindowSwitcher();
    m.toggleSecondaryGlassBar();
    m.hideSecondaryGlassBar();
    // Unstashing an id that was never parked also does nothing.
    m.unstashWindow("10-left");
    EXPECT_THAT(toasts, IsEmpty());
    EXPECT_EQ(sim.accessibilityWrites(), writes);
}

// ----- workspaces ---------------------------------------------------------------------------------

TEST_F(CommandsTest, ApplyingAWorkspaceRunsAsATaskAndReportsTheCount) {
    auto& m = start();
    WorkspaceProfile profile;
    profile.name = "Code";
    profile.rules.push_back({.bundleID = "org.example.editor", .appName = "Editor", .normalizedWidth = 0.5});
    // applyProfile only schedules the work, so no toast appears until the loop runs.
    m.applyProfile(profile);
    EXPECT_THAT(toasts, IsEmpty());
    loop.runPending();
    EXPECT_EQ(lastToast(), (Toast{"Applied 'Code' to 1 window(s)", false}));
    // The rule's width of 0.5 moves Editor off its starting frame.
    EXPECT_NE(frame(editor), kSomewhere);

    WorkspaceProfile empty;
    empty.name = "Nothing";
    empty.rules.push_back({.bundleID = "org.example.absent", .appName = "Absent"});
    m.applyProfile(empty);
    loop.runPending();
    // A profile whose only application is absent reports the same error text as a missing
    // permission.
    EXPECT_EQ(lastToast(), (Toast{"Check Accessibility permission or running apps", true}));
}

TEST_F(CommandsTest, CaptureIgnoresBlankNamesAndStoresTheProfile) {
    auto& m = start();
    const auto count = m.profiles().size();
    // Spaces, a newline, a tab and a no-break space trim to nothing, so no profile is made and no
    // toast is shown.
    m.captureCurrentWorkspace(std::string(" \n\t") + kNoBreakSpace);
    EXPECT_EQ(m.profiles().size(), count);
    EXPECT_THAT(toasts, IsEmpty());

    // The em space and the trailing space are trimmed, leaving "Desk".
    m.captureCurrentWorkspace(std::string(kEmSpace) + "Desk ");
    ASSERT_EQ(m.profiles().size(), count + 1);
    const auto& profile = m.profiles().back();
    EXPECT_EQ(profile.name, "Desk");
    // A captured profile gets this default symbol and one rule per open window, two here.
    EXPECT_EQ(profile.symbolName, "sparkles.rectangle.stack");
    EXPECT_EQ(profile.rules.size(), 2u);

    m.deleteProfile(profile.id);
    EXPECT_EQ(m.profiles().size(), count);
}

TEST_F(CommandsTest, BindingToggleBindsUnbindsAndMovesABindingFromAnotherSetup) {
    auto& m = start();
    const std::string signature = m.currentDisplaySignature();
    auto profile = m.profiles().front();
    const std::string name = profile.name;

    // Binding stores the current display signature on the profile, logs it and shows a toast.
    m.toggleBindWorkspaceToCurrentDisplays(profile);
    EXPECT_EQ(m.profiles().front().autoApplyDisplaySignature, signature);
    EXPECT_TRUE(logged("info workspace Bound workspace '" + name + "' to display signature " + signature));
    EXPECT_EQ(lastToast(), (Toast{"'" + name + "' will auto-apply on this monitor setup", false}));

    // Toggling a profile that is already bound clears the binding.
    m.toggleBindWorkspaceToCurrentDisplays(m.profiles().front());
    EXPECT_FALSE(m.profiles().front().autoApplyDisplaySignature);
    EXPECT_TRUE(
        logged("info workspace Unbound workspace '" + name + "' from display signature " + signature));
    EXPECT_EQ(lastToast(), (Toast{"Removed monitor auto-apply for '" + name + "'", false}));

    // The profile is bound to another signature directly through the orchestrator, and reloadState
    // lets the view model see it. The toggle then rebinds it to the current signature instead of
    // unbinding it.
    m.orchestrator().bindProfile(profile.id, "2d:1x1+2x2");
    m.reloadState();
    m.toggleBindWorkspaceToCurrentDisplays(m.profiles().front());
    EXPECT_EQ(m.profiles().front().autoApplyDisplaySignature, signature);
}

TEST_F(CommandsTest, ATopologyChangeAppliesTheBoundWorkspace) {
    auto& m = start();
    WorkspaceProfile profile;
    profile.name = "Docked";
    profile.rules.push_back({.bundleID = "org.example.mail", .appName = "Mail", .normalizedWidth = 0.5});
    m.orchestrator().upsertProfile(profile);

    sim.addDisplay({.frame = {1440, 0, 1920, 1080},
                    .visibleFrame = {1440, 0, 1920, 1080},
                    .number = 2,
                    .name = "External"});
    // The expected signature is built from the service's list after the display is added, so it
    // covers both displays.
    const std::string signature =
        WindowLayoutCalculator::displayTopologySignature(m.windowService().connectedDisplays());
    m.orchestrator().bindProfile(profile.id, signature);
    sim.injectWorkspaceNotification(platform::WorkspaceEvent::screenParametersDidChange);
    // The topology change is handled within 1.5 seconds of loop time after the notification. The
    // bound workspace is then applied and reported with a toast, like a manual apply.
    loop.advance(1.5);

    EXPECT_EQ(m.displays().size(), 2u);
    EXPECT_EQ(m.currentDisplaySignature(), signature);
    EXPECT_TRUE(logged("info display Display topology changed -> " + signature + " (2 displays)"));
    EXPECT_TRUE(logged("info workspace Auto-applying workspace 'Docked' for monitor setup " + signature));
    EXPECT_EQ(lastToast(), (Toast{"Applied 'Docked' to 1 window(s)", false}));
}

// ----- rules, exclusions, settings ----------------------------------------------------------------

TEST_F(CommandsTest, AutoRulesAreSavedUnderTheBundleIdWhenNamelessAndBlankIdsAreIgnored) {
    auto& m = start();
    const auto count = m.autoRules().size();
    // A blank bundle id saves nothing and shows no toast.
    m.addOrUpdateAutoRule("  \n", "Nobody", WindowSnapPreset::leftHalf, 0);
    EXPECT_EQ(m.autoRules().size(), count);
    EXPECT_THAT(toasts, IsEmpty());

    // The id is trimmed, an empty name is replaced by the id, and display index 1 is kept.
    m.addOrUpdateAutoRule(" org.example.mail ", "", WindowSnapPreset::rightHalf, 1);
    ASSERT_EQ(m.autoRules().size(), count + 1);
    // The new rule is read from the front of the list.
    const auto rule = m.autoRules().front();
    EXPECT_EQ(rule.bundleID, "org.example.mail");
    EXPECT_EQ(rule.appName, "org.example.mail");
    EXPECT_EQ(rule.displayIndex, 1);
    EXPECT_TRUE(rule.isEnabled);
    EXPECT_EQ(lastToast(), (Toast{"Auto-Rule saved: org.example.mail → Right Half", false}));

    // toggleAutoRule flips isEnabled on the stored rule, and deleteAutoRule removes it by id.
    m.toggleAutoRule(rule);
    EXPECT_FALSE(m.autoRules().front().isEnabled);
    m.deleteAutoRule(rule.id);
    EXPECT_EQ(m.autoRules().size(), count);
}

TEST_F(CommandsTest, ARuleAppliedOnActivationToastsTheApplicationAndPreset) {
    auto& m = start();
    m.addOrUpdateAutoRule("org.example.mail", "Mail", WindowSnapPreset::rightHalf, 0);
    sim.userActivate(11);
    // Activating Mail applies its rule within 0.2 seconds.
    loop.advance(0.2);
    EXPECT_EQ(frame(mail), kRightHalf);
    EXPECT_EQ(lastToast(), (Toast{"Mail → Right Half", false}));

    m.addOrUpdateAutoRule("org.example.editor", "Editor", WindowSnapPreset::leftHalf, 0);
    // Applying now moves Editor as well and counts two running applications with rules.
    m.applyAllAutoRulesNow();
    EXPECT_EQ(frame(editor), kLeftHalf);
    EXPECT_EQ(lastToast(), (Toast{"Applied auto-rules to 2 running app(s)", false}));
}

TEST_F(CommandsTest, ExclusionsStayUniqueAndRemovalTakesEveryCopy) {
    auto& m = start();
    m.excludeAppFromTila("org.example.editor", "Editor");
    // Excluding the same id twice keeps one entry, both in the view model's settings and in the
    // saved snapshot.
    m.excludeAppFromTila("org.example.editor", "Editor");
    EXPECT_THAT(m.settings().excludedBundleIDs, ElementsAre("org.example.editor"));
    EXPECT_THAT(m.orchestrator().currentSnapshot().settings.excludedBundleIDs,
                ElementsAre("org.example.editor"));

    // An empty id is ignored.
    m.excludeAppFromTila("", "Nobody");
    EXPECT_EQ(m.settings().excludedBundleIDs.size(), 1u);

    m.updateSettings([](TilaSettings& s) {
        s.excludedBundleIDs = {"org.example.editor", "org.example.mail", "org.example.editor"};
    });
    // Removal takes every copy of the id, including duplicates written directly through
    // updateSettings.
    m.removeExcludedBundleID("org.example.editor");
    EXPECT_THAT(m.settings().excludedBundleIDs, ElementsAre("org.example.mail"));

    // An excluded application is left alone by the frontmost snap.
    m.excludeAppFromTila("org.example.editor", "Editor");
    // The excluded frontmost application is not moved.
    m.snapFrontmost(WindowSnapPreset::leftHalf);
    EXPECT_EQ(frame(editor), kSomewhere);
}

TEST_F(CommandsTest, UpdateSettingsStartsAndStopsTheDragMonitorOnEveryCall) {
    auto& m = start();
    auto& monitor = *m.dragSnapMonitor();
    struct Case {
        bool drag;
        bool zones;
        bool running;
    };
    // The monitor runs when either drag-to-snap or the zones bar is on. Each call decides again,
    // so turning both off stops it.
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                         Case{false, false, false}, Case{true, true, true}}) {
        m.updateSettings([&](TilaSettings& s) {
            s.enableDragToSnap = c.drag;
            s.enableTopSnapZonesBar = c.zones;
            // The pill's observer has mouse monitors of its own: off, so that the count is the drag
            // monitor's alone.
            s.enableWindowTitlebarBadge = false;
        });
        EXPECT_EQ(monitor.isRunning(), c.running) << c.drag << c.zones;
        // A running monitor has at least one mouse monitor registered, and a stopped one has none.
        EXPECT_EQ(sim.mouseMonitorCount() > 0, c.running);
    }
    // Saved.
    EXPECT_TRUE(m.orchestrator().currentSnapshot().settings.enableDragToSnap);
    // An unchanged value still re-runs the step: a monitor stopped behind the setting's back restarts.
    monitor.stop();
    // An updater that changes nothing still re-applies the settings, which restarts the monitor
    // stopped above.
    m.updateSettings([](TilaSettings&) {});
    EXPECT_TRUE(monitor.isRunning());
}

TEST_F(CommandsTest, MenuBarDividerFollowsTheSettingAndKeepsTheCollapsedState) {
    auto& m = start();
    // Collapsing works here because the separator is on by default.
    m.toggleMenuBarCollapsed();
    EXPECT_TRUE(m.isMenuBarCollapsed());

    // Off while collapsed: the divider goes without a report.
    m.updateSettings([](TilaSettings& s) { s.enableMenuBarSeparator = false; });
    EXPECT_FALSE(m.menuBarOrganizer().isInstalled());
    EXPECT_TRUE(sim.statusItems().empty());
    EXPECT_TRUE(m.isMenuBarCollapsed());

    // On again: installed collapsed.
    m.updateSettings([](TilaSettings& s) { s.enableMenuBarSeparator = true; });
    EXPECT_TRUE(m.menuBarOrganizer().isInstalled());
    // When the divider is installed again, it keeps the collapsed state from before.
    EXPECT_TRUE(m.menuBarOrganizer().isCollapsed());

    // With the setting off, the toggle installs and collapses; the next settings change removes it.
    m.toggleMenuBarCollapsed();
    EXPECT_FALSE(m.isMenuBarCollapsed());
    m.updateSettings([](TilaSettings& s) { s.enableMenuBarSeparator = false; });
    m.toggleMenuBarCollapsed();
    EXPECT_TRUE(m.menuBarOrganizer().isInstalled());
    EXPECT_TRUE(m.isMenuBarCollapsed());
    EXPECT_FALSE(m.settings().enableMenuBarSeparator);
    m.updateSettings([](TilaSettings& s) { s.innerGap = 12; });
    // While the setting is off, any settings change removes the divider, even one unrelated to the
    // menu bar.
    EXPECT_FALSE(m.menuBarOrganizer().isInstalled());
}

TEST_F(CommandsTest, TheDragMonitorCommitsThroughSnapFrontmost) {
    auto& m = start();
    // The monitor's commit callback is wired at start.
    ASSERT_TRUE(m.dragSnapMonitor()->onCommitSnap);
    // Committing a preset runs snapFrontmost, as the frontmost log form shows.
    m.dragSnapMonitor()->onCommitSnap(WindowSnapPreset::leftHalf, m.displays().front());
    EXPECT_EQ(frame(editor), kLeftHalf);
    EXPECT_TRUE(logged("info window Snapped frontmost -> leftHalf (requested=leftHalf)"));
    // The zones dock opens from the strip; released over no zone it commits nothing.
    EXPECT_TRUE(m.dragSnapMonitor()->onTopDockDragUpdate({0, 0}, m.displays().front(), true));
    EXPECT_FALSE(m.dragSnapMonitor()->onTopDockCommitIfHovered());
}
