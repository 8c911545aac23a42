// The edge stash's handles: the paint function probed by pixel, and the handle windows offscreen
// following their controller and handing hover and clicks to it.

#include "KelKit/Qt/KelKitQtTestSupport.h"
#include "KelKit/Qt/KelQtConversions.h"
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Tilary/Qt/Overlays/EdgeStashHandlesView.h"
#include "Tilary/Qt/Overlays/StashHandlePainter.h"
#include "Tilary/Qt/Overlays/StashHandleWindow.h"
#include "Tilary/Qt/Overlays/TilaryOverlayViews.h"
#include "Tilary/TilaTestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace tilary::qt {
namespace {

using kel::qt::test::near;
using kel::qt::test::render;
using kel::qt::test::settle;

// The palette's accent as a QColor, used to recognise the chevron's pixels.
const QColor accent =
    kel::qt::toQColor(kel::KelProductPalette(kel::KelProductPalette::deepAbyss).accentColor());

// Renders a 34×74 handle, the same size as the handle windows below, with a null QIcon so the
// painter draws its fallback window symbol.
QImage handleImage(StashedWindowEdge edge, bool hovered, bool peeking, bool compositing = true) {
    StashHandleUIState state;
    state.edge = edge;
    state.isHovered = hovered;
    state.isPeeking = peeking;
    return render(QSize(34, 74), [&](QPainter& p, const QRectF& r) {
        paintStashHandle(p, r, state, QIcon(), kel::KelProductPalette::deepAbyss, compositing);
    });
}

// Counts pixels within 60 of the fully opaque accent; the loops include bottom() and right(),
// which for a QRect are top+height−1 and left+width−1.
int accentPixels(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += near(image.pixelColor(x, y), QColor(accent.red(), accent.green(), accent.blue(), 255), 60);
    return n;
}

TEST(StashHandlePainter, DarkTabBrighterWhenActiveWithClearCornersASymbolAndAnInwardChevron) {
    const QPoint plain(17, 6); // above the content column
    const QImage resting = handleImage(StashedWindowEdge::right, false, false);
    // The resting tint is translucent, at about alpha 219.
    EXPECT_TRUE(near(resting.pixelColor(plain), QColor(9, 31, 42, 219), 2))
        << resting.pixelColor(plain).name(QColor::HexArgb).toStdString();
    // Hover alone and peek alone each give the same brighter, more opaque tint.
    for (const auto& [hovered, peeking] : {std::pair{true, false}, std::pair{false, true}}) {
        const QImage active = handleImage(StashedWindowEdge::right, hovered, peeking);
        EXPECT_TRUE(near(active.pixelColor(plain), QColor(13, 44, 58, 242), 2));
    }
    // (0, 0) and (33, 73) are the first and last pixels of the 34×74 image, so both rounded
    // corners stay transparent.
    EXPECT_EQ(resting.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(resting.pixelColor(33, 73).alpha(), 0);
    EXPECT_EQ(handleImage(StashedWindowEdge::left, false, false, false).pixelColor(plain).alpha(), 255)
        << "opaque without a compositor";

    // No icon: the window symbol in white.
    const QRect icon = stashHandleIconRect(QRectF(0, 0, 34, 74)).toAlignedRect();
    // A pixel counts as white when red and alpha both exceed 200; more than 20 such pixels means
    // the fallback symbol was drawn.
    int white = 0;
    for (int y = icon.top(); y <= icon.bottom(); ++y)
        for (int x = icon.left(); x <= icon.right(); ++x)
            white += resting.pixelColor(x, y).red() > 200 && resting.pixelColor(x, y).alpha() > 200;
    EXPECT_GT(white, 20);

    // The chevron's point is on the side of the screen: left on a right-edge handle.
    const QRectF c = stashHandleChevronRect(QRectF(0, 0, 34, 74));
    const int mid = int(c.center().y());
    // Each probe is a 2×3 box straddling one end of the chevron's rect; for example, with c.left()
    // at 10.4, int() gives 10 and tipLeft spans x 9–10 and rows mid−1 to mid+1.
    const QRect tipLeft(int(c.left()) - 1, mid - 1, 2, 3), tipRight(int(c.right()) - 1, mid - 1, 2, 3);
    const QImage left = handleImage(StashedWindowEdge::left, false, false);
    EXPECT_GT(accentPixels(resting, tipLeft), 0);
    EXPECT_EQ(accentPixels(resting, tipRight), 0);
    EXPECT_GT(accentPixels(left, tipRight), 0);
    EXPECT_EQ(accentPixels(left, tipLeft), 0);
}

// Builds the controller without a view model; members initialise in declaration order, so the
// loop, the sim desktop, the service and the controller each exist before the next one takes them.
class EdgeStashViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim.addStandardDisplay(1, "Built-in");
        sim.addApplication({.pid = 10, .applicationId = "org.example.editor", .name = "Editor"});
        window = sim.addWindow({.pid = 10, .title = "Doc", .frame = {200, 150, 600, 400}});
    }

    platform::ManualMainLoop loop{1000};
    platform::sim::SimDesktop sim{loop};
    AccessibilityWindowService service{sim.desktop()};
    kel::KelLanguage language = kel::KelLanguage::en;
    // The language is read through this lambda on each call, so setting `language` before a view
    // is built reaches its tooltip.
    EdgeStashController controller{service, sim.desktop(), [this] { return language; }};
    platform::WindowRef window;
};

TEST_F(EdgeStashViewTest, AHandleTakesHoverAndClicksButNeverFocusAndGoesWithItsRecord) {
    EdgeStashHandlesView view(controller);
    EXPECT_EQ(view.handleCount(), 0u);
    // Stashing with no edge gives a left-edge handle, keyed "10-left".
    ASSERT_TRUE(controller.stashWindow(10, std::nullopt));
    StashHandleWindow* handle = view.handle("10-left");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->objectName(), "stashHandle-10-left");
    EXPECT_TRUE(handle->isVisible());
    EXPECT_EQ(handle->geometry(), QRect(0, 218, 34, 74));
    // The handle must take mouse input but never focus, so clicking it leaves keyboard focus where
    // it was.
    EXPECT_FALSE(handle->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(handle->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(handle->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(handle->toolTip().toStdString(), "Editor (Parked) — Hover to peek, click to unstash");

    // Global y 228 is the handle's top (218) plus the local y of 10.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 228), QPointF(10, 228));
    QApplication::sendEvent(handle, &enter);
    // Entering peeks the window: only x changes, to 42, and y and size stay as stashed.
    EXPECT_EQ(sim.window(window)->frame, (platform::Rect{42, 150, 600, 400}));
    EXPECT_TRUE(handle->state().isHovered);
    EXPECT_TRUE(handle->state().isPeeking);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(handle, &leave);
    EXPECT_FALSE(handle->state().isHovered);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 228), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 228), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // A full press and release unstashes: the frame returns to its original 200,150 and the view
    // drops the handle at once.
    QApplication::sendEvent(handle, &press);
    QApplication::sendEvent(handle, &release);
    EXPECT_EQ(sim.window(window)->frame, (platform::Rect{200, 150, 600, 400}));
    EXPECT_EQ(view.handle("10-left"), nullptr);
    EXPECT_EQ(view.handleCount(), 0u);
    // The widget itself is deleted later, so events are settled before scanning the top-level
    // widgets.
    settle();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "stashHandle-10-left") << "deleted once its click was handled";
}

TEST_F(EdgeStashViewTest, TurkishTooltipAndTheRoundedShapeWithoutACompositor) {
    language = kel::KelLanguage::tr;
    EdgeStashHandlesView view(controller);
    // Compositing is turned off before stashing, so the handle is created with a shape mask.
    view.setCompositing(false);
    ASSERT_TRUE(controller.stashWindow(10, StashedWindowEdge::right));
    StashHandleWindow* handle = view.handle("10-right");
    ASSERT_NE(handle, nullptr);
    // A right-edge handle: 1406 + 34 = 1440 puts its right side at x 1440.
    EXPECT_EQ(handle->geometry(), QRect(1406, 218, 34, 74));
    EXPECT_EQ(handle->toolTip().toStdString(),
              "Editor (Park Edildi) — Bakmak için üzerine gel, geri açmak için tıkla");
    const QRegion shape = handle->mask();
    // Without a compositor the mask gives the rounded tab, holding the centre (17, 37) but not the
    // corner (0, 0).
    EXPECT_TRUE(shape.contains(QPoint(17, 37)));
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    view.setCompositing(true);
    // Turning compositing back on clears the mask on the same handle.
    EXPECT_TRUE(handle->mask().isEmpty());
}

class EdgeStashViewsTest : public test::ViewModelTest {};

TEST_F(EdgeStashViewsTest, TheFirstParkingBringsTheHandlesWhichFollowTheCompositorAndTheLanguage) {
    const auto editor = addApp(10, "org.example.editor", "Editor");
    sim.setFrontmost(10);
    start();
    TilaryOverlayViews views(*vm);
    // The edge-stash view exists only once something has been parked.
    EXPECT_EQ(views.edgeStash(), nullptr);
    sim.setCompositingActive(false);
    // Parks the frontmost app, pid 10 from setFrontmost, on the default left edge.
    vm->toggleStashFrontmost(std::nullopt);
    ASSERT_NE(views.edgeStash(), nullptr);
    StashHandleWindow* handle = views.edgeStash()->handle("10-left");
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(handle->isCompositing());
    EXPECT_FALSE(handle->mask().isEmpty());
    sim.setCompositingActive(true);
    // The existing handle follows the desktop's compositing change without being rebuilt.
    EXPECT_TRUE(handle->isCompositing());

    // A language change on the view model rewrites the existing handle's tooltip.
    vm->setLanguage(kel::KelLanguage::tr);
    EXPECT_EQ(handle->toolTip().toStdString(),
              "Editor (Park Edildi) — Bakmak için üzerine gel, geri açmak için tıkla");

    // Restoring every stashed window removes all handles and returns the editor to its original
    // frame.
    vm->restoreAllStashedWindows();
    EXPECT_EQ(views.edgeStash()->handleCount(), 0u);
    EXPECT_EQ(frame(editor), test::kSomewhere);
    // Lets the handles' deferred deletion run before the fixture tears down.
    settle();
}

} // namespace
} // namespace tilary::qt
