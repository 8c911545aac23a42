#pragma once
// A named set of drop zones offered by the top zones dock.

#include "KelKit/KelLanguage.h"
#include "TilaryCore/SnapZoneRect.h"

#include <string>
#include <vector>

namespace tilary {

struct SnapZoneTemplate {
    std::string id;
    std::string titleEN;
    std::string titleTR;
    std::vector<SnapZoneRect> zones;

    std::string title(kel::KelLanguage language) const { return kel::kelText(titleEN, titleTR, language); }

    // The six templates that ship with the product, in the order they are offered. Built on
    // first use and never changed afterwards.
    static const std::vector<SnapZoneTemplate>& builtInTemplates();

    friend bool operator==(const SnapZoneTemplate&, const SnapZoneTemplate&) = default;
};

} // namespace tilary
