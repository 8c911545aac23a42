// The radial wheel on the simulated desktop, opened and committed through the view model.

#include "Tilary/Overlays/TilaOverlays.h"
#include "Tilary/TilaTestSupport.h"

#include <cmath>
#include <gmock/gmock.h>
#include <vector>

using namespace tilary;
using namespace tilary::test;
using platform::MouseEventType;
using platform::Point;
using platform::WindowRef;

namespace {

// Tests the radial wheel in two ways: the static presetAt mapping from a pointer offset to a snap
// preset, and the controller opened at the pointer by toggleRadialWheel. Opening records a target
// process and installs mouse monitors. The target is the app in front, or the last other app when
// Tilary itself is in front. After initialPreviewDelay the wheel drives the shared snap preview.
// Mouse moves change the active preset, and signal both the wheel and the preview, only when the
// sector changes. Escape, a second toggle, a click or commit close the wheel and remove the
// monitors, and only a click or commit snaps the target.
constexpr platform::ProcessId kEditorPID = 10;
constexpr platform::ProcessId kTerminalPID = 11;
// open() puts the pointer here, so the wheel is centred on this point.
constexpr Point kCentre{700, 450};

// A point at `distance` from the centre in the direction `degrees` (counter-clockwise, y up).
Point at(double degrees, double distance) {
    // Degrees to radians for std::cos and std::sin.
    const double r = degrees * M_PI / 180.0;
    // y is subtracted because screen y grows downward, so 90° points up: at(90, 80) is (700, 370).
    return {kCentre.x + distance * std::cos(r), kCentre.y - distance * std::sin(r)};
}

class RadialWheelTest : public ViewModelTest {
protected:
    // The pointer is placed before toggling because the wheel opens where the pointer is.
    RadialSnapWheelController& open() {
        sim.setPointer(kCentre);
        vm->toggleRadialWheel();
        return vm->overlays().radialWheel();
    }
};

} // namespace

// From the cases: under 34 points from the centre is the maximize dead zone, in any direction.
// Beyond that there are eight 45° sectors centred on the axes and diagonals, e.g. rightHalf from
// 337.5° to 22.5°.
TEST(RadialWheelSectors, DeadZoneEdgeAndEachBoundaryBelongsToTheSectorCounterClockwise) {
    using P = WindowSnapPreset;
    struct Case {
        double degrees, distance;
        P expected;
    };
    // A pointer offset never lands exactly on a boundary angle: a hair either side of each.
    constexpr double e = 1e-6;
    const std::vector<Case> cases = {
        {0, 33, P::maximize},
        {0, 34, P::rightHalf},
        {180, 33.9, P::maximize},
        {22.5 - e, 50, P::rightHalf},
        {22.5 + e, 50, P::topRightQuarter},
        {337.5 - e, 50, P::bottomRightQuarter},
        {337.5 + e, 50, P::rightHalf},
        {67.5 + e, 50, P::topHalf},
        {90, 80, P::topHalf},
        {270, 80, P::bottomHalf},
        {157.5 + e, 50, P::leftHalf},
        {202.5 + e, 50, P::bottomLeftQuarter},
        {292.5 + e, 50, P::bottomRightQuarter},
        {135, 200, P::topLeftQuarter},
    };
    for (const auto& c : cases) {
        // Straight along an axis from exact offsets.
        Point p = at(c.degrees, c.distance);
        // cos and sin of 90°, 180° and 270° are not exactly zero in double, so the off-axis
        // coordinate is forced back to the centre.
        if (c.degrees == 0 || c.degrees == 180) p.y = kCentre.y;
        if (c.degrees == 90 || c.degrees == 270) p.x = kCentre.x;
        EXPECT_EQ(RadialSnapWheelController::presetAt(kCentre, p), c.expected)
            << c.degrees << "° at " << c.distance;
    }
}

TEST_F(RadialWheelTest, OpensAtThePointerAndPreviewsOnlyWhenTheSectorChanges) {
    addApp(kEditorPID, "org.example.editor", "Editor");
    sim.setFrontmost(kEditorPID);
    start();
    auto& wheel = open();
    ASSERT_TRUE(wheel.isVisible());
    // A 248-point square centred on the pointer: 700 - 124 = 576.
    EXPECT_EQ(wheel.state().frame, (Rect{700 - 124, 450 - 124, 248, 248}));
    // The pointer is still at the centre, inside the dead zone, so maximize is active.
    EXPECT_EQ(wheel.state().activePreset, WindowSnapPreset::maximize);
    EXPECT_EQ(wheel.targetPID(), kEditorPID);
    // The preview follows the wheel onto the screen.
    EXPECT_FALSE(vm->overlays().snapPreview().state().visible);
    // The preview appears only once initialPreviewDelay has passed after opening.
    loop.advance(RadialSnapWheelController::initialPreviewDelay);
    EXPECT_EQ(vm->overlays().snapPreview().state().label, "Maximize");
    // Maximize on the standard display with padding 8: width 1440 - 16 = 1424.
    EXPECT_EQ(vm->overlays().snapPreview().state().frame, (Rect{8, 33, 1424, 859}));

    std::vector<RadialWheelUIState> states;
    std::vector<SnapPreviewUIState> previews;
    auto s1 = wheel.onChange([&](const RadialWheelUIState& s) { states.push_back(s); });
    auto s2 =
        vm->overlays().snapPreview().onChange([&](const SnapPreviewUIState& s) { previews.push_back(s); });
    // Straight right, then further right in the same sector: one change only.
    sim.injectMouse(MouseEventType::mouseMoved, {800, 450});
    // 200 right and 5 down is still the right sector, so no second signal is sent.
    sim.injectMouse(MouseEventType::mouseMoved, {900, 455});
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].activePreset, WindowSnapPreset::rightHalf);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].frame, kRightHalf);
    EXPECT_EQ(previews[0].label, "Right Half");
    // Straight up and straight down.
    sim.injectMouse(MouseEventType::mouseMoved, {700, 300});
    EXPECT_EQ(wheel.state().activePreset, WindowSnapPreset::topHalf);
    sim.injectMouse(MouseEventType::mouseMoved, {700, 600});
    EXPECT_EQ(wheel.state().activePreset, WindowSnapPreset::bottomHalf);
}

TEST_F(RadialWheelTest, AClickInAnotherApplicationCommitsForTheWindowInFrontAtOpening) {
    auto editor = addApp(kEditorPID, "org.example.editor", "Editor");
    auto terminal = addApp(kTerminalPID, "org.example.terminal", "Terminal", {100, 100, 500, 300});
    sim.setFrontmost(kEditorPID);
    start();
    auto& wheel = open();
    sim.injectMouse(MouseEventType::mouseMoved, {800, 450});
    // The click lands on the terminal's window; the editor, in front at opening, is snapped.
    sim.injectMouse(MouseEventType::leftMouseDown, {200, 200});
    // Time passes so the snap the click started can complete.
    loop.advance(0.5);
    EXPECT_FALSE(wheel.isVisible());
    EXPECT_FALSE(vm->overlays().snapPreview().state().visible);
    EXPECT_EQ(frame(editor), kRightHalf);
    EXPECT_EQ(frame(terminal), (Rect{100, 100, 500, 300}));
    // Monitors are gone: later movement changes nothing.
    sim.injectMouse(MouseEventType::mouseMoved, {700, 100});
    EXPECT_EQ(wheel.state().activePreset, WindowSnapPreset::rightHalf);
}

TEST_F(RadialWheelTest, EscapeAndASecondToggleCloseWithoutSnapping) {
    auto editor = addApp(kEditorPID, "org.example.editor", "Editor");
    sim.setFrontmost(kEditorPID);
    start();
    // Counting before opening shows the wheel adds monitors and removes all of them on close.
    const auto monitorsBefore = sim.mouseMonitorCount();
    auto& wheel = open();
    EXPECT_GT(sim.mouseMonitorCount(), monitorsBefore);
    // 100 points left: the left-half sector.
    sim.injectMouse(MouseEventType::mouseMoved, {600, 450});
    // handleEscape reports that the open wheel consumed the key.
    EXPECT_TRUE(wheel.handleEscape());
    loop.advance(0.5);
    EXPECT_FALSE(wheel.isVisible());
    EXPECT_FALSE(vm->overlays().snapPreview().state().visible);
    EXPECT_EQ(sim.mouseMonitorCount(), monitorsBefore);
    EXPECT_EQ(frame(editor), kSomewhere);
    // commit on a closed wheel leaves the frame unchanged.
    wheel.commit(); // closed: nothing
    EXPECT_EQ(frame(editor), kSomewhere);

    open();
    // Toggling while the wheel is open closes it without a snap.
    vm->toggleRadialWheel();
    EXPECT_FALSE(wheel.isVisible());
    EXPECT_EQ(frame(editor), kSomewhere);
}

TEST_F(RadialWheelTest, WithOurOwnPanelInFrontTheLastOtherApplicationIsTheTarget) {
    auto editor = addApp(kEditorPID, "org.example.editor", "Editor");
    start();
    sim.userActivate(kEditorPID);
    loop.advance(0.1);
    // Tilary's own panel takes the front after the editor, so the editor is the last other app.
    sim.userActivate(kTilaryPID);
    loop.advance(0.1);
    auto& wheel = open();
    EXPECT_EQ(wheel.targetPID(), kEditorPID);
    // 100 points left selects leftHalf for the editor.
    sim.injectMouse(MouseEventType::mouseMoved, {600, 450});
    wheel.commit();
    loop.advance(0.5);
    EXPECT_EQ(frame(editor), kLeftHalf);
}

TEST_F(RadialWheelTest, WithoutATargetTheWheelPreviewsAndACommitOnlyCloses) {
    start();
    auto& wheel = open();
    EXPECT_EQ(wheel.targetPID(), std::nullopt);
    loop.advance(RadialSnapWheelController::initialPreviewDelay);
    EXPECT_TRUE(vm->overlays().snapPreview().state().visible);
    int commits = 0;
    // The wired callback is replaced with a counter to prove commit calls nothing when there is no
    // target.
    wheel.onCommitSnap = [&](platform::ProcessId, WindowSnapPreset) { ++commits; };
    wheel.commit();
    EXPECT_FALSE(wheel.isVisible());
    EXPECT_EQ(commits, 0);
}
