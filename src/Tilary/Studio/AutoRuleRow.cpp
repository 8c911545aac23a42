/*
 * Turns each placement rule into a list row, in order, with its preset's symbol and localized
 * title; the detail counts displays from one, so displayIndex 0 reads "Display #1".
 */
#include "Tilary/Studio/AutoRuleRow.h"

namespace tilary {

std::vector<AutoRuleRow> AutoRuleRow::rows(const std::vector<AppAutoPlacementRule>& rules,
                                           kel::KelLanguage language) {
    std::vector<AutoRuleRow> out;
    out.reserve(rules.size());
    for (const auto& rule : rules)
        out.push_back({rule, std::string(rule.preset.symbolName()), rule.appName,
                       rule.bundleID + " · Display #" + std::to_string(rule.displayIndex + 1),
                       rule.preset.title(language)});
    return out;
}

} // namespace tilary
