/*
 * Builds a parked-window record, forming its id from the pid and edge parameters and moving the
 * three strings in; pid 77 on the left edge gives "77-left".
 */
#include "TilaryCore/StashedWindowRecord.h"

#include <utility>

namespace tilary {

StashedWindowRecord::StashedWindowRecord(std::int32_t pid, std::string bundleID, std::string appName,
                                         std::string title, StashedWindowEdge edge, Rect originalFrameAX,
                                         Rect stashedFrameAX, std::uint32_t displayID, bool isPeeking)
    : id_(std::to_string(pid) + "-" + std::string(edge.rawValue())), pid_(pid),
      bundleID_(std::move(bundleID)), appName_(std::move(appName)), title_(std::move(title)), edge_(edge),
      originalFrameAX_(originalFrameAX), stashedFrameAX_(stashedFrameAX), displayID_(displayID),
      isPeeking_(isPeeking) {}

} // namespace tilary
