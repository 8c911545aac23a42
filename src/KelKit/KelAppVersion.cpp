/*
 * Turns the bundle's raw version entries into a KelAppVersion, replacing each missing or blank
 * entry with its fallback, and formats the result for display.
 */
#include "KelKit/KelAppVersion.h"

#include "KelKit/KelTextUtil.h"

namespace kel {

using namespace textutil;
namespace {

// An entry of only white space counts as missing. A kept entry is returned untrimmed.
std::string entryOr(const std::optional<std::string>& entry, std::string_view fallback) {
    if (entry && !trimWhitespace(*entry).empty()) return *entry;
    return std::string(fallback);
}

} // namespace

std::string KelAppVersion::detailedDisplay() const {
    return "v" + shortVersion + " (" + buildNumber + ")";
}

KelAppVersion KelAppVersion::current(const KelBundle& bundle, std::string_view fallbackVersion,
                                     std::string_view fallbackBuild) {
    return {entryOr(bundle.shortVersion, fallbackVersion), entryOr(bundle.buildNumber, fallbackBuild)};
}

} // namespace kel
