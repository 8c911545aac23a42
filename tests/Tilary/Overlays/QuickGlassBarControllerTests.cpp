// The quick glass bar through the view model: toggling, and every action closing the bar before
// its command runs.

#include "Tilary/Overlays/TilaOverlays.h"
#include "Tilary/TilaTestSupport.h"

#include <gmock/gmock.h>

using namespace tilary;
using namespace tilary::test;

TEST_F(ViewModelTest, QuickGlassBarTogglesAndEachActionClosesItBeforeTheCommand) {
    auto editor = addApp(10, "org.example.editor", "Editor");
    start();
    sim.userActivate(10);
    loop.advance(0.1);
    vm->hideSecondaryGlassBar(); // never shown: nothing to do, nothing created
    EXPECT_EQ(vm->overlays().quickGlassBarIfCreated(), nullptr);

    vm->toggleSecondaryGlassBar();
    auto& bar = vm->overlays().quickGlassBar();
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.state().profiles, vm->profiles());
    vm->toggleSecondaryGlassBar();
    EXPECT_FALSE(bar.isVisible());

    vm->toggleSecondaryGlassBar();
    // The bar's panel has the keyboard: this application is in front.
    sim.userActivate(kTilaryPID);
    loop.advance(0.1);
    bool visibleDuringCommand = true;
    auto wired = bar.onSnapFrontmost;
    bar.onSnapFrontmost = [&](WindowSnapPreset p) {
        visibleDuringCommand = bar.isVisible();
        wired(p);
    };
    bar.snap(WindowSnapPreset::leftHalf);
    loop.advance(0.5);
    EXPECT_FALSE(visibleDuringCommand);
    EXPECT_EQ(frame(editor), kLeftHalf);

    vm->toggleSecondaryGlassBar();
    vm->hideSecondaryGlassBar();
    EXPECT_FALSE(bar.isVisible());
}
