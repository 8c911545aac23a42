#pragma once
// What one left-button press sequence has shown so far: whether it is a drag of the frontmost
// application's focused window. A drag is confirmed once that window has moved far enough from
// where it was first seen while keeping its size; a change of size means a resize, and the rest of
// the sequence is ignored.

#include "Platform/Geometry.h"
#include "TilaryCore/DisplayGeometry.h"

#include <cstdint>
#include <optional>

namespace tilary {

struct WindowDragSessionState {
    // Nothing more happens until the button is released.
    bool isIgnoredSequence = false;
    std::optional<std::int32_t> candidatePID;
    // Where the candidate window was first seen, AX space.
    std::optional<Rect> candidateInitialFrameAX;
    bool isConfirmedWindowDrag = false;

    void reset() { *this = {}; }

    // Starts a sequence. A press outside the visible frame of its display (a top bar, a dock) is
    // ignored; without a display the press counts. The window may be absent.
    void beginMouseDown(Point cursorAX, const DisplayGeometry* display,
                        std::optional<std::int32_t> frontmostPID, std::optional<Rect> frontmostWindowFrameAX);

    // One look at the frontmost window during the press. True when the drag is, or has just become,
    // confirmed. The baseline stays put while the process stays the same, so slow drags add up.
    bool updateDrag(std::optional<std::int32_t> frontmostPID, std::optional<Rect> frontmostWindowFrameAX,
                    double moveThreshold, double sizeTolerance);

    friend bool operator==(const WindowDragSessionState&, const WindowDragSessionState&) = default;
};

} // namespace tilary
