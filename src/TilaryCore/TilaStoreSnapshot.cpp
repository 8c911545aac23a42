/*
 * Builds the content a new store starts with: two sample workspace profiles, each a list of window
 * rules given as fractions of the display, and two automatic placement rules, with settings left
 * at TilaSettings' defaults. The anonymous helpers give every record a freshly generated Uuid, so
 * the results of two calls differ in their identifiers.
 */
#include "TilaryCore/TilaStoreSnapshot.h"

#include <string>
#include <utility>

namespace tilary {
namespace {

// Makes a workspace rule with a new identifier; x, y, width and height are passed through in that
// order, offset first and size second.
WorkspaceWindowRule rule(std::string bundleID, std::string appName, double x, double y, double width,
                         double height) {
    return {Uuid::generate(), std::move(bundleID), std::move(appName), x, y, width, height, 0};
}

WorkspaceProfile profile(std::string name, std::string symbolName, std::vector<WorkspaceWindowRule> rules) {
    return {Uuid::generate(), std::move(name), std::move(symbolName), std::move(rules), true, std::nullopt};
}

AppAutoPlacementRule disabledRule(std::string bundleID, std::string appName, WindowSnapPreset preset) {
    return {Uuid::generate(), std::move(bundleID), std::move(appName), preset, 0, false};
}

} // namespace

TilaStoreSnapshot TilaStoreSnapshot::defaultContent() {
    TilaStoreSnapshot snapshot;
    // Terminal's 0.65 + 0.35 reaches the right edge and Safari stops at 0.64, leaving a 0.01 strip
    // between them; the research split leaves the same strip between 0.5 and 0.51.
    snapshot.profiles = {
        profile("Coding Focus", "chevron.left.forwardslash.chevron.right",
                {rule("com.apple.Terminal", "Terminal", 0.65, 0, 0.35, 1),
                 rule("com.apple.Safari", "Safari", 0, 0, 0.64, 1)}),
        profile("Research Split", "rectangle.split.2x1",
                {rule("com.apple.Safari", "Safari", 0, 0, 0.5, 1),
                 rule("com.apple.Notes", "Notes", 0.51, 0, 0.49, 1)}),
    };
    snapshot.autoRules = {
        disabledRule("com.apple.Terminal", "Terminal", WindowSnapPreset::rightThird),
        disabledRule("com.apple.Notes", "Notes", WindowSnapPreset::rightHalf),
    };
    return snapshot;
}

} // namespace tilary
