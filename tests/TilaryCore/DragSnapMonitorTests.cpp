/*
 * Checks how drag-to-snap is recognised and reported, using a simulated desktop that runs on a
 * main loop the tests step by hand. Each test builds a Scene that connects a DragSnapMonitor to a
 * SimDesktop and turns every preview, commit and dock callback into a string in reports. It then
 * injects mouse down, drag and up events and checks those strings, the drag session value and the
 * number of accessibility reads. Time moves only through loop.advance, so each test steps the
 * frame-check throttle itself. The editor's frame is set before each drag event, so the monitor's
 * next read sees where the user put the window.
 */
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/DragSnapMonitor.h"
#include "TilaryCore/WindowDragSessionState.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace tilary;
using platform::ActivationPolicy;
using platform::ManualMainLoop;
using platform::MonitorScope;
using platform::MouseEventType;
using platform::WindowRef;
using platform::sim::SimCallKind;
using platform::sim::SimDesktop;
using platform::sim::SimDisplay;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Registered through setOwnApplication as the application itself, which makes windows with this
// pid the ineligible "this application" case.
constexpr std::int32_t kOwnPid = 1;
constexpr std::int32_t kEditorPid = 100;
// Origin (300, 200), size 600 × 400, with the y axis running down. kTitleBar sits 15 points below
// the top edge, which puts it inside the frame and below the primary display's visible top of 25.
constexpr Rect kEditorFrame{300, 200, 600, 400};
constexpr Point kTitleBar{600, 215};
// Standard display (0, 0, 1440, 900), visible (0, 25, 1440, 875): with padding 8 and gap 8 the left
// half is AX (8, 33, 708, 859), AppKit (8, 8, 708, 859).
const SimDisplay kPrimary{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1, "Built-in"};
// To the right of the primary display, no reserved areas.
const SimDisplay kSecondary{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 2, "External"};

// Truncates each component toward zero, so 708.9 prints as 708. An empty optional prints "none".
// This keeps the expected strings free of decimals.
std::string describe(const std::optional<Rect>& r) {
    if (!r) return "none";
    auto n = [](double v) { return std::to_string(static_cast<long long>(v)); };
    return "(" + n(r->x) + ", " + n(r->y) + ", " + n(r->width) + ", " + n(r->height) + ")";
}

// Members are built in declaration order: loop, then sim, then service, then the monitor. The
// monitor's settings callback returns a copy of settings on every call, so tests can change
// settings after construction and the monitor sees the change.
struct Scene {
    ManualMainLoop loop;
    SimDesktop sim{loop};
    AccessibilityWindowService service{sim.desktop()};
    TilaSettings settings;
    DragSnapMonitor monitor{sim.desktop(), service, [this] { return settings; }};
    WindowRef editor;
    // "preview <preset> <AppKit frame>", "preview none", "commit <preset>", "dock (x, y) strip|away".
    std::vector<std::string> reports;
    // The display id of each commit.
    std::vector<std::uint32_t> commitDisplays;
    // The dock callback returns true only when the pointer is in the strip and this flag is set.
    // When it returns false, the dock closes and edge detection resumes on the same event.
    bool dockOpensInStrip = true;
    // The value the dock commit callback returns. When it is false, a release over the open dock
    // commits nothing else.
    bool dockCommits = false;

    // Defaults to the primary display alone. Scene{{}} gives a desktop with no displays.
    explicit Scene(std::vector<SimDisplay> displays = {kPrimary}) {
        sim.setDisplays(std::move(displays));
        sim.setOwnApplication(kOwnPid, "org.kelvanor.tilary");
        sim.addApplication({.pid = kOwnPid, .applicationId = "org.kelvanor.tilary", .name = "Tilary"});
        sim.addApplication({.pid = kEditorPid, .applicationId = "org.example.editor", .name = "Editor"});
        editor = sim.addWindow({.pid = kEditorPid, .title = "Notes", .frame = kEditorFrame});
        sim.setFrontmost(kEditorPid);
        // A withdrawal that still carries a frame gets a " with a frame" suffix, so it can never
        // match a plain "preview none" expectation.
        monitor.onPreviewChanged = [this](std::optional<WindowSnapPreset> preset, std::optional<Rect> frame) {
            reports.push_back("preview " + (preset ? std::string(preset->rawValue()) + " " + describe(frame)
                                                   : std::string("none") + (frame ? " with a frame" : "")));
        };
        monitor.onCommitSnap = [this](WindowSnapPreset p, const DisplayGeometry& d) {
            reports.push_back("commit " + std::string(p.rawValue()));
            commitDisplays.push_back(d.id);
        };
        // The reported point uses the flipped y axis. A pointer at (720, 30) reports as (720,
        // 870), because 900 − 30 = 870.
        monitor.onTopDockDragUpdate = [this](Point p, const DisplayGeometry& d, bool inStrip) {
            reports.push_back("dock (" + std::to_string(static_cast<int>(p.x)) + ", " +
                              std::to_string(static_cast<int>(p.y)) + ") display " + std::to_string(d.id) +
                              (inStrip ? " strip" : " away"));
            return inStrip && dockOpensInStrip;
        };
        monitor.onTopDockCommitIfHovered = [this] {
            reports.push_back("dock commit");
            return dockCommits;
        };
        // Whatever start reports is cleared, so each test sees only what its own events cause.
        monitor.start();
        reports.clear();
    }

    // Offsets are measured from kEditorFrame each time and do not add up. Calling it with 50 and
    // then with 80 leaves the window 80 points right of its start, not 130.
    void moveEditorBy(double dx, double dy = 0, double dw = 0, double dh = 0) {
        sim.window(editor)->frame = {kEditorFrame.x + dx, kEditorFrame.y + dy, kEditorFrame.width + dw,
                                     kEditorFrame.height + dh};
    }
    void press(Point p = kTitleBar) { sim.injectMouse(MouseEventType::leftMouseDown, p); }
    // One drag event after the frame-check throttle has run out, with the window where the user put it.
    void dragAfterPause(Point pointer, double dx, double dy = 0, double dw = 0, double dh = 0) {
        // 40 ms is more than the 35 ms throttle, so this drag event makes the monitor read the
        // frame.
        loop.advance(0.04);
        moveEditorBy(dx, dy, dw, dh);
        sim.injectMouse(MouseEventType::leftMouseDragged, pointer);
    }
    void drag(Point pointer) { sim.injectMouse(MouseEventType::leftMouseDragged, pointer); }
    void release(Point p, MonitorScope scope = MonitorScope::global) {
        sim.injectMouse(MouseEventType::leftMouseUp, p, scope);
    }
    // Pressed on the title bar and moved 10 points: a confirmed window drag, pointer mid-screen.
    void confirmDrag() {
        // Resets the frame to kEditorFrame so the press records it as the baseline.
        moveEditorBy(0);
        press();
        // The 10-point move is past the 3-point threshold, so this event confirms the drag.
        dragAfterPause({610, 215}, 10);
        ASSERT_TRUE(monitor.dragSession().isConfirmedWindowDrag);
        reports.clear();
    }
};

// Lets TEST_F bodies use the Scene members directly, with a fresh scene for each test.
class DragSnapMonitorTest : public ::testing::Test, protected Scene {};

// ----- the session value ---------------------------------------------------------------------------

TEST(WindowDragSessionState, MouseDownOutsideTheVisibleFrameIgnoresTheSequence) {
    const DisplayGeometry display{1, "A", {0, 25, 1440, 875}, {0, 0, 1440, 900}, true};
    WindowDragSessionState s;
    // The visible frame starts at y 25, so y 24.5 is outside it and the whole sequence is ignored.
    s.beginMouseDown({600, 24.5}, &display, 100, kEditorFrame); // in the top bar
    EXPECT_TRUE(s.isIgnoredSequence);
    EXPECT_EQ(s.candidatePID, std::nullopt);
    // Once a sequence is ignored, even a 100-point move is not confirmed. The arguments 3 and 1.5
    // are the move threshold and the size tolerance that the case table below exercises.
    EXPECT_FALSE(s.updateDrag(100, Rect{400, 300, 600, 400}, 3, 1.5));

    // y 25 is exactly the visible top, which counts as inside, so the press is kept with the
    // editor as its candidate.
    s.beginMouseDown({600, 25}, &display, 100, kEditorFrame);
    EXPECT_EQ(s, (WindowDragSessionState{false, 100, kEditorFrame, false}));
    // A press with no display skips the location check, and the empty pid and frame leave the
    // value equal to the default.
    s.beginMouseDown({600, 2000}, nullptr, std::nullopt, std::nullopt); // no display: the press counts
    EXPECT_EQ(s, WindowDragSessionState{});
}

TEST(WindowDragSessionState, SlowDragsAccumulateAgainstAFixedBaseline) {
    struct Step {
        std::optional<std::int32_t> pid;
        std::optional<Rect> frame;
        bool confirmed;
    };
    const Rect base = kEditorFrame;
    auto at = [&](double dx, double dy, double dw = 0, double dh = 0) {
        return std::optional(Rect{base.x + dx, base.y + dy, base.width + dw, base.height + dh});
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool ignoredAtEnd;
    };
    // Offsets are measured from the baseline taken at mouse-down, not from the previous step. In
    // "another process", the first step with pid 200 sets a new baseline at (50, 50), and 53 − 50
    // = 3 confirms. A size change above 1.5 marks a resize, and a later 30-point move still does
    // not confirm it.
    const std::vector<Case> cases{
        {"one point per check",
         {{100, at(1, 0), false}, {100, at(2, 0), false}, {100, at(3, 0), true}},
         false},
        {"2.9 then 3.0", {{100, at(2.9, 0), false}, {100, at(0, 3), true}}, false},
        {"no window then the same window",
         {{std::nullopt, std::nullopt, false}, {100, at(3, 0), true}},
         false},
        {"another process becomes the candidate",
         {{200, at(50, 50), false}, {200, at(50, 52), false}, {200, at(50, 53), true}},
         false},
        {"width by 1.5 still counts", {{100, at(3, 0, 1.5), true}}, false},
        {"width by 1.6 is a resize", {{100, at(3, 0, 1.6), false}, {100, at(30, 0), false}}, true},
        {"height by 1.6 is a resize", {{100, at(0, 5, 0, 1.6), false}}, true},
        {"height by 1.5 still counts", {{100, at(0, 5, 0, 1.5), true}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowDragSessionState s;
        // Passing a null display means the press position can never cause the sequence to be
        // ignored.
        s.beginMouseDown({600, 300}, nullptr, 100, base);
        for (const auto& step : c.steps)
            EXPECT_EQ(s.updateDrag(step.pid, step.frame, 3, 1.5), step.confirmed);
        EXPECT_EQ(s.isIgnoredSequence, c.ignoredAtEnd);
    }
}

// ----- recognition -------------------------------------------------------------------------------

TEST(DragSnapMonitor, WindowMovedTwoPointNineIsNoDragAndThreePointsIsWithEdgeDetectionOnTheSameEvent) {
    struct Case {
        double dx, dy;
        bool confirmed;
    };
    for (const auto& c :
         {Case{2.9, 0, false}, Case{0, -2.9, false}, Case{3.0, 0, true}, Case{0, -3.0, true}}) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        Scene s;
        s.press();
        // The pointer is already in the left band, so a confirming event must produce the
        // left-half preview on that same event.
        s.dragAfterPause({5, 400}, c.dx, c.dy); // the pointer is already at the left edge
        EXPECT_EQ(s.monitor.dragSession().isConfirmedWindowDrag, c.confirmed);
        EXPECT_EQ(s.reports, c.confirmed ? std::vector<std::string>{"preview leftHalf (8, 8, 708, 859)"}
                                         : std::vector<std::string>{});
    }
}

// Reads are counted from the press. 30 ms later there is still no read. At 40 ms the frame is read
// and the 20-point move confirms.
TEST_F(DragSnapMonitorTest, FrameChecksWaitThirtyFiveMillisecondsBetweenReads) {
    press();
    const auto reads = sim.accessibilityReads();
    moveEditorBy(20);
    loop.advance(0.03);
    drag({620, 215});
    EXPECT_EQ(sim.accessibilityReads(), reads) << "no read within 35 ms of the press";
    EXPECT_FALSE(monitor.dragSession().isConfirmedWindowDrag);
    loop.advance(0.01);
    drag({621, 215});
    EXPECT_GT(sim.accessibilityReads(), reads);
    EXPECT_TRUE(monitor.dragSession().isConfirmedWindowDrag);
}

// Once the drag is confirmed, only screen queries may happen. The path runs at x 3 for y 100 to
// 490, then at x = 1400t up to about (1393, 877).
TEST_F(DragSnapMonitorTest, AfterConfirmationADragEventMakesNoAccessibilityCall) {
    confirmDrag();
    sim.clearCalls();
    // Along the left edge, into a corner, across the screen, to the bottom and back.
    for (int i = 0; i < 200; ++i) {
        loop.advance(0.005);
        const double t = i / 200.0;
        drag({t < 0.5 ? 3.0 : 1400 * t, 100 + 780 * t});
    }
    ASSERT_FALSE(reports.empty());
    for (const auto& call : sim.calls()) {
        SCOPED_TRACE(call.describe());
        EXPECT_EQ(call.kind, SimCallKind::screens);
    }
    EXPECT_EQ(sim.accessibilityReads(), 0u);
}

TEST(DragSnapMonitor, PressInTheTopBarOrDockAreaNeverPreviews) {
    // A dock reserves the bottom 70 points.
    const SimDisplay withDock{{0, 0, 1440, 900}, {0, 25, 1440, 805}, 1, "Built-in"};
    // y 10 and y 24.5 are above the visible top of 25. y 850 is below 25 + 805 = 830, in the dock
    // area. Presses in any of these ignore the whole sequence, so even 50- and 80-point moves
    // cause no reads.
    for (Point p : {Point{600, 10}, Point{600, 24.5}, Point{600, 850}}) {
        SCOPED_TRACE(p.y);
        Scene s{{withDock}};
        s.press(p);
        EXPECT_TRUE(s.monitor.dragSession().isIgnoredSequence);
        const auto reads = s.sim.accessibilityReads();
        s.dragAfterPause({5, 400}, 50);
        s.dragAfterPause({5, 100}, 80);
        EXPECT_EQ(s.sim.accessibilityReads(), reads);
        s.release({5, 100});
        EXPECT_THAT(s.reports, IsEmpty());
    }
}

TEST_F(DragSnapMonitorTest, ResizingNeverPreviewsEvenAtAnEdge) {
    // The editor's lower-right corner is at (900, 600). The drag grows the window by 100 × 50,
    // well over the 1.5 tolerance, so it counts as a resize.
    press({899, 599}); // the lower-right corner
    dragAfterPause({1000, 650}, 0, 0, 100, 50);
    EXPECT_TRUE(monitor.dragSession().isIgnoredSequence);
    dragAfterPause({1435, 500}, 200, 0, 100, 50);
    release({1435, 500});
    EXPECT_THAT(reports, IsEmpty());
}

TEST(DragSnapMonitor, IneligibleFrontmostWindowsNeverPreview) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> setUp;
    };
    // Each setup makes the frontmost window ineligible in one way. In every case the drag is never
    // confirmed and nothing is reported.
    const std::vector<Case> cases{
        {"this application", [](Scene& s) { s.sim.setFrontmost(kOwnPid); }},
        {"excluded application",
         [](Scene& s) {
             s.settings.excludedBundleIDs = {"x", "org.example.editor"};
         }},
        {"accessory application",
         [](Scene& s) { s.sim.application(kEditorPid)->policy = ActivationPolicy::accessory; }},
        {"application without an id", [](Scene& s) { s.sim.application(kEditorPid)->applicationId.reset(); }},
        {"no permission", [](Scene& s) { s.sim.setTrusted(false); }},
        {"unreadable frame", [](Scene& s) { s.sim.window(s.editor)->frameReadable = false; }},
        {"no frontmost application", [](Scene& s) { s.sim.setFrontmost(0); }},
        {"both features off",
         [](Scene& s) {
             s.settings.enableDragToSnap = false;
             s.settings.enableTopSnapZonesBar = false;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        c.setUp(s);
        s.press();
        s.dragAfterPause({300, 400}, 40);
        s.dragAfterPause({5, 400}, 60);
        s.release({5, 400});
        EXPECT_FALSE(s.monitor.dragSession().isConfirmedWindowDrag);
        EXPECT_THAT(s.reports, IsEmpty());
    }
}

// The window's move is still confirmed, but with no display to measure against, no preview or
// commit follows.
TEST(DragSnapMonitor, NoDisplaysMeansDragEventsDoNothing) {
    Scene s{{}};
    s.press();
    s.dragAfterPause({5, 400}, 40);
    EXPECT_TRUE(s.monitor.dragSession().isConfirmedWindowDrag); // the window did move
    s.drag({5, 100});
    s.release({5, 100});
    EXPECT_THAT(s.reports, IsEmpty());
}

// ----- edges and corners -------------------------------------------------------------------------

TEST(DragSnapMonitor, EdgeAndCornerBandsOfEighteenAndEightyFourPoints) {
    struct Case {
        Point pointer;
        std::optional<std::string> preset;
    };
    // Visible frame (0, 25, 1440, 875): left band x <= 18, corner bands y <= 109 and y >= 816.
    const std::vector<Case> cases{
        {{18, 109}, "topLeftQuarter"},
        {{18, 109.5}, "leftHalf"},
        {{18.5, 300}, std::nullopt},
        {{0, 816}, "bottomLeftQuarter"},
        {{0, 815.5}, "leftHalf"},
        {{1422, 109}, "topRightQuarter"},
        {{1421.5, 500}, std::nullopt},
        {{1439, 899}, "bottomRightQuarter"},
        {{1439, 500}, "rightHalf"},
        {{200, 5}, "maximize"}, // in the top bar, 20 points above the visible top, left of the strip
        {{700, 883}, "bottomHalf"},
        {{700, 881.5}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pointer.x) + ", " + std::to_string(c.pointer.y));
        Scene s;
        s.confirmDrag();
        s.drag(c.pointer);
        s.release(c.pointer);
        // A recognised point gives its preview, then a withdrawal on release, then the commit. A
        // point outside every band leaves reports empty.
        if (c.preset)
            EXPECT_THAT(s.reports, ElementsAre(::testing::StartsWith("preview " + *c.preset + " "),
                                               "preview none", "commit " + *c.preset));
        else
            EXPECT_THAT(s.reports, IsEmpty());
    }
}

TEST_F(DragSnapMonitorTest, OneReportPerPresetAlongAnEdge) {
    confirmDrag();
    // Twenty-one drags in the same half give a single report. The frame shows padding 8 and a half
    // gap of 4: 720 − 8 − 4 = 708 wide, 875 − 16 = 859 high.
    for (double y = 200; y <= 700; y += 25)
        drag({4, y});
    EXPECT_THAT(reports, ElementsAre("preview leftHalf (8, 8, 708, 859)"));
    // y 60 and y 40 are both within the corner band (at most 109), so the two events give one
    // quarter report. Leaving for (300, 400) withdraws it, and (320, 410) adds nothing.
    drag({4, 60});
    drag({10, 40});
    drag({300, 400});
    drag({320, 410});
    // AppKit y of the upper quarter: 900 - (33 + 426).
    EXPECT_THAT(reports, ElementsAre("preview leftHalf (8, 8, 708, 859)",
                                     "preview topLeftQuarter (8, 441, 708, 426)", "preview none"));
    release({320, 410});
    // The release adds nothing because no preset is active.
    EXPECT_EQ(reports.size(), 3u) << "nothing previewed, nothing to commit";
}

TEST(DragSnapMonitor, SamePresetOnAnotherDisplayIsReportedAgain) {
    Scene s{{kPrimary, kSecondary}};
    // With no padding or gap, each preview is exactly half the visible frame. For the primary
    // display: 1440 / 2 = 720 wide, AppKit y = 900 − (25 + 875) = 0.
    s.settings.outerPadding = 0;
    s.settings.innerGap = 0;
    s.confirmDrag();
    s.drag({5, 500});
    s.drag({1445, 500});
    // Still the right display's left half, so this event adds no report.
    s.drag({1446, 520});
    // AppKit y = 900 - (y + height): the secondary display reaches 180 points below the primary.
    EXPECT_THAT(s.reports,
                ElementsAre("preview leftHalf (0, 0, 720, 875)", "preview leftHalf (1440, -180, 960, 1080)"));
    EXPECT_EQ(s.monitor.activeDisplay()->id, 2u);
}

// ----- release ----------------------------------------------------------------------------------

TEST(DragSnapMonitor, CommitCarriesTheDisplayUnderThePointerNotTheWindows) {
    // 1600 × 900 on the left, 1280 × 1024 on the right; the editor stays on the left one throughout.
    const SimDisplay left{{0, 0, 1600, 900}, {0, 0, 1600, 900}, 1, "Left"};
    const SimDisplay right{{1600, 0, 1280, 1024}, {1600, 0, 1280, 1024}, 2, "Right"};
    struct Case {
        Point drop;
        std::uint32_t display;
    };
    // 2879 = 1600 + 1280 − 1 is the right display's last column, and 1599 is the left display's.
    // Both give rightHalf, but each commit carries the display under the pointer.
    for (const auto& c : {Case{{2879, 500}, 2}, Case{{1599, 500}, 1}}) {
        SCOPED_TRACE(c.drop.x);
        Scene s{{left, right}};
        s.confirmDrag();
        s.drag(c.drop);
        s.release(c.drop);
        EXPECT_THAT(s.reports, ElementsAre(::testing::StartsWith("preview rightHalf "), "preview none",
                                           "commit rightHalf"));
        EXPECT_THAT(s.commitDisplays, ElementsAre(c.display));
    }
}

TEST_F(DragSnapMonitorTest, ReleaseWithdrawsThePreviewBeforeCommitting) {
    confirmDrag();
    drag({1439, 400});
    // A release seen by the local monitor still commits. Afterwards the preset and the session are
    // both reset.
    release({1439, 400}, MonitorScope::local); // over one of our own windows
    EXPECT_THAT(reports,
                ElementsAre("preview rightHalf (724, 8, 708, 859)", "preview none", "commit rightHalf"));
    EXPECT_EQ(monitor.activePreset(), std::nullopt);
    EXPECT_EQ(monitor.dragSession(), WindowDragSessionState{});
}

TEST_F(DragSnapMonitorTest, TopStripHandsTheDragToTheDockAndItsCommitWins) {
    confirmDrag();
    drag({3, 300});  // a left-half preview first
    // Entering the strip hands the drag to the dock. The monitor withdraws its own preset, and the
    // dock gets each later drag event.
    drag({720, 30}); // the strip: y in [19, 51], x in [345.6, 1094.4]
    EXPECT_TRUE(monitor.isTopDockOpen());
    EXPECT_EQ(monitor.activePreset(), std::nullopt) << "the dock drives its own preview";
    drag({700, 35});
    dockCommits = true;
    // With dockCommits set, the dock's commit takes the release. No edge withdrawal or commit is
    // reported after it.
    release({700, 35});
    EXPECT_THAT(reports, ElementsAre("preview leftHalf (8, 8, 708, 859)", "dock (720, 870) display 1 strip",
                                     "dock (700, 865) display 1 strip", "dock commit"));
    EXPECT_FALSE(monitor.isTopDockOpen());
}

TEST_F(DragSnapMonitorTest, OpenDockFollowsThePointerOutOfTheStripUntilItCloses) {
    confirmDrag();
    drag({720, 30});
    // The pointer has left the strip, so the dock answers false and closes. The same event then
    // shows the left-half preview.
    drag({3, 300}); // the dock gets the pointer, answers closed, and the left edge is seen
    EXPECT_FALSE(monitor.isTopDockOpen());
    release({3, 300});
    EXPECT_THAT(reports, ElementsAre("dock (720, 870) display 1 strip", "dock (3, 600) display 1 away",
                                     "preview leftHalf (8, 8, 708, 859)", "preview none", "commit leftHalf"));

    // Released while open over no zone: the dock is asked, nothing else happens.
    reports.clear();
    // confirmDrag resets the window and the session, so the second sequence starts from a new
    // press.
    confirmDrag();
    drag({720, 30});
    release({720, 30});
    EXPECT_THAT(reports, ElementsAre("dock (720, 870) display 1 strip", "dock commit"));
}

TEST_F(DragSnapMonitorTest, TopStripIsAnEdgeWhenTheZonesDockIsOff) {
    // With the zones bar off, the top strip counts as a maximize edge.
    settings.enableTopSnapZonesBar = false;
    confirmDrag();
    drag({720, 30});
    release({720, 30});
    EXPECT_THAT(reports,
                ElementsAre(::testing::StartsWith("preview maximize "), "preview none", "commit maximize"));
}

TEST_F(DragSnapMonitorTest, DockOnlyModeNeverPreviewsEdges) {
    // Edge previews are off, so the left edge shows nothing, but the strip still opens the dock
    // and the dock is still asked on release.
    settings.enableDragToSnap = false;
    confirmDrag();
    drag({3, 300});
    drag({720, 30});
    release({720, 30});
    EXPECT_THAT(reports, ElementsAre("dock (720, 870) display 1 strip", "dock commit"));
}

// ----- start and stop ----------------------------------------------------------------------------

TEST_F(DragSnapMonitorTest, StopAlwaysWithdrawsThePreviewAndRemovesTheMonitors) {
    // start installs four mouse monitors. Calling it again stops first, which keeps the count at
    // four and reports one withdrawal.
    EXPECT_EQ(sim.mouseMonitorCount(), 4u);
    monitor.start(); // safe to repeat; its own stop reports too
    EXPECT_EQ(sim.mouseMonitorCount(), 4u);
    EXPECT_THAT(reports, ElementsAre("preview none"));
    reports.clear();

    confirmDrag();
    drag({3, 300});
    // stop withdraws the active preview, removes all monitors and resets the session. The drag and
    // release after it reach nothing.
    monitor.stop();
    EXPECT_THAT(reports, ElementsAre("preview leftHalf (8, 8, 708, 859)", "preview none"));
    EXPECT_EQ(sim.mouseMonitorCount(), 0u);
    EXPECT_EQ(monitor.dragSession(), WindowDragSessionState{});
    drag({3, 600});
    release({3, 600});
    // A second stop reports a withdrawal again, even with no preview showing.
    monitor.stop();
    EXPECT_THAT(reports, ElementsAre("preview leftHalf (8, 8, 708, 859)", "preview none", "preview none"));
}

TEST(DragSnapMonitor, ReleasedMonitorLeavesNoMonitorAndReportsNothing) {
    ManualMainLoop loop;
    SimDesktop sim{loop};
    sim.setDisplays({kPrimary});
    AccessibilityWindowService service{sim.desktop()};
    // Declared outside the inner scope so the callback's reference still points at something valid
    // when the monitor is destroyed.
    int reports = 0;
    {
        DragSnapMonitor monitor{sim.desktop(), service, [] { return TilaSettings{}; }};
        monitor.onPreviewChanged = [&](auto, auto) { ++reports; };
        monitor.start();
        // Clears whatever start reported, so the check below covers destruction alone.
        reports = 0;
    }
    // Destroying the monitor removed its monitors without reporting a withdrawal.
    EXPECT_EQ(sim.mouseMonitorCount(), 0u);
    EXPECT_EQ(reports, 0);
}

} // namespace
