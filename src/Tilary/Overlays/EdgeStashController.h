#pragma once
// Parking: an application's focused window is pushed almost entirely off the left or right edge of
// its display, so that a 6-point sliver stays visible, and a small handle appears at that edge.
// Hovering the handle brings the window 42 points into view ("peek") until the pointer has left
// both the handle and the window (checked every 0.35 s); clicking the handle puts the window back
// where it was. Main loop only.
//
// The controller remembers the very window it moved (not whatever the application focuses later),
// and keeps its parked list in a small file, rewritten atomically on every change: a crash, a kill
// or a lost display connection never strands a window off-screen, because the next start brings
// back every window still sitting where it was parked (recoverFromStateFile()).
//
// Handle frames and the UI state are in root (AX) coordinates; the calculator's slot rule works in
// AppKit space and is converted back with the primary height.

#include "KelKit/KelLanguage.h"
#include "Platform/CallbackList.h"
#include "Platform/Desktop.h"
#include "Platform/Geometry.h"
#include "Platform/Lifetime.h"
#include "Platform/Subscription.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/ParkedWindowsFile.h"
#include "TilaryCore/StashedWindowEdge.h"
#include "TilaryCore/StashedWindowRecord.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tilary {

// One handle at a screen edge.
struct StashHandleUIState {
    std::string recordID;
    StashedWindowEdge edge = StashedWindowEdge::left;
    // Root (AX) coordinates, handleSize.
    platform::Rect frameRoot;
    std::string appName;
    // A theme icon name or an icon file; empty when unknown (the view draws a window symbol).
    std::string iconName;
    std::string toolTip;
    bool isHovered = false;
    bool isPeeking = false;

    friend bool operator==(const StashHandleUIState&, const StashHandleUIState&) = default;
};

struct EdgeStashUIState {
    // In parking order.
    std::vector<StashHandleUIState> handles;

    friend bool operator==(const EdgeStashUIState&, const EdgeStashUIState&) = default;
};

class EdgeStashController {
public:
    using ProcessId = platform::ProcessId;
    using LanguageProvider = std::function<kel::KelLanguage()>;
    using ChangeHandler = std::function<void(const EdgeStashUIState&)>;

    static constexpr platform::Size handleSize{34, 74};
    static constexpr double slotGap = 10;
    static constexpr double visibleSliver = 6;
    static constexpr double peekInset = 42;
    static constexpr double tuckBackInterval = 0.35;
    // How far around the handle and the peeking window the pointer may stray.
    static constexpr double handleHoverMargin = 14;
    static constexpr double windowHoverMargin = 16;
    // A frame read back within this distance of the requested one counts as landed.
    static constexpr double landingTolerance = 2;

    struct ToggleOutcome {
        std::string action; // "stashed" or "unstashed"
        std::string appName;
        friend bool operator==(const ToggleOutcome&, const ToggleOutcome&) = default;
    };

    // What the start-up recovery did.
    struct Recovery {
        int restored = 0;
        int dropped = 0;
        // Why the file could not be used (it was set aside), empty when it could.
        std::string problem;
    };

    // `stateFile` empty: nothing is remembered across runs. The service and the desktop's ports
    // must outlive the controller.
    EdgeStashController(AccessibilityWindowService& windowService, const platform::Desktop& desktop,
                        LanguageProvider languageProvider,
                        std::optional<std::filesystem::path> stateFile = {});
    ~EdgeStashController();
    EdgeStashController(const EdgeStashController&) = delete;
    EdgeStashController& operator=(const EdgeStashController&) = delete;

    // Unparks the application's record when it has one ("unstashed"), else parks its focused
    // window ("stashed"); nothing when parking failed. No edge: the nearer one.
    std::optional<ToggleOutcome> toggleStash(ProcessId pid, std::optional<StashedWindowEdge> edge);
    // Parks the application's focused window (bringing back its earlier record first); nothing
    // without permission, window, display or when the window cannot be moved at all.
    std::optional<StashedWindowRecord> stashWindow(ProcessId pid, std::optional<StashedWindowEdge> edge);
    // Unknown ids are ignored.
    void unstash(const std::string& recordID);
    void peek(const std::string& recordID);
    // Every parked window back to its original frame, without focusing any.
    void restoreAllStashedWindows();
    // The periodic check: drops records of applications or windows that are gone, and tucks a
    // peeking window back once the pointer is neither on its handle nor on the window.
    void tuckBackPass();

    // --- from the handle views ---
    // Entering also peeks.
    void setHandleHovered(const std::string& recordID, bool hovered);
    void handleClicked(const std::string& recordID) { unstash(recordID); }
    // Re-reads the language for the handles' tooltips.
    void refreshTexts() { rebuildHandles(); }

    // At start-up, before anything is parked: every window of the file that is still alive and
    // still parked (see stillParked) goes back to its original frame; the others are dropped. A damaged file
    // is renamed aside (".damaged") and reported in the result.
    Recovery recoverFromStateFile();

    const std::vector<StashedWindowRecord>& records() const { return records_; }
    const EdgeStashUIState& state() const { return state_; }
    bool isMonitorRunning() const { return monitor_.isActive(); }
    // Told after every real change of the state.
    platform::Subscription onChange(ChangeHandler handler) { return changed_.add(std::move(handler)); }

    // The whole list after every parking, unstash, restore-all and removal of dead records.
    std::function<void(const std::vector<StashedWindowRecord>&)> onRecordsChanged;
    // Log-worthy events (a window manager that clamps parked frames, a file that cannot be written).
    std::function<void(const std::string&)> onNotice;

private:
    struct Parked {
        StashedWindowRecord record;
        platform::WindowRef window;
        std::string iconName;
        bool hovered = false;
    };

    Parked* find(const std::string& recordID);
    std::optional<DisplayGeometry> displayFor(std::uint32_t displayID,
                                              const std::vector<DisplayGeometry>& displays) const;
    bool isGone(const Parked& parked);
    void unstashIndex(std::size_t index);
    void syncRecords();
    void recordsChanged();
    void rebuildHandles();
    void publish(EdgeStashUIState next);
    void startMonitorIfNeeded();
    void stopMonitorIfIdle();
    // Writes the parked list, with `pending` (a window about to move) at the end.
    void persist(std::optional<ParkedWindowEntry> pending = std::nullopt);
    // Whether a window found at start-up at `frame` is still where it was parked: at the frame, or
    // the same size and height and more than half beyond the record's edge.
    bool stillParked(const Rect& frame, const StashedWindowRecord& record,
                     const std::vector<DisplayGeometry>& displays) const;
    void notice(const std::string& text);

    AccessibilityWindowService& windowService_;
    platform::Desktop desktop_;
    LanguageProvider languageProvider_;
    std::optional<std::filesystem::path> stateFile_;
    std::vector<Parked> parked_;
    // Mirrors parked_ for onRecordsChanged and records().
    std::vector<StashedWindowRecord> records_;
    // Windows whose way back failed (a dead display connection at quit): kept in the file so
    // that the next start tries again.
    std::vector<ParkedWindowEntry> unrestored_;
    EdgeStashUIState state_;
    platform::CallbackList<const EdgeStashUIState&> changed_;
    platform::LoopHandle monitor_;
    std::optional<platform::WorkspaceObserverId> terminateObserver_;
    bool clampReported_ = false;
    bool writeFailureReported_ = false;
    platform::Lifetime lifetime_; // last: dies first
};

} // namespace tilary
