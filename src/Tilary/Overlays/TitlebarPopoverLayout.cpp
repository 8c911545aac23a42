/*
 * Computes the title-bar popover's rectangles from the controller's popoverSize and the layout
 * constants, stacking from the top: header, preset buttons, divider, caption with reset, a 4 by 3
 * cell grid, divider, and the action row. The auto-rule menu floats above that action row.
 * hitTest() maps a point to a part with an index or a cell. titlebarPopoverClick() and
 * titlebarPopoverHover() turn hits into controller calls, and each checks indexes against the
 * controller's preset lists first.
 */
#include "Tilary/Overlays/TitlebarPopoverLayout.h"

#include <algorithm>

namespace tilary {

using Controller = WindowTitlebarBadgeController;

TitlebarPopoverLayout TitlebarPopoverLayout::make(int displayCount) {
    TitlebarPopoverLayout l;
    const Size size = Controller::popoverSize;
    l.bounds = {0, 0, size.width, size.height};
    const double x0 = padding;
    // The content width is the popover width less padding on both sides, and every section spans
    // it.
    const double width = size.width - 2 * padding;
    double y = padding;

    l.header = {x0, y, width, headerHeight};
    l.emblem = {x0, y + (headerHeight - emblemSize) / 2, emblemSize, emblemSize};
    l.closeButton = {x0 + width - closeButtonSize, y + (headerHeight - closeButtonSize) / 2, closeButtonSize,
                     closeButtonSize};
    y += headerHeight + sectionSpacing;

    // Five columns share four gaps: with a width of 600 and a spacing of 10, each button is (600 -
    // 40) / 5 = 112 wide.
    const double presetWidth = (width - 4 * presetSpacing) / 5;
    for (std::size_t i = 0; i < l.presets.size(); ++i) {
        // Buttons fill rows of five: index 7 sits in column 2 of row 1.
        const double col = static_cast<double>(i % 5), row = static_cast<double>(i / 5);
        l.presets[i] = {x0 + col * (presetWidth + presetSpacing),
                        y + row * (presetButtonHeight + presetSpacing), presetWidth, presetButtonHeight};
    }
    // The preset section always takes three rows and two gaps of height, whatever number of
    // presets there is.
    y += 3 * presetButtonHeight + 2 * presetSpacing + sectionSpacing;
    l.firstDivider = {x0, y, width, 1};
    y += 1 + sectionSpacing;

    // The caption is shortened so the reset button fits at the right end of the same row.
    l.caption = {x0, y, width - resetWidth, captionHeight};
    l.resetButton = {x0 + width - resetWidth, y, resetWidth, captionHeight};
    y += captionHeight + captionSpacing;
    const double cellWidth = (width - 3 * cellSpacing) / 4;
    // Cells are stored row by row, so row 2, column 1 is cells[9].
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            l.cells[static_cast<std::size_t>(row * 4 + col)] = {x0 + col * (cellWidth + cellSpacing),
                                                                y + row * (cellHeight + cellSpacing),
                                                                cellWidth, cellHeight};
    y += 3 * cellHeight + 2 * cellSpacing + sectionSpacing;
    l.secondDivider = {x0, y, width, 1};
    y += 1 + sectionSpacing;

    double x = x0;
    // With one display, the next-screen button stays empty and the undo button starts at the left
    // edge.
    if (displayCount >= 2) {
        l.nextScreenButton = Rect{x, y, nextScreenWidth, actionHeight};
        x += nextScreenWidth + actionSpacing;
    }
    l.undoButton = {x, y, undoWidth, actionHeight};
    x += undoWidth + actionSpacing;
    l.autoRuleButton = {x, y, autoRuleWidth, actionHeight};
    // The hide button is right-aligned, independent of the buttons to its left.
    l.hideButton = {x0 + width - hideWidth, y, hideWidth, actionHeight};

    // The menu is as tall as its items plus padding above and below.
    const double menuHeight = 2 * menuPadding + static_cast<double>(l.menuItems.size()) * menuItemHeight;
    // The menu starts at the auto-rule button's x, but moves left when that would carry its right
    // edge past the content width.
    const double menuX = std::min(l.autoRuleButton.x, x0 + width - menuWidth);
    // The menu sits above the action row, with its bottom edge one menuPadding above the row's
    // top.
    l.menu = {menuX, y - menuPadding - menuHeight, menuWidth, menuHeight};
    for (std::size_t i = 0; i < l.menuItems.size(); ++i)
        l.menuItems[i] = {menuX + menuPadding,
                          l.menu.y + menuPadding + static_cast<double>(i) * menuItemHeight,
                          menuWidth - 2 * menuPadding, menuItemHeight};
    return l;
}

Rect TitlebarPopoverLayout::miniScreen(const Rect& button) {
    // The mini screen is inset by miniPadding on the left, top and right of the button, and has a
    // fixed height.
    return {button.x + miniPadding, button.y + miniPadding, button.width - 2 * miniPadding, miniScreenHeight};
}

Rect TitlebarPopoverLayout::miniFill(const Rect& screen, const Controller::MiniPreset& p) {
    // The preset fractions are mapped into the screen less a 3-point margin on each side. With a
    // screen 106 wide, w is 100, so x 0.5 and width 0.5 give x = screen.x + 53 and a width of 50.
    // A tiny width such as 0.02 gives 2, which is raised to 6.
    const double w = screen.width - 6, h = screen.height - 6;
    return {screen.x + w * p.x + 3, screen.y + h * p.y + 3, std::max(w * p.width, 6.0),
            std::max(h * p.height, 6.0)};
}

TitlebarPopoverLayout::Hit TitlebarPopoverLayout::hitTest(Point p, const TitlebarBadgeUIState& state) const {
    // A point outside the popover gives a default Hit.
    if (!bounds.contains(p)) return {};
    // While the menu is open, only its items and the auto-rule button react, and every other point
    // counts as background.
    if (state.isAutoRuleMenuOpen) {
        for (std::size_t i = 0; i < menuItems.size(); ++i)
            if (menuItems[i].contains(p)) return {Part::menuItem, static_cast<int>(i), {}};
        if (autoRuleButton.contains(p)) return {Part::autoRule, 0, {}};
        // An open menu takes the click that closes it.
        return {Part::background, 0, {}};
    }
    if (closeButton.contains(p)) return {Part::close, 0, {}};
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].contains(p)) return {Part::preset, static_cast<int>(i), {}};
    // Reset is only hit once a grid start cell has been chosen.
    if (state.gridStartCell && resetButton.contains(p)) return {Part::reset, 0, {}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            if (cellRect({col, row}).contains(p)) return {Part::cell, 0, {col, row}};
    // Without a next-screen button (one display), this test is skipped.
    if (nextScreenButton && nextScreenButton->contains(p)) return {Part::nextScreen, 0, {}};
    if (undoButton.contains(p)) return {Part::undo, 0, {}};
    if (autoRuleButton.contains(p)) return {Part::autoRule, 0, {}};
    if (hideButton.contains(p)) return {Part::hide, 0, {}};
    return {Part::background, 0, {}};
}

void titlebarPopoverClick(WindowTitlebarBadgeController& controller, const TitlebarPopoverLayout::Hit& hit) {
    using Part = TitlebarPopoverLayout::Part;
    // A negative index turns into a very large unsigned value and fails the bounds checks below.
    const auto index = static_cast<std::size_t>(hit.index);
    switch (hit.part) {
    case Part::close:
        controller.popoverClose();
        break;
    case Part::preset:
        if (index < Controller::miniPresets().size())
            controller.popoverSelectPreset(Controller::miniPresets()[index].preset);
        break;
    case Part::reset:
        controller.gridReset();
        break;
    case Part::cell:
        controller.gridCellClicked(hit.cell);
        break;
    case Part::nextScreen:
        controller.popoverSelectPreset(WindowSnapPreset::nextDisplay);
        break;
    case Part::undo:
        controller.popoverUndo();
        break;
    case Part::autoRule:
        controller.toggleAutoRuleMenu();
        break;
    case Part::menuItem:
        if (index < Controller::autoRulePresets().size())
            controller.popoverPinRule(Controller::autoRulePresets()[index]);
        break;
    case Part::hide:
        controller.popoverExcludeApp();
        break;
    case Part::background:
        // A background click only closes the menu when it is open, and does nothing otherwise.
        if (controller.state().isAutoRuleMenuOpen) controller.toggleAutoRuleMenu();
        break;
    case Part::none:
        break;
    }
}

void titlebarPopoverHover(WindowTitlebarBadgeController& controller, const TitlebarPopoverLayout::Hit& from,
                          const TitlebarPopoverLayout::Hit& to) {
    using Part = TitlebarPopoverLayout::Part;
    // Hover only acts when the hit changes, so repeated moves over one part report nothing.
    if (from == to) return;
    const auto& presets = Controller::miniPresets();
    // The old preset is exited before the new one is entered.
    if (from.part == Part::preset && static_cast<std::size_t>(from.index) < presets.size())
        controller.presetExited(presets[static_cast<std::size_t>(from.index)].preset);
    if (to.part == Part::preset && static_cast<std::size_t>(to.index) < presets.size())
        controller.presetEntered(presets[static_cast<std::size_t>(to.index)].preset);
    // Entering a cell is reported, while leaving cells is not.
    if (to.part == Part::cell) controller.gridCellEntered(to.cell);
}

} // namespace tilary
