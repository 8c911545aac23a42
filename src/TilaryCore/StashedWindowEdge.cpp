/*
 * Maps the two stash edges to raw values and bilingual titles, and parses raw values back by
 * scanning both cases.
 */
#include "TilaryCore/StashedWindowEdge.h"

#include <array>

namespace tilary {
namespace {

constexpr std::array<StashedWindowEdge, StashedWindowEdge::caseCount> kAllCases{StashedWindowEdge::left,
                                                                                StashedWindowEdge::right};

} // namespace

std::string_view StashedWindowEdge::rawValue() const {
    // Anything other than left reads as "right", so these two raw values are the only outputs.
    return value_ == left ? "left" : "right";
}

std::string StashedWindowEdge::title(kel::KelLanguage language) const {
    return value_ == left ? kel::kelText("Left Edge", "Sol Kenar", language)
                          : kel::kelText("Right Edge", "Sağ Kenar", language);
}

std::span<const StashedWindowEdge> StashedWindowEdge::allCases() {
    return kAllCases;
}

// Exact match only; other text gives nullopt.
std::optional<StashedWindowEdge> StashedWindowEdge::fromRaw(std::string_view raw) {
    for (StashedWindowEdge e : kAllCases)
        if (e.rawValue() == raw) return e;
    return std::nullopt;
}

} // namespace tilary
