// The title-bar pill and its popover on the simulated desktop: where the pill sits, when it hides
// and comes back, where the popover opens, how it closes, and what each choice reports.

#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Tilary/Overlays/WindowTitlebarBadgeController.h"
#include "TilaryCore/WindowLayoutCalculator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tilary;
using kel::KelLanguage;
using kel::KelPanelKey;
using platform::AccessibilityNotification;
using platform::ManualMainLoop;
using platform::MouseEventType;
using platform::Point;
using platform::Rect;
using platform::WindowRef;
using platform::sim::SimDesktop;
using platform::sim::SimWindow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace calc = WindowLayoutCalculator;

namespace {

// Tilary's own pid. One case checks that no pill is shown when Tilary is in front.
constexpr std::int32_t kOwnPid = 1;
constexpr std::int32_t kEditorPid = 100;
constexpr std::int32_t kViewerPid = 200;
// The editor window's frame in root coordinates, with the origin at the top left. Tests compare
// the target snapshot against it.
constexpr Rect kEditorFrame{200, 150, 600, 400};
// Standard display: frame (0, 0, 1440, 900), visible (0, 25, 1440, 875).
constexpr double kScreenHeight = 900;

// Member order matters. sim runs on loop, service reads sim's desktop, and the badge's closures
// reach preview and settings through this, so those members are declared first.
struct Scene {
    ManualMainLoop loop;
    SimDesktop sim{loop};
    AccessibilityWindowService service{sim.desktop()};
    SnapPreviewOverlayController preview;
    TilaSettings settings;
    std::unique_ptr<WindowTitlebarBadgeController> badge;
    WindowRef editor;
    // What the closures were told, with whether the popover was still open and the pill visible.
    std::vector<std::string> reports;
    std::vector<TitlebarBadgeUIState> states;
    platform::Subscription stateLog;

    Scene() {
        sim.addStandardDisplay(1, "Built-in");
        sim.setOwnApplication(kOwnPid, "org.kelvanor.tilary");
        sim.addApplication({.pid = kOwnPid, .applicationId = "org.kelvanor.tilary", .name = "Tilary"});
        sim.addApplication({.pid = kEditorPid, .applicationId = "org.example.editor", .name = "Editor"});
        sim.addApplication({.pid = kViewerPid, .applicationId = "org.example.viewer", .name = "Viewer"});
        // The viewer's window lies right of the editor. The click at (1000, 400) in the
        // click-elsewhere case lands on it.
        sim.addWindow({.pid = kViewerPid, .title = "Photo", .frame = {900, 300, 400, 300}});
        editor = sim.addWindow({.pid = kEditorPid, .title = "Notes", .frame = kEditorFrame});
        // With the editor's process in front, its window is the one the badge tracks.
        sim.setFrontmost(kEditorPid);
        // The preview provider ignores its argument and always returns the scene's preview.
        // Settings are read afresh on each call, and the language is fixed at English.
        badge = std::make_unique<WindowTitlebarBadgeController>(
            sim.desktop(), service, [this](bool) { return &preview; }, [this] { return settings; },
            [] { return KelLanguage::en; });
        // Adds a suffix to each report showing whether the popover was still open and the pill
        // still shown when the closure ran. Tests use it to prove that a choice closes the popover
        // first.
        auto where = [this] {
            return std::string(badge->state().isPopoverOpen ? " (open)" : "") +
                   (badge->state().badgeVisible ? " (pill)" : "");
        };
        badge->onSnapPreset = [this, where](std::int32_t pid, WindowSnapPreset p) {
            reports.push_back("snap " + std::to_string(pid) + " " + std::string(p.rawValue()) + where());
        };
        badge->onSnapCustomRect = [this, where](std::int32_t pid, const Rect& r, const std::string& label) {
            reports.push_back("rect " + std::to_string(pid) + " " + describe(r) + " " + label + where());
        };
        badge->onUndo = [this, where] { reports.push_back("undo" + where()); };
        badge->onPinAutoRule = [this, where](const std::string& id, const std::string& name,
                                             WindowSnapPreset p) {
            reports.push_back("pin " + id + " " + name + " " + std::string(p.rawValue()) + where());
        };
        badge->onExcludeApp = [this, where](const std::string& id, const std::string& name) {
            reports.push_back("exclude " + id + " " + name + where());
            // Also stores the exclusion, so the next refresh finds the editor excluded.
            settings.excludedBundleIDs.push_back(id);
        };
        // Every published state is logged. A test compares the log's size to prove that a refresh
        // emitted nothing.
        stateLog = badge->onChange([this](const TitlebarBadgeUIState& s) { states.push_back(s); });
    }

    static std::string describe(const Rect& r) {
        // The cast drops fractions, so frames compare at whole points.
        auto n = [](double v) { return std::to_string(static_cast<long long>(v)); };
        return "(" + n(r.x) + ", " + n(r.y) + ", " + n(r.width) + ", " + n(r.height) + ")";
    }
    const TitlebarBadgeUIState& state() const { return badge->state(); }
    SimWindow& editorWindow() { return *sim.window(editor); }
    // Started and placed, as the owner's restart sequence leaves it.
    void startShown() {
        // restart starts the observer and places the pill on the frontmost window's title bar.
        badge->restart();
        ASSERT_TRUE(state().badgeVisible);
    }
    void openPopover() {
        startShown();
        // Clicking a shown pill opens the popover.
        badge->badgeClicked();
        ASSERT_TRUE(state().isPopoverOpen);
    }
    // The pill's frame for a window frame and anchor, through the calculator, in root coordinates.
    static Rect expectedPill(const Rect& windowAX, WindowBadgeAnchor anchor,
                             std::optional<Rect> zoom = std::nullopt) {
        // The calculator returns the 18 × 18 pill in AppKit's bottom-left coordinates on a
        // 900-high screen. appKitToAX turns it back into root coordinates to compare with the
        // badge state.
        return calc::appKitToAX(
            calc::titlebarBadgeFrameAppKit(windowAX, zoom, anchor, {18, 18}, kScreenHeight), kScreenHeight);
    }
};

// The fixture derives from Scene, so each test gets a fresh scene and uses its members
// unqualified.
class BadgeTest : public ::testing::Test, protected Scene {};

// ----- where the pill sits ------------------------------------------------------------------------------

TEST_F(BadgeTest, PillSitsOnTheTitleBarByAnchorAndNeverLeftOfEightPointsIn) {
    struct Case {
        const char* name;
        Rect window;
        std::optional<Rect> zoomOffset;
        WindowBadgeAnchor anchor;
        Point topLeft;
    };
    using A = WindowBadgeAnchor;
    // topRight: 0 + 300 - 18 - 14 = 268, and 100 + 12 = 112. After the traffic lights with no zoom
    // button: 200 + 84 = 284. Centre: 200 + 300 - 9 = 491. Zoom offset (50, 4, 14, 14): x = 200 +
    // 50 + 14 + 6 = 270, y = 150 + 4 + 7 - 9 = 152. Offset -40: x is clamped to 0 + 8, y = 102. A
    // 280-wide window: 280 - 18 - 14 = 248.
    const Case cases[] = {
        {"right: 300 - 18 - 14", {0, 100, 300, 400}, std::nullopt, A::topRight, {268, 112}},
        {"no zoom button: 84 in, 12 down",
         {200, 150, 600, 400},
         std::nullopt,
         A::topLeftAfterTrafficLights,
         {284, 162}},
        {"centre", {200, 150, 600, 400}, std::nullopt, A::topCenter, {491, 162}},
        {"after the zoom button, centred on it",
         {200, 150, 600, 400},
         Rect{50, 4, 14, 14},
         A::topLeftAfterTrafficLights,
         {270, 152}},
        {"a zoom button left of the window is clamped to 8 in",
         {0, 100, 300, 400},
         Rect{-40, 4, 14, 14},
         A::topLeftAfterTrafficLights,
         {8, 102}},
        {"a narrow window's right edge wins over the left clamp",
         {0, 100, 280, 400},
         std::nullopt,
         A::topRight,
         {248, 112}},
    };
    // The cases share one scene. Each sets frame, zoom offset and anchor before refreshing.
    for (const auto& c : cases) {
        editorWindow().frame = c.window;
        editorWindow().zoomButtonOffset = c.zoomOffset;
        settings.windowBadgeAnchor = c.anchor;
        badge->refreshTrackedWindow(false);
        ASSERT_TRUE(state().badgeVisible) << c.name;
        EXPECT_EQ(state().badgeFrame, (Rect{c.topLeft.x, c.topLeft.y, 18, 18})) << c.name;
        EXPECT_GE(state().badgeFrame.x, c.window.x + 8) << c.name;
        // The observer tracks the window's own frame, not the pill's.
        EXPECT_EQ(badge->observer().trackedFrameAX(), c.window) << c.name;
    }
}

TEST_F(BadgeTest, NoPillForFullScreenSmallExcludedOrOwnWindowsAndTheObserverTracksNothing) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> setUp;
    };
    const Case cases[] = {
        {"full screen", [](Scene& s) { s.editorWindow().fullScreen = true; }},
        {"fills the display",
         [](Scene& s) {
             // The window covers the whole display frame, dock strip and menu bar included.
             s.editorWindow().frame = {0, 0, 1440, 900};
         }},
        {"narrower than 280",
         [](Scene& s) {
             // One point under the 280-point minimum width.
             s.editorWindow().frame = {200, 150, 279, 400};
         }},
        {"lower than 180",
         [](Scene& s) {
             // One point under the 180-point minimum height.
             s.editorWindow().frame = {200, 150, 600, 179};
         }},
        {"excluded application", [](Scene& s) { s.settings.excludedBundleIDs = {"org.example.editor"}; }},
        {"Tilary in front", [](Scene& s) { s.sim.setFrontmost(kOwnPid); }},
        {"no permission", [](Scene& s) { s.sim.setTrusted(false); }},
        {"pill turned off", [](Scene& s) { s.settings.enableWindowTitlebarBadge = false; }},
    };
    // Each case builds a fresh Scene and starts with the editor tracked. It then applies its
    // change and refreshes with true, after which the pill must hide and the observer must drop
    // the pid.
    for (const auto& c : cases) {
        Scene s;
        s.startShown();
        ASSERT_EQ(s.badge->observer().trackedPID(), kEditorPid);
        c.setUp(s);
        s.badge->refreshTrackedWindow(true);
        EXPECT_FALSE(s.state().badgeVisible) << c.name;
        EXPECT_EQ(s.badge->observer().trackedPID(), std::nullopt) << c.name;
        // The last target is kept: a popover can only open from a shown pill anyway.
        EXPECT_TRUE(s.state().targetSnapshot) << c.name;
    }
}

// ----- motion ---------------------------------------------------------------------------------------

TEST_F(BadgeTest, HidesWhileTheWindowMovesAndFadesBackInOverTheNewTitleBar) {
    startShown();
    EXPECT_TRUE(state().badgeFadeIn) << "the first show fades in";
    const Rect before = state().badgeFrame;
    // A refresh with nothing changed keeps the pill where it was.
    badge->refreshTrackedWindow(false);
    EXPECT_EQ(state().badgeFrame, before);

    editorWindow().frame = {400, 200, 600, 400};
    // A move notification hides the pill at once. It returns only after frameMovedSettleDelay
    // without further motion, checked 0.01 s before and 0.01 s after.
    sim.injectAccessibilityNotification(kEditorPid, editor, AccessibilityNotification::windowMoved);
    EXPECT_FALSE(state().badgeVisible) << "hidden at once";
    loop.advance(ActiveWindowObserver::frameMovedSettleDelay - 0.01);
    EXPECT_FALSE(state().badgeVisible);
    loop.advance(0.02);
    ASSERT_TRUE(state().badgeVisible);
    EXPECT_TRUE(state().badgeFadeIn);
    // The pill comes back over the new title bar, placed with the default anchor after the traffic
    // lights.
    EXPECT_EQ(state().badgeFrame,
              expectedPill({400, 200, 600, 400}, WindowBadgeAnchor::topLeftAfterTrafficLights));

    // A quiet refresh leaves a shown pill as it is and only asks the view to keep it on top.
    int raised = 0;
    // One watchdogInterval triggers a refresh that emits no state but calls the keep-above closure
    // at least once.
    auto sub = badge->onKeepAbove([&] { ++raised; });
    const auto count = states.size();
    loop.advance(ActiveWindowObserver::watchdogInterval);
    EXPECT_EQ(states.size(), count);
    EXPECT_GE(raised, 1);
}

TEST_F(BadgeTest, APressOnThePillIsNotWindowMotion) {
    startShown();
    const Rect pill = state().badgeFrame;
    // A mouse-down on the pill is not recorded as a left press by the observer, which tracks such
    // presses as possible window motion.
    sim.injectMouse(MouseEventType::leftMouseDown, {pill.midX(), pill.midY()});
    EXPECT_FALSE(badge->observer().isLeftMouseDown());
    // Four points around it still count as the pill; five do not.
    sim.injectMouse(MouseEventType::leftMouseUp, {pill.midX(), pill.midY()});
    sim.injectMouse(MouseEventType::leftMouseDown, {pill.maxX() + 4, pill.midY()});
    EXPECT_FALSE(badge->observer().isLeftMouseDown());
    sim.injectMouse(MouseEventType::leftMouseUp, {pill.maxX() + 4, pill.midY()});
    sim.injectMouse(MouseEventType::leftMouseDown, {pill.maxX() + 5, pill.midY()});
    EXPECT_TRUE(badge->observer().isLeftMouseDown());
}

TEST_F(BadgeTest, ASettledReportWhileThePopoverIsOpenDoesNotMoveThePill) {
    openPopover();
    const Rect pill = state().badgeFrame;
    editorWindow().frame = {400, 200, 600, 400};
    // Refreshing with true and a full second of settling does not move the pill while the popover
    // is open.
    badge->refreshTrackedWindow(true);
    loop.advance(1.0);
    EXPECT_EQ(state().badgeFrame, pill);
    EXPECT_TRUE(state().isPopoverOpen);
    // The target snapshot keeps the frame from when the popover opened.
    EXPECT_EQ(state().targetSnapshot->frameAX, kEditorFrame);
}

TEST_F(BadgeTest, RestartAndStopFollowTheOwnersSequence) {
    openPopover();
    // stop ends the observer, closes the popover and hides the pill. It also removes the mouse
    // monitor that watched for clicks outside the popover.
    badge->stop();
    EXPECT_FALSE(badge->observer().isRunning());
    EXPECT_FALSE(state().isPopoverOpen);
    EXPECT_FALSE(state().badgeVisible);
    EXPECT_EQ(sim.mouseMonitorCount(), 0u) << "the click watch went with the popover";
    // restart brings the observer and the pill back, with the popover left closed.
    badge->restart();
    EXPECT_TRUE(badge->observer().isRunning());
    EXPECT_TRUE(state().badgeVisible);
}

// ----- the popover ------------------------------------------------------------------------------------

TEST_F(BadgeTest, PopoverHangsBelowThePillAndStaysTenPointsInsideTheWindow) {
    struct Case {
        const char* name;
        Rect pill, window, popover;
    };
    // The popover is 356 × 396. It sits 6 below the pill and 24 to its left: 300 - 24 = 276, 112 +
    // 18 + 6 = 136. Right edge: 1000 - 10 - 356 = 634. Left edge: 200 + 10 = 210. Bottom: 700 - 10
    // - 396 = 294.
    const Case cases[] = {
        {"below, 24 to the left", {300, 112, 18, 18}, {200, 100, 800, 700}, {276, 136, 356, 396}},
        {"right edge pulls it left", {900, 112, 18, 18}, {200, 100, 800, 700}, {634, 136, 356, 396}},
        {"left edge pushes it right", {208, 112, 18, 18}, {200, 100, 800, 700}, {210, 136, 356, 396}},
        // 10 above the window's bottom even if it then covers the pill.
        {"near the bottom", {300, 612, 18, 18}, {200, 200, 800, 500}, {276, 294, 356, 396}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowTitlebarBadgeController::popoverFrameFor(c.pill, c.window), c.popover) << c.name;

    // Opened for a window near the bottom of the screen.
    editorWindow().frame = {200, 400, 600, 420};
    openPopover();
    // The window's bottom is 400 + 420 = 820, so the popover ends 10 above it, at 810.
    EXPECT_EQ(state().popoverFrame.maxY(), 820 - 10);
    EXPECT_EQ(state().displayCount, 1);
}

TEST_F(BadgeTest, NextScreenIsOfferedFromTwoDisplaysOnAndMovesThere) {
    openPopover();
    EXPECT_EQ(state().displayCount, 1);
    badge->popoverClose();
    // The second display is added while the popover is closed.
    sim.addDisplay({{1440, 0, 1280, 1024}, {1440, 0, 1280, 1024}, 2, "External"});
    badge->badgeClicked();
    // displayCount is read when the popover opens, so the new display shows up only after this
    // click.
    EXPECT_EQ(state().displayCount, 2) << "counted when the popover opens";
    badge->presetEntered(WindowSnapPreset::nextDisplay);
    // The next display starts at x = 1440, so a preview there has x of at least 1440.
    EXPECT_GE(preview.state().frame.x, 1440) << "previewed on the other display";
    badge->popoverSelectPreset(WindowSnapPreset::nextDisplay);
    // The report carries the editor's pid and no "(open)", so the popover closed before the
    // closure ran.
    EXPECT_THAT(reports, ElementsAre("snap 100 nextDisplay (pill)"));
}

TEST_F(BadgeTest, OpeningNeedsAShownPillAndATarget) {
    // Without restart the pill was never shown, so opening is refused.
    badge->openPopover();
    EXPECT_FALSE(state().isPopoverOpen) << "never shown";
    // A click that arrives as the pill hides for motion opens nothing.
    startShown();
    // A pill hidden for motion refuses the click, even though it had a target.
    badge->hideBadgeImmediately();
    badge->badgeClicked();
    EXPECT_FALSE(state().isPopoverOpen) << "hidden";
    sim.setFrontmost(kOwnPid);
    // With Tilary in front, the restart finds nothing to target, and the click opens nothing.
    badge->restart();
    badge->badgeClicked();
    EXPECT_FALSE(state().isPopoverOpen) << "no target";
}

TEST_F(BadgeTest, EscapeCloseButtonClickElsewhereAndLosingFocusCloseAndWithdrawThePreview) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> close;
    };
    // Each close path runs on a fresh Scene after a grid start cell and a preset hover. Each must
    // clear both, hide the preview and report nothing.
    const Case cases[] = {
        {"Escape", [](Scene& s) { EXPECT_TRUE(s.badge->popoverKeyPressed(KelPanelKey::escape)); }},
        {"close button", [](Scene& s) { s.badge->popoverClose(); }},
        {"click in another window",
         [](Scene& s) {
             // (1000, 400) falls on the viewer's window. The close arrives through the main loop,
             // so pending tasks run before the check.
             s.sim.injectMouse(MouseEventType::leftMouseDown, {1000, 400});
             s.loop.runPending();
         }},
        {"focus lost", [](Scene& s) { s.badge->popoverDeactivated(); }},
        {"the pill again", [](Scene& s) { s.badge->badgeClicked(); }},
    };
    for (const auto& c : cases) {
        Scene s;
        s.openPopover();
        s.badge->gridCellClicked({1, 1});
        s.badge->presetEntered(WindowSnapPreset::rightHalf);
        ASSERT_TRUE(s.preview.state().visible) << c.name;
        ASSERT_TRUE(s.state().hoveredPreset) << c.name;
        c.close(s);
        EXPECT_FALSE(s.state().isPopoverOpen) << c.name;
        EXPECT_FALSE(s.preview.state().visible) << c.name;
        EXPECT_EQ(s.state().hoveredPreset, std::nullopt) << c.name;
        EXPECT_EQ(s.state().gridStartCell, std::nullopt) << c.name;
        EXPECT_THAT(s.reports, IsEmpty()) << c.name;
    }
}

TEST_F(BadgeTest, ClicksOnThePopoverOrThePillAreNotClicksElsewhere) {
    openPopover();
    const Rect popover = state().popoverFrame, pill = state().badgeFrame;
    sim.injectMouse(MouseEventType::leftMouseDown, {popover.midX(), popover.midY()});
    sim.injectMouse(MouseEventType::leftMouseDown, {pill.midX(), pill.midY()});
    // Clicks inside the popover or on the pill are not treated as outside clicks, even after
    // pending tasks run.
    loop.runPending();
    EXPECT_TRUE(state().isPopoverOpen);
    // Other keys are left to the panel.
    EXPECT_FALSE(badge->popoverKeyPressed(KelPanelKey::enter));
    EXPECT_TRUE(state().isPopoverOpen);
}

TEST_F(BadgeTest, PresetHoverPreviewsThroughTheCalculatorAndAChoiceClosesFirst) {
    openPopover();
    badge->presetEntered(WindowSnapPreset::rightHalf);
    // Right half of the visible area (0, 25, 1440, 875) with 8-point padding and gap: width (1440
    // - 16 - 8) / 2 = 708, x = 8 + 708 + 8 = 724, y = 25 + 8 = 33, height 875 - 16 = 859.
    EXPECT_EQ(preview.state(), (SnapPreviewUIState{true, {724, 33, 708, 859}, "Right Half"}));
    // Leaving another button does not clear this one's highlight, but withdraws the preview.
    badge->presetExited(WindowSnapPreset::leftHalf);
    EXPECT_EQ(state().hoveredPreset, WindowSnapPreset::rightHalf);
    EXPECT_FALSE(preview.state().visible);
    badge->presetEntered(WindowSnapPreset::rightHalf);
    // Entering and then leaving the same preset clears its highlight.
    badge->presetExited(WindowSnapPreset::rightHalf);
    EXPECT_EQ(state().hoveredPreset, std::nullopt);

    // Reported with "(pill)" but not "(open)": the pill stays, and the popover closed first.
    badge->popoverSelectPreset(WindowSnapPreset::rightHalf);
    EXPECT_THAT(reports, ElementsAre("snap 100 rightHalf (pill)"));
    EXPECT_FALSE(state().isPopoverOpen);
}

TEST_F(BadgeTest, UndoPinAndHideEachCloseThePopoverBeforeReporting) {
    openPopover();
    // Undo closes the popover before reporting. The click on the next line reopens it for the next
    // choice.
    badge->popoverUndo();
    badge->badgeClicked();
    badge->toggleAutoRuleMenu();
    EXPECT_TRUE(state().isAutoRuleMenuOpen);
    // With the auto-rule menu open, Escape closes only the menu and still claims the key.
    EXPECT_TRUE(badge->popoverKeyPressed(KelPanelKey::escape));
    EXPECT_FALSE(state().isAutoRuleMenuOpen) << "Escape closes the menu first";
    EXPECT_TRUE(state().isPopoverOpen);
    // Pinning reports the application's bundle id, its name and the preset.
    badge->popoverPinRule(WindowSnapPreset::leftTwoThirds);
    badge->badgeClicked();
    // Hidden before the exclusion is stored, and the next refresh finds nothing to sit on.
    badge->popoverExcludeApp();
    // The exclude report has no "(pill)", because the pill was hidden before the closure ran.
    EXPECT_THAT(reports, ElementsAre("undo (pill)", "pin org.example.editor Editor leftTwoThirds (pill)",
                                     "exclude org.example.editor Editor"));
    // The closure stored the exclusion, so this refresh finds the editor excluded and tracks
    // nothing.
    badge->refreshTrackedWindow(true);
    EXPECT_FALSE(state().badgeVisible);
    EXPECT_EQ(badge->observer().trackedPID(), std::nullopt);
}

TEST_F(BadgeTest, ChoicesWithoutATargetOrAClosureDoNothing) {
    // Never placed: no target.
    badge->popoverSelectPreset(WindowSnapPreset::leftHalf);
    badge->popoverSelectGrid({0, 0}, {1, 1});
    badge->popoverUndo();
    badge->popoverPinRule(WindowSnapPreset::leftHalf);
    badge->popoverExcludeApp();
    EXPECT_THAT(reports, IsEmpty());
    // No closures installed: the popover still closes.
    openPopover();
    // With the closure removed, the choice still closes the popover.
    badge->onSnapPreset = nullptr;
    badge->popoverSelectPreset(WindowSnapPreset::leftHalf);
    EXPECT_FALSE(state().isPopoverOpen);
}

// ----- the grid ---------------------------------------------------------------------------------------

TEST_F(BadgeTest, PaintingFromTheBottomRightBackToTheTopLeftPreviewsThreeByThree) {
    openPopover();
    // Before any click, hovering a cell highlights and previews just that one cell: 1 of 4 columns
    // by 1 of 3 rows.
    badge->gridCellEntered({3, 2});
    EXPECT_TRUE(state().isGridCellHighlighted({3, 2}));
    EXPECT_FALSE(state().isGridCellHighlighted({2, 2}));
    EXPECT_EQ(preview.state().label, "1/4 × 1/3");

    // The first click fixes the start cell. Hovering then spans from it.
    badge->gridCellClicked({3, 2});
    EXPECT_EQ(state().gridStartCell, (GridCell{3, 2}));
    // From (3, 2) back to (1, 0): columns 1 to 3 and rows 0 to 2. The preview is labelled 3/4 ×
    // 3/3 and framed by the calculator on the first display with padding and gap 8.
    badge->gridCellEntered({1, 0});
    const Rect expected = calc::customGridFrame(4, 3, 3, 1, 2, 0, service.connectedDisplays().front(), 8, 8);
    EXPECT_EQ(preview.state(), (SnapPreviewUIState{true, expected, "3/4 × 3/3"}));
    // Every cell in columns 1 to 3 is highlighted, in all three rows; column 0 is not.
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(state().isGridCellHighlighted({col, row}), col >= 1) << col << ", " << row;

    // The second click commits "Grid 3×3" with the previewed frame, withdraws the preview and
    // closes the popover.
    badge->gridCellClicked({1, 0});
    EXPECT_THAT(reports, ElementsAre("rect 100 " + describe(expected) + " Grid 3×3 (pill)"));
    EXPECT_FALSE(preview.state().visible);
    EXPECT_FALSE(state().isPopoverOpen);
}

TEST_F(BadgeTest, ASecondClickOnTheStartCellCommitsOneCellWidenedByTheCalculator) {
    openPopover();
    // Clicking the start cell again commits a one-cell selection, reported once.
    badge->gridCellClicked({0, 0});
    badge->gridCellClicked({0, 0});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Grid 1×1"), std::string::npos) << reports[0];
    const Rect one = calc::customGridFrame(4, 3, 0, 0, 0, 0, service.connectedDisplays().front(), 8, 8);
    // The calculator widens a single cell to at least 180 × 140.
    EXPECT_GE(one.width, 180);
    EXPECT_GE(one.height, 140);
    EXPECT_EQ(reports[0], "rect 100 " + describe(one) + " Grid 1×1 (pill)");
}

TEST_F(BadgeTest, ResetForgetsTheStartAndWithdrawsTheGridPreview) {
    openPopover();
    EXPECT_FALSE(state().gridStartCell) << "no Reset before the first click";
    badge->gridCellClicked({2, 1});
    ASSERT_TRUE(preview.state().visible);
    // Reset forgets both the start cell and the hovered cell and withdraws the preview, but keeps
    // the popover open.
    badge->gridReset();
    EXPECT_FALSE(state().gridStartCell);
    EXPECT_FALSE(state().gridHoverCell);
    EXPECT_FALSE(preview.state().visible);
    // The next click starts again.
    badge->gridCellClicked({0, 2});
    EXPECT_EQ(state().gridStartCell, (GridCell{0, 2}));
    // Neither the reset nor the new start reports anything.
    EXPECT_THAT(reports, IsEmpty());
}

TEST_F(BadgeTest, LabelsCountColumnsAndRowsInEitherDirection) {
    // Labels count spans, not ordered ranges. (0, 0) to (1, 0) is 2 of 4 columns by 1 of 3 rows,
    // and (1, 0) to (0, 0) reads "Grid 2×1" the same way. (3, 2) to (0, 0) covers the full 4 × 3
    // grid.
    EXPECT_EQ(WindowTitlebarBadgeController::gridPreviewLabel({0, 0}, {1, 0}), "2/4 × 1/3");
    EXPECT_EQ(WindowTitlebarBadgeController::gridSelectionLabel({1, 0}, {0, 0}), "Grid 2×1");
    EXPECT_EQ(WindowTitlebarBadgeController::gridSelectionLabel({3, 2}, {0, 0}), "Grid 4×3");
}

} // namespace
