/*
 * Builds a window's listing id; for example, pid 412 and window 7 give "412-7".
 */
#include "TilaryCore/ManagedWindowInfo.h"

namespace tilary {

std::string ManagedWindowInfo::makeId(std::int32_t pid, std::uint32_t windowNumber) {
    return std::to_string(pid) + "-" + std::to_string(windowNumber);
}

} // namespace tilary
