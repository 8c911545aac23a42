#pragma once
// The one service that reads and moves other applications' windows: it lists displays and
// windows, snapshots the frontmost window, applies presets, tiles, custom frames and swaps,
// closes and focuses windows, and keeps the undo history of its moves. Every operation acts on
// the application's focused window resolved afresh, never on a remembered one, and reads
// displays and frames from the desktop on every call. Main thread only.

#include "KelKit/KelPermissionCenter.h"
#include "Platform/Desktop.h"
#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/FocusedWindowSnapshot.h"
#include "TilaryCore/ManagedWindowInfo.h"
#include "TilaryCore/SmartTileLayout.h"
#include "TilaryCore/UndoWindowGeometry.h"
#include "TilaryCore/WindowSnapPreset.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tilary {

// The settings the service reads.
struct WindowServiceSettings {
    double outerPadding = 8;
    double innerGap = 8;
    bool enableSnapSizeCycling = true;
    std::vector<std::string> excludedBundleIDs;
};

class AccessibilityWindowService {
public:
    static constexpr std::size_t maxUndoBatches = 25;
    // Tolerance within which a window counts as already sitting at a member of a size cycle.
    static constexpr double cycleMatchTolerance = 14;
    // A frame read back further than this from the target gets one more size and position write.
    static constexpr double frameCorrectionTolerance = 4;

    explicit AccessibilityWindowService(const platform::Desktop& desktop);

    // --- no permission needed ---
    // Screens in system order; index 0 is the primary display.
    std::vector<DisplayGeometry> connectedDisplays() const;
    // Height of the first screen's frame; 900 without screens.
    double primaryScreenHeight() const;
    // Normal windows (at least 180 x 120) of regular applications other than this one, front to back.
    std::vector<ManagedWindowInfo> listVisibleWindows() const;

    // --- gated by the accessibility permission (empty results without it) ---
    // The frontmost application's focused window; nothing for applications without an id, this
    // application, excluded ones, windows under 280 x 180, or when there is no display.
    std::optional<FocusedWindowSnapshot>
    focusedWindowSnapshot(const std::vector<std::string>& excludedBundleIDs);
    // The process's focused window, else its first window.
    std::optional<platform::WindowRef> focusedWindowElement(std::int32_t pid);
    std::optional<Rect> focusedWindowFrameAX(std::int32_t pid);
    // Position and size of a window; nothing unless both read. Not gated: callers hold a window
    // they got through a gated operation.
    std::optional<Rect> frameOf(platform::WindowRef window);

    // The preset actually applied (size cycling may change it); nothing on failure. On the given
    // display index when it is in range (no cycling then), else on the display of the window's centre.
    std::optional<WindowSnapPreset> snapFrontmostWindow(WindowSnapPreset preset,
                                                        const WindowServiceSettings& settings,
                                                        bool allowCycling = true,
                                                        std::optional<int> targetDisplayIndex = std::nullopt);
    // On the given display index when it is in range (no cycling then), else on the window's display.
    bool snapApplicationWindow(std::int32_t pid, WindowSnapPreset preset,
                               const WindowServiceSettings& settings,
                               std::optional<int> targetDisplayIndex = std::nullopt,
                               bool allowCycling = true);
    std::optional<WindowSnapPreset> snapApplicationWindowResolved(
        std::int32_t pid, WindowSnapPreset preset, const WindowServiceSettings& settings,
        std::optional<int> targetDisplayIndex = std::nullopt, bool allowCycling = true);
    // Moves to the frame as given (no padding, not made integral), with an undo entry.
    bool snapApplicationWindow(std::int32_t pid, const Rect& customFrameAX);
    // The same without an undo entry.
    bool setApplicationWindowFrame(std::int32_t pid, const Rect& frameAX);
    // One given window (not the application's focused one) to the frame, without an undo entry.
    bool setWindowFrame(platform::WindowRef window, const Rect& frameAX);

    // Number of windows moved.
    int smartTileVisibleWindows(SmartTileLayout layout, const WindowServiceSettings& settings,
                                int maxWindows);
    // Exchanges the frames of two applications' focused windows; true when either move succeeded.
    bool swapWindows(std::int32_t pidA, std::int32_t pidB);
    // The application names of the two front windows of distinct applications, once swapped.
    std::optional<std::pair<std::string, std::string>>
    swapTopTwoWindows(const std::vector<std::string>& excludedBundleIDs);

    // Appends a batch; beyond 25 batches the oldest is dropped.
    void pushUndoBatch(UndoBatch batch);
    // Consumes the newest batch and returns how many windows went back; 0 when there is none.
    int undoLastSnap();
    const std::vector<UndoBatch>& undoBatches() const { return undoBatches_; }

    // Presses the focused window's close button.
    bool closeFocusedWindow(std::int32_t pid);
    // Unhides and activates the application (no permission needed), then de-minimizes its focused
    // window. True when something was hidden or minimized.
    bool focusApplication(std::int32_t pid);
    // Display index of the process's focused window.
    std::optional<int> currentDisplayIndex(std::int32_t pid);

private:
    bool isGranted() const;
    std::optional<platform::WindowRef> focusedWindowOf(std::int32_t pid);
    // Enhanced UI off, position, size, position, read back, one correction, enhanced UI restored.
    bool setFrame(platform::WindowRef window, const Rect& target);
    std::optional<WindowSnapPreset> snapApplication(std::int32_t pid, WindowSnapPreset preset,
                                                    const WindowServiceSettings& settings,
                                                    std::optional<int> targetDisplayIndex, bool allowCycling);
    // The resolve-cycle-target-push-move tail shared by the snap operations.
    std::optional<WindowSnapPreset> snapWindow(platform::WindowRef window, const Rect& frame,
                                               const DisplayGeometry& display,
                                               const std::vector<DisplayGeometry>& displays,
                                               WindowSnapPreset preset, const WindowServiceSettings& settings,
                                               bool cycle);
    bool swapUnchecked(std::int32_t pidA, std::int32_t pidB);
    bool isOwnApplicationId(const std::optional<std::string>& applicationId) const;

    platform::Desktop desktop_;
    kel::KelPermissionCenter permissions_;
    std::vector<UndoBatch> undoBatches_;
};

} // namespace tilary
