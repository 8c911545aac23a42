/*
 * Tests of the kit's Qt conversions and paint functions: colour and rectangle conversion, the
 * ground gradient, the glass card, glass and primary buttons, and the toast banner. Each paint
 * test draws into a transparent image with test::render and reads pixels back, so a pixel's alpha
 * is exactly what was painted there. Expected alphas come from token opacities through alphaOf,
 * with small tolerances for rounding and antialiasing. Pixel positions are picked in padding, on
 * edges or in cut-away corners, so each probe measures one layer.
 */
#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Qt/KelGlassPainter.h"
#include "KelKit/Qt/KelKitQtTestSupport.h"
#include "KelKit/Qt/KelQtConversions.h"
#include "KelKit/Qt/KelToastBanner.h"

#include <gtest/gtest.h>

namespace kel::qt {
namespace {

using test::near;
using test::render;

// Converts an opacity to a 0–255 alpha: 0.18 × 255 = 45.9, which rounds to 46.
int alphaOf(double opacity) {
    return qRound(opacity * 255);
}

TEST(KelQtConversionsTests, ColourKeepsComponentsAndOpacity) {
    const QColor c = toQColor(KelColor::rgb(102, 217, 239, 0.18));
    EXPECT_EQ(c.red(), 102);
    EXPECT_EQ(c.green(), 217);
    EXPECT_EQ(c.blue(), 239);
    EXPECT_EQ(c.alpha(), alphaOf(0.18));
    // Opacities outside 0 to 1 clamp: 1.7 gives 255 and -1 gives 0.
    EXPECT_EQ(toQColor(KelColor::white(1.7)).alpha(), 255);
    EXPECT_EQ(toQColor(KelColor::white(-1)).alpha(), 0);
}

// Each component is divided by the ratio: at 1.5, (30, 60, 90, 120) becomes (20, 40, 60, 80).
TEST(KelQtConversionsTests, RootRectanglesBecomeLogicalPixels) {
    struct Case {
        platform::Rect root;
        double ratio;
        QRectF logical;
    };
    const Case cases[] = {
        {{100, 50, 640, 480}, 1.0, {100, 50, 640, 480}},
        {{100, 50, 640, 480}, 2.0, {50, 25, 320, 240}},
        {{-1280, 0, 1280, 1024}, 2.0, {-640, 0, 640, 512}},
        {{30, 60, 90, 120}, 1.5, {20, 40, 60, 80}},
        // A ratio that makes no sense is taken as 1 rather than dividing by zero.
        {{10, 20, 30, 40}, 0.0, {10, 20, 30, 40}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rootRectToLogical(c.root, c.ratio), c.logical) << c.ratio;
        // The reverse mapping is only checked for positive ratios; the zero case is tested in the
        // forward direction alone.
        if (c.ratio > 0) {
            EXPECT_EQ(logicalRectToRoot(c.logical, c.ratio), c.root) << c.ratio;
        }
    }
}

// The gradient runs top-left to bottom-right: the first stop at the corner (under the glow), the
// second at the centre and the last at the far corner.
TEST(KelGlassPainterTests, GroundRunsFromTheFirstStopToTheLast) {
    const auto palette = KelProductPalette(KelProductPalette::deepAbyss);
    const QImage image =
        render({800, 600}, [&](QPainter& p, const QRectF& r) { paintGroundBackground(p, r, palette); });
    const auto& stops = palette.groundStops();
    // The top-left corner carries the white glow at 9 %.
    const auto glowed = [](KelColor c) {
        // Moves a channel 9 % of the way toward 255: 20 becomes 20 + 0.09 × 235 = 41.15, rounded
        // to 41.
        const auto mix = [](int v) { return qRound(v + 0.09 * (255 - v)); };
        return QColor(mix(c.red), mix(c.green), mix(c.blue));
    };
    EXPECT_TRUE(near(image.pixelColor(0, 0), glowed(stops[0]), 4))
        << image.pixelColor(0, 0).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(400, 300), toQColor(stops[1]), 4));
    EXPECT_TRUE(near(image.pixelColor(799, 599), toQColor(stops[2]), 3));
}

TEST(KelGlassPainterTests, GlassCardIsFaintInsideBrighterAtTheBorderAndClearOutsideItsCorners) {
    const QImage image = render(
        {200, 120}, [](QPainter& p, const QRectF&) { paintGlassCard(p, QRectF(10, 10, 180, 100), 16); });
    const QColor inside = image.pixelColor(100, 60);
    EXPECT_NEAR(inside.alpha(), alphaOf(KelGlassTokens::surface1.alpha), 1);
    EXPECT_GT(inside.red(), 200); // white, however faint
    // y = 10 is the card's top edge, where the border line sits over the fill, so it must be
    // clearly more opaque.
    const QColor border = image.pixelColor(100, 10);
    EXPECT_GT(border.alpha(), inside.alpha() + 20);
    // The card spans 10 to 190 across and 10 to 110 down, so (11, 11) and (188, 108) sit just
    // inside its bounding box but within the cut-away of the 16-pixel rounded corners.
    EXPECT_EQ(image.pixelColor(11, 11).alpha(), 0);   // cut off by the 16-pixel corner
    EXPECT_EQ(image.pixelColor(188, 108).alpha(), 0); // and the opposite one
    EXPECT_EQ(image.pixelColor(5, 60).alpha(), 0);    // outside the card
}

TEST(KelGlassPainterTests, GlassButtonFillFollowsActiveAndPressed) {
    struct Case {
        bool isActive;
        bool pressed;
        double fill;   // opacity of the plate
        double border; // opacity of the border line alone
    };
    const Case cases[] = {
        {false, false, KelGlassTokens::surface2.alpha, KelGlassTokens::borderSubtle.alpha},
        {true, false, KelGlassTokens::surface3.alpha, KelGlassTokens::borderStrong.alpha},
        {false, true, KelGlassTokens::surface2.alpha * 0.78, KelGlassTokens::borderSubtle.alpha * 0.78},
        {true, true, KelGlassTokens::surface3.alpha * 0.78, KelGlassTokens::borderStrong.alpha * 0.78},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.isActive << ", pressed " << c.pressed);
        const QImage image = render({120, 32}, [&](QPainter& p, const QRectF& r) {
            paintGlassButton(p, r, QStringLiteral("Undo"), c.isActive, c.pressed);
        });
        // In the padding left of the label, and on the top edge; the corners are round.
        EXPECT_NEAR(image.pixelColor(4, 16).alpha(), alphaOf(c.fill), 2);
        // On the edge the border line is drawn over the fill with source-over, so the alphas
        // combine as b + f(1 - b); for instance a 0.2 border over a 0.1 fill gives 0.28.
        EXPECT_NEAR(image.pixelColor(60, 0).alpha(), alphaOf(c.border + c.fill * (1 - c.border)), 3);
        // The corner pixel falls outside the rounded plate, so nothing is painted there.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
}

TEST(KelGlassPainterTests, PrimaryButtonIsNearlyOpaqueWhiteAndShrinksWhilePressed) {
    const auto draw = [](bool pressed) {
        return render({120, 32}, [&](QPainter& p, const QRectF& r) {
            paintPrimaryButton(p, r, QStringLiteral("Apply"), pressed);
        });
    };
    const QImage up = draw(false);
    const QImage down = draw(true);
    EXPECT_NEAR(up.pixelColor(5, 16).alpha(), alphaOf(0.96), 2);
    EXPECT_GT(up.pixelColor(5, 16).red(), 250);
    // Pressing lowers the plate from 0.96 to 0.82 opacity.
    EXPECT_NEAR(down.pixelColor(5, 16).alpha(), alphaOf(0.82), 2);
    // Scaled to 98 % about its centre: the outermost column is no longer covered.
    EXPECT_NEAR(up.pixelColor(0, 16).alpha(), alphaOf(0.96), 2);
    // 98 % of 120 is 117.6, so each side moves in by 1.2 pixels and column 0 is left almost
    // uncovered.
    EXPECT_LT(down.pixelColor(0, 16).alpha(), 10);
}

TEST(KelGlassPainterTests, ButtonSizesFitTheirLabels) {
    const QSizeF shortGlass = glassButtonSize(QStringLiteral("Go"));
    const QSizeF longGlass = glassButtonSize(QStringLiteral("Go to the next display"));
    EXPECT_GT(longGlass.width(), shortGlass.width());
    EXPECT_EQ(longGlass.height(), shortGlass.height());
    // With no text the width is the padding alone, at least 22 for glass and 28 for primary.
    EXPECT_GE(glassButtonSize(QString()).width(), 22); // the padding alone
    EXPECT_GE(primaryButtonSize(QString()).width(), 28);
    EXPECT_GT(primaryButtonSize(QStringLiteral("Go")).height(), 14);
}

// Counts the pixels of `image` inside `area` within `tolerance` of `colour` (alpha ignored).
int countNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            QColor c = image.pixelColor(x, y);
            c.setAlpha(255);
            if (near(c, colour, tolerance)) ++count;
        }
    return count;
}

TEST(KelToastBannerTests, CapsuleIsDarkAndNearlyOpaqueWithClearCorners) {
    for (const bool isError : {false, true}) {
        SCOPED_TRACE(isError ? "error" : "success");
        // Both variants share one message, so any difference in the mark comes from isError alone.
        const KelToastBannerState state{"Snapped to Left Half", isError};
        const QSize size = toastBannerSize(state).toSize();
        const QImage image =
            render(size, [&](QPainter& p, const QRectF& r) { paintToastBanner(p, r, state); });
        const QRectF capsule = toastBannerCapsuleRect(QRectF(QPointF(0, 0), QSizeF(size)));
        ASSERT_FALSE(capsule.isEmpty());

        // Left of the mark, in the capsule's padding.
        const QColor body = image.pixelColor(qRound(capsule.left() + 8), qRound(capsule.center().y()));
        EXPECT_GE(body.alpha(), alphaOf(0.84) - 2);
        // A sum of red, green and blue under 60 keeps the body dark.
        EXPECT_LT(body.red() + body.green() + body.blue(), 60);

        // The image's corners lie outside the capsule's rounded ends, so they must stay almost
        // transparent.
        for (const QPoint corner : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                                    QPoint(size.width() - 1, size.height() - 1)})
            EXPECT_LT(image.pixelColor(corner).alpha(), 8) << corner.x() << ", " << corner.y();

        // The mark: success green or warning amber, never the other.
        const QRect markArea(qRound(capsule.left() + 14), qRound(capsule.top()), 22,
                             qRound(capsule.height()));
        const int green = countNear(image, markArea, toQColor(KelGlassTokens::success), 12);
        const int amber = countNear(image, markArea, toQColor(KelGlassTokens::warning), 12);
        // More than ten pixels of the variant's own colour, and none of the other's, so a mark
        // drawn in the wrong colour fails.
        EXPECT_GT(isError ? amber : green, 10);
        EXPECT_EQ(isError ? green : amber, 0);
    }
}

TEST(KelToastBannerTests, NaturalSizeGrowsWithTheMessage) {
    const QSizeF empty = toastBannerSize({"", false});
    const QSizeF shortOne = toastBannerSize({"Undone", false});
    const QSizeF longOne = toastBannerSize({"No window to move: bring one to the front first", true});
    EXPECT_GT(shortOne.width(), empty.width());
    EXPECT_GT(longOne.width(), shortOne.width());
    EXPECT_EQ(longOne.height(), shortOne.height());
    // The capsule keeps its padding (16 each side, 10 above and below) even with no text.
    const QRectF capsule = toastBannerCapsuleRect(QRectF(QPointF(0, 0), empty));
    // The padding totals 32 across and 20 down, and each check asks for at least 14 more than
    // that.
    EXPECT_GE(capsule.width(), 32 + 14);
    EXPECT_GE(capsule.height(), 20 + 14);
}

} // namespace
} // namespace kel::qt
