#pragma once
// The studio window's fixed lengths (logical pixels). The views lay themselves out by them, and
// the end-to-end test finds a preset card from them without reading the widget tree.

namespace tilary::studio {

inline constexpr int minimumWidth = 960;
inline constexpr int minimumHeight = 640;
inline constexpr int headerHeight = 52;
inline constexpr int dividerWidth = 1;
inline constexpr int sidebarWidth = 215;
inline constexpr int contentPadding = 18;
inline constexpr int snapIntroCardHeight = 84;
inline constexpr int snapColumnSpacing = 16;
inline constexpr int presetCardMinWidth = 175;
inline constexpr int presetCardSpacing = 12;
inline constexpr int presetCardHeight = 78;
inline constexpr int toastBottomGap = 18;
inline constexpr int sidebarTopPadding = 14;
inline constexpr int tabButtonHeight = 36;
inline constexpr int tabButtonSpacing = 4;

// The centre of the sidebar's button for the tab at `index` (0 to 5) inside the client area, with
// no permission banner showing.
inline constexpr int tabButtonCentreX = sidebarWidth / 2;
inline constexpr int tabButtonCentreY(int index) {
    return headerHeight + dividerWidth + sidebarTopPadding + index * (tabButtonHeight + tabButtonSpacing) +
           tabButtonHeight / 2;
}

// The top-left corner of the first preset card ("Left Half") inside the window's client area while
// the Snap Layouts tab shows and no permission banner does.
inline constexpr int firstPresetCardX = sidebarWidth + dividerWidth + contentPadding;
inline constexpr int firstPresetCardY =
    headerHeight + dividerWidth + contentPadding + snapIntroCardHeight + snapColumnSpacing;

} // namespace tilary::studio
