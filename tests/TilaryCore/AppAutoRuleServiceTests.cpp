/*
 * Checks that AppAutoRuleService snaps a freshly activated application's window to the preset of
 * its first enabled matching rule. The tests run on a simulated desktop and a manual main loop
 * whose clock moves only when a test advances it. Activation notifications reach the service on
 * loop.runPending, and the service marks the process at once. It places the window 0.16 s later
 * through AccessibilityWindowService, which records an undo batch, and onRuleApplied then reports
 * the running application's name and the preset. Inputs come from a provider called on each use,
 * so tests edit the fixture's inputs before acting, and marks last until resetAppliedCache even
 * when placement fails.
 */
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/AppAutoRuleService.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace tilary;
using platform::ManualMainLoop;
using platform::WindowRef;
using platform::sim::SimApplication;
using platform::sim::SimDesktop;
using platform::sim::SimDisplay;
using platform::sim::SimWindow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

// Standard display (0, 0, 1440, 900), visible from y 25; padding and gap 8.
constexpr Rect kLeftHalf{8, 33, 708, 859};
// Halves of the standard display with padding and gap 8: width (1440 − 2·8 − 8) / 2 = 708, height
// 875 − 2·8 = 859, y 25 + 8 = 33; the right half starts at 8 + 708 + 8 = 724.
constexpr Rect kRightHalf{724, 33, 708, 859};
// Matches no preset on either display, so any frame other than this one proves that a placement
// happened.
constexpr Rect kSomewhere{200, 150, 600, 400};
// Second display to the right of the standard one, with no reserved area; its left half is {1440 +
// 8, 8, (1920 − 24) / 2 = 948, 1080 − 16 = 1064}, the frame the display cases below expect.
const SimDisplay kSecond{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 2, "External"};

constexpr std::int32_t kEditor = 100;
constexpr std::int32_t kBrowser = 200;

// Builds a rule that is enabled and targets display 0 by default; appName only copies the bundle
// id, while the reported name comes from the running application, as the first test shows with
// "Editor".
AppAutoPlacementRule rule(std::string bundleID, WindowSnapPreset preset, int displayIndex = 0,
                          bool enabled = true) {
    AppAutoPlacementRule r;
    r.bundleID = std::move(bundleID);
    r.appName = r.bundleID;
    r.preset = preset;
    r.displayIndex = displayIndex;
    r.isEnabled = enabled;
    return r;
}

class AppAutoRuleTest : public ::testing::Test {
protected:
    ManualMainLoop loop{0};
    SimDesktop sim{loop};
    AccessibilityWindowService windowService{sim.desktop()};
    // The editor goes to the left half by default. The provider lambda returns a copy of this
    // member on each call, so a test's changes made before the activation take effect.
    AppAutoRuleInputs inputs{.enabled = true,
                             .rules = {rule("org.example.editor", WindowSnapPreset::leftHalf)}};
    // Counts provider calls, letting a test show that an activation was turned away before the
    // rules were asked for.
    int providerCalls = 0;
    std::unique_ptr<AppAutoRuleService> service;
    std::vector<std::pair<std::string, WindowSnapPreset>> applied;
    WindowRef editorWindow;
    WindowRef browserWindow;

    void SetUp() override {
        sim.addStandardDisplay();
        sim.setOwnApplication(1, "org.kelvanor.tilary");
        sim.addApplication({.pid = 1, .applicationId = "org.kelvanor.tilary", .name = "Tilary"});
        sim.addApplication({.pid = kEditor, .applicationId = "org.example.editor", .name = "Editor"});
        sim.addApplication({.pid = kBrowser, .applicationId = "org.example.browser", .name = "Browser"});
        editorWindow = sim.addWindow({.pid = kEditor, .title = "Notes", .frame = kSomewhere});
        browserWindow = sim.addWindow({.pid = kBrowser, .title = "Home", .frame = kSomewhere});
        service = std::make_unique<AppAutoRuleService>(windowService, sim.desktop(), [this] {
            ++providerCalls;
            return inputs;
        });
        service->onRuleApplied = [this](const std::string& appName, WindowSnapPreset preset) {
            applied.emplace_back(appName, preset);
        };
        // start registers the service as a workspace observer; once stopped, activations place
        // nothing, as the lifecycle test shows.
        service->start();
    }

    // The user brings the application forward; the notification arrives on the loop.
    void activate(std::int32_t pid) {
        // runPending delivers the notification but leaves the clock where it is, so the delayed
        // placement stays pending until a test calls loop.advance.
        sim.userActivate(pid);
        loop.runPending();
    }
    Rect editorFrame() { return sim.window(editorWindow)->frame; }
};

TEST_F(AppAutoRuleTest, ActivationPlacesTheWindowAfterThePlacementDelayWithAnUndoEntry) {
    activate(kEditor);
    EXPECT_EQ(service->appliedPIDs(), (std::set<std::int32_t>{kEditor}));
    // 0.159 s is one millisecond short of the placement delay: the pid is already marked, but the
    // frame, the report list and the undo stack are untouched.
    loop.advance(0.159);
    EXPECT_EQ(editorFrame(), kSomewhere);
    EXPECT_THAT(applied, IsEmpty());
    loop.advance(0.001);
    EXPECT_EQ(editorFrame(), kLeftHalf);
    EXPECT_THAT(applied, ElementsAre(Pair("Editor", WindowSnapPreset::leftHalf)));
    // The undo batch holds the editor's pid with its frame from before the snap, so undoing
    // restores kSomewhere.
    ASSERT_EQ(windowService.undoBatches().size(), 1u);
    EXPECT_EQ(windowService.undoBatches()[0], (UndoBatch{{kEditor, kSomewhere}}));
}

TEST_F(AppAutoRuleTest, PlacementUsesThePaddingAndGapOfTheSettings) {
    inputs.settings.outerPadding = 0;
    inputs.settings.innerGap = 20;
    inputs.rules = {rule("org.example.editor", WindowSnapPreset::rightHalf)};
    activate(kEditor);
    loop.advance(1);
    // With padding 0 and gap 20 the right half is (1440 − 20) / 2 = 710 wide at x 710 + 20 = 730,
    // spanning the full visible height 875 from y 25.
    EXPECT_EQ(editorFrame(), (Rect{730, 25, 710, 875}));
}

TEST_F(AppAutoRuleTest, EachProcessIsPlacedOnceUntilTheCacheIsReset) {
    activate(kEditor);
    loop.advance(1);
    sim.window(editorWindow)->frame = kSomewhere; // the user moves it away again
    // Activating the browser in between makes the editor's next activation a fresh one; the
    // browser has no rule, so it is not placed.
    activate(kBrowser);
    activate(kEditor);
    loop.advance(1);
    // The second activation leaves the moved window alone because the pid is still marked.
    EXPECT_EQ(editorFrame(), kSomewhere);
    EXPECT_EQ(applied.size(), 1u);

    // Clearing the marks lets the next activation place the editor again, which gives a second
    // report.
    service->resetAppliedCache();
    EXPECT_THAT(service->appliedPIDs(), IsEmpty());
    activate(kBrowser);
    activate(kEditor);
    loop.advance(1);
    EXPECT_EQ(editorFrame(), kLeftHalf);
    EXPECT_EQ(applied.size(), 2u);
}

// However the placement fails, the process counts as placed and nothing is reported.
TEST_F(AppAutoRuleTest, FailedPlacementStillMarksTheProcess) {
    struct Case {
        const char* name;
        std::function<void(SimDesktop&, WindowRef)> breakIt;
    };
    const std::vector<Case> cases{
        {"the window refuses both writes",
         [](SimDesktop& desk, WindowRef w) {
             desk.window(w)->refusesPosition = true;
             desk.window(w)->refusesSize = true;
         }},
        {"no window can be found",
         [](SimDesktop& desk, WindowRef) {
             desk.application(kEditor)->reportsFocusedWindow = false;
             desk.application(kEditor)->reportsWindows = false;
         }},
        {"the frame cannot be read",
         [](SimDesktop& desk, WindowRef w) { desk.window(w)->frameReadable = false; }},
        {"no permission", [](SimDesktop& desk, WindowRef) { desk.setTrusted(false); }},
        {"the window closes during the delay", [](SimDesktop& desk, WindowRef w) { desk.destroyWindow(w); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        applied.clear();
        sim.setTrusted(true);
        // Each case rebuilds the editor application and its window, so what the previous case
        // broke is gone, including the window destroyed by the last case.
        if (sim.window(editorWindow)) sim.destroyWindow(editorWindow);
        sim.addApplication({.pid = kEditor, .applicationId = "org.example.editor", .name = "Editor"});
        editorWindow = sim.addWindow({.pid = kEditor, .title = "Notes", .frame = kSomewhere});
        service->resetAppliedCache();
        // The browser goes first so that the editor's activation always follows another
        // application's.
        activate(kBrowser);

        activate(kEditor);
        // Breaking things after the activation but before advancing puts the failure inside the
        // placement delay, where the delayed placement runs into it.
        c.breakIt(sim, editorWindow);
        loop.advance(1);
        EXPECT_THAT(applied, IsEmpty());
        // The pid is marked even though nothing moved and nothing was reported.
        EXPECT_TRUE(service->appliedPIDs().contains(kEditor));
        if (auto* w = sim.window(editorWindow)) {
            EXPECT_EQ(w->frame, kSomewhere);
        }

        // Not retried on the next activation.
        sim.setTrusted(true);
        activate(kBrowser);
        sim.clearCalls();
        activate(kEditor);
        loop.advance(1);
        EXPECT_EQ(sim.accessibilityWrites(), 0u);
    }
}

TEST_F(AppAutoRuleTest, GlobalSwitchOffLeavesActivationAloneButNotApplyAllNow) {
    // With the switch off, activations neither place nor mark, but applyAllEnabledRulesNow still
    // runs the rules, marks the editor and returns how many windows it placed.
    inputs.enabled = false;
    activate(kEditor);
    loop.advance(1);
    EXPECT_EQ(editorFrame(), kSomewhere);
    EXPECT_THAT(service->appliedPIDs(), IsEmpty());

    EXPECT_EQ(service->applyAllEnabledRulesNow(), 1);
    EXPECT_EQ(editorFrame(), kLeftHalf);
    EXPECT_TRUE(service->appliedPIDs().contains(kEditor));
    EXPECT_THAT(applied, IsEmpty()); // only placements on activation are reported
}

TEST_F(AppAutoRuleTest, ApplyAllNowIgnoresThePlacedProcessesAndSkipsWhatItCannotPlace) {
    // Of these four rules only the editor's can be placed: the browser's is disabled, no running
    // process has the missing id, and the empty id matches nothing.
    inputs.rules = {
        rule("org.example.editor", WindowSnapPreset::rightHalf),
        rule("org.example.browser", WindowSnapPreset::leftHalf, 0, false), // disabled
        rule("org.example.missing", WindowSnapPreset::leftHalf),           // not running
        rule("", WindowSnapPreset::leftHalf),                              // no identity
    };
    activate(kEditor);
    loop.advance(1);
    EXPECT_EQ(editorFrame(), kRightHalf);
    sim.window(editorWindow)->frame = kSomewhere;
    // Undoing the activation's snap restores kSomewhere and pops its undo batch, so the single
    // batch checked below is the one made by applyAllEnabledRulesNow.
    windowService.undoLastSnap();

    // The editor is already marked, yet applying all rules places it again.
    EXPECT_EQ(service->applyAllEnabledRulesNow(), 1);
    EXPECT_EQ(editorFrame(), kRightHalf);
    EXPECT_EQ(sim.window(browserWindow)->frame, kSomewhere);
    ASSERT_EQ(windowService.undoBatches().size(), 1u);
    EXPECT_EQ(windowService.undoBatches()[0], (UndoBatch{{kEditor, kSomewhere}}));

    sim.window(editorWindow)->refusesPosition = true;
    sim.window(editorWindow)->refusesSize = true;
    // The count covers only windows that actually moved; a window refusing both writes is not
    // counted.
    EXPECT_EQ(service->applyAllEnabledRulesNow(), 0);
}

TEST_F(AppAutoRuleTest, RuleChoiceAndTargetDisplay) {
    struct Case {
        const char* name;
        std::vector<AppAutoPlacementRule> rules;
        std::vector<SimDisplay> displays;
        Rect windowFrame;
        std::optional<Rect> expected;
    };
    const SimDisplay standard{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1, "Built-in Display"};
    // Index 5 with one display and index −1 both fall back to the display holding the window; in
    // the negative case the window sits at x 1600 on kSecond, so kSecond's left half is chosen.
    const std::vector<Case> cases{
        {"a disabled rule is skipped for the next one",
         {rule("org.example.editor", WindowSnapPreset::leftHalf, 0, false),
          rule("org.example.editor", WindowSnapPreset::rightHalf)},
         {standard},
         kSomewhere,
         kRightHalf},
        {"the first enabled rule wins",
         {rule("org.example.editor", WindowSnapPreset::rightHalf),
          rule("org.example.editor", WindowSnapPreset::leftHalf)},
         {standard},
         kSomewhere,
         kRightHalf},
        {"display index out of range: the window's own display",
         {rule("org.example.editor", WindowSnapPreset::leftHalf, 5)},
         {standard},
         kSomewhere,
         kLeftHalf},
        {"negative display index: the window's own display",
         {rule("org.example.editor", WindowSnapPreset::leftHalf, -1)},
         {standard, kSecond},
         Rect{1600, 100, 600, 400},
         Rect{1448, 8, 948, 1064}},
        {"display index in range moves to that display",
         {rule("org.example.editor", WindowSnapPreset::leftHalf, 1)},
         {standard, kSecond},
         kSomewhere,
         Rect{1448, 8, 948, 1064}},
        {"rules of other applications do not apply",
         {rule("org.example.browser", WindowSnapPreset::leftHalf)},
         {standard},
         kSomewhere,
         std::nullopt},
        {"no rules", {}, {standard}, kSomewhere, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the rules, the displays and the window frame, then clears the marks
        // and activates the browser before the editor, so the activation is always a new one.
        inputs.rules = c.rules;
        sim.setDisplays(c.displays);
        sim.window(editorWindow)->frame = c.windowFrame;
        service->resetAppliedCache();
        activate(kBrowser);
        activate(kEditor);
        loop.advance(1);
        EXPECT_EQ(editorFrame(), c.expected.value_or(c.windowFrame));
        // A process without a matching rule stays eligible for a rule added later.
        EXPECT_EQ(service->appliedPIDs().contains(kEditor), c.expected.has_value());
    }
}

TEST_F(AppAutoRuleTest, ActivationNeedsAnApplicationIdAndFallsBackToItForTheName) {
    // An application without an id is turned away before the provider is ever called, so
    // providerCalls stays 0 and nothing is marked.
    sim.addApplication({.pid = 300, .name = "Anonymous"});
    sim.addWindow({.pid = 300, .title = "x", .frame = kSomewhere});
    activate(300);
    loop.advance(1);
    EXPECT_THAT(service->appliedPIDs(), IsEmpty());
    EXPECT_EQ(providerCalls, 0);

    // An application without a name is reported under its application id.
    sim.addApplication({.pid = 400, .applicationId = "org.example.nameless"});
    sim.addWindow({.pid = 400, .title = "y", .frame = kSomewhere});
    inputs.rules = {rule("org.example.nameless", WindowSnapPreset::leftHalf)};
    activate(400);
    loop.advance(1);
    EXPECT_THAT(applied, ElementsAre(Pair("org.example.nameless", WindowSnapPreset::leftHalf)));
}

TEST_F(AppAutoRuleTest, ReleasedOrStoppedServicePlacesNothing) {
    activate(kEditor);
    service.reset(); // between the activation and the placement
    // Releasing the service between activation and placement cancels the pending placement and
    // removes its workspace observer.
    loop.advance(1);
    EXPECT_EQ(editorFrame(), kSomewhere);
    EXPECT_THAT(applied, IsEmpty());
    EXPECT_EQ(sim.workspaceObserverCount(), 0u);

    // The replacement provider does not count calls.
    service = std::make_unique<AppAutoRuleService>(windowService, sim.desktop(), [this] { return inputs; });
    service->start();
    // A second start keeps a single observer registration, and a repeated stop is harmless.
    service->start();
    EXPECT_EQ(sim.workspaceObserverCount(), 1u);
    service->stop();
    service->stop();
    EXPECT_FALSE(service->isObserving());
    activate(kBrowser);
    activate(kEditor);
    loop.advance(1);
    EXPECT_EQ(editorFrame(), kSomewhere);
}

TEST_F(AppAutoRuleTest, ServiceWithoutAProviderDoesNothing) {
    // A null provider makes both the direct activation and applyAllEnabledRulesNow do nothing, and
    // leaves no mark behind.
    AppAutoRuleService bare(windowService, sim.desktop(), nullptr);
    bare.handleActivation(kEditor, "org.example.editor", "Editor");
    EXPECT_EQ(bare.applyAllEnabledRulesNow(), 0);
    loop.advance(1);
    EXPECT_THAT(bare.appliedPIDs(), IsEmpty());
}

} // namespace
