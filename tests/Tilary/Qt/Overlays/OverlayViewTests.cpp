// The overlay windows offscreen: each follows its controller (placed at the state's frame in
// logical pixels, shown, hidden), keeps its outline shape without a compositor, and the views are
// made when the view model's aggregate makes their controllers.

#include "KelKit/Qt/KelKitQtTestSupport.h"
#include "KelKit/Qt/KelQtConversions.h"
#include "Tilary/Overlays/TilaOverlays.h"
#include "Tilary/Qt/Overlays/DesktopToastView.h"
#include "Tilary/Qt/Overlays/SnapPreviewOverlayView.h"
#include "Tilary/Qt/Overlays/SnapPreviewPainter.h"
#include "Tilary/Qt/Overlays/TilaryOverlayViews.h"
#include "Tilary/Qt/Overlays/TopSnapDockView.h"
#include "Tilary/TilaTestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace tilary::qt {
namespace {

using kel::qt::test::settle;

// Casts each coordinate to int, which drops any fraction (8.7 becomes 8), so a controller frame
// can be compared with QWidget::geometry() in whole logical pixels.
QRect qrect(const platform::Rect& r) {
    return QRect(int(r.x), int(r.y), int(r.width), int(r.height));
}

TEST(SnapPreviewOverlayView, FollowsItsControllerAndReusesOneWindow) {
    SnapPreviewOverlayController controller;
    SnapPreviewOverlayView view(controller);
    // The geometry checks below expect the controller's frame numbers to come back unchanged as
    // logical pixels, which holds only at a ratio of 1.
    ASSERT_EQ(view.devicePixelRatioF(), 1.0);
    EXPECT_FALSE(view.isVisible()) << "nothing shown before the first show";
    EXPECT_EQ(view.objectName(), "snapPreviewOverlay");

    controller.show({8, 33, 708, 859}, "Left Half");
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.geometry(), QRect(8, 33, 708, 859));
    EXPECT_EQ(view.state().label, "Left Half");

    // Another producer's show moves the same window and relabels it.
    controller.show({724, 33, 708, 430}, "Top Right");
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.geometry(), QRect(724, 33, 708, 430));
    EXPECT_EQ(view.state().label, "Top Right");
    // Counts every visible top-level widget in the application with this object name. Exactly one
    // after two shows proves the second show moved the existing window instead of opening another.
    int overlays = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        overlays += w->objectName() == "snapPreviewOverlay" && w->isVisible();
    EXPECT_EQ(overlays, 1);

    controller.hide();
    EXPECT_FALSE(view.isVisible());
    controller.show({0, 0, 300, 200}, "Maximize");
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.geometry(), QRect(0, 0, 300, 200));
    // Repaints without a crash once the window system delivers the paint.
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(300, 200));
}

TEST(SnapPreviewOverlayView, WithoutACompositorItIsShapedToBorderAndLabelAndFollowsTheLabel) {
    SnapPreviewOverlayController controller;
    SnapPreviewOverlayView view(controller);
    // Compositing is off before the first show, so the mask is shaped from the start and not on a
    // later switch.
    view.setCompositing(false);
    controller.show({100, 100, 600, 400}, "Left");
    const QRegion shortLabel = view.mask();
    ASSERT_FALSE(shortLabel.isEmpty());
    // Mask points are in widget coordinates, not screen ones. The window sits at 100,100, yet x 1
    // is its left border and 300,200 its centre, where the label capsule lies.
    EXPECT_TRUE(shortLabel.contains(QPoint(1, 200)));
    EXPECT_TRUE(shortLabel.contains(QPoint(300, 200))) << "the label capsule";
    EXPECT_FALSE(shortLabel.contains(QPoint(40, 200))) << "the interior";
    // The mask must equal snapPreviewOutline for the same size and label, so the view takes its
    // shape from that function.
    EXPECT_EQ(shortLabel, snapPreviewOutline(QSize(600, 400), "Left", &view));

    // A longer label widens the capsule in the shape.
    controller.show({100, 100, 600, 400}, "Left Two Thirds of the Screen");
    // The frame is unchanged and only the label differs, so the mask is recomputed on every show
    // and not only when the frame moves. The last check shows it no longer matches the short
    // label's.
    EXPECT_GT(view.mask().boundingRect().width(), 0);
    EXPECT_EQ(view.mask(), snapPreviewOutline(QSize(600, 400), "Left Two Thirds of the Screen", &view));
    EXPECT_NE(view.mask(), shortLabel);

    // The compositor starts: the whole window, translucent.
    view.setCompositing(true);
    // An empty region from mask() means no mask is set. With a compositor the whole rectangle is
    // kept and translucency does the shaping.
    EXPECT_TRUE(view.mask().isEmpty());
}

// A 1440 by 900 display whose first rect leaves out a 25-pixel strip at the top. The toast test
// uses the same rect as its visible area.
DisplayGeometry standardDisplay() {
    return DisplayGeometry{1, "Built-in", {0, 25, 1440, 875}, {0, 0, 1440, 900}, true};
}

TEST(TopSnapDockView, OpensAtTheDockFrameLightsTheHoveredZoneAndCloses) {
    SnapPreviewOverlayController preview;
    TopSnapZonesController zones(
        preview, [] { return TilaSettings{}; }, [] { return kel::KelLanguage::en; });
    TopSnapDockView view(zones);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.objectName(), "topSnapDock");

    const DisplayGeometry display = standardDisplay();
    const platform::Rect dock = TopSnapZonesController::dockRect(display);
    // 720 is the display's horizontal middle and 30 lies just below the 25-pixel strip. The call
    // returns true and opens the dock with no zone hovered yet.
    EXPECT_TRUE(zones.updateDrag({720, 30}, display, true));
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.geometry(), qrect(dock));
    EXPECT_EQ(view.state().hoveredZoneID, std::nullopt);

    // Over the right half of the first miniature.
    const double cardWidth = TopSnapZonesController::cardWidth(dock.width);
    const platform::Point overRight{dock.x + TopSnapZonesController::cardsInset + 0.75 * cardWidth,
                                    dock.y + 40};
    EXPECT_TRUE(zones.updateDrag(overRight, display, true));
    EXPECT_EQ(view.state().hoveredZoneID, std::optional<std::string>("50-r"));
    EXPECT_TRUE(view.isVisible());

    // With the compositor off a mask exists and can be probed. A point inside the dock is kept,
    // while the top-left pixel falls outside the rounded corner.
    view.setCompositing(false);
    EXPECT_TRUE(view.mask().contains(QPoint(328, 54)));
    EXPECT_FALSE(view.mask().contains(QPoint(0, 0))) << "the rounded corner";

    zones.hide();
    EXPECT_FALSE(view.isVisible());
}

TEST(DesktopToastView, SitsAtTheBottomCentreAndKeepsOnlyTheCapsuleWithoutACompositor) {
    DesktopToastController controller;
    DesktopToastView view(controller);
    EXPECT_FALSE(view.isVisible());
    const platform::Rect visible{0, 25, 1440, 875};
    controller.show("Nothing to undo", true, visible);
    EXPECT_TRUE(view.isVisible());
    const QRect g = view.geometry();
    EXPECT_EQ(view.objectName(), "desktopToast");
    // The visible rect spans x 0 to 1440, so a centred toast has its centre near 720. The
    // tolerance of 1 absorbs integer rounding of odd widths.
    EXPECT_NEAR(g.center().x(), 720, 1);
    // y plus height is the exclusive bottom edge; QRect::bottom() would be one less. That edge
    // must sit bottomMargin above the visible area's bottom.
    EXPECT_NEAR(g.y() + g.height(), visible.maxY() - DesktopToastController::bottomMargin, 1);
    // The geometry must be exactly frameFor(state) converted at scale 1 and aligned outward to
    // whole pixels, so frameFor is where the placement is computed.
    EXPECT_EQ(g, kel::qt::rootRectToLogical(view.frameFor(controller.state()), 1).toAlignedRect());

    view.setCompositing(false);
    EXPECT_TRUE(view.mask().contains(QPoint(g.width() / 2, g.height() / 2))) << "the capsule";
    // The top-left pixel belongs to the shadow margin around the capsule, which the mask drops
    // when there is no compositor.
    EXPECT_FALSE(view.mask().contains(QPoint(0, 0))) << "the shadow's margin";

    // A newer toast replaces it; hiding withdraws it.
    controller.show("Left Half", false, visible);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.state().banner.message, "Left Half");
    controller.hide();
    EXPECT_FALSE(view.isVisible());
}

// Takes start(), vm, sim and loop from test::ViewModelTest and adds nothing of its own.
class OverlayViewsTest : public test::ViewModelTest {};

TEST_F(OverlayViewsTest, ViewsAppearWithTheirControllersAndFollowTheCompositor) {
    start();
    // Built before any overlay controller exists, so all three accessors start out null.
    TilaryOverlayViews views(*vm);
    EXPECT_EQ(views.snapPreview(), nullptr);
    EXPECT_EQ(views.topSnapDock(), nullptr);
    EXPECT_EQ(views.desktopToast(), nullptr);

    // The dock's controller brings the shared preview with it.
    vm->overlays().topSnapZones();
    ASSERT_NE(views.topSnapDock(), nullptr);
    ASSERT_NE(views.snapPreview(), nullptr);
    EXPECT_TRUE(views.topSnapDock()->isCompositing());
    EXPECT_EQ(views.desktopToast(), nullptr);

    // The simulated desktop's compositor state reaches each existing view at once.
    sim.setCompositingActive(false);
    EXPECT_FALSE(views.topSnapDock()->isCompositing());
    EXPECT_FALSE(views.snapPreview()->isCompositing());

    // Made while there is no compositor: an outline from the start.
    vm->showToast("Nothing to undo", true);
    ASSERT_NE(views.desktopToast(), nullptr);
    EXPECT_FALSE(views.desktopToast()->isCompositing());
    EXPECT_TRUE(views.desktopToast()->isVisible());
    EXPECT_FALSE(views.desktopToast()->mask().isEmpty());

    sim.setCompositingActive(true);
    // After compositing returns, all three views report it again, including the toast that was
    // made without it.
    for (kel::qt::OverlayWindow* view : std::initializer_list<kel::qt::OverlayWindow*>{
             views.snapPreview(), views.topSnapDock(), views.desktopToast()})
        EXPECT_TRUE(view->isCompositing()) << view->objectName().toStdString();
    settle();
}

// The preview controller is already showing before the views exist, so the views must copy its
// current state when they are made.
TEST_F(OverlayViewsTest, ControllersMadeBeforeTheViewsGetViewsTooAndViewsOutliveNothing) {
    start();
    vm->overlays().snapPreview().show({8, 33, 708, 859}, "Left Half");
    {
        TilaryOverlayViews views(*vm);
        ASSERT_NE(views.snapPreview(), nullptr);
        EXPECT_TRUE(views.snapPreview()->isVisible()) << "shows what is already shown";
        EXPECT_EQ(views.snapPreview()->geometry(), QRect(8, 33, 708, 859));
    }
    // The views are gone; the controllers go on without them.
    vm->overlays().snapPreview().hide();
    vm->overlays().topSnapZones();
    EXPECT_EQ(vm->overlays().snapPreview().state().visible, false);
}

} // namespace
} // namespace tilary::qt
