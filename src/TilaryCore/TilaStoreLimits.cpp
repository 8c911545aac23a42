/*
 * Pulls loaded or edited values back into their allowed ranges and returns one readable note per
 * change, so the caller can report what it altered. Loaded files get spacing, every workspace rule
 * and every auto rule checked; a settings edit gets only its spacing checked against the previous
 * settings.
 */
#include "TilaryCore/TilaStoreLimits.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tilary::TilaStoreLimits {
namespace {

constexpr double kMinOffset = 0, kMaxOffset = 1;
// Offsets may reach 0 … 1 but sizes never drop below 0.1, so no restored window is thinner than a
// tenth of the frame.
constexpr double kMinSize = 0.1, kMaxSize = 1;

// Default stream formatting keeps six significant digits, so 0.123456789 is shown as 0.123457.
std::string show(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Clamps `value` into [lo, hi]; a NaN becomes `fallback`. Describes a change in `notes`.
void clampNumber(double& value, double lo, double hi, double fallback, const std::string& what,
                 std::vector<std::string>& notes) {
    const double before = value;
    // A NaN never equals before, so it always yields a note; an infinity clamps to the nearer
    // bound. Example: width 0.05 becomes 0.1, with a note naming 0.05, the range 0.1 … 1 and 0.1.
    value = std::isnan(value) ? fallback : std::clamp(value, lo, hi);
    if (value == before) return;
    notes.push_back(what + " " + show(before) + " is outside " + show(lo) + " … " + show(hi) + "; using " +
                    show(value));
}

void clampIndex(int& value, const std::string& what, std::vector<std::string>& notes) {
    const int before = value;
    value = std::clamp(value, minDisplayIndex, maxDisplayIndex);
    if (value == before) return;
    notes.push_back(what + " " + std::to_string(before) + " is outside " + std::to_string(minDisplayIndex) +
                    " … " + std::to_string(maxDisplayIndex) + "; using " + std::to_string(value));
}

void clampSpacing(TilaSettings& s, const TilaSettings& fallback, std::vector<std::string>& notes) {
    clampNumber(s.outerPadding, minSpacing, maxSpacing, fallback.outerPadding, "Outer padding", notes);
    clampNumber(s.innerGap, minSpacing, maxSpacing, fallback.innerGap, "Inner gap", notes);
}

} // namespace

std::vector<std::string> clampLoaded(TilaStoreSnapshot& snapshot) {
    std::vector<std::string> notes;
    // Spacing falls back to the built-in defaults, 8 points each, and each rule field to a
    // default-constructed rule's value.
    clampSpacing(snapshot.settings, TilaSettings{}, notes);
    const WorkspaceWindowRule defaults;
    for (auto& profile : snapshot.profiles) {
        for (auto& rule : profile.rules) {
            const std::string of = " of " + rule.bundleID + " in workspace '" + profile.name + "'";
            clampNumber(rule.normalizedX, kMinOffset, kMaxOffset, defaults.normalizedX, "normalizedX" + of,
                        notes);
            clampNumber(rule.normalizedY, kMinOffset, kMaxOffset, defaults.normalizedY, "normalizedY" + of,
                        notes);
            clampNumber(rule.normalizedWidth, kMinSize, kMaxSize, defaults.normalizedWidth,
                        "normalizedWidth" + of, notes);
            clampNumber(rule.normalizedHeight, kMinSize, kMaxSize, defaults.normalizedHeight,
                        "normalizedHeight" + of, notes);
            clampIndex(rule.displayIndex, "displayIndex" + of, notes);
        }
    }
    for (auto& rule : snapshot.autoRules)
        clampIndex(rule.displayIndex, "displayIndex of the automatic rule for " + rule.bundleID, notes);
    return notes;
}

std::vector<std::string> clampChanged(TilaSettings& settings, const TilaSettings& previous) {
    std::vector<std::string> notes;
    // A NaN spacing here reverts to the previous setting rather than the default.
    clampSpacing(settings, previous, notes);
    return notes;
}

} // namespace tilary::TilaStoreLimits
