/*
 * Checks that KelGlassButton takes its size hint from the kit's glassButtonSize and
 * primaryButtonSize, rounded up, and paints the plate opacities of those functions for rest,
 * active, pressed and primary.
 */
#include "KelKit/Qt/KelGlassButton.h"
#include "KelKit/Qt/KelGlassPainter.h"

#include <QImage>
#include <gtest/gtest.h>

namespace kel::qt {
namespace {

// The image starts transparent, so the sampled alpha is the plate's alone; x = 4 lies in the
// padding left of the label, away from the text.
QColor paddingPixel(KelGlassButton& button) {
    button.resize(button.sizeHint());
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    button.render(&image, {}, {}, QWidget::DrawChildren);
    return image.pixelColor(4, image.height() / 2);
}

TEST(KelGlassButtonTests, SizedAndDrawnByTheKitsPaintFunctions) {
    KelGlassButton glass(QStringLiteral("Undo"));
    KelGlassButton primary(QStringLiteral("Undo"), KelGlassButton::Style::primary);
    EXPECT_EQ(glass.sizeHint().width(), qCeil(glassButtonSize(QStringLiteral("Undo"), &glass).width()));
    EXPECT_EQ(primary.sizeHint().height(),
              qCeil(primaryButtonSize(QStringLiteral("Undo"), &primary).height()));

    EXPECT_NEAR(paddingPixel(glass).alpha(), qRound(0.10 * 255), 2);
    glass.setActive(true);
    EXPECT_NEAR(paddingPixel(glass).alpha(), qRound(0.16 * 255), 2);
    glass.setDown(true);
    // Pressing scales the active fill: 0.16 × 0.78 ≈ 0.125, about 32 of 255.
    EXPECT_NEAR(paddingPixel(glass).alpha(), qRound(0.16 * 0.78 * 255), 2);
    EXPECT_NEAR(paddingPixel(primary).alpha(), qRound(0.96 * 255), 2);
}

} // namespace
} // namespace kel::qt
