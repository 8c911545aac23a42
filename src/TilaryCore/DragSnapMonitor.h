#pragma once
// Recognizes a title-bar drag of another application's window from the left button alone and
// maps the pointer to a snap preset by the edge and corner bands of the display under it. It
// reports a preview while the drag goes on and the preset to commit on release; in the strip at
// the top centre of a display it hands the drag to the zones dock through two hooks.
//
// A press sequence counts as a window drag once the frontmost application's focused window has
// moved 3 points without changing size. Before that the window frame is read at most every
// 35 ms; afterwards a drag event costs no accessibility call at all. Main loop only.

#include "Platform/Desktop.h"
#include "Platform/Lifetime.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/TilaSettings.h"
#include "TilaryCore/WindowDragSessionState.h"
#include "TilaryCore/WindowSnapPreset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tilary {

class DragSnapMonitor {
public:
    // Read afresh on every event.
    using SettingsProvider = std::function<TilaSettings()>;

    static constexpr double frameCheckInterval = 0.035;
    static constexpr double moveThreshold = 3;
    static constexpr double sizeTolerance = 1.5;
    static constexpr double edgeThreshold = 18;
    static constexpr double cornerSize = 84;

    // Both must outlive the monitor.
    DragSnapMonitor(const platform::Desktop& desktop, AccessibilityWindowService& windowService,
                    SettingsProvider settingsProvider);
    // Removes the monitors and reports nothing.
    ~DragSnapMonitor();
    DragSnapMonitor(const DragSnapMonitor&) = delete;
    DragSnapMonitor& operator=(const DragSnapMonitor&) = delete;

    // Safe to repeat: stops first.
    void start();
    // Removes the monitors, forgets the drag and always reports a withdrawn preview.
    void stop();
    bool isRunning() const { return isRunning_; }

    // A preset and its target frame in AppKit space; both absent to withdraw the preview.
    std::function<void(std::optional<WindowSnapPreset>, std::optional<Rect> frameAppKit)> onPreviewChanged;
    // The preset under the pointer when a window drag ends, and the display it was previewed on
    // (the one under the pointer, which need not hold the window's centre).
    std::function<void(WindowSnapPreset, const DisplayGeometry& display)> onCommitSnap;
    // The pointer in AppKit space, its display and whether it lies in the trigger strip; returns
    // whether the zones dock is open. Unset: the dock stays closed.
    std::function<bool(Point cursorAppKit, const DisplayGeometry& display, bool inTriggerStrip)>
        onTopDockDragUpdate;
    // At release while the dock is open; true when the dock committed a zone itself.
    std::function<bool()> onTopDockCommitIfHovered;

    // --- state, for tests ---
    const WindowDragSessionState& dragSession() const { return dragSession_; }
    std::optional<WindowSnapPreset> activePreset() const { return activePreset_; }
    const std::optional<DisplayGeometry>& activeDisplay() const { return activeDisplay_; }
    bool isTopDockOpen() const { return isTopDockOpen_; }

private:
    struct EligibleWindow {
        std::int32_t pid = 0;
        Rect frameAX;
    };

    void handleMouseDown(Point cursorAX);
    void handleDrag(Point cursorAX);
    void handleMouseUp();
    std::optional<EligibleWindow>
    currentEligibleFrontmostWindow(const std::vector<std::string>& excludedBundleIDs);
    void reportPreview(std::optional<WindowSnapPreset> preset, std::optional<Rect> frameAppKit);
    TilaSettings settings() const;

    platform::Desktop desktop_;
    AccessibilityWindowService& windowService_;
    SettingsProvider settingsProvider_;

    bool isRunning_ = false;
    std::vector<platform::MouseMonitorId> monitors_;
    WindowDragSessionState dragSession_;
    double lastFrameCheckTimestamp_ = 0;
    std::optional<WindowSnapPreset> activePreset_;
    std::optional<DisplayGeometry> activeDisplay_;
    bool isTopDockOpen_ = false;
    platform::Lifetime lifetime_; // last, and ended first in the destructor
};

} // namespace tilary
