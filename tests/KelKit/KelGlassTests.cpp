/*
 * Tests for the glass theme values and panel placement: the product palettes' order, raw names and
 * colours, the fixed token colours, and the placement rule. That rule centres a panel horizontally
 * in a visible frame and raises it 40 points above the vertical centre, but never less than 24
 * points above the frame's bottom. Placement is checked in the AppKit form (bottom-left origin, y
 * up) and in the root form (y down), which must agree through a vertical flip for any primary
 * display height, and for a panel anchored to another rectangle.
 */
#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Glass/KelPanelPlacement.h"
#include "KelKit/Glass/KelProductPalette.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace platform {
// Readable failures for the geometry values.
inline void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
// Kept in namespace platform because GoogleTest finds PrintTo by argument-dependent lookup on the
// printed value's type.
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}
} // namespace platform

namespace kel {
namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// fromRaw must return each palette from its own raw value, and it is case-sensitive, so
// "DeepAbyss" gives nothing.
TEST(KelProductPaletteTests, CasesKeepTheirOrderAndRawValues) {
    const std::vector<std::string> expected{"deepViolet",  "deepCrimson", "deepAmber",
                                            "deepEmerald", "deepCobalt",  "deepIndigo",
                                            "deepAbyss",   "deepCoral",   "deepCyan"};
    std::vector<std::string> raw;
    for (auto palette : KelProductPalette::allCases()) {
        raw.emplace_back(palette.rawValue());
        EXPECT_EQ(KelProductPalette::fromRaw(palette.rawValue()), palette);
    }
    EXPECT_EQ(raw, expected);
    EXPECT_FALSE(KelProductPalette::fromRaw("DeepAbyss"));
}

TEST(KelProductPaletteTests, DeepAbyssHasTheDescribedColours) {
    const KelProductPalette abyss = KelProductPalette::deepAbyss;
    EXPECT_EQ(abyss.accentColor(), KelColor::rgb(102, 217, 239));
    EXPECT_EQ(abyss.groundStops()[0], KelColor::rgb(31, 74, 92));
    EXPECT_EQ(abyss.groundStops()[1], KelColor::rgb(21, 52, 69));
    EXPECT_EQ(abyss.groundStops()[2], KelColor::rgb(12, 31, 43));
}

// Every theme is dark behind its text: the ground darkens from top left to bottom right and the
// accent stands out from it.
TEST(KelProductPaletteTests, EveryThemeIsADarkGroundWithABrightAccent) {
    // Rec. 709 luma weights on 0–255 channels; for deepAbyss the top stop gives about 66, under
    // the bound of 90, and the accent about 194, more than twice that.
    const auto luma = [](KelColor c) { return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue; };
    for (auto palette : KelProductPalette::allCases()) {
        SCOPED_TRACE(std::string(palette.rawValue()));
        const auto& stops = palette.groundStops();
        EXPECT_GT(luma(stops[0]), luma(stops[1]));
        EXPECT_GT(luma(stops[1]), luma(stops[2]));
        EXPECT_LT(luma(stops[0]), 90);
        // The accent must be at least twice as bright as the lightest ground stop.
        EXPECT_GT(luma(palette.accentColor()), 2 * luma(stops[0]));
        for (const auto& c : stops)
            EXPECT_EQ(c.alpha, 1.0);
        EXPECT_EQ(palette.accentColor().alpha, 1.0);
    }
}

// Glass surfaces, borders and text are white at rising opacity; status and accent colours are
// opaque.
TEST(KelGlassTokensTests, TokensHaveTheirExactValues) {
    struct Case {
        const char* name;
        KelColor token;
        KelColor expected;
    };
    const Case cases[] = {
        {"surface1", KelGlassTokens::surface1, {255, 255, 255, 0.06}},
        {"surface2", KelGlassTokens::surface2, {255, 255, 255, 0.10}},
        {"surface3", KelGlassTokens::surface3, {255, 255, 255, 0.16}},
        {"borderSubtle", KelGlassTokens::borderSubtle, {255, 255, 255, 0.14}},
        {"borderStrong", KelGlassTokens::borderStrong, {255, 255, 255, 0.28}},
        {"textPrimary", KelGlassTokens::textPrimary, {255, 255, 255, 0.96}},
        {"textSecondary", KelGlassTokens::textSecondary, {255, 255, 255, 0.72}},
        {"textMuted", KelGlassTokens::textMuted, {255, 255, 255, 0.50}},
        {"success", KelGlassTokens::success, {62, 230, 168, 1.0}},
        {"warning", KelGlassTokens::warning, {255, 184, 77, 1.0}},
        {"danger", KelGlassTokens::danger, {255, 100, 124, 1.0}},
        {"accentViolet", KelGlassTokens::accentViolet, {169, 139, 255, 1.0}},
        {"accentCyan", KelGlassTokens::accentCyan, {56, 232, 255, 1.0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.token, c.expected) << c.name;
}

struct PlacementCase {
    const char* name;
    Rect visibleAppKit; // y up
    Size panel;
    Point origin; // bottom left, y up
};

// x is the frame's x plus half the spare width; y is the larger of the raised centre and frame y +
// 24. Second screen: -1280 + (1280 - 680) / 2 = -980 and -124 + 512 - 130 + 40 = 298. Taller
// panel: 75 - 200 + 40 = -85, so the floor of 24 wins.
const PlacementCase placementCases[] = {
    // 40 above the centre: (1440 - 680) / 2 = 380; 25 + 437.5 - 130 + 40 = 372.5.
    {"roomy frame below a top bar", {0, 25, 1440, 875}, {680, 260}, {380, 372.5}},
    // Centre + 40 would leave the panel 10 points above the bottom: held 24 points above it.
    {"short frame keeps 24 above its bottom", {0, 100, 1440, 200}, {680, 260}, {380, 124}},
    {"panel taller than the frame", {0, 0, 800, 150}, {300, 400}, {250, 24}},
    {"frame on a second screen left of the primary", {-1280, -124, 1280, 1024}, {680, 260}, {-980, 298}},
    // 84 - 100 + 40 = 24: both bounds give the same origin.
    {"exactly at the limit", {0, 0, 1000, 168}, {400, 200}, {300, 24}},
};

TEST(KelPanelPlacementTests, CentredOriginFollowsTheRule) {
    for (const auto& c : placementCases) {
        EXPECT_EQ(KelPanelPlacement::centredOriginAppKit(c.visibleAppKit, c.panel), c.origin) << c.name;
    }
}

// The root form is the AppKit form seen through y' = H - (y + height), whatever H is.
TEST(KelPanelPlacementTests, RootFormAgreesWithTheAppKitForm) {
    // Several primary heights, because the root form must match the flipped AppKit result whatever
    // H is.
    for (const double primaryHeight : {900.0, 1080.0, 1024.0}) {
        const auto flip = [&](const Rect& r) {
            return Rect{r.x, primaryHeight - (r.y + r.height), r.width, r.height};
        };
        for (const auto& c : placementCases) {
            const Rect visibleRoot = flip(c.visibleAppKit);
            // Flipping the whole panel rectangle puts its root y at the top edge: H - (origin.y +
            // panel height).
            const Rect expectedRoot = flip({c.origin.x, c.origin.y, c.panel.width, c.panel.height});
            EXPECT_EQ(KelPanelPlacement::centredFrameRoot(visibleRoot, c.panel), expectedRoot)
                << c.name << " with H = " << primaryHeight;
        }
    }
}

// 267.5 is the first case's 372.5 flipped with H = 900: 900 - (372.5 + 260); in root space it is
// also 0 + 437.5 - 130 - 40.
TEST(KelPanelPlacementTests, RootFormOfTheStatedCase) {
    // The 1440 x 875 frame at (0, 25) on a 900-point primary display starts at the top in root space.
    EXPECT_EQ(KelPanelPlacement::centredFrameRoot({0, 0, 1440, 875}, {680, 260}),
              (Rect{380, 267.5, 680, 260}));
}

// The panel's bottom edge meets the anchor's in root space: 200 + 30 - 120 = 110, and both start
// at x = 100.
TEST(KelPanelPlacementTests, AnchoredPanelSharesTheAnchorsBottomLeftCorner) {
    EXPECT_EQ(KelPanelPlacement::anchoredFrameRoot({100, 200, 40, 30}, {300, 120}),
              (Rect{100, 110, 300, 120}));
}

} // namespace
} // namespace kel
