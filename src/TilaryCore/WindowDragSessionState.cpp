/*
 * Tracks one press sequence through two calls. beginMouseDown clears the state and records a
 * candidate window and its frame. Each updateDrag then compares the frontmost window with that
 * baseline until the drag is confirmed or the sequence is ignored. Both outcomes hold until the
 * next beginMouseDown or reset.
 */
#include "TilaryCore/WindowDragSessionState.h"

#include <cmath>

namespace tilary {

void WindowDragSessionState::beginMouseDown(Point cursorAX, const DisplayGeometry* display,
                                            std::optional<std::int32_t> frontmostPID,
                                            std::optional<Rect> frontmostWindowFrameAX) {
    // Every press starts from a cleared state, dropping any confirmation or ignore left from the
    // previous sequence.
    reset();
    if (display && !display->visibleFrameAX.contains(cursorAX)) {
        isIgnoredSequence = true;
        return;
    }
    // A baseline is recorded only when both the process and its frame are known; otherwise the
    // first updateDrag records it.
    if (frontmostPID && frontmostWindowFrameAX) {
        candidatePID = frontmostPID;
        candidateInitialFrameAX = frontmostWindowFrameAX;
    }
}

bool WindowDragSessionState::updateDrag(std::optional<std::int32_t> frontmostPID,
                                        std::optional<Rect> frontmostWindowFrameAX, double moveThreshold,
                                        double sizeTolerance) {
    if (isConfirmedWindowDrag) return true;
    if (isIgnoredSequence || !frontmostPID || !frontmostWindowFrameAX) return false;
    const Rect& now = *frontmostWindowFrameAX;
    // A change of frontmost process, or no baseline yet, restarts the baseline on the current
    // frame without confirming.
    if (!candidatePID || *candidatePID != *frontmostPID || !candidateInitialFrameAX) {
        candidatePID = frontmostPID;
        candidateInitialFrameAX = now;
        return false;
    }
    const Rect& base = *candidateInitialFrameAX;
    // Either dimension changing by more than sizeTolerance marks a resize, and the rest of the
    // press is ignored.
    if (std::abs(now.width - base.width) > sizeTolerance ||
        std::abs(now.height - base.height) > sizeTolerance) {
        isIgnoredSequence = true;
        return false;
    }
    // Straight-line distance from the baseline: with a threshold of 8, a move of 6 by 6 is 8.49
    // and confirms.
    if (std::hypot(now.x - base.x, now.y - base.y) >= moveThreshold) isConfirmedWindowDrag = true;
    return isConfirmedWindowDrag;
}

} // namespace tilary
