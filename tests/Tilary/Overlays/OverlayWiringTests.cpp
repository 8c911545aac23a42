// The overlays as the view model drives them: drag previews, the zones dock, the drop on the
// monitor under the pointer and the desktop copy of toasts, on the simulated desktop.

#include "Tilary/Overlays/TilaOverlays.h"
#include "Tilary/TilaTestSupport.h"

#include <gmock/gmock.h>
#include <string>
#include <vector>

using namespace tilary;
using namespace tilary::test;
using kel::KelLanguage;
using platform::MouseEventType;
using platform::Point;
using platform::Rect;
using platform::WindowRef;
using platform::sim::SimDisplay;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drives the overlays through the view model on the simulated desktop by injecting mouse events
// and toasts, then checks the overlay controllers' states, the window's frame after a drop and the
// toast shown. The fixture puts an editor in front and starts a confirmed window drag by pressing
// on its title bar and moving the window 10 points. Each test then feeds drag and release events
// to the drag monitor, which decides between the edge preview, the zones dock and no overlay. The
// controllers are made on first use: snapPreviewIfCreated stays null until an edge is reached, and
// desktopToastIfCreated stays null until a toast is shown.
constexpr platform::ProcessId kEditorPID = 10;
// The standard display's dock is (392, 33, 656, 108); the first card starts 14 points in and is
// 96.33 points wide.
constexpr Point kStrip{720, 30};
// About 492.7, 73: 90 % across the first card and 40 points below the dock's top, where the tests
// expect the zone "50-r".
constexpr Point kOverRightHalfZone{392 + 14 + 0.9 * 96.33, 33 + 40};

class OverlayWiringTest : public ViewModelTest {
protected:
    // Making the editor frontmost lets commands that act on the front window, and the drag
    // monitor, find it; the default frame is kSomewhere.
    WindowRef addEditor(Rect frame = kSomewhere) {
        auto w = addApp(kEditorPID, "org.example.editor", "Editor", frame);
        sim.setFrontmost(kEditorPID);
        return w;
    }
    // Pressed on the title bar and moved by 10 points, as the window manager moves it: a drag.
    void beginDrag(WindowRef w) {
        // The frame is read once, so the press and the first drag event both use the window's
        // original position.
        const Rect f = frame(w);
        sim.injectMouse(MouseEventType::leftMouseDown, {f.x + 100, f.y + 10});
        loop.advance(0.04);
        // Moving the window before the drag event lets the monitor see the window following the
        // pointer; that is what the assert below relies on to confirm a window drag.
        sim.window(w)->frame.x += 10;
        sim.injectMouse(MouseEventType::leftMouseDragged, {f.x + 110, f.y + 10});
        // ASSERT_TRUE in a void helper only leaves the helper, so the calling test goes on after a
        // failure.
        ASSERT_TRUE(vm->dragSnapMonitor()->dragSession().isConfirmedWindowDrag);
    }
    void dragTo(Point p) { sim.injectMouse(MouseEventType::leftMouseDragged, p); }
    void releaseAt(Point p) { sim.injectMouse(MouseEventType::leftMouseUp, p); }

    // The accessors without IfCreated create the controller on first use; desktopToast() below
    // uses the IfCreated form and can return null.
    const SnapPreviewUIState& preview() { return vm->overlays().snapPreview().state(); }
    const TopSnapDockUIState& dock() { return vm->overlays().topSnapZones().state(); }
    const DesktopToastController* desktopToast() { return vm->overlays().desktopToastIfCreated(); }
};

} // namespace

// ----- drag previews ---------------------------------------------------------------------------------

TEST_F(OverlayWiringTest, EdgePreviewIsInRootCoordinatesWithThePresetTitleAndTheWindowLandsThere) {
    auto editor = addEditor();
    auto& m = start();
    // Only start() has run here, so no preview controller exists yet.
    EXPECT_EQ(m.overlays().snapPreviewIfCreated(), nullptr) << "nothing is created before it is needed";
    beginDrag(editor);
    EXPECT_EQ(m.overlays().snapPreviewIfCreated(), nullptr) << "mid-screen: no preview yet";

    std::vector<SnapPreviewUIState> states;
    dragTo({3, 400});
    // The subscription starts after the first edge preview, so states records only the changes
    // that follow it.
    auto subscription = m.overlays().snapPreview().onChange([&](auto& s) { states.push_back(s); });
    EXPECT_EQ(preview(), (SnapPreviewUIState{true, kLeftHalf, "Left Half"}));

    // A language change alone does not signal the preview: the first recorded state is the
    // quarter, already in Turkish.
    m.setLanguage(KelLanguage::tr);
    // Near the top of the left edge the preset becomes the top-left quarter.
    dragTo({3, 60});
    dragTo({3, 400});
    releaseAt({3, 400});
    const Rect topLeft{8, 33, 708, 426};
    // Three signals in order: the quarter, the left half, then the release hiding the preview
    // while it keeps its last frame and label.
    EXPECT_THAT(states, ElementsAre(
                            SnapPreviewUIState{
                                true, topLeft,
                                WindowSnapPreset(WindowSnapPreset::topLeftQuarter).title(KelLanguage::tr)},
                            SnapPreviewUIState{true, kLeftHalf, "Sol Yarım"},
                            SnapPreviewUIState{false, kLeftHalf, "Sol Yarım"}));
    EXPECT_EQ(frame(editor), kLeftHalf);
    // The toast carries the preset's title in the language current at the drop.
    EXPECT_EQ(lastToast(), (Toast{"Sol Yarım", false}));
}

TEST_F(OverlayWiringTest, ZonesDockOpensFromTheStripAndCommitsTheZoneWithItsLabel) {
    auto editor = addEditor();
    auto& m = start();
    beginDrag(editor);
    dragTo({3, 400}); // an edge preview first; the dock withdraws it
    dragTo(kStrip);
    // The dock is centred on the standard display with no zone hovered yet and the language that
    // was current when it opened.
    EXPECT_EQ(dock(), (TopSnapDockUIState{true, {392, 33, 656, 108}, std::nullopt, KelLanguage::en}));
    EXPECT_FALSE(preview().visible);

    m.setLanguage(KelLanguage::tr);
    dragTo(kOverRightHalfZone);
    EXPECT_EQ(dock().hoveredZoneID, "50-r");
    // The hovered zone's preview uses the language set after the dock opened.
    EXPECT_EQ(preview(), (SnapPreviewUIState{true, kRightHalf, "Sağ Yarım"}));

    // A release over a zone commits that zone's frame and closes the dock and the preview
    // together.
    releaseAt(kOverRightHalfZone);
    EXPECT_FALSE(dock().visible);
    EXPECT_FALSE(preview().visible);
    EXPECT_EQ(frame(editor), kRightHalf);
    EXPECT_EQ(lastToast(), (Toast{"Sağ Yarım", false}));
    for (const auto& line : logLines())
        EXPECT_EQ(line.find("Snapped frontmost"), std::string::npos) << "no edge snap after the dock's";
}

TEST_F(OverlayWiringTest, LeavingTheDockSidewaysHandsTheDragBackToTheEdges) {
    auto editor = addEditor();
    start();
    beginDrag(editor);
    dragTo(kStrip);
    dragTo(kOverRightHalfZone);
    // Leaving the dock sideways toward the left edge closes the dock, and the edge logic takes
    // over again.
    dragTo({3, 300});
    EXPECT_FALSE(dock().visible);
    EXPECT_EQ(preview(), (SnapPreviewUIState{true, kLeftHalf, "Left Half"}));
    releaseAt({3, 300});
    EXPECT_EQ(frame(editor), kLeftHalf);
}

TEST_F(OverlayWiringTest, ADockCreatedByAViewFirstStillCommitsThroughTheViewModel) {
    auto editor = addEditor();
    auto& m = start();
    auto& zones = m.overlays().topSnapZones();
    // The commit callback is wired when the controller is created, so calling it directly works as
    // a view's call would.
    ASSERT_TRUE(zones.onCommitZoneRect);
    // The rect and the label come from the caller; the frontmost editor is moved and the label
    // becomes the toast.
    zones.onCommitZoneRect(kRightHalf, "Right Half");
    EXPECT_EQ(frame(editor), kRightHalf);
    EXPECT_EQ(lastToast(), (Toast{"Right Half", false}));
}

TEST_F(OverlayWiringTest, DockOnASecondMonitorOfAnotherHeightHitsWhereThePointerIs) {
    // The pointer comes from the monitor in the other space and goes back with the primary height:
    // a wrong height would shift it by the difference (124 points here).
    sim.addDisplay(SimDisplay{{1440, 0, 1280, 1024}, {1440, 0, 1280, 1024}, 2, "Right"});
    auto editor = addEditor();
    start();
    beginDrag(editor);
    // 2080 is the horizontal centre of the right monitor, 1440 + 1280 / 2, near its top edge.
    dragTo({2080, 10}); // the strip of the right monitor
    // x is centred: 1440 + (1280 - 656) / 2 = 1752. y is the visible top 0 plus 8, as 33 is 25
    // plus 8 on the primary.
    const Rect dockFrame{1752, 8, 656, 108};
    EXPECT_EQ(dock().dockFrame, dockFrame);
    // The same offsets into the dock as kOverRightHalfZone, taken from this dock's origin.
    dragTo({dockFrame.x + 14 + 0.9 * 96.33, dockFrame.y + 40});
    EXPECT_EQ(dock().hoveredZoneID, "50-r");
    releaseAt({dockFrame.x + 14 + 0.9 * 96.33, dockFrame.y + 40});
    // The right half of the right monitor with padding and gap 8: width (1280 - 24) / 2 = 628, x
    // 1440 + 8 + 628 + 8 = 2084, height 1024 - 16 = 1008.
    EXPECT_EQ(frame(editor), (Rect{2084, 8, 628, 1008}));
}

TEST_F(OverlayWiringTest, SwitchingDraggingOffMidDragClosesAnOpenDock) {
    auto editor = addEditor();
    auto& m = start();
    beginDrag(editor);
    dragTo(kStrip);
    dragTo(kOverRightHalfZone);
    // Both switches are turned off while the pointer is over a zone.
    m.updateSettings([](TilaSettings& s) {
        s.enableDragToSnap = false;
        s.enableTopSnapZonesBar = false;
    });
    EXPECT_FALSE(dock().visible);
    EXPECT_FALSE(preview().visible);
    releaseAt(kOverRightHalfZone);
    // The release commits nothing, so the window stays where the drag moved it: 10 points right of
    // kSomewhere.
    EXPECT_EQ(frame(editor), (Rect{kSomewhere.x + 10, kSomewhere.y, kSomewhere.width, kSomewhere.height}));
}

// ----- a drop on two monitors ------------------------------------------------------------------------

TEST_F(OverlayWiringTest, DropLandsOnTheMonitorUnderThePointerWhereThePreviewWasDrawn) {
    // 1600 × 900 on the left (primary), 1280 × 1024 on the right; padding and gap 8.
    sim.setDisplays({SimDisplay{{0, 0, 1600, 900}, {0, 0, 1600, 900}, 1, "Left"},
                     SimDisplay{{1600, 0, 1280, 1024}, {1600, 0, 1280, 1024}, 2, "Right"}});
    // Each case gives a starting window frame, a drop point and the frame expected for both the
    // preview and the window.
    struct Case {
        const char* name;
        Rect window;
        Point drop;
        Rect landed;
    };
    // Drop at 2879, the right edge of the right monitor: the right half there is x 1600 + 8 + 628
    // + 8 = 2244, height 1024 - 16. Drop at 1599 on the left monitor: the width is (1600 - 24) / 2
    // = 788, x 8 + 788 + 8 = 804, height 900 - 16 = 884.
    const std::vector<Case> cases{
        {"window still mostly on the left monitor, dropped at the right edge of the right one",
         {300, 200, 600, 400},
         {2879, 500},
         {2244, 8, 628, 1008}},
        {"window still mostly on the right monitor, dropped at the right edge of the left one",
         {1900, 300, 600, 400},
         {1599, 500},
         {804, 8, 788, 884}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's view model is dropped first, so start() below builds a new one for
        // this case.
        vm.reset();
        auto editor = addEditor(c.window);
        start();
        beginDrag(editor);
        dragTo(c.drop);
        // The preview is already drawn on the monitor under the pointer, whichever monitor holds
        // most of the window.
        EXPECT_EQ(preview().frame, c.landed);
        releaseAt(c.drop);
        EXPECT_EQ(frame(editor), c.landed);
        // The window is removed so it does not stay on the desktop for the next case.
        sim.destroyWindow(editor);
    }
}

// ----- toasts on the desktop -------------------------------------------------------------------------

TEST_F(OverlayWiringTest, ToastIsOnTheDesktopUnderThePointerForItsFullTimeAndANewerOneReplacesIt) {
    sim.addDisplay(SimDisplay{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1040}, 2, "External"});
    auto& m = start();
    // No toast has been shown, so the desktop toast controller does not exist yet.
    EXPECT_EQ(desktopToast(), nullptr);

    // The pointer is on the external display, so the toast takes that display's visible frame.
    sim.setPointer({1700, 300});
    m.showToast("Nothing to undo", true);
    ASSERT_NE(desktopToast(), nullptr);
    EXPECT_EQ(desktopToast()->state(),
              (DesktopToastUIState{true, "Nothing to undo", true, {1440, 0, 1920, 1040}}));

    loop.advance(1.0);
    sim.setPointer({100, 300});
    m.showToast("Left Half", false);
    // With the pointer back on the primary, the newer toast replaces the first and moves to the
    // primary's visible frame.
    EXPECT_EQ(desktopToast()->state(), (DesktopToastUIState{true, "Left Half", false, {0, 25, 1440, 875}}));
    loop.advance(1.5); // the first toast's time is up, not the second's
    EXPECT_TRUE(desktopToast()->state().visible);
    // The second toast was shown at 1.0 s. It is still up at 3.39 s and gone at 3.41 s, so it
    // lasts between 2.39 and 2.41 s from its own showing.
    loop.advance(0.89);
    EXPECT_TRUE(desktopToast()->state().visible);
    loop.advance(0.02);
    EXPECT_FALSE(desktopToast()->state().visible);
    // The view model's toast message is cleared together with the desktop copy.
    EXPECT_EQ(m.toastMessage(), std::nullopt);
}

TEST_F(OverlayWiringTest, VisibleStudioKeepsToastsOffTheDesktop) {
    auto& m = start();
    m.showToast("One", false);
    ASSERT_TRUE(desktopToast()->state().visible);
    // Showing the studio hides a desktop toast that is already up.
    m.setStudioVisible(true);
    EXPECT_FALSE(desktopToast()->state().visible) << "the studio shows it";
    m.showToast("Two", false);
    EXPECT_FALSE(desktopToast()->state().visible);
    // With the studio visible, a new toast still updates the view model's message but stays off
    // the desktop.
    EXPECT_EQ(m.toastMessage(), "Two");

    m.setStudioVisible(false);
    // Once the studio is hidden, the next toast appears on the desktop again.
    m.showToast("Three", false);
    EXPECT_EQ(desktopToast()->state().banner.message, "Three");
    EXPECT_TRUE(desktopToast()->state().visible);
}

TEST_F(OverlayWiringTest, UserDefaultTurnsDesktopToastsOff) {
    defaults->set(TilaViewModel::desktopToastsDefaultsKey, false);
    auto& m = start();
    m.showToast("One", false);
    // With the default off, no desktop toast controller is even created.
    EXPECT_EQ(desktopToast(), nullptr);

    // Switched back on, then off again while a toast is up: the next toast withdraws it.
    defaults->set(TilaViewModel::desktopToastsDefaultsKey, true);
    m.showToast("Two", false);
    ASSERT_TRUE(desktopToast()->state().visible);
    // Turning the default off does not hide the shown toast by itself; the next showToast does.
    defaults->set(TilaViewModel::desktopToastsDefaultsKey, false);
    m.showToast("Three", false);
    EXPECT_FALSE(desktopToast()->state().visible);
    // The message is recorded in the view model even when the desktop copy is withdrawn.
    EXPECT_EQ(m.toastMessage(), "Three");
}
