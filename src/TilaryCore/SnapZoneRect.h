#pragma once
// One drop zone of a snap-zone template, as fractions (0...1) of the padded visible frame
// measured from its top-left corner.

#include "KelKit/KelLanguage.h"

#include <string>

namespace tilary {

struct SnapZoneRect {
    std::string id;
    std::string labelEN;
    std::string labelTR;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    std::string label(kel::KelLanguage language) const { return kel::kelText(labelEN, labelTR, language); }

    friend bool operator==(const SnapZoneRect&, const SnapZoneRect&) = default;
};

} // namespace tilary
