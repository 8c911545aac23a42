/*
 * Declares the preset type as a KelTitledEnum parameterised by WindowSnapPresetTable. That table
 * pairs each enum case with its raw name, two titles, icon symbol and shortcut text. The derived
 * class adds only the symbol and badge lookups, which it reads from the current case's row through
 * row(), inherited from the base.
 */
#pragma once
// The snap targets a window can be sent to. Raw values are persisted and must never change;
// declaration order is the order of every preset list shown to the user.

#include "KelKit/KelTitledEnum.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tilary {

// A table type with no data members, handed to the base as a template argument. Its enum lists the
// cases and its rows array holds the strings for each case.
struct WindowSnapPresetTable {
    // The one-byte underlying type keeps a preset small. Enumerators take the values 0 to 17 in
    // the order listed.
    enum Case : std::uint8_t {
        leftHalf,
        rightHalf,
        topHalf,
        bottomHalf,
        leftThird,
        centerThird,
        rightThird,
        leftTwoThirds,
        rightTwoThirds,
        topLeftQuarter,
        topRightQuarter,
        bottomLeftQuarter,
        bottomRightQuarter,
        centerLarge,
        almostMaximize,
        maximize,
        nextDisplay,
        previousDisplay,
    };
    // value names the case that the row describes, so each row states its case explicitly
    // alongside its strings.
    struct Row {
        Case value;
        std::string_view raw;
        std::string_view titleEn;
        std::string_view titleTr;
        std::string_view symbol; // symbol-font name of the icon shown beside the title
        std::string_view badge;  // display text of the default shortcut (control, option and the key)
    };
    // The array size is written as 18 by hand, one row per enumerator. Adding a case needs both a
    // new enumerator and a new row here. Editing a raw string changes the persisted name, so
    // values that were stored earlier would no longer match.
    static constexpr std::array<Row, 18> rows{{
        {leftHalf, "leftHalf", "Left Half", "Sol Yarım", "rectangle.lefthalf.filled", "⌃⌥←"},
        {rightHalf, "rightHalf", "Right Half", "Sağ Yarım", "rectangle.righthalf.filled", "⌃⌥→"},
        {topHalf, "topHalf", "Top Half", "Üst Yarım", "rectangle.tophalf.filled", "⌃⌥↑"},
        {bottomHalf, "bottomHalf", "Bottom Half", "Alt Yarım", "rectangle.bottomhalf.filled", "⌃⌥↓"},
        {leftThird, "leftThird", "Left Third", "Sol 1/3", "rectangle.leadingthird.inset.filled", "⌃⌥D"},
        {centerThird, "centerThird", "Center Third", "Orta 1/3", "rectangle.center.inset.filled", "⌃⌥F"},
        {rightThird, "rightThird", "Right Third", "Sağ 1/3", "rectangle.trailingthird.inset.filled", "⌃⌥G"},
        {leftTwoThirds, "leftTwoThirds", "Left 2/3", "Sol 2/3", "sidebar.left", "⌃⌥E"},
        {rightTwoThirds, "rightTwoThirds", "Right 2/3", "Sağ 2/3", "sidebar.right", "⌃⌥T"},
        {topLeftQuarter, "topLeftQuarter", "Top Left", "Sol Üst", "square.grid.2x2.fill", "⌃⌥U"},
        {topRightQuarter, "topRightQuarter", "Top Right", "Sağ Üst", "square.grid.2x2.fill", "⌃⌥I"},
        {bottomLeftQuarter, "bottomLeftQuarter", "Bottom Left", "Sol Alt", "square.grid.2x2.fill", "⌃⌥J"},
        {bottomRightQuarter, "bottomRightQuarter", "Bottom Right", "Sağ Alt", "square.grid.2x2.fill", "⌃⌥K"},
        {centerLarge, "centerLarge", "Center Focus", "Merkez Odak", "macwindow", "⌃⌥C"},
        {almostMaximize, "almostMaximize", "Almost Maximize", "Neredeyse Tam", "rectangle.inset.filled",
         "⌃⌥A"},
        {maximize, "maximize", "Maximize", "Tam Sığdır", "arrow.up.left.and.arrow.down.right", "⌃⌥↩"},
        {nextDisplay, "nextDisplay", "Next Display", "Sonraki Monitör", "display.2", "⌃⌥N"},
        {previousDisplay, "previousDisplay", "Previous Display", "Önceki Monitör", "display", "⌃⌥P"},
    }};
};

// Inherits the base's constructors, so a preset is built in the same ways the base allows.
class WindowSnapPreset : public kel::KelTitledEnum<WindowSnapPreset, WindowSnapPresetTable> {
public:
    using KelTitledEnum::KelTitledEnum;

    // Both accessors are constexpr, so they can be evaluated at compile time for a constant
    // preset.
    constexpr std::string_view symbolName() const { return row().symbol; }
    constexpr std::string_view shortcutBadge() const { return row().badge; }
};

} // namespace tilary
