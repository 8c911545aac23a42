// The title-bar pill and its popover offscreen: their paint functions probed by pixel (active and
// idle pill, highlighted cells and presets), and the two windows driven by their controller and
// turning the pointer and keys into its calls.

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Glass/KelProductPalette.h"
#include "KelKit/Qt/KelKitQtTestSupport.h"
#include "KelKit/Qt/KelQtConversions.h"
#include "Tilary/Overlays/TilaOverlays.h"
#include "Tilary/Qt/Overlays/TilaryOverlayViews.h"
#include "Tilary/Qt/Overlays/TitlebarBadgePainter.h"
#include "Tilary/Qt/Overlays/TitlebarBadgePillView.h"
#include "Tilary/Qt/Overlays/TitlebarLayoutPopoverView.h"
#include "Tilary/TilaTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace tilary::qt {
namespace {

using kel::qt::test::near;
using kel::qt::test::render;
using kel::qt::test::settle;

// The palette's accent as a QColor, compared with the hovered preset's fill.
const QColor accent =
    kel::qt::toQColor(kel::KelProductPalette(kel::KelProductPalette::deepAbyss).accentColor());

// Paints the pill into an 18 by 18 image. scale grows the circle, as the hover check does with
// hoverScale.
QImage pill(bool active, double scale = 1) {
    return render(QSize(18, 18),
                  [&](QPainter& p, const QRectF& r) { paintTitlebarBadgePill(p, r, active, scale); });
}

// Builds the layout from the state's displayCount and paints the whole 356 by 396 popover with it.
QImage popover(const TitlebarBadgeUIState& state) {
    const auto layout = TitlebarPopoverLayout::make(state.displayCount);
    return render(QSize(356, 396), [&](QPainter& p, const QRectF& r) {
        paintTitlebarLayoutPopover(p, r, state, layout, kel::KelProductPalette::deepAbyss);
    });
}

// Centre of a layout rect, used to aim pixel probes and pointer events at cells and presets.
QPointF centre(const Rect& r) {
    return {r.midX(), r.midY()};
}

TEST(TitlebarBadgePainter, ActivePillIsOpaqueAndBrighterIdleOneTranslucentCornersClear) {
    const QImage active = pill(true), idle = pill(false);
    // Left of the glyph, halfway down the gradient.
    const QColor a = active.pixelColor(4, 9), i = idle.pixelColor(4, 9);
    // The active pill is fully opaque; the idle one lies strictly between 210 and 240. The active
    // colour must also be greener than idle by more than 20 and bluer than red by more than 100.
    EXPECT_EQ(a.alpha(), 255);
    EXPECT_LT(i.alpha(), 240);
    EXPECT_GT(i.alpha(), 210);
    EXPECT_GT(a.green(), i.green() + 20) << a.name().toStdString() << " vs " << i.name().toStdString();
    EXPECT_GT(a.blue(), a.red() + 100) << "cyan";
    // The glyph: dark in the middle, darker when active.
    const QColor glyphActive = active.pixelColor(7, 7), glyphIdle = idle.pixelColor(7, 7);
    EXPECT_LT(glyphActive.green(), 80);
    EXPECT_LT(glyphActive.green(), glyphIdle.green());
    // The circle is 14 across: the square's corners and edges outside it stay clear.
    for (const QPoint clear : {QPoint(0, 0), QPoint(17, 0), QPoint(0, 17), QPoint(17, 17), QPoint(0, 9)})
        EXPECT_EQ(active.pixelColor(clear).alpha(), 0) << clear.x() << ", " << clear.y();
    // Hovered, the circle grows to reach one more pixel column.
    EXPECT_GT(pill(true, TitlebarBadgeLook::hoverScale).pixelColor(1, 9).alpha(),
              active.pixelColor(1, 9).alpha());
}

TEST(TitlebarBadgePainter, PaintedCellsAndTheHoveredPresetAreLitInTheAccent) {
    TitlebarBadgeUIState state;
    state.isPopoverOpen = true;
    // A start at cell 0,0 with hover at 1,1 spans a 2 by 2 block. Those four cells must be lit,
    // while 2,0, 3,2 and 0,2 stay dark.
    state.gridStartCell = GridCell{0, 0};
    state.gridHoverCell = GridCell{1, 1};
    state.hoveredPreset = WindowSnapPreset::rightHalf;
    const QImage image = popover(state);
    const auto layout = TitlebarPopoverLayout::make(1);

    auto cellColour = [&](GridCell c) { return image.pixelColor(centre(layout.cellRect(c)).toPoint()); };
    for (const GridCell lit : {GridCell{0, 0}, GridCell{1, 0}, GridCell{0, 1}, GridCell{1, 1}})
        EXPECT_GT(cellColour(lit).green(), 150)
            << lit.col << ", " << lit.row << " " << cellColour(lit).name().toStdString();
    for (const GridCell dark : {GridCell{2, 0}, GridCell{3, 2}, GridCell{0, 2}})
        EXPECT_LT(cellColour(dark).green(), 110) << dark.col << ", " << dark.row;

    // The hovered preset's fill is the accent; another's is a pale white.
    const auto& presets = WindowTitlebarBadgeController::miniPresets();
    auto fillColour = [&](std::size_t i) {
        return image.pixelColor(centre(TitlebarPopoverLayout::miniFill(
                                           TitlebarPopoverLayout::miniScreen(layout.presets[i]), presets[i]))
                                    .toPoint());
    };
    // Index 1 must show the accent because hoveredPreset is rightHalf. Index 0 must be pale: red
    // above 150 and close to blue.
    EXPECT_TRUE(near(fillColour(1), accent, 6)) << fillColour(1).name().toStdString();
    const QColor other = fillColour(0);
    EXPECT_GT(other.red(), 150) << "pale, not the accent: " << other.name().toStdString();
    EXPECT_LT(std::abs(other.red() - other.blue()), 30);

    // Rounded card: its corners stay clear; the inside is opaque ground.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(355, 395).alpha(), 0);
    EXPECT_EQ(image.pixelColor(178, 230).alpha(), 255);
}

TEST(TitlebarBadgePainter, TheOpenAutoRuleMenuLightsTheHoveredItemAndHidesNoButtonsWithOneDisplay) {
    TitlebarBadgeUIState state;
    state.isPopoverOpen = true;
    state.isAutoRuleMenuOpen = true;
    const auto layout = TitlebarPopoverLayout::make(1);
    const QImage image = render(QSize(356, 396), [&](QPainter& p, const QRectF& r) {
        // The trailing 2 is the argument this test turns on: menu item 2 must come out bluer than
        // item 1 by more than 30.
        paintTitlebarLayoutPopover(p, r, state, layout, kel::KelProductPalette::deepAbyss, 2);
    });
    // Left edge of an item, clear of its text.
    auto itemEdge = [&](std::size_t i) {
        // Probes 3 pixels in from an item's left edge, at its vertical middle, away from its text.
        return image.pixelColor(QPoint(int(layout.menuItems[i].x + 3), int(layout.menuItems[i].midY())));
    };
    EXPECT_GT(itemEdge(2).blue(), itemEdge(1).blue() + 30) << itemEdge(2).name().toStdString();
    // With one display the layout has no next-screen button.
    EXPECT_FALSE(layout.nextScreenButton);
}

// ----- windows ----------------------------------------------------------------------------------------

constexpr platform::ProcessId kEditorPID = 10;

class TitlebarBadgeViewTest : public test::ViewModelTest {
protected:
    // Adds the editor as pid 10, makes it frontmost and starts the view model before making the
    // views. The badge controller therefore already shows its pill when the views are made.
    void SetUp() override {
        ViewModelTest::SetUp();
        editor = addApp(kEditorPID, "org.example.editor", "Editor");
        sim.setFrontmost(kEditorPID);
        start();
        views = std::make_unique<TilaryOverlayViews>(*vm);
    }
    void TearDown() override {
        // Destroys the views first and settles pending events before the base fixture tears down
        // the view model they refer to.
        views.reset();
        settle();
        ViewModelTest::TearDown();
    }
    // Dereferences without a check, so the tests rely on the badge controller having been made
    // during SetUp.
    WindowTitlebarBadgeController& controller() { return *vm->overlays().titlebarBadgeIfCreated(); }
    // Sends a left press, then a release whose held-buttons mask is empty as after a real release.
    // Global positions come from mapToGlobal.
    static void click(QWidget& w, QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&w, &release);
    }
    // A move with no button held, which the popover takes as hover.
    static void move(QWidget& w, QPointF at) {
        QMouseEvent event(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&w, &event);
    }

    platform::WindowRef editor;
    std::unique_ptr<TilaryOverlayViews> views;
};

TEST_F(TitlebarBadgeViewTest, PillTakesClicksButNeverFocusAndSitsAtItsFrame) {
    auto* pillView = views->titlebarBadgePill();
    ASSERT_NE(pillView, nullptr);
    ASSERT_NE(views->titlebarPopover(), nullptr);
    EXPECT_EQ(pillView->objectName(), "titlebarBadgePill");
    const Qt::WindowFlags flags = pillView->windowFlags();
    // The pill takes mouse input but never keyboard focus, and it bypasses the X11 window manager.
    EXPECT_FALSE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_EQ(pillView->focusPolicy(), Qt::NoFocus);

    ASSERT_TRUE(pillView->isVisible()) << "made for a controller that already shows the pill";
    EXPECT_EQ(pillView->geometry(), QRect(284, 162, 18, 18));
    // Hover lights it; the click opens the popover.
    QEnterEvent enter(QPointF(9, 9), QPointF(9, 9), pillView->mapToGlobal(QPointF(9, 9)));
    QApplication::sendEvent(pillView, &enter);
    EXPECT_TRUE(controller().state().isBadgeHovered);
    EXPECT_TRUE(pillView->state().isBadgeActive());
    click(*pillView, {9, 9});
    EXPECT_TRUE(controller().state().isPopoverOpen);

    // hideBadgeImmediately both hides the pill and clears the hover flag.
    controller().hideBadgeImmediately();
    EXPECT_FALSE(pillView->isVisible());
    EXPECT_FALSE(controller().state().isBadgeHovered);
}

TEST_F(TitlebarBadgeViewTest, PopoverOpensAtItsFrameClosesOnEscapeAndSnapsOnAClick) {
    auto* panel = views->titlebarPopover();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), "titlebarLayoutPopover");
    EXPECT_FALSE(panel->isVisible());
    controller().badgeClicked();
    ASSERT_TRUE(panel->isVisible());
    // The popover stays hidden until badgeClicked. Its frame then follows the window, as the
    // failure message states.
    EXPECT_EQ(panel->geometry(), QRect(260, 144, 356, 396))
        << "pulled up to 10 above the window's bottom (550)";

    // Hovering a preset previews it; Escape closes and withdraws the preview.
    const auto& layout = panel->layout();
    // Hovering a preset makes the snap preview controller on demand and shows it. Escape closes
    // the popover and withdraws that preview.
    move(*panel, centre(layout.presets[1]));
    ASSERT_NE(vm->overlays().snapPreviewIfCreated(), nullptr);
    EXPECT_TRUE(vm->overlays().snapPreviewIfCreated()->state().visible);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(panel, &escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(vm->overlays().snapPreviewIfCreated()->state().visible);

    // "Right Half".
    controller().badgeClicked();
    ASSERT_TRUE(panel->isVisible());
    // A click on preset 1 closes the popover at once, but the snap shows only after the loop
    // advances 1 second.
    click(*panel, centre(layout.presets[1]));
    EXPECT_FALSE(panel->isVisible());
    loop.advance(1);
    EXPECT_EQ(frame(editor), test::kRightHalf);
}

} // namespace
} // namespace tilary::qt
