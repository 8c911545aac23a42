#pragma once
// One row of the rule list on the "Auto-Tile & Rules" tab, as shown.

#include "KelKit/KelLanguage.h"
#include "TilaryCore/AppAutoPlacementRule.h"

#include <string>
#include <vector>

namespace tilary {

struct AutoRuleRow {
    // The rule the row's switch and delete button act on.
    AppAutoPlacementRule rule;
    std::string symbolName;
    std::string appName;
    // "<bundle id> · Display #<index + 1>".
    std::string detail;
    std::string presetTitle;

    friend bool operator==(const AutoRuleRow&, const AutoRuleRow&) = default;

    // One row per rule, in order.
    static std::vector<AutoRuleRow> rows(const std::vector<AppAutoPlacementRule>& rules,
                                         kel::KelLanguage language);
};

} // namespace tilary
