// The popover's layout and hit test: everything inside 356 x 396, Next Screen only with two
// displays, Reset only after the first grid click, and an open Auto-Rule menu taking the clicks.

#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Tilary/Overlays/TitlebarPopoverLayout.h"

#include <gtest/gtest.h>

using namespace tilary;
using Part = TitlebarPopoverLayout::Part;
using Hit = TitlebarPopoverLayout::Hit;

namespace {

// Tests TitlebarPopoverLayout::make for one to three displays: every rect lies inside the 356 ×
// 396 bounds inset by 14, and Next Screen appears only with two or more displays. hitTest depends
// on the badge state: Reset answers only once a grid start cell is set, and an open Auto-Rule menu
// takes every click. titlebarPopoverHover and titlebarPopoverClick pass the hits on to a real
// badge controller on the simulated desktop.
Point centre(const Rect& r) {
    return {r.midX(), r.midY()};
}

// The comparisons are inclusive, so a rect touching the outer edges still counts as inside.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

TEST(TitlebarPopoverLayout, EverythingFitsInsideThePaddingAndNextScreenNeedsTwoDisplays) {
    for (const int displays : {1, 2, 3}) {
        const auto l = TitlebarPopoverLayout::make(displays);
        // The content area is 14 points in from every edge: {14, 14, 328, 368}.
        const Rect content = l.bounds.insetBy(14, 14);
        EXPECT_EQ(l.bounds, (Rect{0, 0, 356, 396}));
        std::vector<Rect> all{l.header,     l.closeButton,    l.caption,    l.resetButton,
                              l.undoButton, l.autoRuleButton, l.hideButton, l.menu};
        all.insert(all.end(), l.presets.begin(), l.presets.end());
        all.insert(all.end(), l.cells.begin(), l.cells.end());
        if (l.nextScreenButton) all.push_back(*l.nextScreenButton);
        for (const auto& r : all)
            EXPECT_TRUE(inside(r, content))
                << displays << ": " << r.x << ", " << r.y << ", " << r.width << " x " << r.height;
        EXPECT_EQ(l.nextScreenButton.has_value(), displays >= 2);
        EXPECT_LT(l.autoRuleButton.maxX(), l.hideButton.minX())
            << "the hide button stays apart at the far right";
        EXPECT_EQ(l.hideButton.maxX(), content.maxX());
        // Cells are 24 high, four to a row.
        EXPECT_EQ(l.cellRect({3, 2}).height, 24);
        EXPECT_EQ(l.cellRect({3, 2}).maxX(), content.maxX());
    }
}

TEST(TitlebarPopoverLayout, HitTestFindsEachPartAndResetOnlyAfterAStart) {
    const auto l = TitlebarPopoverLayout::make(2);
    TitlebarBadgeUIState state;
    state.isPopoverOpen = true;
    // Hit holds the part, an index for presets and menu items, and a cell for grid hits.
    EXPECT_EQ(l.hitTest(centre(l.closeButton), state), (Hit{Part::close, 0, {}}));
    EXPECT_EQ(l.hitTest(centre(l.presets[14]), state), (Hit{Part::preset, 14, {}}));
    EXPECT_EQ(l.hitTest(centre(l.cellRect({2, 1})), state), (Hit{Part::cell, 0, {2, 1}}));
    EXPECT_EQ(l.hitTest(centre(*l.nextScreenButton), state).part, Part::nextScreen);
    EXPECT_EQ(l.hitTest(centre(l.undoButton), state).part, Part::undo);
    EXPECT_EQ(l.hitTest(centre(l.hideButton), state).part, Part::hide);
    // Without a grid start cell, the Reset button's area is reported as background.
    EXPECT_EQ(l.hitTest(centre(l.resetButton), state).part, Part::background) << "no Reset before a start";
    // A point outside the bounds hits nothing at all.
    EXPECT_EQ(l.hitTest({-1, 10}, state).part, Part::none);
    state.gridStartCell = GridCell{0, 0};
    EXPECT_EQ(l.hitTest(centre(l.resetButton), state).part, Part::reset);

    // An open menu takes every click: its items, its button, and elsewhere the one that closes it.
    state.isAutoRuleMenuOpen = true;
    EXPECT_EQ(l.hitTest(centre(l.menuItems[5]), state), (Hit{Part::menuItem, 5, {}}));
    EXPECT_EQ(l.hitTest(centre(l.autoRuleButton), state).part, Part::autoRule);
    // With the menu open, a preset beneath it reports background instead of preset.
    EXPECT_EQ(l.hitTest(centre(l.presets[0]), state).part, Part::background);
}

TEST(TitlebarPopoverLayout, ClicksAndHoverReachTheController) {
    platform::ManualMainLoop loop;
    platform::sim::SimDesktop sim{loop};
    sim.addStandardDisplay(1, "Built-in");
    sim.addApplication({.pid = 5, .applicationId = "org.example.editor", .name = "Editor"});
    sim.addWindow({.pid = 5, .title = "Notes", .frame = {200, 150, 600, 400}});
    sim.setFrontmost(5);
    AccessibilityWindowService service{sim.desktop()};
    SnapPreviewOverlayController preview;
    // The preview provider returns the local preview for any argument, so the hover effects can be
    // read from it directly.
    WindowTitlebarBadgeController badge(
        sim.desktop(), service, [&](bool) { return &preview; }, [] { return TilaSettings{}; },
        [] { return kel::KelLanguage::en; });
    std::vector<std::string> pinned;
    badge.onPinAutoRule = [&](const std::string&, const std::string&, WindowSnapPreset p) {
        pinned.emplace_back(p.rawValue());
    };
    // restart() starts the badge on the front window before the click opens its popover.
    badge.restart();
    badge.badgeClicked();
    const auto l = TitlebarPopoverLayout::make(1);

    // A hover moving from nothing to preset 2 shows that preset in the shared preview.
    titlebarPopoverHover(badge, {}, l.hitTest(centre(l.presets[2]), badge.state()));
    EXPECT_EQ(badge.state().hoveredPreset, WindowSnapPreset::topHalf);
    EXPECT_EQ(preview.state().label, "Top Half");
    // Hovering away from the preset hides the preview.
    titlebarPopoverHover(badge, l.hitTest(centre(l.presets[2]), badge.state()), {});
    EXPECT_FALSE(preview.state().visible);

    titlebarPopoverClick(badge, l.hitTest(centre(l.autoRuleButton), badge.state()));
    ASSERT_TRUE(badge.state().isAutoRuleMenuOpen);
    // Menu item 4 pins centerLarge and closes the whole popover.
    titlebarPopoverClick(badge, l.hitTest(centre(l.menuItems[4]), badge.state()));
    EXPECT_EQ(pinned, std::vector<std::string>{"centerLarge"});
    EXPECT_FALSE(badge.state().isPopoverOpen);
}

} // namespace
