#pragma once
// The Arrange menu of a running application's task button: a right click that the dock
// interceptor takes opens it at the button, with the application's name, a place submenu (per
// display layouts, quick place, smart groups, workspaces, pinned rules, parking, swap, undo) and
// the application's own actions. The menu is plain data here (a tree of items, each with a tag);
// the view draws it, reports highlights and choices by tag, and says when it closed. Highlighting
// a snap entry previews its frame through the shared snap preview. Main loop only.
//
// The menu opens once the swallowed press has been released too: a menu that opens while the
// button is held would find the pointer still grabbed for the interceptor.

#include "KelKit/KelLanguage.h"
#include "Platform/CallbackList.h"
#include "Platform/Desktop.h"
#include "Platform/Geometry.h"
#include "Platform/Lifetime.h"
#include "Platform/Subscription.h"
#include "Tilary/Overlays/SnapPreviewOverlayController.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/DockAppHit.h"
#include "TilaryCore/DockRightClickInterceptor.h"
#include "TilaryCore/SmartTileLayout.h"
#include "TilaryCore/StashedWindowEdge.h"
#include "TilaryCore/TilaSettings.h"
#include "TilaryCore/WindowSnapPreset.h"
#include "TilaryCore/WorkspaceProfile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tilary {

struct DockSnapMenuPayload {
    std::int32_t pid = 0;
    WindowSnapPreset preset = WindowSnapPreset::leftHalf;
    int displayIndex = 0;
    DisplayGeometry display;
    std::string displayLabel;
    friend bool operator==(const DockSnapMenuPayload&, const DockSnapMenuPayload&) = default;
};

struct DockRuleMenuPayload {
    std::string bundleID;
    std::string appName;
    WindowSnapPreset preset = WindowSnapPreset::leftHalf;
    int displayIndex = 0;
    friend bool operator==(const DockRuleMenuPayload&, const DockRuleMenuPayload&) = default;
};

struct DockSmartTilePayload {
    SmartTileLayout layout = SmartTileLayout::masterStack;
    friend bool operator==(const DockSmartTilePayload&, const DockSmartTilePayload&) = default;
};

struct DockWorkspacePayload {
    WorkspaceProfile profile;
    friend bool operator==(const DockWorkspacePayload&, const DockWorkspacePayload&) = default;
};

using DockMenuPayload = std::variant<std::monostate, DockSnapMenuPayload, DockRuleMenuPayload,
                                     DockSmartTilePayload, DockWorkspacePayload>;

enum class DockMenuItemKind {
    title,         // the application's name, not selectable
    action,        // runs its command
    submenu,       // opens its children
    separator,     //
    sectionHeader, // a caption inside a menu, not selectable
};

enum class DockMenuCommand {
    none,
    snap,
    smartTile,
    applyWorkspace,
    pinAutoRule,
    stashLeft,
    stashRight,
    swapTopTwo,
    undo,
    focusApp,
    appExpose,
    toggleHideApp,
    quitApp,
    forceQuitApp,
    showNativeDockMenu,
};

struct DockMenuItem {
    // Names the item to the controller; unique within one menu, 0 for separators.
    int tag = 0;
    // Stable name for tests and object names ("arrangePlace", "display.1", "leftHalf", "quit").
    std::string id;
    DockMenuItemKind kind = DockMenuItemKind::action;
    std::string title;
    // Symbol-font name of the icon; for the title item the application's icon name, if any.
    std::string symbol;
    DockMenuCommand command = DockMenuCommand::none;
    DockMenuPayload payload;
    std::vector<DockMenuItem> children;
    friend bool operator==(const DockMenuItem&, const DockMenuItem&) = default;
};

struct DockContextMenuUIState {
    bool visible = false;
    // A new number for every menu presented: the view builds a new menu when it changes and only
    // updates texts otherwise.
    std::uint64_t menuNumber = 0;
    // Root (AX) coordinates of the point the menu opens from.
    platform::Point anchorRoot;
    std::string title;
    std::vector<DockMenuItem> items;
    // Alt is held: the quit entry reads "Force Quit".
    bool alternate = false;
    friend bool operator==(const DockContextMenuUIState&, const DockContextMenuUIState&) = default;
};

class DockContextMenuController {
public:
    using SettingsProvider = std::function<TilaSettings()>;
    using LanguageProvider = std::function<kel::KelLanguage()>;
    using ProfilesProvider = std::function<std::vector<WorkspaceProfile>()>;
    using ChangeHandler = std::function<void(const DockContextMenuUIState&)>;
    // The shared preview; with false only when it exists already (null otherwise), so that a
    // menu never shown creates none.
    using PreviewAccess = std::function<SnapPreviewOverlayController*(bool create)>;

    // The waits before the dock's own actions, so that they start after this menu has gone.
    static constexpr double appExposeDelay = 0.06;
    static constexpr double nativeMenuDelay = 0.07;
    // The longest the menu waits for the swallowed press's release before opening anyway.
    static constexpr double releaseWaitLimit = 1.0;
    static constexpr std::string_view currentDisplayMarker = "  ●";

    // The window service and the desktop must outlive the controller. Creates its own
    // interceptor and listens to it; the owner starts and stops it.
    DockContextMenuController(AccessibilityWindowService& windowService, const platform::Desktop& desktop,
                              PreviewAccess preview, SettingsProvider settingsProvider,
                              LanguageProvider languageProvider, ProfilesProvider profilesProvider);
    ~DockContextMenuController();
    DockContextMenuController(const DockContextMenuController&) = delete;
    DockContextMenuController& operator=(const DockContextMenuController&) = delete;

    DockRightClickInterceptor& interceptor() { return interceptor_; }

    // Opens the menu for the application (any open one is dismissed first).
    void presentMenu(const DockAppHit& hit, platform::ElementRef dockItem, platform::Point cursorAX);
    // Closes the menu, hides the preview and forgets the application.
    void dismiss();

    // --- from the view ---
    // The item under the keyboard or pointer; empty when none.
    void highlight(std::optional<int> tag);
    // The user chose the item. Runs after the view said the menu closed, or before: the
    // application stays known until the next menu.
    void choose(int tag);
    // The root menu closed (by a choice or not).
    void menuClosed();
    // Alt pressed or released while the menu is open.
    void setAlternate(bool held);

    // --- the menu as data (also used by presentMenu) ---
    std::vector<DockMenuItem> buildRootMenu(const DockAppHit& hit, kel::KelLanguage lang) const;
    std::vector<DockMenuItem> buildPlaceSubmenu(const DockAppHit& hit,
                                                const std::vector<DisplayGeometry>& displays,
                                                int currentDisplayIndex, kel::KelLanguage lang) const;
    std::vector<DockMenuItem> buildDisplayLayoutsSubmenu(const DockAppHit& hit, int displayIndex,
                                                         const DisplayGeometry& display,
                                                         const std::string& displayLabel,
                                                         kel::KelLanguage lang) const;
    // "Display 2 · Studio"; the name is left out when blank.
    static std::string displayTitle(int index, const DisplayGeometry& display, kel::KelLanguage lang);
    // The item of that tag in the open menu; null when none.
    const DockMenuItem* item(int tag) const;

    const DockContextMenuUIState& state() const { return state_; }
    const std::optional<DockAppHit>& activeHit() const { return activeHit_; }
    platform::Subscription onChange(ChangeHandler handler) { return changed_.add(std::move(handler)); }

    // Reports to the owner; each may be empty.
    std::function<void(std::int32_t pid, WindowSnapPreset preset, int displayIndex)> onSnapAppToDisplay;
    std::function<void(SmartTileLayout)> onSmartTile;
    std::function<void(const WorkspaceProfile&)> onApplyWorkspace;
    std::function<void(const std::string& bundleID, const std::string& appName, WindowSnapPreset preset,
                       int displayIndex)>
        onPinAutoRule;
    std::function<void(std::int32_t pid, StashedWindowEdge edge)> onStashApp;
    std::function<void()> onSwapTopTwo;
    std::function<void()> onUndo;
    // The desktop cannot show the application's windows itself: the owner shows them its way.
    std::function<void(const DockAppHit& hit)> onShowAppWindows;
    // The desktop cannot open its dock's own menu on request: the next right press goes to the
    // dock, and the owner tells the user.
    std::function<void()> onNativeMenuUnavailable;

private:
    void open();
    void hidePreview();
    void publish(DockContextMenuUIState next);
    static void assignTags(std::vector<DockMenuItem>& items, int& next);
    static const DockMenuItem* find(const std::vector<DockMenuItem>& items, int tag);
    DockMenuItem quitItem(bool alternate, int tag, kel::KelLanguage lang) const;

    AccessibilityWindowService& windowService_;
    platform::Desktop desktop_;
    PreviewAccess preview_;
    SettingsProvider settingsProvider_;
    LanguageProvider languageProvider_;
    ProfilesProvider profilesProvider_;
    DockRightClickInterceptor interceptor_;

    std::optional<DockAppHit> activeHit_;
    std::optional<platform::ElementRef> activeDockItem_;
    // Built and waiting for the release of the press that asked for it.
    std::optional<DockContextMenuUIState> pending_;
    platform::LoopHandle pendingLimit_;
    std::uint64_t menuCount_ = 0;
    DockContextMenuUIState state_;
    platform::CallbackList<const DockContextMenuUIState&> changed_;
    platform::Lifetime lifetime_; // last: dies first
};

} // namespace tilary
