/*
 * Tests the tray in two parts. fillMenu turns a list of TilaMenuItem descriptions into QMenu
 * actions (submenus, separators, hidden entries, shortcuts, object names and triggers). TilaryTray
 * calls its describe callback again each time the menu opens, so the text follows state that
 * changed in between. The last test samples pixels of the drawn tray icon.
 */
#include "QtShellTestSupport.h"
#include "Tilary/Qt/TilaryTray.h"
#include "Tilary/Qt/TilaryTrayIconArt.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {

using tilary::TilaMenuItem;
using tilary::TilaMenuItemKind;
using tilary::qt::fillMenu;
using tilary::qt::TilaryTray;

// Builds an action entry; with no command given, the action is empty and triggering it must do
// nothing.
TilaMenuItem actionItem(std::string id, std::string title, std::function<void()> run = {}) {
    TilaMenuItem item;
    item.id = std::move(id);
    item.title = std::move(title);
    item.action = std::move(run);
    return item;
}

// Flattens a menu to its action texts, with "---" standing in for each separator, so a whole menu
// can be compared as one list.
QStringList texts(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return out;
}

TEST(TilaryTrayTest, MenuFollowsTheDescriptionItemForItem) {
    int snapped = 0;
    int quit = 0;
    TilaMenuItem snap;
    snap.id = "snapActiveWindow";
    snap.kind = TilaMenuItemKind::submenu;
    snap.title = "Snap Active Window";
    snap.children = {actionItem("leftHalf", "Left Half  (⌃⌥←)", [&] { ++snapped; })};
    TilaMenuItem hidden = actionItem("restoreAllParked", "Restore All Parked (0)");
    hidden.visible = false;
    TilaMenuItem separator;
    separator.kind = TilaMenuItemKind::separator;
    TilaMenuItem quitItem = actionItem("quit", "Quit Tilary", [&] { ++quit; });
    quitItem.keyEquivalent = "Ctrl+Q";
    TilaMenuItem profile = actionItem("p1", "Code & Docs");

    QMenu menu;
    fillMenu(menu, {snap, hidden, separator, profile, quitItem});
    // The hidden item still takes its slot (index 1), so later indices stay aligned with the
    // description. The '&' is doubled because Qt would otherwise read it as a mnemonic marker.
    EXPECT_EQ(texts(menu), (QStringList{"Snap Active Window", "Restore All Parked (0)", "---", "Code && Docs",
                                        "Quit Tilary"}));
    const auto actions = menu.actions();
    EXPECT_FALSE(actions[1]->isVisible());
    EXPECT_TRUE(actions[0]->isVisible());
    // The key equivalent text "Ctrl+Q" becomes a real shortcut, and the item id becomes the
    // action's object name.
    EXPECT_EQ(actions[4]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(actions[4]->objectName(), "quit");

    QMenu* sub = actions[0]->menu();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->actions().size(), 1);
    EXPECT_EQ(sub->actions()[0]->text(), QString::fromUtf8("Left Half  (⌃⌥←)"));
    sub->actions()[0]->trigger();
    actions[4]->trigger();
    actions[3]->trigger(); // an item without a command does nothing
    EXPECT_EQ(snapped, 1);
    EXPECT_EQ(quit, 1);
}

TEST(TilaryTrayTest, MenuIsRebuiltEachTimeItOpens) {
    std::string language = "en";
    int describes = 0;
    // The callback counts its calls and reads the language variable by reference, so a changed
    // language shows up only if the menu is described again when it opens.
    TilaryTray tray([&] {
        ++describes;
        return std::vector<TilaMenuItem>{
            actionItem("quit", language == "en" ? "Quit Tilary" : "Tilary'den Çık")};
    });
    EXPECT_EQ(texts(tray.menu()), QStringList{"Quit Tilary"});
    EXPECT_EQ(tray.icon().toolTip(), "Tilary");
    EXPECT_FALSE(tray.icon().icon().isNull());

    language = "tr";
    const int before = describes;
    // Opening the menu must call describe again, replacing the English action with the Turkish
    // one.
    tray.menu().popup(QPoint(10, 10));
    EXPECT_GT(describes, before);
    EXPECT_EQ(texts(tray.menu()), QStringList{QString::fromUtf8("Tilary'den Çık")});
    tray.menu().hide();
    // The replaced actions go on the next turn of the loop; nothing is left behind.
    auto quitActions = [&] {
        int n = 0;
        for (QAction* a : tray.menu().findChildren<QAction*>())
            if (a->objectName() == "quit") ++n;
        return n;
    };
    // Replaced actions are deleted on a later turn of the event loop, so the test waits until
    // exactly one "quit" action remains among the menu's children.
    ASSERT_TRUE(tilary::qt::test::spinUntil([&] { return quitActions() == 1; }));
}

TEST(TilaryTrayTest, IconIsFourTilesOnATransparentGround) {
    const QImage image = tilary::qt::drawTilaryGridIcon(32);
    ASSERT_EQ(image.size(), QSize(32, 32));
    // At 32 px the corner and the centre gap must be fully transparent, while points inside the
    // top-left and bottom-right tiles are nearly opaque.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);     // corner outside the tiles
    EXPECT_EQ(qAlpha(image.pixel(16, 16)), 0);   // the gap where the tiles meet
    EXPECT_GT(qAlpha(image.pixel(9, 9)), 200);   // inside the top-left tile
    EXPECT_GT(qAlpha(image.pixel(23, 23)), 200); // inside the bottom-right tile
}

} // namespace
