/*
 * Builds the menu bar menu from a live view model on the simulated desktop and checks it. The
 * tests cover item order and titles in English and Turkish, how parked windows and toggled
 * settings change titles and visibility, what the submenus list, and that each action runs its
 * command. The fixture wraps buildMenuBarMenu with two counting hooks for opening the studio and
 * quitting. item finds an entry by id, and shownTitles flattens the visible entries. Unlike the
 * studio rows, these titles keep the Mac modifier glyphs.
 */
#include "TilaTestSupport.h"
#include "Tilary/Overlays/TilaOverlays.h"
#include "Tilary/TilaMenuBarMenu.h"

#include <gmock/gmock.h>

using namespace tilary;
using namespace tilary::test;
using kel::KelLanguage;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class MenuTest : public ViewModelTest {
protected:
    // The menu is built again on each call, so it reflects the view model's current state. start()
    // must have run first.
    std::vector<TilaMenuItem> menu() { return buildMenuBarMenu(*vm, hooks); }

    // A missing id throws, which fails the test instead of returning nothing. The returned
    // reference points into the caller's vector, so callers either use it within one expression or
    // copy it.
    static const TilaMenuItem& item(const std::vector<TilaMenuItem>& items, const std::string& id) {
        for (const auto& i : items)
            if (i.id == id) return i;
        throw std::runtime_error("no menu item " + id);
    }
    // Titles of the shown items; separators as "-".
    static std::vector<std::string> shownTitles(const std::vector<TilaMenuItem>& items) {
        std::vector<std::string> out;
        for (const auto& i : items)
            if (i.visible) out.push_back(i.kind == TilaMenuItemKind::separator ? "-" : i.title);
        return out;
    }
    // All records are identical except for the pid, so only the count of parked windows matters.
    static StashedWindowRecord parked(std::int32_t pid) {
        return StashedWindowRecord(pid, "org.example.app", "App", "Doc", StashedWindowEdge::left,
                                   {0, 0, 400, 300}, {-380, 0, 400, 300}, 1, false);
    }

    int studioOpened = 0;
    int quitCalled = 0;
    // The hooks capture this and count their calls. MissingHooksAreHarmless replaces them with
    // empty ones.
    TilaMenuHooks hooks{[this] { ++studioOpened; }, [this] { ++quitCalled; }};
};

} // namespace

TEST_F(MenuTest, EnglishMenuInOrderWithoutParkedWindows) {
    start();
    EXPECT_THAT(shownTitles(menu()),
                ElementsAre("Snap Active Window", "Smart Auto-Tile Desktop", "Workspaces",
                            "Window Switcher (⌥⌘W)", "Swap Top Two Windows (⌃⌥S)",
                            "Park / Unstash Window (⌃⌥H)", "Radial Snap Wheel (⌥⌘Space)",
                            "Hide On-Window Layout Icon", "-", "Hide Left Menu Bar Icons",
                            "Open Quick Glass Bar", "Undo Last Snap (⌃⌥Z)", "-", "Open Tilary Studio",
                            "Quit Tilary"));
    const auto items = menu();
    // The restore item exists but stays hidden while nothing is parked.
    EXPECT_FALSE(item(items, "restoreAllParked").visible);
    EXPECT_EQ(item(items, "quit").keyEquivalent, "Ctrl+Q");
    EXPECT_EQ(item(items, "snapActiveWindow").kind, TilaMenuItemKind::submenu);
}

TEST_F(MenuTest, TurkishMenuWithParkedWindowsAndCollapsedIcons) {
    auto& m = start();
    m.setLanguage(KelLanguage::tr);
    // Three parked windows add the "(3)" restore item. Turning the badge off and collapsing the
    // icons flip both toggle titles to "Show".
    m.setStashedWindows({parked(20), parked(21), parked(22)});
    m.updateSettings([](TilaSettings& s) { s.enableWindowTitlebarBadge = false; });
    m.toggleMenuBarCollapsed();
    EXPECT_THAT(shownTitles(menu()),
                ElementsAre("Aktif Pencereyi Hizala", "Masaüstünü Akıllı Diz", "Çalışma Alanları",
                            "Pencere Değiştirici (⌥⌘W)", "Öndeki İki Pencereyi Takas Et (⌃⌥S)",
                            "Kenara Park Et / Geri Aç (⌃⌥H)", "Park Edilenleri Geri Aç (3)",
                            "Radyal Hizalama Çarkı (⌥⌘Space)", "Pencere Üzeri Yerleşim İkonunu Göster", "-",
                            "Gizli Menu Bar İkonlarını Göster", "Hızlı Cam Çubuğu Aç",
                            "Son Hizalamayı Geri Al (⌃⌥Z)", "-", "Tilary Stüdyosunu Aç", "Tilary'den Çık"));
}

TEST_F(MenuTest, ParkedCountAndTogglesFollowTheStateInEnglish) {
    auto& m = start();
    m.setStashedWindows({parked(20), parked(21), parked(22)});
    const auto restore = item(menu(), "restoreAllParked");
    EXPECT_TRUE(restore.visible);
    EXPECT_EQ(restore.title, "Restore All Parked (3)");

    m.updateSettings([](TilaSettings& s) { s.enableWindowTitlebarBadge = false; });
    m.toggleMenuBarCollapsed();
    EXPECT_EQ(item(menu(), "titlebarBadge").title, "Show On-Window Layout Icon");
    EXPECT_EQ(item(menu(), "menuBarIcons").title, "Show Hidden Menu Bar Icons");
}

TEST_F(MenuTest, SubmenusListPresetsLayoutsAndProfiles) {
    auto& m = start();
    const auto items = menu();
    std::vector<std::string> presetTitles;
    for (WindowSnapPreset p : menuBarPresets)
        presetTitles.push_back(p.title(KelLanguage::en) + "  (" + std::string(p.shortcutBadge()) + ")");
    EXPECT_THAT(shownTitles(item(items, "snapActiveWindow").children), ElementsAreArray(presetTitles));
    EXPECT_EQ(item(items, "snapActiveWindow").children.front().title, "Left Half  (⌃⌥←)");

    std::vector<std::string> layoutTitles;
    for (SmartTileLayout l : SmartTileLayout::allCases())
        layoutTitles.push_back(l.title(KelLanguage::en));
    EXPECT_THAT(shownTitles(item(items, "smartTile").children), ElementsAreArray(layoutTitles));

    std::vector<std::string> profileNames;
    for (const auto& p : m.profiles())
        profileNames.push_back(p.name);
    EXPECT_THAT(shownTitles(item(items, "workspaces").children), ElementsAreArray(profileNames));

    std::vector<decltype(m.profiles().front().id)> ids; // deleting replaces the list being read
    for (const auto& p : m.profiles())
        ids.push_back(p.id);
    // Once every profile is deleted, the workspaces submenu has no children.
    for (const auto& id : ids)
        m.deleteProfile(id);
    EXPECT_TRUE(item(menu(), "workspaces").children.empty());
}

TEST_F(MenuTest, ActionsRunTheirCommands) {
    const auto editor = addApp(10, "org.example.editor", "Editor");
    // Editor is made frontmost, so the snap and park commands act on its window.
    sim.setFrontmost(10);
    auto& m = start();
    auto items = menu();

    item(item(items, "snapActiveWindow").children, "leftHalf").action();
    EXPECT_EQ(frame(editor), kLeftHalf);
    // items was built before the snap, and its actions still act on the current state: undo
    // returns Editor to kSomewhere.
    item(items, "undoLastSnap").action();
    EXPECT_EQ(frame(editor), kSomewhere);

    item(items, "titlebarBadge").action();
    EXPECT_FALSE(m.settings().enableWindowTitlebarBadge);
    EXPECT_EQ(item(menu(), "titlebarBadge").title, "Show On-Window Layout Icon");

    item(items, "menuBarIcons").action();
    EXPECT_TRUE(m.isMenuBarCollapsed());

    item(items, "parkWindow").action();
    EXPECT_EQ(lastToast(), (Toast{"Parked Editor to screen edge", false}));
    EXPECT_TRUE(item(menu(), "restoreAllParked").visible);
    // The restore item only appears in a rebuilt menu, and restoring puts Editor back where it was
    // before it was parked.
    item(menu(), "restoreAllParked").action();
    EXPECT_EQ(frame(editor), kSomewhere);

    item(items, "quickGlassBar").action();
    // The glass bar is only created on demand, so the check for null comes before isVisible.
    ASSERT_NE(m.overlays().quickGlassBarIfCreated(), nullptr);
    EXPECT_TRUE(m.overlays().quickGlassBarIfCreated()->isVisible());

    item(items, "openStudio").action();
    item(items, "quit").action();
    EXPECT_EQ(studioOpened, 1);
    // Each hook ran exactly once.
    EXPECT_EQ(quitCalled, 1);

    // Actions outliving the view model do nothing.
    vm.reset();
    item(items, "undoLastSnap").action();
    item(item(items, "snapActiveWindow").children, "rightHalf").action();
    // With the view model gone, neither undo nor a snap moves Editor.
    EXPECT_EQ(frame(editor), kSomewhere);
}

TEST_F(MenuTest, MissingHooksAreHarmless) {
    start();
    // The hooks are cleared before the menu is built, so its items hold empty hooks. The test
    // passes as long as calling them does not throw.
    hooks = {};
    const auto items = menu();
    item(items, "openStudio").action();
    item(items, "quit").action();
}
