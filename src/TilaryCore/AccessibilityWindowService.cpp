/*
 * Lists, measures and moves other applications' windows through the desktop's accessibility,
 * workspace, screen and window-list ports. Every snap, tile and swap path follows the same steps.
 * It finds the pid's focused window (or its first window), reads its frame, picks a display, and
 * lets WindowLayoutCalculator compute the target. It then records the old frames and writes the
 * new one with setFrame. The shared state is undoBatches_, a stack of recorded frames that moves
 * push, capped at maxUndoBatches, and that undoLastSnap pops. The snap, tile, swap, undo and close
 * entry points check accessibility permission first, while the helpers focusedWindowOf, frameOf
 * and setFrame rely on their callers for that.
 */
#include "TilaryCore/AccessibilityWindowService.h"

#include "TilaryCore/WindowLayoutCalculator.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

namespace tilary {

using platform::ActivationPolicy;
using platform::WindowRef;
namespace calc = WindowLayoutCalculator;

namespace {

// Height returned by primaryScreenHeight when no screen is reported.
constexpr double kNoScreenHeight = 900;
// Windows smaller than 180 by 120 are left out of listVisibleWindows.
constexpr double kMinListedWidth = 180;
constexpr double kMinListedHeight = 120;
// focusedWindowSnapshot rejects frames smaller than 280 by 180.
constexpr double kMinSnapshotWidth = 280;
constexpr double kMinSnapshotHeight = 180;
// A reported zoom button frame is kept only when both sides lie in this range, inclusive.
constexpr double kMinZoomButtonSide = 8;
constexpr double kMaxZoomButtonSide = 32;
// Largest difference in width and in height, in frame units, at which a window still counts as
// filling its display.
constexpr double kFullScreenTolerance = 4;

// Length of the white space or line break that starts s (ASCII and the Unicode spaces), 0 if none.
std::size_t leadingSpaceLength(std::string_view s) {
    if (s.empty()) return 0;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    // ASCII space plus the control range from tab through carriage return.
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    // Multi-byte sequences are matched byte by byte, and a view shorter than three bytes cannot
    // hold a three-byte sequence.
    if (s.size() >= 3) {
        if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3; // U+1680
        if (c == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8A || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
            return 3;
        if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3; // U+205F
        if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3; // U+3000
    }
    return 0;
}

// Tries suffixes of 1, 2 and 3 bytes and accepts n only when that whole suffix is one space
// sequence. For a string ending in a two-byte space, the one-byte suffix fails and the two-byte
// suffix matches, giving 2.
std::size_t trailingSpaceLength(std::string_view s) {
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n)
        if (leadingSpaceLength(s.substr(s.size() - n)) == n) return n;
    return 0;
}

// Strips repeated space sequences from both ends; input made only of spaces becomes empty.
std::string trimmed(std::string_view s) {
    while (auto n = leadingSpaceLength(s))
        s.remove_prefix(n);
    while (auto n = trailingSpaceLength(s))
        s.remove_suffix(n);
    return std::string(s);
}

// An optional name that is present and not empty.
std::optional<std::string> nonEmpty(const std::optional<std::string>& s) {
    if (s && !s->empty()) return s;
    return std::nullopt;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Rejects a rect in which any component is NaN or infinite.
bool isFinite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

} // namespace

AccessibilityWindowService::AccessibilityWindowService(const platform::Desktop& desktop)
    : desktop_(desktop), permissions_(desktop.accessibility) {}

bool AccessibilityWindowService::isGranted() const {
    return permissions_.isAccessibilityGranted(false);
}

// Passing an absent id therefore matches only when the own id is also absent.
bool AccessibilityWindowService::isOwnApplicationId(const std::optional<std::string>& applicationId) const {
    // Two absent ids count as equal.
    return applicationId == desktop_.workspace.ownApplicationId();
}

// ----- displays and listing ---------------------------------------------------------------------

std::vector<DisplayGeometry> AccessibilityWindowService::connectedDisplays() const {
    // Index 0 is flagged as primary. A screen without a number gets its 1-based position, so the
    // second such screen gets id 2.
    auto screens = desktop_.screens.screens();
    std::vector<DisplayGeometry> displays;
    displays.reserve(screens.size());
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const auto& s = screens[i];
        // The screen port already speaks AX space, so the frames need no conversion here.
        displays.push_back({s.number.value_or(static_cast<std::uint32_t>(i + 1)), s.localizedName,
                            s.visibleFrame, s.frame, i == 0});
    }
    return displays;
}

double AccessibilityWindowService::primaryScreenHeight() const {
    auto screens = desktop_.screens.screens();
    return screens.empty() ? kNoScreenHeight : screens.front().frame.height;
}

// Keeps only layer-0 windows owned by a running, non-terminated, regular application other than
// this one, with finite bounds of at least 180 by 120. Order follows the window list. An
// unavailable list gives an empty result.
std::vector<ManagedWindowInfo> AccessibilityWindowService::listVisibleWindows() const {
    auto displays = connectedDisplays();
    auto list = desktop_.windowList.onScreenWindows();
    if (!list) return {};
    std::vector<platform::RunningApplicationInfo> running;
    for (auto& app : desktop_.workspace.runningApplications())
        if (!app.isTerminated) running.push_back(std::move(app));
    auto ownId = desktop_.workspace.ownApplicationId();

    std::vector<ManagedWindowInfo> result;
    std::set<std::string> seen;
    for (const auto& entry : *list) {
        if (entry.layer != 0) continue;
        auto app =
            std::find_if(running.begin(), running.end(),
                         [&](const platform::RunningApplicationInfo& a) { return a.pid == entry.ownerPid; });
        if (app == running.end() || app->activationPolicy != ActivationPolicy::regular) continue;
        if (app->applicationId == ownId) continue;
        if (!entry.bounds || !isFinite(*entry.bounds)) continue;
        const Rect& bounds = *entry.bounds;
        if (bounds.width < kMinListedWidth || bounds.height < kMinListedHeight) continue;

        ManagedWindowInfo info;
        info.id = ManagedWindowInfo::makeId(entry.ownerPid, entry.number);
        // Checked before anything else is filled in, so a repeated pid and window number is
        // skipped.
        if (!seen.insert(info.id).second) continue;
        info.pid = entry.ownerPid;
        auto localized = nonEmpty(app->localizedName);
        // Application name falls back from the localized name to the list's owner name to "App".
        info.appName = localized ? *localized : (!entry.ownerName.empty() ? entry.ownerName : "App");
        info.bundleID = app->applicationId.value_or("");
        info.title = trimmed(entry.name);
        // An empty or all-space title falls back to the localized application name, then to
        // "Window".
        if (info.title.empty()) info.title = localized ? *localized : "Window";
        info.frameAX = bounds;
        auto display = calc::displayIndexContaining(bounds, displays);
        // 0 marks a window that no connected display contains.
        info.displayID = display ? displays[*display].id : 0;
        result.push_back(std::move(info));
    }
    return result;
}

// ----- focused windows and frames ---------------------------------------------------------------

std::optional<WindowRef> AccessibilityWindowService::focusedWindowOf(std::int32_t pid) {
    // Falls back to the first of the application's windows when none is reported focused; an empty
    // or unreadable list gives nothing.
    if (auto focused = desktop_.accessibility.focusedWindow(pid)) return focused;
    auto all = desktop_.accessibility.windows(pid);
    if (!all || all->empty()) return std::nullopt;
    return all->front();
}

std::optional<WindowRef> AccessibilityWindowService::focusedWindowElement(std::int32_t pid) {
    if (!isGranted()) return std::nullopt;
    return focusedWindowOf(pid);
}

// Both position and size must read back, or there is no frame.
std::optional<Rect> AccessibilityWindowService::frameOf(WindowRef window) {
    auto position = desktop_.accessibility.readPosition(window);
    if (!position) return std::nullopt;
    auto size = desktop_.accessibility.readSize(window);
    if (!size) return std::nullopt;
    return Rect{position->x, position->y, size->width, size->height};
}

std::optional<Rect> AccessibilityWindowService::focusedWindowFrameAX(std::int32_t pid) {
    if (!isGranted()) return std::nullopt;
    auto window = focusedWindowOf(pid);
    if (!window) return std::nullopt;
    return frameOf(*window);
}

std::optional<FocusedWindowSnapshot>
AccessibilityWindowService::focusedWindowSnapshot(const std::vector<std::string>& excludedBundleIDs) {
    // Rejects non-regular applications, missing or own or excluded ids, frames under 280 by 180,
    // and frames no display contains.
    if (!isGranted()) return std::nullopt;
    auto app = desktop_.workspace.frontmostApplication();
    if (!app || app->activationPolicy != ActivationPolicy::regular) return std::nullopt;
    auto bundleID = nonEmpty(app->applicationId);
    if (!bundleID || isOwnApplicationId(bundleID) || contains(excludedBundleIDs, *bundleID))
        return std::nullopt;
    auto window = focusedWindowOf(app->pid);
    if (!window) return std::nullopt;
    auto frame = frameOf(*window);
    if (!frame || frame->width < kMinSnapshotWidth || frame->height < kMinSnapshotHeight) return std::nullopt;
    auto displays = connectedDisplays();
    auto display = calc::displayContaining(*frame, displays);
    if (!display) return std::nullopt;

    FocusedWindowSnapshot snapshot;
    snapshot.pid = app->pid;
    auto localized = nonEmpty(app->localizedName);
    snapshot.appName = localized.value_or("App");
    snapshot.bundleID = *bundleID;
    auto title = desktop_.accessibility.readTitle(*window);
    snapshot.title = title && !title->empty() ? *title : localized.value_or("Window");
    snapshot.frameAX = *frame;
    if (auto zoom = desktop_.accessibility.readZoomButtonFrame(*window)) {
        auto within = [](double v) { return v >= kMinZoomButtonSide && v <= kMaxZoomButtonSide; };
        if (within(zoom->width) && within(zoom->height)) snapshot.zoomButtonFrameAX = zoom;
    }
    snapshot.display = *display;
    bool fullScreenAttribute = desktop_.accessibility.readFullScreen(*window).value_or(false);
    // Full screen is either the attribute or a frame within 4 of the display's full frame on both
    // axes. A 1440 by 900 window on a 1440 by 900 display counts, while 1440 by 875 does not.
    bool fillsDisplay = std::fabs(frame->width - display->fullFrameAX.width) < kFullScreenTolerance &&
                        std::fabs(frame->height - display->fullFrameAX.height) < kFullScreenTolerance;
    snapshot.isFullScreen = fullScreenAttribute || fillsDisplay;
    return snapshot;
}

// ----- moving a window --------------------------------------------------------------------------

bool AccessibilityWindowService::setFrame(WindowRef window, const Rect& target) {
    auto& ax = desktop_.accessibility;
    // Enhanced UI makes applications animate and second-guess programmatic moves.
    bool restoreEnhancedUI = false;
    // Enhanced UI is switched off only when it reads as on, and it is switched back only if
    // switching it off succeeded.
    if (ax.readEnhancedUserInterface(window.pid).value_or(false))
        restoreEnhancedUI = ax.writeEnhancedUserInterface(window.pid, false);

    bool result = false;
    // A frame that cannot be packed into position and size values is not applied at all.
    if (isFinite(target)) {
        const platform::Point origin = target.origin();
        const platform::Size size = target.size();
        bool positioned = ax.writePosition(window, origin);
        bool sized = ax.writeSize(window, size);
        // The second position write lands the origin after a size change that the application
        // anchored elsewhere.
        ax.writePosition(window, origin);
        // One corrective size-then-position pass runs when the landed frame differs from the
        // target beyond frameCorrectionTolerance. An unreadable landed frame skips it.
        if (auto landed = frameOf(window);
            landed && calc::framesDiffer(*landed, target, frameCorrectionTolerance)) {
            ax.writeSize(window, size);
            ax.writePosition(window, origin);
        }
        // Success depends only on the first two writes, so true means at least one of them
        // succeeded, not that the target was reached.
        result = positioned || sized;
    }

    if (restoreEnhancedUI) ax.writeEnhancedUserInterface(window.pid, true);
    return result;
}

std::optional<WindowSnapPreset>
AccessibilityWindowService::snapWindow(WindowRef window, const Rect& frame, const DisplayGeometry& display,
                                       const std::vector<DisplayGeometry>& displays, WindowSnapPreset preset,
                                       const WindowServiceSettings& settings, bool cycle) {
    // With cycling, the preset is resolved against the current frame, so the returned preset can
    // differ from the requested one.
    WindowSnapPreset effective = preset;
    if (cycle)
        effective = calc::resolvedCyclicPreset(preset, frame, display, settings.outerPadding,
                                               settings.innerGap, cycleMatchTolerance);
    Rect target =
        calc::targetFrame(effective, display, displays, frame, settings.outerPadding, settings.innerGap);
    // Recorded before the move, so that even a failed move can be undone.
    pushUndoBatch({{window.pid, frame}});
    if (!setFrame(window, target)) return std::nullopt;
    return effective;
}

std::optional<WindowSnapPreset>
AccessibilityWindowService::snapFrontmostWindow(WindowSnapPreset preset,
                                                const WindowServiceSettings& settings, bool allowCycling,
                                                std::optional<int> targetDisplayIndex) {
    if (!isGranted()) return std::nullopt;
    auto app = desktop_.workspace.frontmostApplication();
    if (!app) return std::nullopt;
    auto bundleID = nonEmpty(app->applicationId);
    if (!bundleID || contains(settings.excludedBundleIDs, *bundleID)) return std::nullopt;
    auto window = focusedWindowOf(app->pid);
    if (!window) return std::nullopt;
    auto frame = frameOf(*window);
    if (!frame) return std::nullopt;
    auto displays = connectedDisplays();
    std::optional<DisplayGeometry> display;
    // Only an in-range index counts as given. An index of 5 with two displays falls back to the
    // containing display and still allows cycling.
    const bool given = targetDisplayIndex && *targetDisplayIndex >= 0 &&
                       static_cast<std::size_t>(*targetDisplayIndex) < displays.size();
    if (given)
        display = displays[static_cast<std::size_t>(*targetDisplayIndex)];
    else
        display = calc::displayContaining(*frame, displays);
    if (!display) return std::nullopt;
    // A given display asks for that place, not for a size cycle.
    return snapWindow(*window, *frame, *display, displays, preset, settings,
                      !given && allowCycling && settings.enableSnapSizeCycling);
}

std::optional<WindowSnapPreset>
AccessibilityWindowService::snapApplication(std::int32_t pid, WindowSnapPreset preset,
                                            const WindowServiceSettings& settings,
                                            std::optional<int> targetDisplayIndex, bool allowCycling) {
    if (!isGranted()) return std::nullopt;
    auto window = focusedWindowOf(pid);
    if (!window) return std::nullopt;
    auto frame = frameOf(*window);
    if (!frame) return std::nullopt;
    auto displays = connectedDisplays();
    std::optional<DisplayGeometry> display;
    if (targetDisplayIndex && *targetDisplayIndex >= 0 &&
        static_cast<std::size_t>(*targetDisplayIndex) < displays.size())
        display = displays[static_cast<std::size_t>(*targetDisplayIndex)];
    else
        display = calc::displayContaining(*frame, displays);
    if (!display) return std::nullopt;
    // A given index (even one out of range) asks for that place, not for a size cycle.
    bool cycle = !targetDisplayIndex && allowCycling && settings.enableSnapSizeCycling;
    return snapWindow(*window, *frame, *display, displays, preset, settings, cycle);
}

// Same path as snapApplicationWindowResolved, reduced to whether a preset was applied.
bool AccessibilityWindowService::snapApplicationWindow(std::int32_t pid, WindowSnapPreset preset,
                                                       const WindowServiceSettings& settings,
                                                       std::optional<int> targetDisplayIndex,
                                                       bool allowCycling) {
    return snapApplication(pid, preset, settings, targetDisplayIndex, allowCycling).has_value();
}

std::optional<WindowSnapPreset> AccessibilityWindowService::snapApplicationWindowResolved(
    std::int32_t pid, WindowSnapPreset preset, const WindowServiceSettings& settings,
    std::optional<int> targetDisplayIndex, bool allowCycling) {
    return snapApplication(pid, preset, settings, targetDisplayIndex, allowCycling);
}

// The undo record is pushed only when the current frame can be read. No display or size checks
// apply to the custom frame.
bool AccessibilityWindowService::snapApplicationWindow(std::int32_t pid, const Rect& customFrameAX) {
    if (!isGranted()) return false;
    auto window = focusedWindowOf(pid);
    if (!window) return false;
    if (auto frame = frameOf(*window)) pushUndoBatch({{pid, *frame}});
    return setFrame(*window, customFrameAX);
}

// Unlike the snap calls, neither this nor setWindowFrame records an undo batch.
bool AccessibilityWindowService::setApplicationWindowFrame(std::int32_t pid, const Rect& frameAX) {
    if (!isGranted()) return false;
    auto window = focusedWindowOf(pid);
    if (!window) return false;
    return setFrame(*window, frameAX);
}

bool AccessibilityWindowService::setWindowFrame(WindowRef window, const Rect& frameAX) {
    if (!isGranted()) return false;
    return setFrame(window, frameAX);
}

// ----- several windows --------------------------------------------------------------------------

int AccessibilityWindowService::smartTileVisibleWindows(SmartTileLayout layout,
                                                        const WindowServiceSettings& settings,
                                                        int maxWindows) {
    if (!isGranted()) return 0;
    auto displays = connectedDisplays();
    if (displays.empty()) return 0;

    std::vector<ManagedWindowInfo> candidates;
    std::set<std::int32_t> pids;
    for (auto& w : listVisibleWindows()) {
        // The cap is checked before filtering, so at most maxWindows windows are accepted.
        if (static_cast<int>(candidates.size()) >= maxWindows) break;
        if (contains(settings.excludedBundleIDs, w.bundleID)) continue;
        // Only the first listed window of each pid takes part, since the moves act on each pid's
        // focused window.
        if (!pids.insert(w.pid).second) continue;
        candidates.push_back(std::move(w));
    }
    if (candidates.empty()) return 0;

    // Windows on other displays are pulled over to the frontmost window's display.
    const DisplayGeometry* target = &displays.front();
    for (const auto& d : displays)
        if (d.id == candidates.front().displayID) {
            target = &d;
            break;
        }
    auto frames = calc::smartTileFrames(static_cast<int>(candidates.size()), layout, *target,
                                        settings.outerPadding, settings.innerGap);

    UndoBatch batch;
    int moved = 0;
    // Candidates beyond the number of frames returned are left where they are.
    for (std::size_t k = 0; k < candidates.size() && k < frames.size(); ++k) {
        auto window = focusedWindowOf(candidates[k].pid);
        if (!window) continue;
        if (auto frame = frameOf(*window)) batch.push_back({candidates[k].pid, *frame});
        if (setFrame(*window, frames[k])) ++moved;
    }
    // One batch covers the whole tile, so a single undo restores every window whose frame was
    // read. The count returned is the number actually moved; three candidates with one unreadable
    // window give 2.
    if (!batch.empty()) pushUndoBatch(std::move(batch));
    return moved;
}

bool AccessibilityWindowService::swapUnchecked(std::int32_t pidA, std::int32_t pidB) {
    if (pidA == pidB) return false;
    auto windowA = focusedWindowOf(pidA);
    auto windowB = focusedWindowOf(pidB);
    if (!windowA || !windowB) return false;
    auto frameA = frameOf(*windowA);
    auto frameB = frameOf(*windowB);
    if (!frameA || !frameB) return false;
    // Both frames are read before either move, so each window receives the other's original frame.
    pushUndoBatch({{pidA, *frameA}, {pidB, *frameB}});
    bool movedA = setFrame(*windowA, *frameB);
    bool movedB = setFrame(*windowB, *frameA);
    return movedA || movedB;
}

bool AccessibilityWindowService::swapWindows(std::int32_t pidA, std::int32_t pidB) {
    if (pidA == pidB) return false;
    if (!isGranted()) return false;
    return swapUnchecked(pidA, pidB);
}

std::optional<std::pair<std::string, std::string>>
AccessibilityWindowService::swapTopTwoWindows(const std::vector<std::string>& excludedBundleIDs) {
    if (!isGranted()) return std::nullopt;
    std::vector<ManagedWindowInfo> picked;
    for (auto& w : listVisibleWindows()) {
        if (contains(excludedBundleIDs, w.bundleID)) continue;
        // Comparing with the first pick is enough, because at most one window has been picked at
        // that point.
        if (!picked.empty() && picked.front().pid == w.pid) continue;
        picked.push_back(std::move(w));
        if (picked.size() == 2) break;
    }
    if (picked.size() < 2) return std::nullopt;
    if (!swapUnchecked(picked[0].pid, picked[1].pid)) return std::nullopt;
    return std::pair{picked[0].appName, picked[1].appName};
}

// ----- undo -------------------------------------------------------------------------------------

void AccessibilityWindowService::pushUndoBatch(UndoBatch batch) {
    // Keeps only the newest maxUndoBatches batches. With a cap of 20, the 21st push erases the
    // oldest.
    undoBatches_.push_back(std::move(batch));
    if (undoBatches_.size() > maxUndoBatches)
        undoBatches_.erase(undoBatches_.begin(),
                           undoBatches_.end() - static_cast<std::ptrdiff_t>(maxUndoBatches));
}

int AccessibilityWindowService::undoLastSnap() {
    if (undoBatches_.empty()) return 0;
    // Consumed even when nothing can be restored.
    UndoBatch batch = std::move(undoBatches_.back());
    undoBatches_.pop_back();
    // An empty batch or lost permission returns 0, and the batch is still gone. Otherwise the
    // count is the number of windows actually put back.
    if (batch.empty() || !isGranted()) return 0;
    int restored = 0;
    for (const auto& entry : batch) {
        auto window = focusedWindowOf(entry.pid);
        if (window && setFrame(*window, entry.previousFrameAX)) ++restored;
    }
    return restored;
}

// ----- single-window actions --------------------------------------------------------------------

bool AccessibilityWindowService::closeFocusedWindow(std::int32_t pid) {
    if (!isGranted()) return false;
    auto window = focusedWindowOf(pid);
    return window && desktop_.accessibility.pressCloseButton(*window);
}

// Unhide and activate run without a permission check; the minimised check needs permission. The
// result is true only when something was unhidden or un-minimised, which the view model uses to
// delay its snap.
bool AccessibilityWindowService::focusApplication(std::int32_t pid) {
    bool wasHidden = false;
    if (auto app = desktop_.workspace.runningApplication(pid)) {
        wasHidden = app->isHidden;
        if (wasHidden) desktop_.workspace.unhideApplication(pid);
        desktop_.workspace.activateApplication(pid);
    }
    bool wasMinimized = false;
    if (isGranted()) {
        if (auto window = focusedWindowOf(pid);
            window && desktop_.accessibility.readMinimized(*window).value_or(false)) {
            wasMinimized = true;
            desktop_.accessibility.writeMinimized(*window, false);
        }
    }
    return wasHidden || wasMinimized;
}

// Maps the display containing the focused window back to its position in connectedDisplays by
// matching ids.
std::optional<int> AccessibilityWindowService::currentDisplayIndex(std::int32_t pid) {
    auto frame = focusedWindowFrameAX(pid);
    if (!frame) return std::nullopt;
    auto displays = connectedDisplays();
    auto display = calc::displayContaining(*frame, displays);
    if (!display) return std::nullopt;
    for (std::size_t i = 0; i < displays.size(); ++i)
        if (displays[i].id == display->id) return static_cast<int>(i);
    return std::nullopt;
}

} // namespace tilary
