/*
 * Each preset's persisted name, titles, icon symbol and shortcut text come from one row of kInfo,
 * found by the preset's numeric case value. Because the lookup is purely positional, the row order
 * must match the enum's declaration order. allCases and fromRaw both walk a compile-time array
 * holding one preset per case value, so lists and parsing follow that same order.
 */
#include "TilaryCore/WindowSnapPreset.h"

#include <array>
#include <utility>

namespace tilary {
namespace {

// One preset's strings. Each is a view of a string literal, so the rows stay valid for the whole
// program. en and tr are the two title texts that kelText chooses between.
struct PresetInfo {
    std::string_view raw;
    std::string_view en;
    std::string_view tr;
    std::string_view symbol;
    std::string_view badge;
};

// Row i belongs to case value i. Reordering rows would give presets each other's names and raw
// values, and stored raw values would then parse to the wrong preset.
constexpr std::array<PresetInfo, WindowSnapPreset::caseCount> kInfo{{
    {"leftHalf", "Left Half", "Sol Yarım", "rectangle.lefthalf.filled", "⌃⌥←"},
    {"rightHalf", "Right Half", "Sağ Yarım", "rectangle.righthalf.filled", "⌃⌥→"},
    {"topHalf", "Top Half", "Üst Yarım", "rectangle.tophalf.filled", "⌃⌥↑"},
    {"bottomHalf", "Bottom Half", "Alt Yarım", "rectangle.bottomhalf.filled", "⌃⌥↓"},
    {"leftThird", "Left Third", "Sol 1/3", "rectangle.leadingthird.inset.filled", "⌃⌥D"},
    {"centerThird", "Center Third", "Orta 1/3", "rectangle.center.inset.filled", "⌃⌥F"},
    {"rightThird", "Right Third", "Sağ 1/3", "rectangle.trailingthird.inset.filled", "⌃⌥G"},
    {"leftTwoThirds", "Left 2/3", "Sol 2/3", "sidebar.left", "⌃⌥E"},
    {"rightTwoThirds", "Right 2/3", "Sağ 2/3", "sidebar.right", "⌃⌥T"},
    {"topLeftQuarter", "Top Left", "Sol Üst", "square.grid.2x2.fill", "⌃⌥U"},
    {"topRightQuarter", "Top Right", "Sağ Üst", "square.grid.2x2.fill", "⌃⌥I"},
    {"bottomLeftQuarter", "Bottom Left", "Sol Alt", "square.grid.2x2.fill", "⌃⌥J"},
    {"bottomRightQuarter", "Bottom Right", "Sağ Alt", "square.grid.2x2.fill", "⌃⌥K"},
    {"centerLarge", "Center Focus", "Merkez Odak", "macwindow", "⌃⌥C"},
    {"almostMaximize", "Almost Maximize", "Neredeyse Tam", "rectangle.inset.filled", "⌃⌥A"},
    {"maximize", "Maximize", "Tam Sığdır", "arrow.up.left.and.arrow.down.right", "⌃⌥↩"},
    {"nextDisplay", "Next Display", "Sonraki Monitör", "display.2", "⌃⌥N"},
    {"previousDisplay", "Previous Display", "Önceki Monitör", "display", "⌃⌥P"},
}};

// Expands the index pack 0..N-1 into one preset per case value, so kAllCases holds every case in
// declaration order with no hand-written list to keep in step.
template <std::size_t... I>
constexpr std::array<WindowSnapPreset, sizeof...(I)> makeAllCases(std::index_sequence<I...>) {
    return {WindowSnapPreset(static_cast<WindowSnapPreset::Case>(I))...};
}

constexpr auto kAllCases = makeAllCases(std::make_index_sequence<WindowSnapPreset::caseCount>{});

// No bounds check: the preset's case value must be below caseCount.
const PresetInfo& info(WindowSnapPreset p) {
    return kInfo[static_cast<std::size_t>(WindowSnapPreset::Case(p))];
}

} // namespace

std::string_view WindowSnapPreset::rawValue() const {
    return info(*this).raw;
}
std::string WindowSnapPreset::title(kel::KelLanguage language) const {
    return kel::kelText(info(*this).en, info(*this).tr, language);
}
std::string_view WindowSnapPreset::symbolName() const {
    return info(*this).symbol;
}
std::string_view WindowSnapPreset::shortcutBadge() const {
    return info(*this).badge;
}

std::span<const WindowSnapPreset> WindowSnapPreset::allCases() {
    return kAllCases;
}

// Linear search in declaration order. An unknown raw string gives nothing, and so does a
// differently cased one, because the comparison is exact. For example, "maximize" matches the
// sixteenth case.
std::optional<WindowSnapPreset> WindowSnapPreset::fromRaw(std::string_view raw) {
    for (WindowSnapPreset p : kAllCases)
        if (p.rawValue() == raw) return p;
    return std::nullopt;
}

} // namespace tilary
