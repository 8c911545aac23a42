// The overlays' paint functions rendered into images and probed by pixel: tints, borders, clear
// corners and label boxes, never whole golden images (fonts differ between machines).

#include "KelKit/Glass/KelProductPalette.h"
#include "KelKit/Qt/KelKitQtTestSupport.h"
#include "KelKit/Qt/KelQtConversions.h"
#include "Tilary/Qt/Overlays/SnapPreviewPainter.h"
#include "Tilary/Qt/Overlays/TopSnapDockPainter.h"
#include "TilaryCore/SnapZoneTemplate.h"

#include <gtest/gtest.h>

namespace tilary::qt {
namespace {

using kel::qt::test::near;
using kel::qt::test::render;

const QColor accent =
    kel::qt::toQColor(kel::KelProductPalette(kel::KelProductPalette::deepAbyss).accentColor());

QColor pixel(const QImage& image, QPointF at) {
    return image.pixelColor(at.toPoint()); // unpremultiplied
}
bool sameHue(const QColor& c, const QColor& expected, int tolerance) {
    return std::abs(c.red() - expected.red()) <= tolerance &&
           std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}
// Pixels inside `area` that are opaque and at least `level` bright in every component: drawn text.
int whitePixels(const QImage& image, const QRectF& area, int level = 200) {
    int count = 0;
    const QRect r = area.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.alpha() > 200 && c.red() > level && c.green() > level && c.blue() > level;
        }
    return count;
}

QImage preview(QSize size, const std::string& label, bool outlineOnly) {
    return render(size, [&](QPainter& p, const QRectF& r) {
        paintSnapPreview(p, r, SnapPreviewUIState{true, {0, 0, 1, 1}, label},
                         kel::KelProductPalette::deepAbyss, outlineOnly);
    });
}

TEST(SnapPreviewPainter, TintedInteriorAccentBorderClearCornersAndAnOpaqueLabelCapsule) {
    const QSize size(400, 300);
    const QImage image = preview(size, "Left Half", false);

    // Away from the border and the label: the accent at 0.18.
    for (const QPointF inside : {QPointF(40, 150), QPointF(200, 60), QPointF(360, 250)}) {
        const QColor c = pixel(image, inside);
        EXPECT_NEAR(c.alpha(), 0.18 * 255, 3) << inside.x() << ", " << inside.y();
        EXPECT_TRUE(sameHue(c, accent, 8)) << c.name().toStdString();
    }
    // The border lies inside the edge, in the accent at about 0.9.
    for (const QPointF border : {QPointF(1, 150), QPointF(200, 1), QPointF(398, 150), QPointF(200, 298)}) {
        const QColor c = pixel(image, border);
        EXPECT_GE(c.alpha(), 0.88 * 255) << border.x() << ", " << border.y();
        EXPECT_TRUE(sameHue(c, accent, 8)) << c.name().toStdString();
    }
    // Radius 16: the corners stay clear.
    for (const QPointF corner :
         {QPointF(0, 0), QPointF(2, 2), QPointF(397, 2), QPointF(2, 297), QPointF(399, 299)})
        EXPECT_EQ(pixel(image, corner).alpha(), 0) << corner.x() << ", " << corner.y();

    // The label's capsule: centred, dark, far more opaque than the tint, with white text on it.
    const QRectF capsule = snapPreviewLabelRect(QRectF(QPointF(0, 0), QSizeF(size)), "Left Half", &image);
    ASSERT_FALSE(capsule.isEmpty());
    EXPECT_NEAR(capsule.center().x(), 200, 1);
    EXPECT_NEAR(capsule.center().y(), 150, 1);
    EXPECT_GE(capsule.width(), 2 * SnapPreviewLook::labelPaddingX + 20);
    const QColor box = pixel(image, QPointF(capsule.left() + capsule.height() / 2, capsule.top() + 3));
    EXPECT_GE(box.alpha(), 150) << "black 0.55 over the tint";
    EXPECT_LT(std::max({box.red(), box.green(), box.blue()}), 60) << box.name().toStdString();
    EXPECT_GT(whitePixels(image, capsule), 20) << "no label text";
    EXPECT_EQ(whitePixels(image, QRectF(0, 0, 400, capsule.top() - 1)), 0);
}

TEST(SnapPreviewPainter, OutlineFormKeepsBorderAndCapsuleSolidAndTheInteriorUntouched) {
    const QSize size(400, 300);
    const QImage image = preview(size, "Right Half", true);
    for (const QPointF inside : {QPointF(40, 150), QPointF(200, 60), QPointF(5, 150)})
        EXPECT_EQ(pixel(image, inside).alpha(), 0) << inside.x() << ", " << inside.y();
    for (const QPointF border : {QPointF(1, 150), QPointF(200, 1), QPointF(398, 150)}) {
        const QColor c = pixel(image, border);
        EXPECT_EQ(c.alpha(), 255) << border.x() << ", " << border.y();
        EXPECT_TRUE(near(c, accent, 2)) << c.name().toStdString();
    }
    EXPECT_EQ(pixel(image, QPointF(0, 0)).alpha(), 0);
    const QRectF capsule = snapPreviewLabelRect(QRectF(QPointF(0, 0), QSizeF(size)), "Right Half", &image);
    const QColor box = pixel(image, QPointF(capsule.left() + capsule.height() / 2, capsule.top() + 3));
    EXPECT_EQ(box.alpha(), 255);
    EXPECT_LT(std::max({box.red(), box.green(), box.blue()}), 60);
    EXPECT_GT(whitePixels(image, capsule), 20);

    // The window's shape holds exactly what was painted: ring and capsule, not the interior.
    const QRegion outline = snapPreviewOutline(size, "Right Half", &image);
    for (const QPoint shown : {QPoint(1, 150), QPoint(200, 2), QPoint(398, 150), capsule.center().toPoint()})
        EXPECT_TRUE(outline.contains(shown)) << shown.x() << ", " << shown.y();
    for (const QPoint hidden : {QPoint(40, 150), QPoint(0, 0), QPoint(SnapPreviewLook::outlineWidth, 150)})
        EXPECT_FALSE(outline.contains(hidden)) << hidden.x() << ", " << hidden.y();
}

TEST(SnapPreviewPainter, LabelFitsSmallFramesAndAnEmptyLabelDrawsNoCapsule) {
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    const QRectF small(0, 0, 120, 40);
    const QRectF capsule = snapPreviewLabelRect(small, "Bottom Right Quarter of the Second Display", &device);
    ASSERT_FALSE(capsule.isEmpty());
    EXPECT_TRUE(small.contains(capsule)) << capsule.width() << " x " << capsule.height();

    EXPECT_TRUE(snapPreviewLabelRect(small, "", &device).isEmpty());
    const QImage image = preview(QSize(200, 120), "", false);
    EXPECT_NEAR(pixel(image, QPointF(100, 60)).alpha(), 0.18 * 255, 3) << "the tint, no capsule";
    // A frame too small to draw must not crash.
    EXPECT_NO_FATAL_FAILURE(preview(QSize(1, 1), "Left Half", false));
}

TopSnapDockUIState dock(std::optional<std::string> hovered,
                        kel::KelLanguage language = kel::KelLanguage::en) {
    return {true, {392, 33, 656, 108}, std::move(hovered), language};
}

TEST(TopSnapDockPainter, GroundInsideARoundedBorderAndOnlyTheHoveredZoneInTheAccent) {
    const QSize size(656, 108);
    const QImage image = render(size, [](QPainter& p, const QRectF& r) {
        paintTopSnapDock(p, r, dock("50-r"), kel::KelProductPalette::deepAbyss);
    });
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    // Clear corners, opaque ground between the cards, the border in the accent.
    for (const QPointF corner : {QPointF(0, 0), QPointF(655, 0), QPointF(0, 107), QPointF(655, 107)})
        EXPECT_EQ(pixel(image, corner).alpha(), 0);
    const QRectF first = topSnapDockMiniatureRect(bounds, 0), second = topSnapDockMiniatureRect(bounds, 1);
    EXPECT_EQ(pixel(image, QPointF((first.right() + second.left()) / 2, first.center().y())).alpha(), 255);
    const QColor edge = pixel(image, QPointF(328, 0));
    EXPECT_EQ(edge.alpha(), 255);
    EXPECT_GT(edge.blue(), 150) << "the accent's border over the dark ground: " << edge.name().toStdString();

    const auto& split = SnapZoneTemplate::builtInTemplates().front();
    ASSERT_EQ(split.zones.at(1).id, "50-r");
    const QColor hovered = pixel(image, topSnapDockZoneRect(first, split.zones[1]).center());
    EXPECT_TRUE(near(hovered, accent, 2)) << hovered.name().toStdString();
    const QColor other = pixel(image, topSnapDockZoneRect(first, split.zones[0]).center());
    EXPECT_FALSE(sameHue(other, accent, 40)) << other.name().toStdString();
    // No other zone of any template is lit.
    const auto& templates = SnapZoneTemplate::builtInTemplates();
    for (std::size_t i = 1; i < templates.size(); ++i)
        for (const auto& zone : templates[i].zones) {
            const QRectF rect = topSnapDockZoneRect(topSnapDockMiniatureRect(bounds, i), zone);
            EXPECT_FALSE(sameHue(pixel(image, rect.center()), accent, 40)) << zone.id;
        }

    // Nothing hovered: the same zone is back to the plain white tint.
    const QImage plain = render(size, [](QPainter& p, const QRectF& r) {
        paintTopSnapDock(p, r, dock(std::nullopt), kel::KelProductPalette::deepAbyss);
    });
    EXPECT_FALSE(sameHue(pixel(plain, topSnapDockZoneRect(first, split.zones[1]).center()), accent, 40));
    // The titles, light grey below each miniature.
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const QRectF miniature = topSnapDockMiniatureRect(bounds, i);
        EXPECT_GT(
            whitePixels(plain, QRectF(miniature.left(), miniature.bottom() + 2, miniature.width(), 14), 140),
            5)
            << "no title under template " << i;
    }
}

// What lights up must be what the pointer is over: the drawn miniatures agree with the
// controller's hit test.
TEST(TopSnapDockPainter, EveryDrawnZoneIsWhereTheHitTestFindsIt) {
    const platform::Rect dockRoot{392, 33, 656, 108};
    const QRectF bounds(0, 0, dockRoot.width, dockRoot.height);
    const auto& templates = SnapZoneTemplate::builtInTemplates();
    ASSERT_EQ(templates.size(), 6u);
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const QRectF miniature = topSnapDockMiniatureRect(bounds, i);
        for (const auto& zone : templates[i].zones) {
            const QPointF centre = topSnapDockZoneRect(miniature, zone).center();
            const SnapZoneRect* hit = TopSnapZonesController::hitTestZone(
                {dockRoot.x + centre.x(), dockRoot.y + centre.y()}, dockRoot);
            ASSERT_NE(hit, nullptr) << zone.id;
            // A zone drawn under an earlier one of its template (the focus template's full fit)
            // gives the earlier one; either way the hit is drawn around the pointer.
            const auto& zones = templates[i].zones;
            const auto found = std::find_if(zones.begin(), zones.end(),
                                            [&](const SnapZoneRect& z) { return z.id == hit->id; });
            ASSERT_NE(found, zones.end()) << zone.id << " hit " << hit->id << " of another template";
            EXPECT_TRUE(topSnapDockZoneRect(miniature, *found).contains(centre))
                << zone.id << " hit " << hit->id;
        }
    }
}

} // namespace
} // namespace tilary::qt
