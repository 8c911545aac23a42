#pragma once
// What the studio window shows, as plain data built from the view model: the header bar, the
// permission banner, the sidebar with its displays card, and the Snap Layouts and Live Windows tabs.
// Every text is in the view model's language; every control carries the command it runs (a closure
// that does nothing once the view model is gone). The Qt views draw these rows and call `action`.

#include "KelKit/KelHotkeyDescriptor.h"
#include "Tilary/TilaTab.h"
#include "TilaryCore/WindowSnapPreset.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilary {

class TilaViewModel;

// A clickable control: a stable id (the widget's object name), its label or tooltip, an icon glyph
// and its command. A disabled control says why in `disabledReason` and has no action.
struct StudioControl {
    std::string id;
    std::string label;
    std::string icon;
    std::string tooltip;
    bool enabled = true;
    std::string disabledReason;
    std::function<void()> action;
};

// ===== Header bar and permission banner =====

struct StudioHeaderState {
    std::string title;          // "Tilary"
    StudioControl versionBadge; // "v1.0.4 (104)", opens the Version & Logs tab
    std::string paletteName;    // "Deep Abyss"
    // Switch, Swap, Radial, Auto-Tile, Undo.
    std::vector<StudioControl> buttons;
    StudioControl languageButton; // the current language's short code; its menu is studioLanguageMenu
    StudioControl feedbackButton;
};

struct StudioPermissionBanner {
    std::string text;
    std::string hint;
    StudioControl resetStaleEntry;
    StudioControl grant;
};

// One entry of the language menu: the system entry first, then a separator (empty id), then every
// language by English name.
struct StudioLanguageMenuEntry {
    std::string id; // "system", a language code, or empty for the separator
    std::string title;
    bool checked = false;
    std::function<void()> action;
};

// ===== Sidebar =====

struct StudioTabRow {
    TilaTab tab = TilaTab::snapGrid;
    StudioControl control;
    bool selected = false;
};

struct StudioDisplayRow {
    std::string name;
    std::string sizeText; // "1440×875" from the visible frame, cut toward zero
};

struct StudioSidebarState {
    std::vector<StudioTabRow> tabs;
    std::string displaysTitle;
    std::vector<StudioDisplayRow> displays;
};

// ===== Snap Layouts tab =====

struct StudioPresetCard {
    WindowSnapPreset preset = WindowSnapPreset::leftHalf;
    StudioControl control;     // label: the preset's title
    std::string shortcutBadge; // "Ctrl+Alt+←"
};

struct StudioSnapLayoutsState {
    std::string headline;
    std::string caption;
    std::vector<StudioPresetCard> cards; // all 18, in case order
};

// ===== Live Windows tab =====

struct StudioWindowRow {
    std::string id; // the window's id
    std::string appName;
    std::string title;
    std::string frameText; // "8,33 · 708×859", cut toward zero
    // Left half, right half, centre, maximize, next display, park.
    std::vector<StudioControl> actions;
};

struct StudioParkedRow {
    std::string id;   // the record's id
    std::string text; // "Terminal · Left Edge"
    StudioControl unstash;
};

struct StudioParkedSection {
    std::string heading; // "Parked to Screen Edge (2)"
    StudioControl restoreAll;
    std::vector<StudioParkedRow> rows;
};

struct StudioLiveWindowsState {
    std::string heading; // "Visible Desktop Windows (3)"
    StudioControl swap;
    StudioControl refresh;
    std::optional<StudioParkedSection> parked; // absent without parked windows
    std::vector<StudioWindowRow> rows;
};

// ===== Builders =====

// The Linux name of a shortcut: "Ctrl+Alt+←", "Super+Alt+W", "Super+Alt+Space", "Ctrl+Alt+Enter".
std::string studioShortcutText(const kel::KelHotkeyDescriptor& descriptor);
// The default shortcut of a preset, named as above; empty for a preset without one.
std::string studioPresetShortcut(WindowSnapPreset preset);
// A glyph standing for a symbol name of the look ("rectangle.lefthalf.filled" → "◧"); a dot for
// names without one.
std::string_view studioIconGlyph(std::string_view symbolName);
// "1440×875": a size cut toward zero.
std::string studioSizeText(double width, double height);

StudioHeaderState buildStudioHeader(TilaViewModel& viewModel);
// Absent while the permission is granted.
std::optional<StudioPermissionBanner> buildPermissionBanner(TilaViewModel& viewModel);
std::vector<StudioLanguageMenuEntry> buildStudioLanguageMenu(TilaViewModel& viewModel);
StudioSidebarState buildStudioSidebar(TilaViewModel& viewModel);
StudioSnapLayoutsState buildSnapLayoutsTab(TilaViewModel& viewModel);
StudioLiveWindowsState buildLiveWindowsTab(TilaViewModel& viewModel);
// The tab's title in the view model's language.
std::string studioTabTitle(TilaViewModel& viewModel, TilaTab tab);
// Selects the tab and reloads the state, as every tab switch does.
void selectStudioTab(TilaViewModel& viewModel, TilaTab tab);

} // namespace tilary
