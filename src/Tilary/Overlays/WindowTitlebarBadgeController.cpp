/*
 * Keeps a small pill over the focused window's title bar and drives the layout popover that opens
 * from it. Every change goes into state_, and publish() hands it to change subscribers only when
 * it differs from the last copy sent. The owned observer reports motion and settling: motion hides
 * the pill, and settling calls refreshTrackedWindow, which reads the focused window again and
 * places the pill. The popover's input methods update the grid, hover and menu fields and show
 * previews through the shared preview controller. Choices close the popover before the view
 * model's closures run, and those closures receive the target snapshot's pid or bundle.
 */
#include "Tilary/Overlays/WindowTitlebarBadgeController.h"

#include "TilaryCore/WindowLayoutCalculator.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tilary {

namespace calc = WindowLayoutCalculator;
using platform::MouseEvent;
using platform::MouseEventType;

namespace {

// Inclusive count of cells between two indices in either order: span(1, 3) and span(3, 1) are both
// 3, and span(2, 2) is 1.
int span(int a, int b) {
    return std::abs(b - a) + 1;
}

} // namespace

bool TitlebarBadgeUIState::isGridCellHighlighted(GridCell cell) const {
    // No corner fixed yet: only the hovered cell is lit, and nothing is lit when no cell is
    // hovered.
    if (!gridStartCell) return gridHoverCell == cell;
    const GridCell a = *gridStartCell;
    // With no hover cell, the start cell stands in for it, so only the start is lit.
    const GridCell b = gridHoverCell.value_or(a);
    // The corners are ordered per axis, so dragging back works: start (1,0) and hover (0,2) light
    // columns 0 to 1 and rows 0 to 2.
    return cell.col >= std::min(a.col, b.col) && cell.col <= std::max(a.col, b.col) &&
           cell.row >= std::min(a.row, b.row) && cell.row <= std::max(a.row, b.row);
}

const std::array<WindowTitlebarBadgeController::MiniPreset, 15>&
WindowTitlebarBadgeController::miniPresets() {
    using P = WindowSnapPreset;
    // Fractions of a miniature screen, so the thirds meet: the center third starts at 0.33 and is
    // 0.34 wide, ending where the right third begins at 0.67.
    static const std::array<MiniPreset, 15> table{{
        {P::leftHalf, 0, 0, 0.5, 1},
        {P::rightHalf, 0.5, 0, 0.5, 1},
        {P::topHalf, 0, 0, 1, 0.5},
        {P::bottomHalf, 0, 0.5, 1, 0.5},
        {P::maximize, 0, 0, 1, 1},
        {P::leftThird, 0, 0, 0.33, 1},
        {P::centerThird, 0.33, 0, 0.34, 1},
        {P::rightThird, 0.67, 0, 0.33, 1},
        {P::leftTwoThirds, 0, 0, 0.66, 1},
        {P::rightTwoThirds, 0.34, 0, 0.66, 1},
        {P::topLeftQuarter, 0, 0, 0.5, 0.5},
        {P::topRightQuarter, 0.5, 0, 0.5, 0.5},
        {P::bottomLeftQuarter, 0, 0.5, 0.5, 0.5},
        {P::bottomRightQuarter, 0.5, 0.5, 0.5, 0.5},
        {P::centerLarge, 0.14, 0.12, 0.72, 0.76},
    }};
    return table;
}

const std::array<WindowSnapPreset, 6>& WindowTitlebarBadgeController::autoRulePresets() {
    using P = WindowSnapPreset;
    // Function-local static, built once on first call and shared by every caller.
    static const std::array<WindowSnapPreset, 6> items{P::leftHalf,   P::rightHalf,   P::leftTwoThirds,
                                                       P::rightThird, P::centerLarge, P::maximize};
    return items;
}

WindowTitlebarBadgeController::WindowTitlebarBadgeController(const platform::Desktop& desktop,
                                                             AccessibilityWindowService& windowService,
                                                             PreviewProvider previewProvider,
                                                             SettingsProvider settingsProvider,
                                                             LanguageProvider languageProvider)
    : desktop_(desktop), windowService_(windowService), preview_(std::move(previewProvider)),
      settingsProvider_(std::move(settingsProvider)), languageProvider_(std::move(languageProvider)),
      observer_(desktop, windowService) {
    // published_ starts equal to state_, so the first publish() notifies only after something has
    // really changed.
    state_.language = language();
    published_ = state_;
    // Installed last, once state_ and the observer exist, since the callbacks read both.
    configureObserverCallbacks();
}

WindowTitlebarBadgeController::~WindowTitlebarBadgeController() {
    // Ended before the observer stops and before the click monitor is removed.
    lifetime_.end();
    observer_.stop();
    stopWatchingClicks();
}

// ===== Geometry =====

Rect WindowTitlebarBadgeController::popoverFrameFor(const Rect& badgeAX, const Rect& windowAX) {
    // The popover's left edge is the smaller of 24 left of the pill and the point where its right
    // edge sits 10 inside the window. With the pill at x 500 and the window's right edge at 800,
    // that is min(476, 434) = 434.
    double x = std::min(badgeAX.minX() - popoverLeftOfBadge,
                        windowAX.maxX() - popoverSize.width - popoverWindowInset);
    // Applied last, so on a window narrower than the popover plus both insets the left inset wins
    // and the popover runs past the right edge.
    x = std::max(x, windowAX.minX() + popoverWindowInset);
    // Below the pill; where that would reach past the window's bottom inset, pulled up to it.
    double y = badgeAX.maxY() + popoverBelowBadge;
    // Because this clamp comes last, a short window can lift the popover above the pill: pill
    // bottom 30 and window bottom 300 give min(36, 300 - 10 - 396) = -106.
    y = std::min(y, windowAX.maxY() - popoverWindowInset - popoverSize.height);
    return {x, y, popoverSize.width, popoverSize.height};
}

std::string WindowTitlebarBadgeController::gridPreviewLabel(GridCell start, GridCell end) {
    // Start (0,0) to end (2,1) gives "3/4 × 2/3".
    return std::to_string(span(start.col, end.col)) + "/4 × " + std::to_string(span(start.row, end.row)) +
           "/3";
}

std::string WindowTitlebarBadgeController::gridSelectionLabel(GridCell start, GridCell end) {
    return "Grid " + std::to_string(span(start.col, end.col)) + "×" +
           std::to_string(span(start.row, end.row));
}

std::optional<Rect> WindowTitlebarBadgeController::gridFrame(GridCell start, GridCell end) const {
    // The grid is laid over the display of the last snapshot, so without one there is nothing to
    // place.
    if (!state_.targetSnapshot) return std::nullopt;
    const TilaSettings s = settings();
    // The same outer padding and inner gap as the presets, read afresh on each call so setting
    // changes take effect at once.
    return calc::customGridFrame(gridColumns, gridRows, start.col, end.col, start.row, end.row,
                                 state_.targetSnapshot->display, s.outerPadding, s.innerGap);
}

// ===== Providers and publishing =====

TilaSettings WindowTitlebarBadgeController::settings() const {
    // A missing provider gives default settings.
    return settingsProvider_ ? settingsProvider_() : TilaSettings{};
}

kel::KelLanguage WindowTitlebarBadgeController::language() const {
    return languageProvider_ ? languageProvider_() : kel::KelLanguage::current();
}

void WindowTitlebarBadgeController::publish() {
    // The comparison covers every field of the state, so repeated calls with nothing new send
    // nothing.
    if (state_ == published_) return;
    published_ = state_;
    changed_.notify(published_);
}

// ===== Observer =====

void WindowTitlebarBadgeController::configureObserverCallbacks() {
    // While the popover is open the observer treats interaction as paused, so the pill stays where
    // the popover hangs from it.
    observer_.isInteractionPaused = lifetime_.guard([this] { return state_.isPopoverOpen; });
    observer_.isPointOnBadge = lifetime_.guard([this](Point p) { return isPointOnBadge(p); });
    observer_.onHideForMotion = lifetime_.guard([this] { hideBadgeImmediately(); });
    observer_.onWindowSettled = lifetime_.guard([this](bool fadeIn) { refreshTrackedWindow(fadeIn); });
}

bool WindowTitlebarBadgeController::isPointOnBadge(Point pointAppKit) const {
    if (!badgeCreated_ || !state_.badgeVisible) return false;
    // The observer's point has a bottom-left origin; flipping by the primary screen's height gives
    // root coordinates, so y 1000 on a 1080-high screen becomes 80.
    const Point ax{pointAppKit.x, windowService_.primaryScreenHeight() - pointAppKit.y};
    // A negative inset grows the rectangle, badgeHitSlop on every side.
    const Rect grown = state_.badgeFrame.insetBy(-badgeHitSlop, -badgeHitSlop);
    // Both edges count: the slop is measured outwards from the pill's edges.
    return ax.x >= grown.minX() && ax.x <= grown.maxX() && ax.y >= grown.minY() && ax.y <= grown.maxY();
}

void WindowTitlebarBadgeController::restart() {
    // Stopped first so no settle callback places the pill between the hide below and the fresh
    // start.
    observer_.stop();
    closePopover();
    hideBadgeImmediately();
    observer_.start();
    // Places the pill at once instead of waiting for the next settle, and fades it in.
    refreshTrackedWindow(true);
}

void WindowTitlebarBadgeController::stop() {
    observer_.stop();
    closePopover();
    hideBadgeImmediately();
}

// ===== The pill =====

void WindowTitlebarBadgeController::refreshTrackedWindow(bool fadeIn) {
    const TilaSettings s = settings();
    // With the pill turned off in settings, the popover closes, the pill hides and the observer is
    // told to track no window.
    if (!s.enableWindowTitlebarBadge) {
        closePopover();
        hideBadgeImmediately();
        observer_.updateTrackedWindow(std::nullopt, std::nullopt);
        return;
    }
    // The pill does not move while the user works in the popover.
    if (state_.isPopoverOpen) return;
    // Excluded applications yield no snapshot, so their windows get no pill.
    auto snapshot = windowService_.focusedWindowSnapshot(s.excludedBundleIDs);
    // Full-screen windows have no title bar to sit on.
    if (!snapshot || snapshot->isFullScreen) {
        hideBadgeImmediately();
        observer_.updateTrackedWindow(std::nullopt, std::nullopt);
        return;
    }
    // Stored before placing, so the popover and previews act on the window just read.
    state_.targetSnapshot = *snapshot;
    observer_.updateTrackedWindow(snapshot->pid, snapshot->frameAX);
    const double h = windowService_.primaryScreenHeight();
    // The pill's frame is worked out in bottom-left coordinates from the window and its zoom
    // button, then flipped to root coordinates.
    const Rect appKit = calc::titlebarBadgeFrameAppKit(snapshot->frameAX, snapshot->zoomButtonFrameAX,
                                                       s.windowBadgeAnchor, badgeSize, h);
    showBadgePanel(calc::appKitToAX(appKit, h), fadeIn);
}

void WindowTitlebarBadgeController::showBadgePanel(const Rect& frameAX, bool fadeIn) {
    // From now on openPopover accepts a click.
    badgeCreated_ = true;
    const bool wasVisible = state_.badgeVisible;
    state_.badgeFrame = frameAX;
    // The fade flag is set only when the pill goes from hidden to shown; moving a visible pill
    // keeps the flag it had.
    if (!wasVisible) {
        state_.badgeVisible = true;
        state_.badgeFadeIn = fadeIn;
    }
    state_.language = language();
    // Tested before publish(), which makes state_ and published_ equal.
    const bool changed = !(state_ == published_);
    publish();
    // A visible pill whose state did not change was found in place, so the view is only asked to
    // raise it again.
    if (wasVisible && !changed) keepAbove_.notify();
}

void WindowTitlebarBadgeController::hideBadgeImmediately() {
    // Hover is cleared too, so a pill shown again does not come back drawn bright.
    state_.isBadgeHovered = false;
    state_.badgeVisible = false;
    publish();
}

void WindowTitlebarBadgeController::badgeClicked() {
    // A click that reaches a pill already hidden (motion began as it was made) opens nothing: the
    // popover would hang from a pill that is not there.
    if (!state_.badgeVisible && !state_.isPopoverOpen) return;
    if (state_.isPopoverOpen)
        closePopover();
    else
        openPopover();
}

void WindowTitlebarBadgeController::setBadgeHovered(bool hovered) {
    // A pill on its way out reports the pointer leaving; one that is hidden has no pointer.
    state_.isBadgeHovered = hovered && state_.badgeVisible;
    publish();
}

// ===== The popover =====

void WindowTitlebarBadgeController::openPopover() {
    // Needs a window to act on and a pill to hang from.
    if (!state_.targetSnapshot || !badgeCreated_) return;
    state_.isPopoverOpen = true;
    // Each opening starts with an empty grid and a closed menu.
    state_.gridStartCell.reset();
    state_.gridHoverCell.reset();
    state_.isAutoRuleMenuOpen = false;
    state_.language = language();
    // Counted once on opening; the popover does not follow displays plugged in while it is open.
    state_.displayCount = static_cast<int>(windowService_.connectedDisplays().size());
    // Placed from the pill's current frame and the window's frame in the snapshot.
    state_.popoverFrame = popoverFrameFor(state_.badgeFrame, state_.targetSnapshot->frameAX);
    watchClicksElsewhere();
    publish();
}

void WindowTitlebarBadgeController::closePopover() {
    state_.isPopoverOpen = false;
    state_.hoveredPreset.reset();
    state_.gridStartCell.reset();
    state_.gridHoverCell.reset();
    state_.isAutoRuleMenuOpen = false;
    // Withdraws any preset or grid preview still showing.
    hidePreview();
    stopWatchingClicks();
    publish();
}

void WindowTitlebarBadgeController::watchClicksElsewhere() {
    // Already watching: a second open adds no second monitor.
    if (clickMonitor_) return;
    // The backend may report presses on our own surfaces too: those are the popover's and the
    // pill's own clicks, not clicks elsewhere. The close runs as a task, after the press's own
    // handling.
    clickMonitor_ = desktop_.input.addMouseMonitor(
        platform::MonitorScope::global, platform::maskOf(MouseEventType::leftMouseDown),
        lifetime_.guard([this](const MouseEvent& e) {
            // A press queued before the popover closed changes nothing.
            if (!state_.isPopoverOpen) return;
            if (state_.popoverFrame.contains(e.locationAX) || state_.badgeFrame.contains(e.locationAX))
                return;
            // Posted instead of closing here, so a press on another window is handled first and
            // the popover then closes.
            desktop_.loop.post(lifetime_.guard([this] { closePopover(); }));
        }));
}

void WindowTitlebarBadgeController::stopWatchingClicks() {
    // The id is cleared before removal, so further calls do nothing.
    if (auto id = std::exchange(clickMonitor_, std::nullopt)) desktop_.input.removeMouseMonitor(*id);
}

void WindowTitlebarBadgeController::hidePreview() {
    // Asks without creating: when the preview was never made, there is nothing to hide.
    if (auto* preview = preview_ ? preview_(false) : nullptr) preview->hide();
}

void WindowTitlebarBadgeController::showPresetPreview(std::optional<WindowSnapPreset> preset) {
    if (!preset || !state_.targetSnapshot) {
        hidePreview();
        return;
    }
    const TilaSettings s = settings();
    const auto& snapshot = *state_.targetSnapshot;
    const auto displays = windowService_.connectedDisplays();
    // Worked out for the snapshot's display and frame with the current padding and gap; the
    // display list is passed along with them.
    const Rect frame =
        calc::targetFrame(*preset, snapshot.display, displays, snapshot.frameAX, s.outerPadding, s.innerGap);
    // The label uses the current language.
    if (auto* preview = preview_ ? preview_(true) : nullptr) preview->show(frame, preset->title(language()));
}

void WindowTitlebarBadgeController::showGridPreview(std::optional<GridCell> start,
                                                    std::optional<GridCell> end) {
    // A half-painted grid, such as the reset from gridReset, withdraws the preview.
    if (!start || !end || !state_.targetSnapshot) {
        hidePreview();
        return;
    }
    if (auto* preview = preview_ ? preview_(true) : nullptr)
        preview->show(*gridFrame(*start, *end), gridPreviewLabel(*start, *end));
}

// ===== The popover's callbacks =====

void WindowTitlebarBadgeController::popoverHoverPreset(std::optional<WindowSnapPreset> preset) {
    showPresetPreview(preset);
}

void WindowTitlebarBadgeController::popoverSelectPreset(WindowSnapPreset preset) {
    // The snapshot is copied and the popover closed before the closure runs, so the snap happens
    // with the popover already gone.
    const auto snapshot = state_.targetSnapshot;
    if (!snapshot) return;
    closePopover();
    if (auto snap = onSnapPreset) snap(snapshot->pid, preset);
}

void WindowTitlebarBadgeController::popoverHoverGrid(std::optional<GridCell> start,
                                                     std::optional<GridCell> end) {
    showGridPreview(start, end);
}

void WindowTitlebarBadgeController::popoverSelectGrid(GridCell start, GridCell end) {
    const auto snapshot = state_.targetSnapshot;
    if (!snapshot) return;
    // Read before closePopover, while the target is still checked and present.
    const Rect rect = *gridFrame(start, end);
    closePopover();
    // The label reads like "Grid 3×2" for the committed area.
    if (auto snap = onSnapCustomRect) snap(snapshot->pid, rect, gridSelectionLabel(start, end));
}

void WindowTitlebarBadgeController::popoverUndo() {
    // Undo is offered only once there is a target window.
    if (!state_.targetSnapshot) return;
    closePopover();
    if (auto undo = onUndo) undo();
}

void WindowTitlebarBadgeController::popoverPinRule(WindowSnapPreset preset) {
    const auto snapshot = state_.targetSnapshot;
    if (!snapshot) return;
    closePopover();
    // The rule is keyed by the target's bundle, with its name passed for display.
    if (auto pin = onPinAutoRule) pin(snapshot->bundleID, snapshot->appName, preset);
}

void WindowTitlebarBadgeController::popoverExcludeApp() {
    const auto snapshot = state_.targetSnapshot;
    if (!snapshot) return;
    closePopover();
    // Hidden before the exclusion is stored: the next refresh finds no snapshot for it anyway.
    hideBadgeImmediately();
    if (auto exclude = onExcludeApp) exclude(snapshot->bundleID, snapshot->appName);
}

void WindowTitlebarBadgeController::popoverClose() {
    closePopover();
}

// ===== Input from the popover =====

void WindowTitlebarBadgeController::presetEntered(WindowSnapPreset preset) {
    // Each input method does nothing once the popover is closed, so late events from a closing
    // popover change no state.
    if (!state_.isPopoverOpen) return;
    state_.hoveredPreset = preset;
    publish();
    popoverHoverPreset(preset);
}

void WindowTitlebarBadgeController::presetExited(WindowSnapPreset preset) {
    if (!state_.isPopoverOpen) return;
    // Cleared only when it still names this preset, so an exit arriving after the next button's
    // enter does not wipe the new hover.
    if (state_.hoveredPreset == preset) state_.hoveredPreset.reset();
    publish();
    popoverHoverPreset(std::nullopt);
}

void WindowTitlebarBadgeController::gridCellEntered(GridCell cell) {
    if (!state_.isPopoverOpen) return;
    state_.gridHoverCell = cell;
    publish();
    // Before a corner is fixed, the preview covers just the hovered cell; after, the rectangle
    // from the corner to it.
    popoverHoverGrid(state_.gridStartCell.value_or(cell), cell);
}

void WindowTitlebarBadgeController::gridCellClicked(GridCell cell) {
    if (!state_.isPopoverOpen) return;
    if (state_.gridStartCell) {
        // The second click commits, with the clicked cell as the other corner, in any direction.
        popoverSelectGrid(*state_.gridStartCell, cell);
        return;
    }
    // The first click fixes the corner and also counts as the hover cell, so one cell is lit at
    // once.
    state_.gridStartCell = cell;
    state_.gridHoverCell = cell;
    publish();
    popoverHoverGrid(cell, cell);
}

void WindowTitlebarBadgeController::gridReset() {
    if (!state_.isPopoverOpen) return;
    state_.gridStartCell.reset();
    state_.gridHoverCell.reset();
    publish();
    // Both ends empty, which withdraws the grid preview.
    popoverHoverGrid(std::nullopt, std::nullopt);
}

void WindowTitlebarBadgeController::toggleAutoRuleMenu() {
    if (!state_.isPopoverOpen) return;
    state_.isAutoRuleMenuOpen = !state_.isAutoRuleMenuOpen;
    publish();
}

bool WindowTitlebarBadgeController::popoverKeyPressed(kel::KelPanelKey key) {
    // Other keys, or any key while the popover is closed, are returned unused so they pass on.
    if (key != kel::KelPanelKey::escape || !state_.isPopoverOpen) return false;
    // Escape backs out one step: first the Auto-Rule menu, then the popover.
    if (state_.isAutoRuleMenuOpen) {
        state_.isAutoRuleMenuOpen = false;
        publish();
        return true;
    }
    closePopover();
    return true;
}

void WindowTitlebarBadgeController::popoverDeactivated() {
    // Checked first so a popover that is already closed does not remove monitors or publish again.
    if (state_.isPopoverOpen) closePopover();
}

} // namespace tilary
