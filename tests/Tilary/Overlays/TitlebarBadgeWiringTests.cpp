// The title-bar pill as the view model drives it: started with the setting, hidden around every
// move the application makes and back 0.08 s later over the new frame, its choices turned into
// commands.

#include "Tilary/Overlays/TilaOverlays.h"
#include "Tilary/TilaTestSupport.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <string>
#include <vector>

using namespace tilary;
using namespace tilary::test;
using platform::Rect;
using platform::WindowRef;

namespace {

// Tests the title-bar badge controller the view model creates at start. It runs an active-window
// observer while enableWindowTitlebarBadge is on and puts the pill over the front window. The pill
// hides when a command moves the window and comes back, fading in over the new frame, after the
// transition and settle delays. Popover choices become snaps, grid frames, undo, auto rules and
// app exclusions.
constexpr platform::ProcessId kEditorPID = 10;

class BadgeWiringTest : public ViewModelTest {
protected:
    WindowRef addEditor() {
        auto w = addApp(kEditorPID, "org.example.editor", "Editor");
        sim.setFrontmost(kEditorPID);
        return w;
    }
    // This dereferences the IfCreated pointer without a check, so it is only used after start()
    // has created the badge.
    WindowTitlebarBadgeController& badge() { return *vm->overlays().titlebarBadgeIfCreated(); }
    // Where the pill sits over a window without a zoom button, with the default anchor.
    static Rect pillOver(const Rect& w) { return {w.x + 84, w.y + 12, 18, 18}; }
};

} // namespace

TEST_F(BadgeWiringTest, StartsWithTheSettingAndFollowsItsChanges) {
    addEditor();
    auto& m = start();
    ASSERT_NE(m.overlays().titlebarBadgeIfCreated(), nullptr);
    EXPECT_TRUE(badge().observer().isRunning());
    EXPECT_EQ(badge().state().badgeFrame, pillOver(kSomewhere));
    EXPECT_TRUE(badge().state().badgeVisible);
    EXPECT_EQ(m.overlays().snapPreviewIfCreated(), nullptr) << "the pill alone makes no preview";

    // Turning the setting off stops the observer and hides the pill; turning it back on restarts
    // both.
    m.updateSettings([](TilaSettings& s) { s.enableWindowTitlebarBadge = false; });
    EXPECT_FALSE(badge().observer().isRunning());
    EXPECT_FALSE(badge().state().badgeVisible);
    m.updateSettings([](TilaSettings& s) { s.enableWindowTitlebarBadge = true; });
    EXPECT_TRUE(badge().observer().isRunning());
    EXPECT_TRUE(badge().state().badgeVisible);
}

TEST_F(BadgeWiringTest, ASnapHidesThePillAndItComesBackOverTheNewFrameAfterTheDelay) {
    auto editor = addEditor();
    auto& m = start();
    badge().openPopover();
    ASSERT_TRUE(badge().state().isPopoverOpen);

    // The command closes the popover and hides the pill before the window moves.
    m.snapFrontmost(WindowSnapPreset::leftHalf);
    EXPECT_FALSE(badge().state().isPopoverOpen) << "a command closes the popover";
    EXPECT_FALSE(badge().state().badgeVisible);
    ASSERT_EQ(frame(editor), kLeftHalf);
    // Just short of externalTransitionEndDelay the pill is still hidden.
    loop.advance(TilaViewModel::externalTransitionEndDelay - 0.01);
    EXPECT_FALSE(badge().state().badgeVisible);
    // The move's own window notifications arrive after it and settle it again, 0.14 s after them.
    loop.advance(ActiveWindowObserver::frameMovedSettleDelay);
    EXPECT_TRUE(badge().state().badgeVisible);
    EXPECT_TRUE(badge().state().badgeFadeIn);
    // The pill is placed again over the window's new frame.
    EXPECT_EQ(badge().state().badgeFrame, pillOver(kLeftHalf));
}

TEST_F(BadgeWiringTest, PopoverChoicesBecomeCommands) {
    auto editor = addEditor();
    auto& m = start();
    badge().badgeClicked();
    badge().popoverSelectPreset(WindowSnapPreset::rightHalf);
    loop.advance(1);
    EXPECT_EQ(frame(editor), kRightHalf);
    EXPECT_EQ(lastToast(), (Toast{"Right Half", false}));

    badge().badgeClicked();
    badge().gridCellClicked({0, 0});
    // The first click sets the start cell and the second the end cell. customGridFrame below takes
    // a 4 × 3 grid, columns 0–1 and rows 0–2, padding and gap 8, which is the "Grid 2×3" in the
    // toast.
    badge().gridCellClicked({1, 2});
    loop.advance(1);
    const Rect grid = WindowLayoutCalculator::customGridFrame(4, 3, 0, 1, 0, 2, m.displays().front(), 8, 8);
    EXPECT_EQ(frame(editor), grid);
    EXPECT_EQ(lastToast(), (Toast{"Grid 2×3", false}));

    badge().badgeClicked();
    // Undo goes back to the frame before the grid snap.
    badge().popoverUndo();
    loop.advance(1);
    EXPECT_EQ(frame(editor), kRightHalf);

    badge().badgeClicked();
    // Pinning adds an auto rule for the editor's bundle with the chosen preset on display 0.
    badge().popoverPinRule(WindowSnapPreset::leftTwoThirds);
    const auto rule = std::find_if(m.autoRules().begin(), m.autoRules().end(),
                                   [](const auto& r) { return r.bundleID == "org.example.editor"; });
    ASSERT_NE(rule, m.autoRules().end());
    EXPECT_EQ(rule->preset, WindowSnapPreset::leftTwoThirds);
    EXPECT_EQ(rule->displayIndex, 0);

    badge().badgeClicked();
    badge().popoverExcludeApp();
    EXPECT_THAT(m.settings().excludedBundleIDs, ::testing::ElementsAre("org.example.editor"));
    EXPECT_EQ(lastToast(), (Toast{"Hidden Tilary badge on Editor", false}));
    // Time passes so the badge restarts with the new exclusion.
    loop.advance(1);
    EXPECT_FALSE(badge().state().badgeVisible) << "excluded: no pill after the restart";
}
