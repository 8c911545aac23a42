// The studio's own painted pieces grabbed offscreen and probed by pixel: the preset card's rounded
// surface, outline and shortcut tag, and the toast's banner.

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Qt/KelKitQtTestSupport.h"
#include "KelKit/Qt/KelToastBanner.h"
#include "Tilary/Qt/Studio/StudioToastView.h"
#include "Tilary/Qt/Studio/StudioWidgets.h"

#include <QImage>
#include <gtest/gtest.h>

namespace tilary::qt {
namespace {

QImage grabOnClear(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(StudioPresetCardPaint, RoundedSurfaceWithAnOutlineAndABrighterShortcutTag) {
    StudioPresetCard card;
    card.preset = WindowSnapPreset::leftHalf;
    card.control.label = "Left Half";
    card.control.icon = "◧";
    card.shortcutBadge = "Ctrl+Alt+←";
    StudioPresetCardButton button(card);
    button.resize(220, studio::presetCardHeight);
    const QImage image = grabOnClear(button);

    // Radius 12: the corners stay clear.
    for (const QPoint corner : {QPoint(0, 0), QPoint(219, 0), QPoint(0, 77), QPoint(219, 77)})
        EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << ", " << corner.y();
    // Inside, away from text: the faint surface (white at 6 %).
    const QColor inside = image.pixelColor(110, 40);
    EXPECT_NEAR(inside.alphaF(), kel::KelGlassTokens::surface1.alpha, 0.03);
    // The outline is brighter than the surface.
    EXPECT_GT(image.pixelColor(110, 0).alpha(), inside.alpha());
    // The tag at the top right is a brighter plate than the card.
    bool brighterTag = false;
    for (int x = 150; x < 200 && !brighterTag; ++x)
        brighterTag = image.pixelColor(x, 17).alpha() > inside.alpha() + 10;
    EXPECT_TRUE(brighterTag);
}

TEST(StudioToastPaint, TheBannerFillsItsCapsuleAndTheViewFollowsItsState) {
    QWidget parent;
    parent.resize(960, 640);
    StudioToastView toast(&parent);
    toast.setState(kel::KelToastBannerState{"Left Half", false});
    ASSERT_TRUE(toast.state());
    const QImage image = grabOnClear(toast);
    const QRectF capsule = kel::qt::toastBannerCapsuleRect(QRectF(toast.rect()));
    EXPECT_GT(image.pixelColor(capsule.center().toPoint()).alpha(), 200) << "an opaque capsule";
    EXPECT_NEAR(toast.geometry().center().x(), 480, 1);
    toast.setState(std::nullopt);
    EXPECT_FALSE(toast.isVisibleTo(&parent));
}

} // namespace
} // namespace tilary::qt
