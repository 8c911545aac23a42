#pragma once
// Where everything sits inside the 356 x 396 layout popover, in points from its top-left corner,
// and what a point hits. The view draws at these rectangles and asks hitTest() what was clicked,
// so the drawing, the input and the tests (which click "Right Half" on a real screen) agree.
//
// Top to bottom, 14 in from every edge and 10 apart: the header (emblem, application name and
// hint, close button), three rows of five mini preset buttons, a divider, the grid's caption with
// its Reset button over 4 x 3 cells, a divider, and the actions row (Next Screen with two or more
// displays, Undo, the Auto-Rule menu, and the hide button at the far right). The Auto-Rule menu
// drops up from its button, over the grid.

#include "Platform/Geometry.h"
#include "Tilary/Overlays/WindowTitlebarBadgeController.h"

#include <array>
#include <optional>

namespace tilary {

struct TitlebarPopoverLayout {
    static constexpr double padding = 14;
    static constexpr double sectionSpacing = 10;
    static constexpr double headerHeight = 27;
    static constexpr double emblemSize = 16;
    static constexpr double closeButtonSize = 22;
    static constexpr double presetSpacing = 6;
    static constexpr double presetButtonHeight = 52;
    static constexpr double miniScreenHeight = 30;
    static constexpr double miniPadding = 4;
    static constexpr double captionHeight = 14;
    static constexpr double captionSpacing = 5;
    static constexpr double resetWidth = 48;
    static constexpr double cellSpacing = 4;
    static constexpr double cellHeight = 24;
    static constexpr double actionHeight = 22;
    static constexpr double actionSpacing = 6;
    static constexpr double nextScreenWidth = 96;
    static constexpr double undoWidth = 70;
    static constexpr double autoRuleWidth = 108;
    static constexpr double hideWidth = 28;
    static constexpr double menuItemHeight = 22;
    static constexpr double menuPadding = 4;
    static constexpr double menuWidth = 160;

    enum class Part {
        none,
        close,
        preset, // index into WindowTitlebarBadgeController::miniPresets()
        reset,  // shown only once a start cell is chosen
        cell,   // the cell
        nextScreen,
        undo,
        autoRule, // the menu's button
        menuItem, // index into WindowTitlebarBadgeController::autoRulePresets()
        hide,
        background,
    };
    struct Hit {
        Part part = Part::none;
        int index = 0;
        GridCell cell;
        friend bool operator==(const Hit&, const Hit&) = default;
    };

    Rect bounds;
    Rect header;
    Rect emblem;
    Rect closeButton;
    std::array<Rect, 15> presets;
    Rect firstDivider;
    Rect caption;
    Rect resetButton;
    std::array<Rect, 12> cells; // row by row
    Rect secondDivider;
    std::optional<Rect> nextScreenButton;
    Rect undoButton;
    Rect autoRuleButton;
    Rect hideButton;
    Rect menu;
    std::array<Rect, 6> menuItems;

    // The layout for a popover shown with that many displays.
    static TitlebarPopoverLayout make(int displayCount);
    // The mini screen inside a preset button, and the filled area inside the mini screen.
    static Rect miniScreen(const Rect& presetButton);
    static Rect miniFill(const Rect& miniScreen, const WindowTitlebarBadgeController::MiniPreset& preset);
    const Rect& cellRect(GridCell cell) const {
        return cells[static_cast<std::size_t>(cell.row * 4 + cell.col)];
    }

    // What a point (popover coordinates) is on, given what the state shows (Reset, the menu).
    Hit hitTest(Point p, const TitlebarBadgeUIState& state) const;
};

// A click (press and release on the same part) on the popover, as the controller's input.
void titlebarPopoverClick(WindowTitlebarBadgeController& controller, const TitlebarPopoverLayout::Hit& hit);
// The pointer moved from one part to another (none: it left the popover): preset buttons are
// entered and left, grid cells entered.
void titlebarPopoverHover(WindowTitlebarBadgeController& controller, const TitlebarPopoverLayout::Hit& from,
                          const TitlebarPopoverLayout::Hit& to);

} // namespace tilary
