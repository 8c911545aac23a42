#pragma once
// The layout pill: a small round button kept over the title bar of the frontmost application's
// focused window. Clicking it opens the layout popover, from which the user snaps that window to a
// preset or to a rectangle painted on a 4 x 3 grid, undoes, pins an automatic rule or hides the
// pill for that application. The controller follows the window through the active window observer
// it owns: the pill hides the moment the window starts moving and is placed again over the new
// title bar when it settles. It never moves windows itself; choices go out through the closures
// the view model installs. Main loop only.
//
// The views own the two surfaces (a non-activating pill that takes clicks, a key-taking popover);
// this publishes where they are and what they show, in root (AX) coordinates, and takes their
// input back through the methods under "input from the views".

#include "KelKit/KelLanguage.h"
#include "KelKit/KelPanelKey.h"
#include "Platform/CallbackList.h"
#include "Platform/Desktop.h"
#include "Platform/Geometry.h"
#include "Platform/Lifetime.h"
#include "Platform/Subscription.h"
#include "Tilary/Overlays/SnapPreviewOverlayController.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/ActiveWindowObserver.h"
#include "TilaryCore/FocusedWindowSnapshot.h"
#include "TilaryCore/TilaSettings.h"
#include "TilaryCore/WindowSnapPreset.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tilary {

// A cell of the popover's grid: columns 0-3 from the left, rows 0-2 from the top.
struct GridCell {
    int col = 0;
    int row = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

struct TitlebarBadgeUIState {
    // The window the pill sits on, as last read; kept when the pill hides.
    std::optional<FocusedWindowSnapshot> targetSnapshot;
    bool isPopoverOpen = false;
    bool isBadgeHovered = false;
    std::optional<WindowSnapPreset> hoveredPreset;
    std::optional<GridCell> gridStartCell;
    std::optional<GridCell> gridHoverCell;
    // The popover's Auto-Rule menu is dropped down.
    bool isAutoRuleMenuOpen = false;

    // --- where the views are, root (AX) coordinates ---
    bool badgeVisible = false;
    // How the pill was last shown: faded in (after motion) or at once (a quiet refresh).
    bool badgeFadeIn = false;
    Rect badgeFrame;
    Rect popoverFrame;
    // Connected displays when the popover opened: Next Screen needs two.
    int displayCount = 1;
    kel::KelLanguage language = kel::KelLanguage::en;

    // Active: drawn bright (popover open or pointer over the pill).
    bool isBadgeActive() const { return isPopoverOpen || isBadgeHovered; }
    // Lit on the grid: the hovered cell alone before a start is chosen, then the rectangle from the
    // start to the hovered cell (the start alone without one), bounds inclusive, either direction.
    bool isGridCellHighlighted(GridCell cell) const;

    friend bool operator==(const TitlebarBadgeUIState&, const TitlebarBadgeUIState&) = default;
};

class WindowTitlebarBadgeController {
public:
    using SettingsProvider = std::function<TilaSettings()>;
    using LanguageProvider = std::function<kel::KelLanguage()>;
    using ChangeHandler = std::function<void(const TitlebarBadgeUIState&)>;
    // The shared snap preview; with create false it may answer null (never made, nothing shown),
    // so that the pill alone does not bring the preview into being.
    using PreviewProvider = std::function<SnapPreviewOverlayController*(bool create)>;

    static constexpr Size badgeSize{18, 18};
    static constexpr Size popoverSize{356, 396};
    static constexpr double badgeFadeDuration = 0.13;
    // The observer's badge hit test is this much larger than the pill on every side.
    static constexpr double badgeHitSlop = 4;
    // The popover hangs this far left of the pill and this far below it, and stays this far
    // inside the window.
    static constexpr double popoverLeftOfBadge = 24;
    static constexpr double popoverBelowBadge = 6;
    static constexpr double popoverWindowInset = 10;
    static constexpr int gridColumns = 4;
    static constexpr int gridRows = 3;

    // A mini preset button: the preset and its filled area as fractions of a miniature screen,
    // from its top-left corner.
    struct MiniPreset {
        WindowSnapPreset preset;
        double x, y, width, height;
    };
    // Three rows of five, in reading order.
    static const std::array<MiniPreset, 15>& miniPresets();
    // The Auto-Rule menu's items, in order.
    static const std::array<WindowSnapPreset, 6>& autoRulePresets();

    // The desktop's ports, the window service and the preview must outlive the controller.
    WindowTitlebarBadgeController(const platform::Desktop& desktop, AccessibilityWindowService& windowService,
                                  PreviewProvider previewProvider, SettingsProvider settingsProvider,
                                  LanguageProvider languageProvider);
    ~WindowTitlebarBadgeController();
    WindowTitlebarBadgeController(const WindowTitlebarBadgeController&) = delete;
    WindowTitlebarBadgeController& operator=(const WindowTitlebarBadgeController&) = delete;

    // --- pure geometry ---
    // The popover in root coordinates for a pill and the window it sits on: below the pill,
    // popoverLeftOfBadge to its left, kept popoverWindowInset inside the window's left, right and
    // bottom edges (the bottom wins over the pill).
    static Rect popoverFrameFor(const Rect& badgeAX, const Rect& windowAX);
    // "3/4 × 2/3": the painted columns and rows.
    static std::string gridPreviewLabel(GridCell start, GridCell end);
    // "Grid 3×2".
    static std::string gridSelectionLabel(GridCell start, GridCell end);

    // --- lifecycle (the owner's restart sequence) ---
    // Observer stopped, popover closed, pill hidden, observer started, pill placed with a fade.
    void restart();
    // Observer stopped, popover closed, pill hidden.
    void stop();

    // Reads the focused window again and places the pill over it, or hides it.
    void refreshTrackedWindow(bool fadeIn);
    // Shows the pill at a root frame; a hidden pill fades in or appears at once.
    void showBadgePanel(const Rect& frameAX, bool fadeIn);
    // Hides the pill at once; the popover is left alone.
    void hideBadgeImmediately();
    void openPopover();
    // Closes the popover and withdraws every preview it showed.
    void closePopover();
    void showPresetPreview(std::optional<WindowSnapPreset> preset);
    void showGridPreview(std::optional<GridCell> start, std::optional<GridCell> end);
    // The grid rectangle of the target's display (root coordinates); nothing without a target.
    std::optional<Rect> gridFrame(GridCell start, GridCell end) const;

    // --- the popover's eight callbacks ---
    void popoverHoverPreset(std::optional<WindowSnapPreset> preset);
    void popoverSelectPreset(WindowSnapPreset preset);
    void popoverHoverGrid(std::optional<GridCell> start, std::optional<GridCell> end);
    void popoverSelectGrid(GridCell start, GridCell end);
    void popoverUndo();
    void popoverPinRule(WindowSnapPreset preset);
    void popoverExcludeApp();
    void popoverClose();

    // --- input from the views ---
    // A click on the pill: opens the popover, or closes it when open. Nothing while it is hidden.
    void badgeClicked();
    void setBadgeHovered(bool hovered);
    // The pointer entered or left a mini preset button.
    void presetEntered(WindowSnapPreset preset);
    void presetExited(WindowSnapPreset preset);
    // The pointer entered a grid cell (leaving one changes nothing).
    void gridCellEntered(GridCell cell);
    // The first click fixes a corner and previews one cell; the second commits.
    void gridCellClicked(GridCell cell);
    // The Reset button: forgets the start and withdraws the grid preview.
    void gridReset();
    void toggleAutoRuleMenu();
    // Returns whether the key was used (Escape closes the menu, else the popover).
    bool popoverKeyPressed(kel::KelPanelKey key);
    // The popover lost the keyboard to another window.
    void popoverDeactivated();

    // --- closures the view model installs ---
    std::function<void(std::int32_t pid, WindowSnapPreset preset)> onSnapPreset;
    std::function<void(std::int32_t pid, const Rect& frameAX, const std::string& label)> onSnapCustomRect;
    std::function<void()> onUndo;
    std::function<void(const std::string& bundleID, const std::string& appName, WindowSnapPreset preset)>
        onPinAutoRule;
    std::function<void(const std::string& bundleID, const std::string& appName)> onExcludeApp;

    ActiveWindowObserver& observer() { return observer_; }
    const TitlebarBadgeUIState& state() const { return state_; }
    // Told after every real change of the state.
    platform::Subscription onChange(ChangeHandler handler) { return changed_.add(std::move(handler)); }
    // Told when a refresh finds the pill in place: the view raises it again, since the window
    // manager may have stacked the window over it.
    platform::Subscription onKeepAbove(std::function<void()> handler) {
        return keepAbove_.add(std::move(handler));
    }

private:
    void configureObserverCallbacks();
    bool isPointOnBadge(Point pointAppKit) const;
    void watchClicksElsewhere();
    void stopWatchingClicks();
    TilaSettings settings() const;
    kel::KelLanguage language() const;
    void publish();

    platform::Desktop desktop_;
    AccessibilityWindowService& windowService_;
    void hidePreview();
    PreviewProvider preview_;
    SettingsProvider settingsProvider_;
    LanguageProvider languageProvider_;
    ActiveWindowObserver observer_;
    // The pill has been shown once: before that there is nothing to open a popover from.
    bool badgeCreated_ = false;
    std::optional<platform::MouseMonitorId> clickMonitor_;
    TitlebarBadgeUIState state_;
    TitlebarBadgeUIState published_;
    platform::CallbackList<const TitlebarBadgeUIState&> changed_;
    platform::CallbackList<> keepAbove_;
    platform::Lifetime lifetime_; // last, and ended first in the destructor
};

} // namespace tilary
