/*
 * Maps each studio tab to its case-name string and back. kAllCases fixes the order that allCases
 * and fromRaw walk.
 */
#include "Tilary/TilaTab.h"

#include <array>

namespace tilary {

namespace {

constexpr std::array<TilaTab, TilaTab::caseCount> kAllCases = {
    TilaTab::snapGrid, TilaTab::smartTileAndRules, TilaTab::workspaces,
    TilaTab::windows,  TilaTab::menuBarSettings,   TilaTab::versionLogs,
};

} // namespace

std::string_view TilaTab::rawValue() const {
    switch (value_) {
    case snapGrid:
        return "snapGrid";
    case smartTileAndRules:
        return "smartTileAndRules";
    case workspaces:
        return "workspaces";
    case windows:
        return "windows";
    case menuBarSettings:
        return "menuBarSettings";
    case versionLogs:
        return "versionLogs";
    }
    // Reached only for a value outside the six cases, which then reads as "snapGrid".
    return "snapGrid";
}

std::span<const TilaTab> TilaTab::allCases() {
    return kAllCases;
}

std::optional<TilaTab> TilaTab::fromRaw(std::string_view raw) {
    // Linear, case-sensitive search over the cases. An unknown string gives nullopt instead of a
    // default tab.
    for (TilaTab t : kAllCases)
        if (t.rawValue() == raw) return t;
    return std::nullopt;
}

} // namespace tilary
