#pragma once
// A window parked at a screen edge. The id is derived from the process and the edge, so one
// application holds at most one record per edge; the fields that form it cannot change.

#include "Platform/Geometry.h"
#include "TilaryCore/StashedWindowEdge.h"

#include <cstdint>
#include <string>

namespace tilary {

using platform::Rect;

class StashedWindowRecord {
public:
    StashedWindowRecord(std::int32_t pid, std::string bundleID, std::string appName, std::string title,
                        StashedWindowEdge edge, Rect originalFrameAX, Rect stashedFrameAX,
                        std::uint32_t displayID, bool isPeeking);

    // "412-right": the process id, a hyphen and the edge's raw value.
    const std::string& id() const { return id_; }
    std::int32_t pid() const { return pid_; }
    const std::string& bundleID() const { return bundleID_; }
    const std::string& appName() const { return appName_; }
    const std::string& title() const { return title_; }
    StashedWindowEdge edge() const { return edge_; }
    // Where the window was before parking; restored when it comes back.
    const Rect& originalFrameAX() const { return originalFrameAX_; }
    const Rect& stashedFrameAX() const { return stashedFrameAX_; }
    std::uint32_t displayID() const { return displayID_; }

    // True while the window is temporarily shown.
    bool isPeeking() const { return isPeeking_; }
    void setPeeking(bool peeking) { isPeeking_ = peeking; }

    friend bool operator==(const StashedWindowRecord&, const StashedWindowRecord&) = default;

private:
    std::string id_;
    std::int32_t pid_;
    std::string bundleID_;
    std::string appName_;
    std::string title_;
    StashedWindowEdge edge_;
    Rect originalFrameAX_;
    Rect stashedFrameAX_;
    std::uint32_t displayID_;
    bool isPeeking_;
};

} // namespace tilary
