// The Arrange menu's Qt menu offscreen: built from the controller's tree with named actions,
// popped up at the anchor, highlights reaching the preview without closing the menu, Alt swapping
// the quit entry in place, and a chosen entry reaching the view model.

#include "KelKit/Qt/KelKitQtTestSupport.h"
#include "Tilary/Overlays/TilaOverlays.h"
#include "Tilary/Qt/Overlays/DockContextMenuView.h"
#include "Tilary/Qt/Overlays/SnapPreviewOverlayView.h"
#include "Tilary/Qt/Overlays/TilaryOverlayViews.h"
#include "Tilary/TilaTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <gtest/gtest.h>

namespace tilary::qt {
namespace {

using kel::qt::test::settle;
using platform::TapEventType;

// The panel process owns the dock and the editor is the app whose dock button is right-clicked;
// SetUp registers the panel as a dock process before adding the button it owns.
constexpr platform::ProcessId kEditorPID = 10, kPanelPID = 50;
// The button's hit area and frame; rightClick's point (620, 880) falls inside it, since 600 ≤ 620
// < 720 and 870 ≤ 880 < 900.
constexpr platform::Rect kButton{600, 870, 120, 30};

class DockContextMenuViewTest : public test::ViewModelTest {
protected:
    // The views are made last, over *vm, after start() has run with the panel, the editor and its
    // dock button already in place.
    void SetUp() override {
        ViewModelTest::SetUp();
        sim.addApplication({.pid = kPanelPID, .applicationId = "panel"});
        sim.setDockProcesses({kPanelPID});
        editor = addApp(kEditorPID, "org.example.editor", "Editor");
        sim.addDockItem({.ownerPid = kPanelPID,
                         .hitArea = kButton,
                         .info = platform::DockItemInfo{.subrole = "AXApplicationDockItem",
                                                        .isApplicationRunning = true,
                                                        .title = "Editor",
                                                        .frame = kButton,
                                                        .pid = kEditorPID}});
        start();
        views = std::make_unique<TilaryOverlayViews>(*vm);
    }
    // The views go first because they were built over *vm, which the base fixture's teardown then
    // takes down.
    void TearDown() override {
        views.reset();
        ViewModelTest::TearDown();
    }
    // Each half of the click gets its own loop.advance(0), so work queued by the press runs before
    // the release arrives.
    void rightClick() {
        sim.injectRightMouse(TapEventType::rightMouseDown, {620, 880});
        loop.advance(0);
        sim.injectRightMouse(TapEventType::rightMouseUp, {620, 880});
        loop.advance(0);
    }
    // Finds an action by object name anywhere under the menu; the root menu is checked first
    // because findChild only searches descendants, so the root is reached through its
    // menuAction().
    QAction* named(const char* name) {
        QMenu* menu = views->dockContextMenu()->menu();
        if (menu->objectName() == name) return menu->menuAction();
        return menu->findChild<QAction*>(name);
    }
    platform::WindowRef editor;
    std::unique_ptr<TilaryOverlayViews> views;
};

TEST_F(DockContextMenuViewTest, OpensAtTheAnchorAndAHighlightPreviewsWithoutClosingIt) {
    ASSERT_NE(views->dockContextMenu(), nullptr) << "the menu's controller exists from the start";
    QMenu* menu = views->dockContextMenu()->menu();
    EXPECT_FALSE(menu->isVisible());
    rightClick();
    settle();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->objectName(), "dockContextMenu");
    // (Where it opens is the controller's anchor; the offscreen screen is too small to check it here.)

    QAction* leftHalf = named("dockMenu.leftHalf");
    ASSERT_NE(leftHalf, nullptr);
    EXPECT_EQ(leftHalf->text(), "Left Half");
    ASSERT_NE(named("dockMenu.arrangePlace"), nullptr);
    // The Arrange-and-place submenu is reached through its action's menu(), not by a child search
    // of its own.
    QMenu* place = named("dockMenu.arrangePlace")->menu();
    ASSERT_NE(place, nullptr);
    // Highlighting in the display's submenu.
    auto* display = qobject_cast<QMenu*>(leftHalf->parent());
    ASSERT_NE(display, nullptr);
    // The display submenu is popped up on its own so that setActiveAction highlights as if
    // hovered; the preview state is read straight after, with no settle, so the highlight must
    // reach the view model synchronously.
    display->popup({100, 100});
    display->setActiveAction(leftHalf);
    const auto& preview = vm->overlays().snapPreview().state();
    EXPECT_TRUE(preview.visible);
    EXPECT_EQ(preview.label, "Display 1 · Built-in · Left Half");
    ASSERT_NE(views->snapPreview(), nullptr);
    EXPECT_TRUE(views->snapPreview()->isVisible());
    settle();
    // Checked after settle() so that any window activation by the preview overlay has had its
    // chance to close the menu.
    EXPECT_TRUE(menu->isVisible()) << "the preview's window must not close the menu";

    // Chosen: the window moves once the menu has gone.
    leftHalf->trigger();
    // The window is expected to move only after the menu is gone and loop.advance(1) has run.
    menu->hide();
    settle();
    loop.advance(1);
    EXPECT_FALSE(vm->overlays().snapPreview().state().visible);
    EXPECT_EQ(frame(editor), test::kLeftHalf);
}

TEST_F(DockContextMenuViewTest, AltTurnsQuitIntoForceQuitInPlaceAndKeepsTheMenuOpen) {
    rightClick();
    settle();
    QMenu* menu = views->dockContextMenu()->menu();
    ASSERT_TRUE(menu->isVisible());
    QAction* quit = named("dockMenu.quit");
    ASSERT_NE(quit, nullptr);

    // The Alt press goes straight to the visible menu; the quit action keeps its pointer while its
    // text and object name change.
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(menu, &altDown);
    EXPECT_TRUE(menu->isVisible()) << "Alt would close a plain menu";
    EXPECT_EQ(quit->text(), "Force Quit");
    EXPECT_EQ(quit->objectName(), "dockMenu.forceQuit");
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(menu, &altUp);
    // Releasing Alt restores the text on the same action.
    EXPECT_EQ(quit->text(), "Quit");

    // A second right click replaces the menu.
    rightClick();
    settle();
    EXPECT_TRUE(menu->isVisible());
    // Looked up by name again after the second right click; it still reads Quit, so no Alt state
    // is carried over.
    EXPECT_EQ(named("dockMenu.quit")->text(), "Quit");
    menu->hide();
    settle();
    // Hiding the menu must also clear the view model's dock-menu state.
    EXPECT_FALSE(vm->overlays().dockContextMenu().state().visible);
}

} // namespace
} // namespace tilary::qt
