// The wheel, the switcher and the quick bar offscreen: their paint functions probed by pixel, and
// their panels driven through keys and buttons with the view model on the simulated desktop.

#include "KelKit/Qt/KelKitQtTestSupport.h"
#include "KelKit/Qt/KelQtConversions.h"
#include "Tilary/Overlays/TilaOverlays.h"
#include "Tilary/Qt/Overlays/QuickGlassBarView.h"
#include "Tilary/Qt/Overlays/RadialWheelPainter.h"
#include "Tilary/Qt/Overlays/RadialWheelView.h"
#include "Tilary/Qt/Overlays/SymbolButton.h"
#include "Tilary/Qt/Overlays/TilaSymbolIcons.h"
#include "Tilary/Qt/Overlays/TilaryOverlayViews.h"
#include "Tilary/Qt/Overlays/WindowSwitcherPainter.h"
#include "Tilary/Qt/Overlays/WindowSwitcherView.h"
#include "Tilary/TilaTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace tilary::qt {
namespace {

using kel::qt::test::render;
using kel::qt::test::settle;

// The palette's accent as a QColor, the reference the distance checks measure against.
const QColor accent =
    kel::qt::toQColor(kel::KelProductPalette(kel::KelProductPalette::deepAbyss).accentColor());

// Distance of a colour from another, by component.
int distance(const QColor& a, const QColor& b) {
    // Sums the absolute red, green and blue differences and ignores alpha, giving 0 to 765. For
    // example, pure red against black gives 255.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Converts degrees to radians and steps radius along that angle. Image y grows downward, so
// positive angles turn clockwise on screen. From 124,124, angle 0 at radius 77 gives 201,124.
QPointF polar(QPointF centre, double angleDeg, double radius) {
    const double r = angleDeg * M_PI / 180;
    return centre + QPointF(radius * std::cos(r), radius * std::sin(r));
}

// Paints a visible wheel into a 248 by 248 image with the given preset active.
QImage wheel(WindowSnapPreset active) {
    RadialWheelUIState state;
    state.visible = true;
    state.activePreset = active;
    return render(QSize(248, 248), [&](QPainter& p, const QRectF& r) {
        paintRadialWheel(p, r, state, kel::KelProductPalette::deepAbyss);
    });
}

// Sends a press and then a release synchronously with no modifiers. text carries the typed
// character, which a QLineEdit needs in order to insert anything.
void sendKey(QWidget* to, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

TEST(RadialWheelPainter, OnlyTheActiveSectorIsFilledWithTheAccentAndSectorsAreApart) {
    const QImage image = wheel(WindowSnapPreset::topRightQuarter);
    const QPointF c(124, 124);
    // Works out to 77 pixels from the centre, halfway between 38 and 116, so each sample falls
    // mid-segment.
    const double mid = (38 + 124 - 8) / 2.0;
    for (const auto& sector : RadialSnapWheelController::sectors) {
        // Each sector is sampled at its own angle. The active one must lie within 90 of the
        // accent, and every other one more than 200 away.
        const QColor at = image.pixelColor(polar(c, sector.angleDeg, mid).toPoint());
        // The accent at 0.85 over the dark disc.
        if (sector.preset == WindowSnapPreset::topRightQuarter)
            EXPECT_LT(distance(at, accent), 90) << at.name().toStdString();
        else
            EXPECT_GT(distance(at, accent), 200)
                << sector.preset.rawValue() << " " << at.name().toStdString();
    }
    // Between two segments the disc shows: darker than any segment.
    const QColor gap = image.pixelColor(polar(c, -22.5, mid + 20).toPoint());
    // Both samples sit at radius 97. The one at 0 degrees lands on an idle segment and is the
    // reference that the gap at minus 22.5 degrees must be darker than.
    const QColor idle = image.pixelColor(polar(c, 0, mid + 20).toPoint());
    EXPECT_LT(gap.lightness(), idle.lightness());
    // Round: the corners stay clear.
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    // 2,2 and 245,245 lie about 172 pixels from the centre, beyond the 124-pixel half width, so a
    // round wheel leaves them fully transparent.
    EXPECT_EQ(image.pixelColor(245, 245).alpha(), 0);
}

TEST(RadialWheelPainter, TheCentreIsTintedWhileMaximizeIsActive) {
    // Samples 30 pixels left of the centre. With leftHalf active the point keeps its plain colour,
    // near 21,52,69 within 4; with maximize it must come closer to the accent.
    const QColor maximize = wheel(WindowSnapPreset::maximize).pixelColor(124 - 30, 124);
    const QColor other = wheel(WindowSnapPreset::leftHalf).pixelColor(124 - 30, 124);
    EXPECT_TRUE(kel::qt::test::near(other, QColor(21, 52, 69), 4)) << other.name().toStdString();
    EXPECT_LT(distance(maximize, accent), distance(other, accent));
}

TEST(WindowSwitcherPainter, TheSelectedRowIsLighterWithAnAccentBorder) {
    auto row = [](bool selected) {
        return render(QSize(300, 52), [&](QPainter& p, const QRectF& r) {
            paintWindowSwitcherRow(p, r, selected, kel::KelProductPalette::deepAbyss);
        });
    };
    const QImage selected = row(true), idle = row(false);
    // Probes each row's middle. The selected fill must have alpha near 0.16 and the idle one near
    // 0.036, which is 0.06 times 0.6, each within 0.02.
    EXPECT_NEAR(selected.pixelColor(150, 26).alphaF(), 0.16, 0.02);
    EXPECT_NEAR(idle.pixelColor(150, 26).alphaF(), 0.06 * 0.6, 0.02);
    // Row 0 is the top edge, where the border runs. The selected row's top edge lies within 60 of
    // the accent, while the idle one's stays at alpha 40 or less.
    EXPECT_LT(distance(selected.pixelColor(150, 0), accent), 60);
    EXPECT_EQ(idle.pixelColor(150, 0).alpha() > 40, false);
}

TEST(TilaSymbolIcons, EveryNamedSymbolDrawsSomething) {
    std::set<std::string_view> names;
    // Each symbol must appear once in the table. Drawn white at 24 by 24, it must cover more than
    // 8 of the 576 pixels at alpha above 100.
    for (const auto& s : tilaSymbolTable()) {
        EXPECT_TRUE(names.insert(s.symbol).second) << "twice: " << s.symbol;
        const QImage image = render(
            QSize(24, 24), [&](QPainter& p, const QRectF& r) { paintTilaSymbol(p, r, s.symbol, Qt::white); });
        int ink = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                ink += image.pixelColor(x, y).alpha() > 100;
        EXPECT_GT(ink, 8) << s.symbol;
    }
    // Every snap preset and every smart-tile layout must name a symbol from the table, so a new
    // case without a symbol fails here.
    for (auto preset : WindowSnapPreset::allCases())
        EXPECT_TRUE(names.contains(preset.symbolName())) << preset.symbolName();
    for (auto layout : SmartTileLayout::allCases())
        EXPECT_TRUE(names.contains(layout.symbolName())) << layout.symbolName();
}

class SwitchingPanelsTest : public test::ViewModelTest {
protected:
    // Adds two windows: the editor as pid 10 and the terminal as pid 11. The terminal is retitled
    // and activated, and the loop advances 0.1 so the activation lands before the tests start.
    void addWindows() {
        editor = addApp(10, "org.example.editor", "Editor", {300, 200, 600, 400});
        terminal = addApp(11, "org.example.terminal", "Terminal", {200, 150, 600, 400});
        sim.window(terminal)->title = "build log";
        sim.userActivate(11);
        loop.advance(0.1);
    }
    platform::WindowRef editor, terminal;
};

TEST_F(SwitchingPanelsTest, SwitcherOpensWithTheSearchFieldFocusedAndKeysDriveIt) {
    addWindows();
    start();
    TilaryOverlayViews views(*vm);
    // Toggling makes the switcher controller, and the views object that already exists makes its
    // window.
    vm->toggleWindowSwitcher();
    auto* view = views.windowSwitcher();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->size(), QSize(680, 460));
    EXPECT_TRUE(view->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(view->focusWidget(), view->searchField());
    ASSERT_EQ(view->rows().size(), 2u);
    EXPECT_TRUE(view->rows()[0]->isSelected());

    // One display: six buttons, no "Move to Next Display"; each with its tooltip.
    auto* row = view->rows()[1];
    EXPECT_EQ(row->findChild<SymbolButton*>("nextDisplay"), nullptr);
    ASSERT_NE(row->findChild<SymbolButton*>("leftHalf"), nullptr);
    EXPECT_EQ(row->findChild<SymbolButton*>("leftHalf")->toolTip(), "Left Half");
    EXPECT_EQ(row->findChild<SymbolButton*>("swap")->toolTip(), "Swap with Front Window");
    EXPECT_EQ(row->findChild<QLabel*>("displayPill")->text(), "Display 1");

    // Down goes to the search field, which passes it on: the controller's selection moves to 1 and
    // the row widget follows.
    sendKey(view->searchField(), Qt::Key_Down);
    EXPECT_EQ(vm->overlays().windowSwitcher().state().selectedIndex, 1);
    EXPECT_TRUE(view->rows()[1]->isSelected());
    // Typing reaches the field and the query, and selects the first row again.
    sendKey(view->searchField(), Qt::Key_E, "e");
    sendKey(view->searchField(), Qt::Key_D, "d");
    EXPECT_EQ(view->searchField()->text(), "ed");
    EXPECT_EQ(vm->overlays().windowSwitcher().state().query, "ed");
    EXPECT_EQ(vm->overlays().windowSwitcher().state().selectedIndex, 0);
    // The rows are counted only after settle(), because the list is rebuilt once pending events
    // run. Only the editor is left for "ed".
    settle();
    ASSERT_EQ(view->rows().size(), 1u);
    EXPECT_EQ(view->rows()[0]->window().appName, "Editor");

    // Return activates the selected window and closes the switcher, leaving pid 10 frontmost.
    sendKey(view->searchField(), Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(sim.frontmostApplication()->pid, 10);
    settle();
}

TEST_F(SwitchingPanelsTest, SwitcherShowsTheEmptyStateAndTheNextDisplayButtonWithTwoDisplays) {
    // Adds a second 1920 by 1080 display just right of the first, which ends at x 1440. With two
    // displays each row gets the next-display button.
    sim.addDisplay({{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 2, "Side"});
    addWindows();
    start();
    TilaryOverlayViews views(*vm);
    vm->toggleWindowSwitcher();
    auto* view = views.windowSwitcher();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->rows().empty());
    EXPECT_NE(view->rows()[0]->findChild<SymbolButton*>("nextDisplay"), nullptr);
    // setText() does not emit textEdited, which Qt emits only for user edits, so the test emits it
    // itself to reach the query.
    view->searchField()->setText("no such window");
    Q_EMIT view->searchField()->textEdited(view->searchField()->text());
    settle();
    EXPECT_TRUE(view->rows().empty());
    auto* empty = view->findChild<QLabel*>("switcherEmpty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisibleTo(view));
    EXPECT_EQ(empty->text(), "No matching open windows.");
    sendKey(view->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
    settle();
}

TEST_F(SwitchingPanelsTest, WheelPanelIsRoundAtThePointerAndEscapeCancels) {
    addWindows();
    start();
    TilaryOverlayViews views(*vm);
    // The pointer at 700,450 puts the 248-pixel wheel's top-left corner at 576,326, centring it on
    // the pointer.
    sim.setPointer({700, 450});
    vm->toggleRadialWheel();
    auto* view = views.radialWheel();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), QRect(700 - 124, 450 - 124, 248, 248));
    // The mask is round: the corner point lies outside it and the centre inside.
    EXPECT_FALSE(view->mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(view->mask().contains(QPoint(124, 124)));
    // Escape cancels without applying a preset, so the terminal keeps the frame it was added with.
    sendKey(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(vm->overlays().radialWheel().isVisible());
    EXPECT_EQ(frame(terminal), (platform::Rect{200, 150, 600, 400}));
    settle();
}

TEST_F(SwitchingPanelsTest, QuickBarIsAFloatingPanelWhoseButtonsCloseItBeforeTheCommand) {
    addWindows();
    start();
    TilaryOverlayViews views(*vm);
    vm->toggleSecondaryGlassBar();
    auto* view = views.quickGlassBar();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->panel().isVisible());
    // The inner panel widget is 680 by 260. It holds snap buttons such as leftHalf, labelled with
    // their title, and layout buttons such as masterStack.
    EXPECT_EQ(view->panel().panel()->size(), QSize(680, 260));
    auto* leftHalf = view->panel().panel()->findChild<SymbolButton*>("leftHalf");
    ASSERT_NE(leftHalf, nullptr);
    EXPECT_EQ(leftHalf->text(), "Left Half");
    EXPECT_NE(view->panel().panel()->findChild<SymbolButton*>("masterStack"), nullptr);

    // The bar's panel is in front: the command goes to the application before it.
    sim.userActivate(test::kTilaryPID);
    loop.advance(0.1);
    leftHalf->click();
    EXPECT_FALSE(view->panel().isVisible());
    EXPECT_FALSE(vm->overlays().quickGlassBar().isVisible());
    loop.advance(0.5);
    EXPECT_EQ(frame(terminal), test::kLeftHalf);

    // Escape in the panel closes it, and the controller follows.
    vm->toggleSecondaryGlassBar();
    ASSERT_TRUE(view->panel().isVisible());
    // Escape sent to the inner panel widget hides the panel, and the controller's visibility
    // follows.
    sendKey(view->panel().panel(), Qt::Key_Escape);
    EXPECT_FALSE(view->panel().isVisible());
    EXPECT_FALSE(vm->overlays().quickGlassBar().isVisible());
    settle();
}

} // namespace
} // namespace tilary::qt
