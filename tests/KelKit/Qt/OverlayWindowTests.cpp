/*
 * Tests of OverlayWindow through two subclasses, one adding a label box to the outline and one
 * keeping the default ring. They check the flags that keep an overlay out of input, focus and the
 * window manager, and how setTakesClicks changes only the input ones. They cover placing in root
 * coordinates with fractions rounded outwards, and masking to the outline region when compositing
 * is off. Also checked: releasing the native window while hidden and recreating it with the same
 * place and mask, and repainting when the compositing setting actually changes.
 */
#include "KelKit/Qt/KelKitQtTestSupport.h"
#include "KelKit/Qt/OverlayWindow.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace kel::qt {
namespace {

// Paints its whole area; without a compositor it keeps a label box in the middle besides the border.
class LabelledOverlay : public OverlayWindow {
public:
    // paints counts calls of paintOverlay and lastCompositing keeps the flag of the latest call;
    // the repaint test reads both.
    int paints = 0;
    bool lastCompositing = true;

protected:
    // Without compositing only the masked outline is shown, so the fill can be opaque there.
    void paintOverlay(QPainter& painter, const QRectF& rect, bool compositing) override {
        ++paints;
        lastCompositing = compositing;
        painter.fillRect(rect, compositing ? QColor(0, 128, 255, 60) : QColor(0, 128, 255));
    }
    // Adds a 40 × 16 box at the centre: for 300 × 200 it covers x 130 to 169 and y 92 to 107,
    // which holds (150, 100).
    QRegion outlineRegion(const QSize& size) const override {
        return OverlayWindow::outlineRegion(size).united(
            QRect(size.width() / 2 - 20, size.height() / 2 - 8, 40, 16));
    }
};

// The default outline: the border ring only.
class PlainOverlay : public OverlayWindow {
protected:
    // Paints nothing; the tests using it check only flags, geometry and masks.
    void paintOverlay(QPainter&, const QRectF&, bool) override {}
};

TEST(OverlayWindowTests, NeverTakesInputOrFocusAndBypassesTheWindowManager) {
    PlainOverlay overlay;
    const Qt::WindowFlags flags = overlay.windowFlags();
    for (const auto flag : {Qt::FramelessWindowHint, Qt::X11BypassWindowManagerHint, Qt::WindowStaysOnTopHint,
                            Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(flags.testFlag(flag)) << std::hex << flag;
    EXPECT_EQ(overlay.windowType(), Qt::Window);
    for (const auto attribute : {Qt::WA_TranslucentBackground, Qt::WA_ShowWithoutActivating,
                                 Qt::WA_X11DoNotAcceptFocus, Qt::WA_TransparentForMouseEvents})
        EXPECT_TRUE(overlay.testAttribute(attribute)) << attribute;
    EXPECT_EQ(overlay.focusPolicy(), Qt::NoFocus);
}

TEST(OverlayWindowTests, TakingClicksKeepsItUnfocusableAndOutsideTheWindowManager) {
    PlainOverlay overlay;
    // Taking clicks clears only the two input settings; focus and window-manager flags stay as
    // before.
    overlay.setTakesClicks(true);
    const Qt::WindowFlags flags = overlay.windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_FALSE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    for (const auto flag :
         {Qt::X11BypassWindowManagerHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(flags.testFlag(flag)) << std::hex << flag;
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_X11DoNotAcceptFocus));
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(overlay.focusPolicy(), Qt::NoFocus);
    // Turning clicks off again restores both input settings.
    overlay.setTakesClicks(false);
    EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(OverlayWindowTests, PlacedAtRootCoordinates) {
    PlainOverlay overlay;
    // At ratio 1, root and logical coordinates match, so the geometry can be compared directly.
    ASSERT_EQ(overlay.devicePixelRatioF(), 1.0);
    overlay.placeAt({120, 80, 640, 360});
    EXPECT_EQ(overlay.geometry(), QRect(120, 80, 640, 360));
    // Fractions grow the window to whole pixels rather than cutting the frame short.
    overlay.placeAt({10.5, 20.25, 100, 50});
    // The edges round outward: left 10.5 → 10 and top 20.25 → 20; right 110.5 → 111 and bottom
    // 70.25 → 71, giving 101 × 51.
    EXPECT_EQ(overlay.geometry(), QRect(10, 20, 101, 51));
}

TEST(OverlayWindowTests, AHiddenOverlayGivesItsWindowBackAndComesBackWhole) {
    LabelledOverlay overlay;
    overlay.setCompositing(false);
    overlay.placeAt({40, 30, 300, 200});
    overlay.showOverlay();
    // WA_WState_Created marks that a native window exists.
    ASSERT_TRUE(overlay.testAttribute(Qt::WA_WState_Created));
    overlay.releaseIfHidden(); // shown: kept
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_WState_Created));

    overlay.hideOverlay();
    // Released only once hidden, so the native window is gone.
    overlay.releaseIfHidden();
    EXPECT_FALSE(overlay.testAttribute(Qt::WA_WState_Created));

    // Shown again: a new native window with the same flags, place and outline.
    overlay.showOverlay();
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_WState_Created));
    EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(overlay.geometry(), QRect(40, 30, 300, 200));
    // After recreation the mask is still the ring plus the label box, and (80, 60) is interior.
    EXPECT_TRUE(overlay.mask().contains(QPoint(150, 100))) << "the label box";
    EXPECT_FALSE(overlay.mask().contains(QPoint(80, 60))) << "the interior";
}

TEST(OverlayWindowTests, WithoutCompositingOnlyTheOutlineIsVisible) {
    PlainOverlay overlay;
    overlay.placeAt({0, 0, 300, 200});
    overlay.showOverlay();
    // An empty mask means no masking: the whole window shows.
    EXPECT_TRUE(overlay.mask().isEmpty()); // compositing: the whole window, translucent

    overlay.setCompositing(false);
    const QRegion mask = overlay.mask();
    ASSERT_FALSE(mask.isEmpty());
    // Points on all four edges plus the ring's last column, defaultOutlineWidth - 1; the column at
    // defaultOutlineWidth is already interior.
    for (const QPoint border : {QPoint(0, 0), QPoint(150, 0), QPoint(299, 100), QPoint(150, 199),
                                QPoint(0, 100), QPoint(OverlayWindow::defaultOutlineWidth - 1, 100)})
        EXPECT_TRUE(mask.contains(border)) << border.x() << ", " << border.y();
    for (const QPoint interior :
         {QPoint(150, 100), QPoint(OverlayWindow::defaultOutlineWidth, 100), QPoint(20, 20)})
        EXPECT_FALSE(mask.contains(interior)) << interior.x() << ", " << interior.y();

    // A new size moves the outline with the edges.
    overlay.placeAt({0, 0, 400, 250});
    // 399 is the new right edge; 299, the old one, is now interior.
    EXPECT_TRUE(overlay.mask().contains(QPoint(399, 125)));
    EXPECT_FALSE(overlay.mask().contains(QPoint(299, 100)));

    overlay.setCompositing(true);
    EXPECT_TRUE(overlay.mask().isEmpty());
    EXPECT_TRUE(overlay.isVisible());
    overlay.hideOverlay();
    EXPECT_FALSE(overlay.isVisible());
}

TEST(OverlayWindowTests, OutlineKeepsWhatTheSubclassAdds) {
    LabelledOverlay overlay;
    overlay.placeAt({0, 0, 300, 200});
    // Set before the first show; the mask only appears once the overlay is shown.
    overlay.setCompositing(false); // before the first show: applied when shown
    overlay.showOverlay();
    EXPECT_TRUE(overlay.mask().contains(QPoint(150, 100)));
    EXPECT_TRUE(overlay.mask().contains(QPoint(0, 0)));
    // (40, 100) is in the interior, outside both the ring and the label box.
    EXPECT_FALSE(overlay.mask().contains(QPoint(40, 100)));
}

TEST(OverlayWindowTests, ChangingCompositingWhileShownRepaintsAtOnce) {
    LabelledOverlay overlay;
    overlay.placeAt({0, 0, 120, 80});
    overlay.showOverlay();
    test::settle();
    // Counted after the first settle, so paints from showing are excluded.
    const int before = overlay.paints;
    overlay.setCompositing(false);
    test::settle();
    EXPECT_GT(overlay.paints, before);
    EXPECT_FALSE(overlay.lastCompositing);
    EXPECT_FALSE(overlay.mask().isEmpty());

    // Setting the same value again does no work.
    const int after = overlay.paints;
    // Same value again: no repaint, so the count stays put.
    overlay.setCompositing(false);
    test::settle();
    EXPECT_EQ(overlay.paints, after);
}

} // namespace
} // namespace kel::qt
