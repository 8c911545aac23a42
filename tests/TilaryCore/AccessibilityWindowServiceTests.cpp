/*
 * Tests, against a simulated desktop driven by a manual main loop, the service that reads and
 * moves other applications' windows through accessibility calls. Each test builds applications,
 * windows and displays in the SimDesktop, calls one AccessibilityWindowService method and checks
 * both the result and the recorded calls, such as the ordered accessibility writes, read and write
 * counts, and trust checks. The suites cover the frame-setting write sequence, snap presets and
 * size cycling, undo batches, window listing and snapshot filters, swapping and smart tiling, and
 * the permission gate. Frames are (x, y, width, height) rectangles, as the constants below show.
 */
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "TilaryCore/AccessibilityWindowService.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tilary;
using platform::ActivationPolicy;
using platform::ManualMainLoop;
using platform::WindowRef;
using platform::sim::SimApplication;
using platform::sim::SimCallKind;
using platform::sim::SimDesktop;
using platform::sim::SimDisplay;
using platform::sim::SimWindow;
using ::testing::ElementsAre;

namespace {

// Standard display: frame (0, 0, 1440, 900), visible (0, 25, 1440, 875). With padding 8 and gap 8
// the left half is (8, 33, 708, 859), the left two thirds (8, 33, 947, 859), the left third
// (8, 33, 470, 859).
constexpr Rect kLeftHalf{8, 33, 708, 859};
// Left half worked through: x = 0 + 8 padding, y = 25 + 8, height = 875 - 16 = 859, width = (1440
// - 16 - 8 gap) / 2 = 708.
constexpr Rect kLeftTwoThirds{8, 33, 947, 859};
constexpr Rect kLeftThird{8, 33, 470, 859};
constexpr Rect kSomewhere{200, 150, 600, 400};

class WindowServiceTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the loop exists before the simulator that
    // takes it, and the simulator before the service built on its desktop; reordering these fields
    // would hand the service an unbuilt desktop.
    ManualMainLoop loop{0};
    SimDesktop sim{loop};
    AccessibilityWindowService service{sim.desktop()};
    WindowServiceSettings settings;

    // Pid 1 is registered as the program's own application; the listing and snapshot tests rely on
    // its windows being left out.
    void SetUp() override {
        sim.addStandardDisplay(1, "Built-in");
        sim.setOwnApplication(1, "org.kelvanor.tilary");
        sim.addApplication({.pid = 1, .applicationId = "org.kelvanor.tilary", .name = "Tilary"});
    }

    // A regular application with one window in front of every other window.
    WindowRef addApp(std::int32_t pid, std::string id, std::string name, Rect frame = kSomewhere,
                     std::string title = "Document") {
        // Only the first call for a pid creates the application, so repeated calls with one pid
        // stack further windows on the same application.
        if (!sim.application(pid))
            sim.addApplication({.pid = pid, .applicationId = std::move(id), .name = std::move(name)});
        return sim.addWindow({.pid = pid, .title = std::move(title), .frame = frame});
    }
    Rect frame(WindowRef w) { return sim.window(w)->frame; }

    // Accessibility writes as "operation arguments", with " fail" when refused.
    std::vector<std::string> writes() const {
        std::vector<std::string> out;
        for (const auto& c : sim.calls(SimCallKind::accessibilityWrite))
            out.push_back(c.operation + " " + c.arguments + (c.succeeded ? "" : " fail"));
        return out;
    }
};

// ----- the frame-setting sequence ---------------------------------------------------------------

TEST_F(WindowServiceTest, FrameSettingSequenceAsSeenByTheApplication) {
    // Each case starts from a fresh application and window at kSomewhere, snaps it to the left
    // half, and checks the result, the exact writes, the final frame and the application's
    // enhanced-UI value afterwards.
    struct Case {
        const char* name;
        std::optional<bool> enhancedUI;
        SimWindow window;
        bool succeeds;
        std::vector<std::string> expected;
        Rect landed;
    };
    // The expected arguments are the left-half origin and size, so every case aims at kLeftHalf
    // even when the window cannot reach it.
    const std::string pos = "writePosition (8, 33)", size = "writeSize (708 x 859)";
    std::vector<Case> cases{
        {"plain", std::nullopt, {}, true, {pos, size, pos}, kLeftHalf},
        {"enhanced UI turned off for the move and restored",
         true,
         {},
         true,
         {"writeEnhancedUserInterface false", pos, size, pos, "writeEnhancedUserInterface true"},
         kLeftHalf},
        {"enhanced UI already off is left alone", false, {}, true, {pos, size, pos}, kLeftHalf},
        {"size increments land 9 points short: one correction",
         std::nullopt,
         {.sizeIncrement = {10, 10}},
         true,
         {pos, size, pos, size, pos},
         {8, 33, 700, 850}},
        {"size increments land 1 point short: no correction",
         std::nullopt,
         {.sizeIncrement = {3, 3}},
         true,
         {pos, size, pos},
         {8, 33, 708, 858}},
        {"refused size still succeeds",
         std::nullopt,
         {.refusesSize = true},
         true,
         {pos, size + " fail", pos, size + " fail", pos},
         {8, 33, 600, 400}},
        {"refused position still succeeds",
         std::nullopt,
         {.refusesPosition = true},
         true,
         {pos + " fail", size, pos + " fail", size, pos + " fail"},
         {200, 150, 708, 859}},
        {"refused position and size fail",
         std::nullopt,
         {.refusesSize = true, .refusesPosition = true},
         false,
         {pos + " fail", size + " fail", pos + " fail", size + " fail", pos + " fail"},
         kSomewhere},
    };
    // Each case gets a new pid so that earlier windows, applications and their enhanced-UI
    // settings cannot leak into the next case.
    std::int32_t pid = 100;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++pid;
        sim.addApplication({.pid = pid,
                            .applicationId = "org.example.app" + std::to_string(pid),
                            .name = "App",
                            .enhancedUserInterface = c.enhancedUI});
        c.window.pid = pid;
        c.window.frame = kSomewhere;
        auto w = sim.addWindow(c.window);
        // The new application is made frontmost and the call log is cleared, so writes() sees only
        // the writes of this one snap.
        sim.setFrontmost(pid);
        sim.clearCalls();
        auto applied = service.snapFrontmostWindow(WindowSnapPreset::leftHalf, settings);
        EXPECT_EQ(applied.has_value(), c.succeeds);
        EXPECT_EQ(writes(), c.expected);
        EXPECT_EQ(frame(w), c.landed);
        // The enhanced-UI flag must end as it began: true stays true, false stays false, and an
        // application without the attribute is never given one.
        EXPECT_EQ(sim.application(pid)->enhancedUserInterface, c.enhancedUI);
    }
}

TEST_F(WindowServiceTest, SnapStaysWithinItsCallBudget) {
    addApp(100, "org.example.editor", "Editor");
    sim.setFrontmost(100);
    sim.clearCalls();
    // The application has no enhanced-UI attribute, so no enhanced-UI writes are expected.
    ASSERT_TRUE(service.snapFrontmostWindow(WindowSnapPreset::maximize, settings));
    // focused window, position + size, enhanced UI, read-back position + size
    EXPECT_EQ(sim.accessibilityReads(), 6u);
    // The three writes are the position, size, position sequence, and trust is checked once for
    // the whole snap rather than before each call.
    EXPECT_EQ(sim.accessibilityWrites(), 3u);
    EXPECT_EQ(sim.calls(SimCallKind::trust).size(), 1u);
}

TEST_F(WindowServiceTest, FrameThatCannotBePackedIsNotAppliedButEnhancedUIIsRestored) {
    sim.addApplication(
        {.pid = 100, .applicationId = "org.example.editor", .name = "Editor", .enhancedUserInterface = true});
    auto w = sim.addWindow({.pid = 100, .frame = kSomewhere});
    sim.clearCalls();
    // A NaN origin cannot be turned into position and size arguments; the call fails with no
    // position or size write, yet enhanced UI is still turned off and back on around the attempt.
    EXPECT_FALSE(service.setApplicationWindowFrame(100, {std::nan(""), 0, 100, 100}));
    EXPECT_THAT(writes(), ElementsAre("writeEnhancedUserInterface false", "writeEnhancedUserInterface true"));
    EXPECT_EQ(frame(w), kSomewhere);
}

// ----- snapping ---------------------------------------------------------------------------------

TEST_F(WindowServiceTest, RepeatedLeftHalfCyclesAndADisplayIndexDoesNot) {
    // No display index is given at first, so repeating leftHalf while the window already sits at
    // the preset's frame steps through half, two thirds, third and back to half.
    auto w = addApp(100, "org.example.editor", "Editor");
    sim.setFrontmost(100);
    std::vector<std::pair<WindowSnapPreset, Rect>> expected{{WindowSnapPreset::leftHalf, kLeftHalf},
                                                            {WindowSnapPreset::leftTwoThirds, kLeftTwoThirds},
                                                            {WindowSnapPreset::leftThird, kLeftThird},
                                                            {WindowSnapPreset::leftHalf, kLeftHalf}};
    for (auto& [preset, rect] : expected) {
        EXPECT_EQ(service.snapFrontmostWindow(WindowSnapPreset::leftHalf, settings), preset);
        EXPECT_EQ(frame(w), rect);
    }
    // Giving a display index turns cycling off, so three identical requests land on the left half
    // every time.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(service.snapApplicationWindowResolved(100, WindowSnapPreset::leftHalf, settings, 0),
                  WindowSnapPreset::leftHalf);
        EXPECT_EQ(frame(w), kLeftHalf);
    }
    // An index out of range still disables cycling and falls back to the window's display.
    EXPECT_EQ(service.snapApplicationWindowResolved(100, WindowSnapPreset::leftHalf, settings, 7),
              WindowSnapPreset::leftHalf);
    // Without an index, cycling resumes because the window is still at the left half, and moves it
    // on to two thirds.
    EXPECT_EQ(service.snapApplicationWindowResolved(100, WindowSnapPreset::leftHalf, settings),
              WindowSnapPreset::leftTwoThirds);
    auto noCycling = settings;
    noCycling.enableSnapSizeCycling = false;
    // With cycling switched off in the settings the request gives leftHalf even though the window
    // sits at two thirds.
    EXPECT_EQ(service.snapFrontmostWindow(WindowSnapPreset::leftHalf, noCycling), WindowSnapPreset::leftHalf);
    // The third argument false turns cycling off for this call alone: the window is already at the
    // left half, which would otherwise cycle on to two thirds.
    EXPECT_EQ(service.snapFrontmostWindow(WindowSnapPreset::leftHalf, settings, false),
              WindowSnapPreset::leftHalf);
}

TEST_F(WindowServiceTest, TargetDisplayIndexPicksTheDisplay) {
    // The second display's visible area starts at y 0 and is 1040 high, which gives the frame
    // expected below.
    sim.addDisplay({{1440, 0, 1920, 1080}, {1440, 0, 1920, 1040}, 7, "External"});
    auto w = addApp(100, "org.example.editor", "Editor");
    EXPECT_TRUE(service.snapApplicationWindow(100, WindowSnapPreset::leftHalf, settings, 1));
    // Worked: x = 1440 + 8, y = 0 + 8, width = (1920 - 16 - 8) / 2 = 948, height = 1040 - 16 =
    // 1024.
    EXPECT_EQ(frame(w), (Rect{1448, 8, 948, 1024}));
    EXPECT_EQ(service.currentDisplayIndex(100), 1);
    // With two displays, nextDisplay takes the window from index 1 back to index 0.
    EXPECT_TRUE(service.snapApplicationWindow(100, WindowSnapPreset::nextDisplay, settings));
    EXPECT_EQ(service.currentDisplayIndex(100), 0);
}

TEST_F(WindowServiceTest, FrontmostSnapSkipsExcludedAndUnidentifiedApplications) {
    auto w = addApp(100, "org.example.editor", "Editor");
    sim.setFrontmost(100);
    auto excluding = settings;
    excluding.excludedBundleIDs = {"org.example.editor"};
    // The frontmost application's identifier is on the excluded list, so nothing is moved.
    EXPECT_FALSE(service.snapFrontmostWindow(WindowSnapPreset::maximize, excluding));
    // An application with no identifier is refused as well, and so is having no frontmost
    // application at all (pid 0).
    sim.application(100)->applicationId.reset();
    EXPECT_FALSE(service.snapFrontmostWindow(WindowSnapPreset::maximize, settings));
    sim.setFrontmost(0);
    EXPECT_FALSE(service.snapFrontmostWindow(WindowSnapPreset::maximize, settings));
    EXPECT_EQ(frame(w), kSomewhere);
    // Refusals happen before any undo entry is recorded, unlike the failed move in the next test.
    EXPECT_TRUE(service.undoBatches().empty());
    // The per-application form has no exclusion check.
    EXPECT_TRUE(service.snapApplicationWindow(100, WindowSnapPreset::maximize, excluding));
}

TEST_F(WindowServiceTest, FailedMoveStillLeavesAnUndoEntry) {
    addApp(100, "org.example.editor", "Editor");
    // The window just added is at the front of the z order, so this reaches the editor's only
    // window.
    sim.window(sim.zOrder().front())->refusesSize = true;
    sim.window(sim.zOrder().front())->refusesPosition = true;
    sim.setFrontmost(100);
    EXPECT_FALSE(service.snapFrontmostWindow(WindowSnapPreset::leftHalf, settings));
    ASSERT_EQ(service.undoBatches().size(), 1u);
    // The undo entry holds the frame read before the attempt, even though neither the position nor
    // the size write took effect.
    EXPECT_THAT(service.undoBatches().back(), ElementsAre(UndoWindowGeometry{100, kSomewhere}));
}

TEST_F(WindowServiceTest, FocusedWindowFallsBackToTheFirstWindow) {
    auto back = addApp(100, "org.example.editor", "Editor", {0, 25, 300, 300});
    auto front = addApp(100, "org.example.editor", "Editor", {50, 50, 400, 300});
    // The front window is the one added last, and it is reported as focused by default.
    EXPECT_EQ(service.focusedWindowElement(100), front);
    // Pointing the application's focused window at the back window makes the frame read follow it.
    sim.application(100)->focusedWindowId = back.id;
    EXPECT_EQ(service.focusedWindowFrameAX(100), (Rect{0, 25, 300, 300}));
    // When the application does not report a focused window, the first entry of its window list is
    // used, which is the front window.
    sim.application(100)->reportsFocusedWindow = false;
    EXPECT_EQ(service.focusedWindowElement(100), front); // first of the window list
    sim.application(100)->reportsWindows = false;
    // With no window list either there is nothing to fall back to, and an unknown pid gives
    // nothing too.
    EXPECT_FALSE(service.focusedWindowElement(100));
    EXPECT_FALSE(service.focusedWindowElement(999));
}

TEST_F(WindowServiceTest, CustomFramesWithAndWithoutUndo) {
    auto w = addApp(100, "org.example.editor", "Editor");
    Rect custom{10.5, 40.25, 333.3, 222.2}; // applied as given, not made integral
    // The Rect form of snapApplicationWindow records an undo entry, whereas
    // setApplicationWindowFrame moves the window without one.
    EXPECT_TRUE(service.snapApplicationWindow(100, custom));
    EXPECT_EQ(frame(w), custom);
    EXPECT_EQ(service.undoBatches().size(), 1u);
    EXPECT_TRUE(service.setApplicationWindowFrame(100, kSomewhere));
    EXPECT_EQ(service.undoBatches().size(), 1u);
    // An unreadable frame gives no undo entry, but the move is still made.
    sim.window(w)->frameReadable = false;
    // The move still succeeds, but no undo entry is added because the old frame cannot be read.
    EXPECT_TRUE(service.snapApplicationWindow(100, custom));
    EXPECT_EQ(service.undoBatches().size(), 1u);
    // A pid with no application fails.
    EXPECT_FALSE(service.snapApplicationWindow(999, custom));
}

// ----- listing and the snapshot -----------------------------------------------------------------

TEST_F(WindowServiceTest, ListingFiltersAndFallbacks) {
    // The external display is added without an id; the rows below expect the window on it to be
    // listed with display 2.
    sim.addDisplay({{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, std::nullopt, "External"});
    sim.addApplication({.pid = 100, .applicationId = "org.example.editor", .name = "Editor"});
    // An application with no identifier and an empty name still gets listed, with "App" as its
    // name and "Window" as its title.
    sim.addApplication({.pid = 200, .name = ""});
    sim.addApplication({.pid = 300,
                        .applicationId = "org.example.panel",
                        .name = "Panel",
                        .policy = ActivationPolicy::accessory});
    // Each row pairs a window with its listed form, so the filters can be read one rule per row.
    struct Row {
        SimWindow window;
        const char* expected; // "id|app|bundle|title|display", or nullptr when not listed
    };
    // Filters shown by the rows: 180 x 120 is listed but 170 wide or 119 high is not; a non-zero
    // layer, missing list bounds, a second "pid-number" id, an accessory application, this
    // program's own pid 1 and a pid with no application are all left out. Titles are trimmed and a
    // blank title falls back to the application name.
    std::vector<Row> rows{
        {{.pid = 100, .title = "  Notes \n", .frame = {0, 25, 180, 120}, .number = 7},
         "100-7|Editor|org.example.editor|Notes|1"},
        {{.pid = 100, .title = "Narrow", .frame = {0, 25, 170, 400}, .number = 8}, nullptr},
        {{.pid = 100, .title = "Short", .frame = {0, 25, 400, 119}, .number = 9}, nullptr},
        {{.pid = 100, .title = "Palette", .frame = {0, 25, 400, 400}, .layer = 3, .number = 10}, nullptr},
        {{.pid = 100,
          .title = "No bounds",
          .frame = {0, 25, 400, 400},
          .number = 11,
          .listBoundsMissing = true},
         nullptr},
        {{.pid = 100, .title = "Twin", .frame = {0, 25, 400, 400}, .number = 7}, nullptr}, // id 100-7 again
        {{.pid = 100, .title = " ", .frame = {1500, 100, 400, 400}, .number = 12},
         "100-12|Editor|org.example.editor|Editor|2"},
        {{.pid = 200, .title = "", .listName = "", .frame = {0, 25, 400, 400}, .number = 0},
         "200-0|App||Window|1"},
        {{.pid = 300, .title = "Panel", .frame = {0, 25, 400, 400}, .number = 13}, nullptr},
        {{.pid = 1, .title = "Studio", .frame = {0, 25, 900, 600}, .number = 14}, nullptr},
        {{.pid = 555, .title = "Orphan", .frame = {0, 25, 900, 600}, .number = 15}, nullptr},
    };
    // Added back to front so that rows read front to back.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        sim.addWindow(it->window);
    std::vector<std::string> expected, actual;
    for (const auto& r : rows)
        if (r.expected) expected.emplace_back(r.expected);
    // The order of the result must match front to back, and ids take the form "pid-number".
    for (const auto& w : service.listVisibleWindows())
        actual.push_back(w.id + "|" + w.appName + "|" + w.bundleID + "|" + w.title + "|" +
                         std::to_string(w.displayID));
    EXPECT_EQ(actual, expected);

    // Without the window list nothing is listed, and nothing takes its place.
    sim.setWindowListAvailable(false);
    EXPECT_TRUE(service.listVisibleWindows().empty());
}

TEST_F(WindowServiceTest, ListingNeedsNoPermissionButUsesTheWindowListsOwnerName) {
    sim.addApplication({.pid = 100, .applicationId = "org.example.editor"});
    sim.addWindow({.pid = 100, .title = "Doc", .frame = {0, 25, 400, 400}});
    // Listing runs without accessibility trust; only the appName fallback changes with the
    // application's name.
    sim.setTrusted(false);
    auto list = service.listVisibleWindows();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].appName, "App"); // no localized name and no owner name in the list
    // Once the application has a name, the listing shows that name instead of "App".
    sim.application(100)->name = "Editor";
    EXPECT_EQ(service.listVisibleWindows()[0].appName, "Editor");
}

TEST_F(WindowServiceTest, SnapshotSizeDisplayAndAttributeRules) {
    struct Case {
        const char* name;
        Rect frame;
        std::optional<Rect> zoomOffset;
        bool fullScreenAttribute;
        bool present;
        bool zoomPresent;
        bool fullScreen;
    };
    // Snapshot rules shown here: a minimum size of 280 x 180, a zoom-button frame kept only when
    // its width is small (14 kept, 40 dropped), and full screen from either the attribute or a
    // frame less than 4 points short of the 1440 x 900 display in each dimension (3.5 counts, 4
    // does not).
    std::vector<Case> cases{
        {"270 x 500 is too narrow", {100, 100, 270, 500}, std::nullopt, false, false, false, false},
        {"280 x 179 is too short", {100, 100, 280, 179}, std::nullopt, false, false, false, false},
        {"280 x 180 is enough", {100, 100, 280, 180}, std::nullopt, false, true, false, false},
        {"zoom button 8 to 32 is kept", {100, 100, 600, 400}, Rect{48, 6, 14, 14}, false, true, true, false},
        {"zoom button of 40 is dropped",
         {100, 100, 600, 400},
         Rect{48, 6, 40, 14},
         false,
         true,
         false,
         false},
        {"full-screen attribute", {100, 100, 600, 400}, std::nullopt, true, true, false, true},
        {"within 4 points of the display", {0, 0, 1436.5, 896.5}, std::nullopt, false, true, false, true},
        {"4 points off is not full screen", {0, 0, 1436, 896}, std::nullopt, false, true, false, false},
    };
    std::int32_t pid = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++pid;
        sim.addApplication({.pid = pid, .applicationId = "org.example.app", .name = "Editor"});
        sim.addWindow({.pid = pid,
                       .title = "Doc",
                       .frame = c.frame,
                       .fullScreen = c.fullScreenAttribute,
                       .zoomButtonOffset = c.zoomOffset});
        sim.setFrontmost(pid);
        // An empty exclusion list, so only the built-in rules decide whether a snapshot is
        // returned.
        auto snap = service.focusedWindowSnapshot({});
        ASSERT_EQ(snap.has_value(), c.present);
        if (!snap) continue;
        EXPECT_EQ(snap->pid, pid);
        EXPECT_EQ(snap->title, "Doc");
        EXPECT_EQ(snap->frameAX, c.frame);
        EXPECT_EQ(snap->zoomButtonFrameAX.has_value(), c.zoomPresent);
        EXPECT_EQ(snap->isFullScreen, c.fullScreen);
        // Every case is on the standard display, whose id is 1.
        EXPECT_EQ(snap->display.id, 1u);
    }
}

TEST_F(WindowServiceTest, SnapshotRefusesWhatCannotBeArranged) {
    // The window's title is empty, to check the fallback below.
    addApp(100, "org.example.editor", "Editor", kSomewhere, "");
    sim.setFrontmost(100);
    auto snap = service.focusedWindowSnapshot({});
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->title, "Editor"); // empty title falls back to the application name
    EXPECT_EQ(snap->bundleID, "org.example.editor");

    // Each following check changes one thing and restores the previous one, so each refusal has a
    // single cause: an excluded identifier, an accessory application, an empty identifier, this
    // program's own window, and no displays.
    EXPECT_FALSE(service.focusedWindowSnapshot({"org.example.editor"}));
    sim.application(100)->policy = ActivationPolicy::accessory;
    EXPECT_FALSE(service.focusedWindowSnapshot({}));
    sim.application(100)->policy = ActivationPolicy::regular;
    sim.application(100)->applicationId = "";
    EXPECT_FALSE(service.focusedWindowSnapshot({}));
    // Pid 1 already exists from SetUp, so this window joins this program's own application rather
    // than creating a new one.
    addApp(1, "", "", kSomewhere); // this application's own window
    sim.setFrontmost(1);
    EXPECT_FALSE(service.focusedWindowSnapshot({}));
    sim.setFrontmost(100);
    sim.application(100)->applicationId = "org.example.editor";
    sim.setDisplays({});
    EXPECT_FALSE(service.focusedWindowSnapshot({}));
}

// ----- several windows --------------------------------------------------------------------------

TEST_F(WindowServiceTest, SwapTopTwoSkipsFurtherWindowsOfTheFrontApplication) {
    // Windows are added back to front: the term window at the back, then two editor windows, with
    // first frontmost.
    auto other = addApp(200, "org.example.term", "Term", {700, 100, 500, 500});
    auto second = addApp(100, "org.example.editor", "Editor", {50, 60, 400, 300});
    auto first = addApp(100, "org.example.editor", "Editor", {100, 100, 600, 400});
    // The editor's second window is skipped, so the front window swaps with the front window of
    // the next application; the pair names the two applications front first.
    auto swapped = service.swapTopTwoWindows({});
    ASSERT_TRUE(swapped);
    EXPECT_EQ(*swapped, (std::pair<std::string, std::string>{"Editor", "Term"}));
    EXPECT_EQ(frame(first), (Rect{700, 100, 500, 500}));
    EXPECT_EQ(frame(other), (Rect{100, 100, 600, 400}));
    EXPECT_EQ(frame(second), (Rect{50, 60, 400, 300}));
    // The undo batch holds both windows' frames from before the swap, front window first.
    EXPECT_THAT(service.undoBatches().back(), ElementsAre(UndoWindowGeometry{100, {100, 100, 600, 400}},
                                                          UndoWindowGeometry{200, {700, 100, 500, 500}}));
    // With the other application excluded there is no partner to swap with; the same pid twice or
    // an unknown pid also fails.
    EXPECT_FALSE(service.swapTopTwoWindows({"org.example.term"}));
    EXPECT_FALSE(service.swapWindows(100, 100));
    EXPECT_FALSE(service.swapWindows(100, 999));
}

TEST_F(WindowServiceTest, SmartTileTakesOneWindowPerApplicationAndPullsOthersOver) {
    sim.addDisplay({{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 2, "External"});
    std::vector<WindowRef> refs;
    // Back to front: eight windows of three applications, the frontmost on display 1.
    const std::int32_t pids[] = {300, 300, 200, 100, 300, 200, 100, 100};
    for (auto pid : pids)
        refs.push_back(addApp(pid, "org.example.app" + std::to_string(pid), "App" + std::to_string(pid),
                              pid == 300 ? Rect{1600, 100, 500, 500} : kSomewhere));
    sim.clearCalls();
    // The first window of each application, front to back, takes a column in turn: refs[7], then
    // refs[5], then refs[4].
    EXPECT_EQ(service.smartTileVisibleWindows(SmartTileLayout::equalColumns, settings, 6), 3);
    // Columns on the primary display's padded area: 1424 wide, (1424 - 16) / 3 per column.
    EXPECT_EQ(frame(refs[7]), (Rect{8, 33, 470, 859}));
    EXPECT_EQ(frame(refs[5]), (Rect{485, 33, 470, 859}));
    EXPECT_EQ(frame(refs[4]), (Rect{962, 33, 470, 859})); // pulled over from the external display
    EXPECT_EQ(frame(refs[6]), kSomewhere);                // a second window of the front application
    ASSERT_EQ(service.undoBatches().size(), 1u);
    EXPECT_EQ(service.undoBatches().back().size(), 3u);
    // Undo puts back all three windows of the batch, including the one taken from the external
    // display.
    EXPECT_EQ(service.undoLastSnap(), 3);
    EXPECT_EQ(frame(refs[4]), (Rect{1600, 100, 500, 500}));

    // The limit of 2 caps the count even though three applications have windows.
    EXPECT_EQ(service.smartTileVisibleWindows(SmartTileLayout::masterStack, settings, 2), 2);
    auto excluding = settings;
    excluding.excludedBundleIDs = {"org.example.app100", "org.example.app200", "org.example.app300"};
    // With every application excluded, or with no displays, nothing is tiled and 0 is returned.
    EXPECT_EQ(service.smartTileVisibleWindows(SmartTileLayout::masterStack, excluding, 6), 0);
    sim.setDisplays({});
    EXPECT_EQ(service.smartTileVisibleWindows(SmartTileLayout::masterStack, settings, 6), 0);
}

// ----- undo -------------------------------------------------------------------------------------

TEST_F(WindowServiceTest, UndoKeepsTheNewest25Batches) {
    auto w = addApp(100, "org.example.editor", "Editor");
    sim.setFrontmost(100);
    std::vector<Rect> before;
    // Alternating two presets makes each snap a real move, so every batch has a different frame to
    // restore.
    const WindowSnapPreset presets[] = {WindowSnapPreset::rightHalf, WindowSnapPreset::topHalf};
    for (int i = 0; i < 26; ++i) {
        before.push_back(frame(w));
        ASSERT_TRUE(service.snapFrontmostWindow(presets[i % 2], settings));
    }
    EXPECT_EQ(service.undoBatches().size(), 25u);
    // before[i] is the frame before snap i; undoing from the newest batch gives before[25] down to
    // before[1].
    for (int i = 25; i >= 1; --i) {
        EXPECT_EQ(service.undoLastSnap(), 1);
        EXPECT_EQ(frame(w), before[static_cast<std::size_t>(i)]);
    }
    // The 26th undo finds no batch because the oldest, which held before[0], was dropped when the
    // 26th snap was recorded.
    EXPECT_EQ(service.undoLastSnap(), 0); // the 26th undo: the oldest batch was dropped
    EXPECT_NE(frame(w), before[0]);
}

TEST_F(WindowServiceTest, UndoConsumesTheBatchEvenWhenNothingIsRestored) {
    addApp(100, "org.example.editor", "Editor");
    // Two batches are stacked by hand; the first holds a pid that does not exist.
    service.pushUndoBatch({{100, kLeftHalf}, {999, kLeftHalf}});
    service.pushUndoBatch({{100, kLeftThird}});
    sim.setTrusted(false);
    // Without trust nothing is restored, but the newest batch (the left third) is still taken off
    // the stack.
    EXPECT_EQ(service.undoLastSnap(), 0);
    sim.setTrusted(true);
    // The older batch then restores pid 100 to the left half and skips pid 999, so the count is 1;
    // afterwards the stack is empty.
    EXPECT_EQ(service.undoLastSnap(), 1); // the vanished process is skipped
    EXPECT_EQ(service.undoLastSnap(), 0);
}

// ----- closing, focusing, display index ---------------------------------------------------------

TEST_F(WindowServiceTest, CloseAndFocus) {
    auto w = addApp(100, "org.example.editor", "Editor");
    // Closing removes the focused window from the simulator.
    EXPECT_TRUE(service.closeFocusedWindow(100));
    EXPECT_EQ(sim.window(w), nullptr);
    // After the close the application has no window, so this adds a fresh one, which then loses
    // its close button.
    auto noButton = addApp(100, "org.example.editor", "Editor");
    sim.window(noButton)->hasCloseButton = false;
    EXPECT_FALSE(service.closeFocusedWindow(100));

    addApp(200, "org.example.term", "Term");
    sim.setFrontmost(200);
    // focusApplication activates the application even when it returns false; false here means
    // nothing was hidden or minimized.
    EXPECT_FALSE(service.focusApplication(100)); // nothing had to be restored
    EXPECT_EQ(sim.frontmostApplication()->pid, 100);
    sim.application(100)->hidden = true;
    // A hidden application is shown again and true is returned; a minimized window is restored the
    // same way.
    EXPECT_TRUE(service.focusApplication(100));
    EXPECT_FALSE(sim.application(100)->hidden);
    sim.window(noButton)->minimized = true;
    EXPECT_TRUE(service.focusApplication(100));
    EXPECT_FALSE(sim.window(noButton)->minimized);
    EXPECT_FALSE(service.focusApplication(999));
}

TEST_F(WindowServiceTest, DisplaysInScreenOrder) {
    // Note that SimDisplay takes frame then visible area, while DisplayGeometry lists the visible
    // area before the frame.
    sim.setDisplays({SimDisplay{{0, 0, 1512, 982}, {0, 38, 1512, 944}, std::nullopt, "Built-in"},
                     SimDisplay{{1512, -200, 2560, 1440}, {1512, -200, 2560, 1410}, 42, "Studio"}});
    auto displays = service.connectedDisplays();
    ASSERT_EQ(displays.size(), 2u);
    // A display without an id is reported as 1, and only the first display is marked primary.
    EXPECT_EQ(displays[0], (DisplayGeometry{1, "Built-in", {0, 38, 1512, 944}, {0, 0, 1512, 982}, true}));
    EXPECT_EQ(displays[1],
              (DisplayGeometry{42, "Studio", {1512, -200, 2560, 1410}, {1512, -200, 2560, 1440}, false}));
    // The height comes from the primary display's full frame (982), not its visible area (944).
    EXPECT_EQ(service.primaryScreenHeight(), 982);
    sim.setDisplays({});
    EXPECT_TRUE(service.connectedDisplays().empty());
    // Without displays the height falls back to 900, and no display index can be found for a
    // window.
    EXPECT_EQ(service.primaryScreenHeight(), 900);
    addApp(100, "org.example.editor", "Editor");
    EXPECT_FALSE(service.currentDisplayIndex(100));
}

// ----- the permission gate ----------------------------------------------------------------------

TEST_F(WindowServiceTest, WithoutPermissionWindowOperationsDoNothing) {
    auto w = addApp(100, "org.example.editor", "Editor");
    addApp(200, "org.example.term", "Term", {700, 100, 500, 500});
    sim.setFrontmost(100);
    service.pushUndoBatch({{100, kLeftHalf}});
    // The undo batch is pushed while trusted, so the untrusted undo below can show that it still
    // gets consumed.
    sim.setTrusted(false);
    sim.clearCalls();

    struct Op {
        const char* name;
        std::function<bool()> acted;
    };
    // Each operation is called without trust; every one must report that it did nothing.
    std::vector<Op> ops{
        {"snapshot", [&] { return service.focusedWindowSnapshot({}).has_value(); }},
        {"focused element", [&] { return service.focusedWindowElement(100).has_value(); }},
        {"focused frame", [&] { return service.focusedWindowFrameAX(100).has_value(); }},
        {"snap frontmost",
         [&] { return service.snapFrontmostWindow(WindowSnapPreset::maximize, settings).has_value(); }},
        {"snap application",
         [&] { return service.snapApplicationWindow(100, WindowSnapPreset::maximize, settings); }},
        {"snap resolved",
         [&] {
             return service.snapApplicationWindowResolved(100, WindowSnapPreset::maximize, settings, 0)
                 .has_value();
         }},
        {"custom frame", [&] { return service.snapApplicationWindow(100, kLeftHalf); }},
        {"set frame", [&] { return service.setApplicationWindowFrame(100, kLeftHalf); }},
        {"smart tile",
         [&] { return service.smartTileVisibleWindows(SmartTileLayout::masterStack, settings, 6) != 0; }},
        {"swap", [&] { return service.swapWindows(100, 200); }},
        {"swap top two", [&] { return service.swapTopTwoWindows({}).has_value(); }},
        {"undo", [&] { return service.undoLastSnap() != 0; }},
        {"close", [&] { return service.closeFocusedWindow(100); }},
        {"display index", [&] { return service.currentDisplayIndex(100).has_value(); }},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.name);
        // Together with the counts below, this shows that refusal happens before any accessibility
        // read, write or action.
        EXPECT_FALSE(op.acted());
    }
    EXPECT_EQ(sim.accessibilityReads(), 0u);
    EXPECT_EQ(sim.accessibilityWrites(), 0u);
    EXPECT_TRUE(sim.calls(SimCallKind::accessibilityAction).empty());
    EXPECT_EQ(frame(w), kSomewhere);
    // The batch pushed above was popped by the "undo" operation even though nothing was restored.
    EXPECT_TRUE(service.undoBatches().empty()); // consumed by the undo above
    EXPECT_EQ(sim.trustPromptCount(), 0);       // the gate never prompts

    // These need no permission.
    EXPECT_EQ(service.connectedDisplays().size(), 1u);
    // Both windows are listed, since listing and display queries do not depend on trust.
    EXPECT_EQ(service.listVisibleWindows().size(), 2u);
    sim.setFrontmost(200);
    sim.window(w)->minimized = true;
    // Without trust the application is still brought to the front, but its minimized window is
    // neither read nor restored.
    EXPECT_FALSE(service.focusApplication(100)); // activated, but the minimized window is not read
    EXPECT_EQ(sim.frontmostApplication()->pid, 100);
    EXPECT_TRUE(sim.window(w)->minimized);
}

} // namespace
