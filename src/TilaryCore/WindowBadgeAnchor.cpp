/*
 * Gives each anchor its persisted raw string and its English and Turkish titles, read from kInfo
 * by the anchor's case value. It turns a raw string back into an anchor by searching every case in
 * order.
 */
#include "TilaryCore/WindowBadgeAnchor.h"

#include <array>

namespace tilary {
namespace {

struct AnchorInfo {
    std::string_view raw;
    std::string_view en;
    std::string_view tr;
};

constexpr std::array<AnchorInfo, WindowBadgeAnchor::caseCount> kInfo{{
    {"topLeftAfterTrafficLights", "Titlebar Left (Next to Green Button)", "Başlık Sol (Yeşil Butonun Yanı)"},
    {"topCenter", "Titlebar Center", "Başlık Orta"},
    {"topRight", "Titlebar Right", "Başlık Sağ"},
}};

constexpr std::array<WindowBadgeAnchor, WindowBadgeAnchor::caseCount> kAllCases{
    WindowBadgeAnchor::topLeftAfterTrafficLights, WindowBadgeAnchor::topCenter, WindowBadgeAnchor::topRight};

// Indexing by the numeric case value requires kInfo's rows to be in the same order as the Case
// enumerators.
const AnchorInfo& info(WindowBadgeAnchor a) {
    return kInfo[static_cast<std::size_t>(WindowBadgeAnchor::Case(a))];
}

} // namespace

std::string_view WindowBadgeAnchor::rawValue() const {
    return info(*this).raw;
}
// Both titles go to kel::kelText together with the language.
std::string WindowBadgeAnchor::title(kel::KelLanguage language) const {
    return kel::kelText(info(*this).en, info(*this).tr, language);
}

std::span<const WindowBadgeAnchor> WindowBadgeAnchor::allCases() {
    return kAllCases;
}

// The comparison is exact and case-sensitive; a string matching no case gives nothing.
std::optional<WindowBadgeAnchor> WindowBadgeAnchor::fromRaw(std::string_view raw) {
    for (WindowBadgeAnchor a : kAllCases)
        if (a.rawValue() == raw) return a;
    return std::nullopt;
}

} // namespace tilary
