/*
 * Builds the tray menu tree afresh from the view model's current state. Small helpers make action,
 * submenu and separator items. buildMenuBarMenu lays out the snap, tile and workspace submenus,
 * the command items, two separators, and then the studio and quit entries. Every view-model
 * command goes through weakAction, so a menu kept after the view model ends does nothing. The two
 * shell entries go through hook, so a missing hook does nothing.
 */
#include "Tilary/TilaMenuBarMenu.h"

#include "TilaryCore/SmartTileLayout.h"

#include <utility>

namespace tilary {

namespace {

// A plain command item; kind keeps its default of action, and visible stays true.
TilaMenuItem action(std::string id, std::string title, std::function<void()> run) {
    TilaMenuItem item;
    item.id = std::move(id);
    item.title = std::move(title);
    item.action = std::move(run);
    return item;
}

// Submenus carry children and no action.
TilaMenuItem submenu(std::string id, std::string title, std::vector<TilaMenuItem> children) {
    TilaMenuItem item;
    item.id = std::move(id);
    item.kind = TilaMenuItemKind::submenu;
    item.title = std::move(title);
    item.children = std::move(children);
    return item;
}

TilaMenuItem separator(std::string id) {
    TilaMenuItem item;
    item.id = std::move(id);
    item.kind = TilaMenuItemKind::separator;
    return item;
}

// A hook that may be missing, called only if present.
std::function<void()> hook(const std::function<void()>& fn) {
    // Captures a copy of the std::function, so menus already built are unaffected by later changes
    // to the hooks struct. An empty function is checked on each call, not once.
    return [fn] {
        if (fn) fn();
    };
}

} // namespace

std::vector<TilaMenuItem> buildMenuBarMenu(TilaViewModel& vm, const TilaMenuHooks& hooks) {
    // Read once for the preset and layout titles; the other texts go through vm.t.
    const kel::KelLanguage language = vm.language();
    std::vector<TilaMenuItem> menu;

    std::vector<TilaMenuItem> presets;
    // Ids are the presets' raw values. Titles append the shortcut badge after two spaces: a title
    // T with badge B reads "T  (B)".
    for (WindowSnapPreset preset : menuBarPresets)
        presets.push_back(action(std::string(preset.rawValue()),
                                 preset.title(language) + "  (" + std::string(preset.shortcutBadge()) + ")",
                                 vm.weakAction([preset](TilaViewModel& m) { m.snapFrontmost(preset); })));
    menu.push_back(submenu("snapActiveWindow", vm.t("Snap Active Window", "Aktif Pencereyi Hizala"),
                           std::move(presets)));

    std::vector<TilaMenuItem> layouts;
    for (SmartTileLayout layout : SmartTileLayout::allCases())
        layouts.push_back(action(std::string(layout.rawValue()), layout.title(language),
                                 vm.weakAction([layout](TilaViewModel& m) { m.smartTileDesktop(layout); })));
    menu.push_back(
        submenu("smartTile", vm.t("Smart Auto-Tile Desktop", "Masaüstünü Akıllı Diz"), std::move(layouts)));

    std::vector<TilaMenuItem> workspaces;
    // Each profile is captured by value, so the item applies the profile as it was when the menu
    // was built. With no profiles the submenu is still added, just empty.
    for (const WorkspaceProfile& profile : vm.profiles())
        workspaces.push_back(action(profile.id.uuidString(), profile.name,
                                    vm.weakAction([profile](TilaViewModel& m) { m.applyProfile(profile); })));
    menu.push_back(submenu("workspaces", vm.t("Workspaces", "Çalışma Alanları"), std::move(workspaces)));

    menu.push_back(action("windowSwitcher", vm.t("Window Switcher (⌥⌘W)", "Pencere Değiştirici (⌥⌘W)"),
                          vm.weakAction([](TilaViewModel& m) { m.toggleWindowSwitcher(); })));
    menu.push_back(action("swapTopTwo",
                          vm.t("Swap Top Two Windows (⌃⌥S)", "Öndeki İki Pencereyi Takas Et (⌃⌥S)"),
                          vm.weakAction([](TilaViewModel& m) { m.swapTopTwoWindows(); })));
    menu.push_back(action("parkWindow", vm.t("Park / Unstash Window (⌃⌥H)", "Kenara Park Et / Geri Aç (⌃⌥H)"),
                          vm.weakAction([](TilaViewModel& m) { m.toggleStashFrontmost(std::nullopt); })));

    // Counted at build time: with two parked windows the item reads "Restore All Parked (2)". With
    // none the item is still built but hidden.
    const std::string parked = std::to_string(vm.stashedWindows().size());
    auto restoreAll =
        action("restoreAllParked",
               vm.t("Restore All Parked (" + parked + ")", "Park Edilenleri Geri Aç (" + parked + ")"),
               vm.weakAction([](TilaViewModel& m) { m.restoreAllStashedWindows(); }));
    restoreAll.visible = !vm.stashedWindows().empty();
    menu.push_back(std::move(restoreAll));

    menu.push_back(action("radialWheel",
                          vm.t("Radial Snap Wheel (⌥⌘Space)", "Radyal Hizalama Çarkı (⌥⌘Space)"),
                          vm.weakAction([](TilaViewModel& m) { m.toggleRadialWheel(); })));
    // The title names the opposite of the current setting. The command flips the flag inside
    // updateSettings rather than using the value seen at build time.
    menu.push_back(action("titlebarBadge",
                          vm.settings().enableWindowTitlebarBadge
                              ? vm.t("Hide On-Window Layout Icon", "Pencere Üzeri Yerleşim İkonunu Gizle")
                              : vm.t("Show On-Window Layout Icon", "Pencere Üzeri Yerleşim İkonunu Göster"),
                          vm.weakAction([](TilaViewModel& m) {
                              m.updateSettings([](TilaSettings& s) {
                                  s.enableWindowTitlebarBadge = !s.enableWindowTitlebarBadge;
                              });
                          })));
    menu.push_back(separator("separator1"));

    // As with the badge item, the title reflects the collapse state read when the menu is built.
    menu.push_back(action("menuBarIcons",
                          vm.isMenuBarCollapsed()
                              ? vm.t("Show Hidden Menu Bar Icons", "Gizli Menu Bar İkonlarını Göster")
                              : vm.t("Hide Left Menu Bar Icons", "Sol Menu Bar İkonlarını Gizle"),
                          vm.weakAction([](TilaViewModel& m) { m.toggleMenuBarCollapsed(); })));
    menu.push_back(action("quickGlassBar", vm.t("Open Quick Glass Bar", "Hızlı Cam Çubuğu Aç"),
                          vm.weakAction([](TilaViewModel& m) { m.toggleSecondaryGlassBar(); })));
    menu.push_back(action("undoLastSnap", vm.t("Undo Last Snap (⌃⌥Z)", "Son Hizalamayı Geri Al (⌃⌥Z)"),
                          vm.weakAction([](TilaViewModel& m) { m.undoLastSnap(); })));
    menu.push_back(separator("separator2"));

    menu.push_back(
        action("openStudio", vm.t("Open Tilary Studio", "Tilary Stüdyosunu Aç"), hook(hooks.openStudio)));
    auto quit = action("quit", vm.t("Quit Tilary", "Tilary'den Çık"), hook(hooks.quit));
    // Only the quit item gets a key equivalent.
    quit.keyEquivalent = "Ctrl+Q";
    menu.push_back(std::move(quit));
    return menu;
}

} // namespace tilary
