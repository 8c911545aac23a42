// The studio's rows on the simulated desktop: texts in both languages, the Linux names of the
// shortcuts, and the command each control runs.

#include "Tilary/Studio/StudioRows.h"
#include "Tilary/TilaTestSupport.h"

#include <gtest/gtest.h>

namespace tilary::test {
namespace {

using platform::carbonModifier::command;
using platform::carbonModifier::control;
using platform::carbonModifier::option;
using platform::carbonModifier::shift;
namespace key = platform::keyCode;

// Fixture: on top of ViewModelTest's standard display and Tilary's own process, it adds Editor
// (pid 10) and then Mail (pid 11), each with one window. Editor's frame has fractions so that the
// frame texts can show the cut toward zero. Mail sits at kSomewhere. The two are the top two
// windows that the swap and undo buttons act on.
class StudioRowsTest : public ViewModelTest {
protected:
    // The base SetUp must run first, so that the display and Tilary's own application exist before
    // the two apps are added.
    void SetUp() override {
        ViewModelTest::SetUp();
        editor = addApp(10, "org.example.editor", "Editor", {100.7, 50.2, 640.9, 480.4});
        mail = addApp(11, "org.example.mail", "Mail");
    }
    platform::WindowRef editor;
    platform::WindowRef mail;
};

// Looks for the control, option, command, shift and return glyphs as UTF-8 substrings. Any one of
// them makes the text count as Mac-styled.
bool hasMacSymbols(const std::string& text) {
    for (const char* symbol : {"⌃", "⌥", "⌘", "⇧", "↩"})
        if (text.find(symbol) != std::string::npos) return true;
    return false;
}

// Each case pairs a descriptor with its expected text. Control becomes Ctrl, option becomes Alt,
// command becomes Super and shift comes last. Arrows keep their arrow glyph and Return becomes
// Enter. A key with no modifiers is its bare name, and an unknown key code such as 9999 falls back
// to "#" and the number.
TEST(StudioShortcutText, NamesModifiersAndKeysTheLinuxWay) {
    const struct {
        kel::KelHotkeyDescriptor descriptor;
        std::string text;
    } cases[] = {
        {{key::leftArrow, control | option}, "Ctrl+Alt+←"},
        {{key::downArrow, control | option}, "Ctrl+Alt+↓"},
        {{key::returnKey, control | option}, "Ctrl+Alt+Enter"},
        {{key::w, command | option}, "Super+Alt+W"},
        {{key::space, command | option}, "Super+Alt+Space"},
        {{key::m, control | option | shift}, "Ctrl+Alt+Shift+M"},
        {{key::z, 0}, "Z"},
        {{9999, control}, "Ctrl+#9999"},
    };
    // On failure the descriptor's JSON is streamed out, which names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(studioShortcutText(c.descriptor), c.text) << c.descriptor.toJson();
}

// Three presets are pinned to exact texts. Every preset must then start with "Ctrl+Alt+" and carry
// none of the Mac glyphs.
TEST(StudioShortcutText, EveryPresetHasItsBoundShortcutAndNoSymbolOfTheOtherPlatform) {
    EXPECT_EQ(studioPresetShortcut(WindowSnapPreset::leftHalf), "Ctrl+Alt+←");
    EXPECT_EQ(studioPresetShortcut(WindowSnapPreset::maximize), "Ctrl+Alt+Enter");
    EXPECT_EQ(studioPresetShortcut(WindowSnapPreset::previousDisplay), "Ctrl+Alt+P");
    for (const WindowSnapPreset preset : WindowSnapPreset::allCases()) {
        const std::string text = studioPresetShortcut(preset);
        // rfind starting at position 0 can only match at index 0, so a result of 0 means the text
        // begins with the prefix.
        EXPECT_EQ(text.rfind("Ctrl+Alt+", 0), 0u) << preset.rawValue() << ": " << text;
        EXPECT_FALSE(hasMacSymbols(text)) << text;
    }
}

// Values are truncated, not rounded: 1440.9 gives 1440 and 875.99 gives 875. For -3.7 the cut
// toward zero gives -3, where flooring would give -4.
TEST(StudioSizeText, CutsTowardZero) {
    EXPECT_EQ(studioSizeText(1440.9, 875.99), "1440×875");
    EXPECT_EQ(studioSizeText(0, 0), "0×0");
    EXPECT_EQ(studioSizeText(-3.7, 12.2), "-3×12");
}

TEST_F(StudioRowsTest, SidebarListsTheSixTabsInBothLanguagesAndASwitchReloadsTheState) {
    auto& m = start();
    auto sidebar = buildStudioSidebar(m);
    std::vector<std::string> titles;
    for (const auto& row : sidebar.tabs)
        titles.push_back(row.control.label);
    EXPECT_EQ(titles, (std::vector<std::string>{"Snap Layouts", "Auto-Tile & Rules", "Workspaces",
                                                "Live Windows", "Badge & Settings", "Version & Logs"}));
    // Only the first tab, Snap Layouts, starts out selected.
    EXPECT_TRUE(sidebar.tabs[0].selected);
    EXPECT_EQ(sidebar.tabs[3].control.id, "tab_windows");
    EXPECT_EQ(sidebar.displaysTitle, "Connected Displays");

    // A window opened after start-up appears once a tab is chosen: every switch reloads.
    addApp(12, "org.example.notes", "Notes");
    // The count is taken after Notes was added, but the view model has not reloaded yet, so Notes
    // is not in it.
    const std::size_t before = m.windows().size();
    // tabs[3] is Live Windows (id "tab_windows"). Its action selects the tab and reloads, so the
    // list grows by exactly the Notes window.
    sidebar.tabs[3].control.action();
    EXPECT_EQ(m.selectedTab(), TilaTab::windows);
    EXPECT_EQ(m.windows().size(), before + 1);
    EXPECT_TRUE(buildStudioSidebar(m).tabs[3].selected);

    // After the switch to Turkish, a rebuilt sidebar must give the same six tabs, translated and
    // in the same order, and a translated displays title.
    m.setLanguage(kel::KelLanguage::tr);
    sidebar = buildStudioSidebar(m);
    titles.clear();
    for (const auto& row : sidebar.tabs)
        titles.push_back(row.control.label);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Pencere Izgarası", "Akıllı Diz & Kurallar", "Çalışma Alanları",
                                        "Açık Pencereler", "İkon & Ayarlar", "Sürüm & Loglar"}));
    EXPECT_EQ(sidebar.displaysTitle, "Bağlı Ekranlar");
}

TEST_F(StudioRowsTest, DisplaysCardShowsTheUsableSizeCutTowardZeroAndIsEmptyWithoutDisplays) {
    // Each display gives a full frame, a usable frame, a number and a name. The card shows the
    // usable frame, so the built-in display reads 1440.8 by 874.9, which becomes "1440×874" and
    // not the full 900 height.
    sim.setDisplays({{{0, 0, 1440, 900}, {0, 25.6, 1440.8, 874.9}, 1, "Built-in"},
                     {{1440, 0, 2560, 1440}, {1440, 0, 2560, 1410}, 2, "DP-1"}});
    auto& m = start();
    const auto sidebar = buildStudioSidebar(m);
    ASSERT_EQ(sidebar.displays.size(), 2u);
    EXPECT_EQ(sidebar.displays[0].name, "Built-in");
    EXPECT_EQ(sidebar.displays[0].sizeText, "1440×874");
    EXPECT_EQ(sidebar.displays[1].sizeText, "2560×1410");

    // The view model only sees the removed displays after reloadState. After that the card has no
    // rows at all.
    sim.setDisplays({});
    m.reloadState();
    EXPECT_TRUE(buildStudioSidebar(m).displays.empty());
}

TEST_F(StudioRowsTest, HeaderButtonsRunTheirCommandsAndTheBadgeOpensVersionAndLogs) {
    auto& m = start();
    const auto header = buildStudioHeader(m);
    EXPECT_EQ(header.title, "Tilary");
    // The badge joins the fixture bundle's version "1.0.4" with its build "104" in parentheses.
    EXPECT_EQ(header.versionBadge.label, "v1.0.4 (104)");
    EXPECT_EQ(header.versionBadge.tooltip, "View release history & runtime logs");
    EXPECT_EQ(header.paletteName, "Deep Abyss");
    std::vector<std::string> labels;
    for (const auto& b : header.buttons)
        labels.push_back(b.label);
    // Each English label is the command's name followed by its Linux shortcut in parentheses, in
    // this fixed order: Switch, Swap, Radial, Auto-Tile, Undo.
    EXPECT_EQ(labels, (std::vector<std::string>{"Switch (Super+Alt+W)", "Swap (Ctrl+Alt+S)",
                                                "Radial (Super+Alt+Space)", "Auto-Tile (Ctrl+Alt+M)",
                                                "Undo (Ctrl+Alt+Z)"}));
    EXPECT_EQ(header.languageButton.label, "EN");
    EXPECT_EQ(header.feedbackButton.tooltip, "Listening to you — Report a bug or share an idea");

    // Swap, then undo: the two front windows exchange frames and come back.
    const platform::Rect editorWas = frame(editor), mailWas = frame(mail);
    // buttons[1] is Swap. Advancing the manual loop by half a second lets the swap's queued work
    // run before the frames are read.
    header.buttons[1].action();
    loop.advance(0.5);
    EXPECT_EQ(frame(mail), editorWas);
    // buttons[4] is Undo, which puts Mail back at the frame it had before the swap.
    header.buttons[4].action();
    loop.advance(0.5);
    EXPECT_EQ(frame(mail), mailWas);

    // The version badge does not open anything outside the studio; it only selects the Version &
    // Logs tab.
    header.versionBadge.action();
    EXPECT_EQ(m.selectedTab(), TilaTab::versionLogs);

    // The feedback form opens in the browser with this version, in the interface's language.
    header.feedbackButton.action();
    // Exactly one URL is opened. It carries the interface language "en" in its path, asks for the
    // feature type, and takes version 1.0.4 from the bundle.
    ASSERT_EQ(sim.openedURLs().size(), 1u);
    EXPECT_NE(sim.openedURLs()[0].find("/en/feedback?type=feature"), std::string::npos)
        << sim.openedURLs()[0];
    EXPECT_NE(sim.openedURLs()[0].find("version=1.0.4"), std::string::npos);

    m.setLanguage(kel::KelLanguage::tr);
    const auto tr = buildStudioHeader(m);
    // Only Switch keeps its shortcut suffix in Turkish; the Auto-Tile and Undo labels are bare
    // names.
    EXPECT_EQ(tr.buttons[0].label, "Pencere Bul (Super+Alt+W)");
    EXPECT_EQ(tr.buttons[3].label, "Masaüstünü Diz");
    EXPECT_EQ(tr.buttons[4].label, "Geri Al");
    EXPECT_EQ(tr.languageButton.label, "TR");
    for (const auto& b : tr.buttons)
        EXPECT_FALSE(hasMacSymbols(b.label)) << b.label;
}

TEST_F(StudioRowsTest, PermissionBannerOnlyWithoutPermissionAndItsResetIsDisabledWithAReason) {
    auto& granted = start();
    // With accessibility granted by default, no banner is built.
    EXPECT_FALSE(buildPermissionBanner(granted));
    // The first view model is dropped, so the next start() builds a new one that sees the
    // untrusted desktop.
    vm.reset();

    sim.setTrusted(false);
    auto& m = start();
    auto banner = buildPermissionBanner(m);
    ASSERT_TRUE(banner);
    // The reset control is off, has no action to run, and must still explain why through a
    // non-empty reason.
    EXPECT_FALSE(banner->resetStaleEntry.enabled);
    EXPECT_FALSE(banner->resetStaleEntry.action);
    EXPECT_FALSE(banner->resetStaleEntry.disabledReason.empty());
    EXPECT_EQ(banner->grant.label, "Grant Accessibility");
    EXPECT_EQ(banner->grant.icon, "") << "a text button";

    // The grant button checks again; once the desktop allows it the banner goes.
    sim.setTrusted(true);
    // The banner was built while untrusted, yet its grant action checks the live view model again
    // and finds the permission now given.
    banner->grant.action();
    EXPECT_TRUE(m.accessibilityGranted());
    EXPECT_FALSE(buildPermissionBanner(m));

    m.setLanguage(kel::KelLanguage::tr);
    sim.setTrusted(false);
    // No button is pressed here. Advancing the loop by 1.1 seconds is enough for the view model to
    // notice on its own that trust was withdrawn and bring the banner back, in Turkish.
    loop.advance(1.1);
    banner = buildPermissionBanner(m);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->grant.label, "İzin Ver");
    EXPECT_EQ(banner->resetStaleEntry.label, "Eski İzni Sıfırla");
}

TEST_F(StudioRowsTest, LanguageMenuOffersTheSystemThenEveryLanguageAndChoosingOneSwitches) {
    auto& m = start();
    auto menu = buildStudioLanguageMenu(m);
    // The menu holds the system entry, an entry with an empty id between the groups, and then one
    // entry per language.
    ASSERT_EQ(menu.size(), 2 + kel::KelLanguage::sortedCases().size());
    EXPECT_EQ(menu[0].id, "system");
    EXPECT_EQ(menu[0].title.rfind("System Language (", 0), 0u) << menu[0].title;
    // The fixture stores "en" explicitly, so the system entry is unchecked and exactly one entry
    // in the whole menu is checked.
    EXPECT_FALSE(menu[0].checked);
    EXPECT_TRUE(menu[1].id.empty());
    int checked = 0;
    for (const auto& entry : menu)
        checked += entry.checked;
    EXPECT_EQ(checked, 1);

    for (const auto& entry : menu)
        if (entry.id == "tr") entry.action();
    EXPECT_EQ(m.language(), kel::KelLanguage::tr);
    // An explicit choice is stored as the language's own code.
    EXPECT_EQ(m.languagePreference().storedPreferenceCode(), "tr");
    menu = buildStudioLanguageMenu(m);
    // Even the system entry's title follows the new language.
    EXPECT_EQ(menu[0].title.rfind("Sistem Dili (", 0), 0u) << menu[0].title;

    // Following the system stores "system" and switches to the system's language.
    menu[0].action();
    EXPECT_EQ(m.languagePreference().storedPreferenceCode(), "system");
    // The rebuilt menu now checks the system entry instead of Turkish.
    EXPECT_TRUE(buildStudioLanguageMenu(m)[0].checked);
}

TEST_F(StudioRowsTest, PresetCardsAreAllEighteenAndSnapTheWindowThatWasInFrontBeforeTheStudio) {
    auto& m = start();
    const auto tab = buildSnapLayoutsTab(m);
    EXPECT_EQ(tab.headline, "Instant Window Snap & Global Shortcuts");
    ASSERT_EQ(tab.cards.size(), 18u);
    EXPECT_EQ(tab.cards[0].control.label, "Left Half");
    EXPECT_EQ(tab.cards[0].shortcutBadge, "Ctrl+Alt+←");
    // Card ids are "preset_" followed by the preset's raw name.
    EXPECT_EQ(tab.cards[0].control.id, "preset_leftHalf");
    // The last of the 18 cards is previousDisplay.
    EXPECT_EQ(tab.cards[17].preset, WindowSnapPreset::previousDisplay);

    // Mail in front, then the studio: the card acts on Mail, not on Tilary.
    sim.userActivate(11);
    // runPending after each activation lets the view model see every front-app change in order.
    // Tilary is active last, yet the card must act on Mail, the app that was in front before it.
    loop.runPending();
    sim.userActivate(kTilaryPID);
    loop.runPending();
    tab.cards[0].control.action();
    EXPECT_EQ(frame(mail), kLeftHalf);
    // A successful snap toasts the preset's title as a non-error.
    EXPECT_EQ(lastToast(), (Toast{"Left Half", false}));

    m.setLanguage(kel::KelLanguage::tr);
    EXPECT_EQ(buildSnapLayoutsTab(m).cards[0].control.label, "Sol Yarım");
}

TEST_F(StudioRowsTest, LiveWindowRowsShowFramesCutTowardZeroAndTheirSixActions) {
    auto& m = start();
    const auto tab = buildLiveWindowsTab(m);
    // The heading's count is the size of the view model's window list, whatever it holds.
    const std::string n = std::to_string(m.windows().size());
    EXPECT_EQ(tab.heading, "Visible Desktop Windows (" + n + ")");
    EXPECT_EQ(tab.swap.label, "Swap Top 2 (Ctrl+Alt+S)");
    EXPECT_FALSE(tab.parked) << "no parked section without parked windows";
    const auto row =
        std::find_if(tab.rows.begin(), tab.rows.end(), [](auto& r) { return r.appName == "Editor"; });
    ASSERT_NE(row, tab.rows.end());
    EXPECT_EQ(row->title, "Document");
    // The frame text is "x,y · w×h" with each value truncated: (100.7, 50.2, 640.9, 480.4) becomes
    // "100,50 · 640×480".
    EXPECT_EQ(row->frameText, "100,50 · 640×480");
    std::vector<std::string> tooltips;
    for (const auto& a : row->actions)
        tooltips.push_back(a.tooltip);
    // There are six actions in fixed order, and only Park shows its shortcut in the tooltip.
    EXPECT_EQ(tooltips, (std::vector<std::string>{"Left Half", "Right Half", "Center Focus", "Maximize",
                                                  "Next Display", "Park to Screen Edge (Ctrl+Alt+H)"}));

    // Editor is not the front window, so this also shows that row actions target the row's own
    // window.
    row->actions[1].action(); // right half, Editor (not the front window)
    loop.advance(0.5);
    EXPECT_EQ(frame(editor), kRightHalf);

    m.setLanguage(kel::KelLanguage::tr);
    const auto tr = buildLiveWindowsTab(m);
    EXPECT_EQ(tr.heading, "Görünür Masaüstü Pencereleri (" + std::to_string(m.windows().size()) + ")");
    EXPECT_EQ(tr.refresh.label, "Yenile");
    // Whichever window comes first, its sixth action is Park, now with a Turkish tooltip that
    // keeps the Linux shortcut.
    EXPECT_EQ(tr.rows[0].actions[5].tooltip, "Kenara Park Et (Ctrl+Alt+H)");
}

TEST_F(StudioRowsTest, ParkedSectionListsEachParkedWindowWithItsEdge) {
    auto& m = start();
    // Two records are given: Mail parked on the left edge and Editor on the right. Both rows
    // follow this order.
    m.setStashedWindows(
        {StashedWindowRecord(11, "org.example.mail", "Mail", "Inbox", StashedWindowEdge::left, kSomewhere,
                             {0, 150, 20, 400}, 1, false),
         StashedWindowRecord(10, "org.example.editor", "Editor", "Doc", StashedWindowEdge::right, kSomewhere,
                             {1420, 150, 20, 400}, 1, false)});
    auto tab = buildLiveWindowsTab(m);
    ASSERT_TRUE(tab.parked);
    EXPECT_EQ(tab.parked->heading, "Parked to Screen Edge (2)");
    EXPECT_EQ(tab.parked->restoreAll.label, "Restore All");
    ASSERT_EQ(tab.parked->rows.size(), 2u);
    EXPECT_EQ(tab.parked->rows[0].text, "Mail · Left Edge");
    EXPECT_EQ(tab.parked->rows[1].text, "Editor · Right Edge");
    // The unstash id joins the pid and the edge's name: pid 11 on the left edge gives
    // "unstash_11-left".
    EXPECT_EQ(tab.parked->rows[0].unstash.id, "unstash_11-left");

    m.setLanguage(kel::KelLanguage::tr);
    tab = buildLiveWindowsTab(m);
    EXPECT_EQ(tab.parked->heading, "Kenara Park Edilenler (2)");
    EXPECT_EQ(tab.parked->rows[1].text, "Editor · Sağ Kenar");
    EXPECT_EQ(tab.parked->rows[1].unstash.label, "Geri Aç");
}

TEST_F(StudioRowsTest, ControlsDoNothingOnceTheViewModelIsGone) {
    start();
    // Both the tab and the header are built from the live view model before it is destroyed.
    const auto tab = buildSnapLayoutsTab(*vm);
    const auto header = buildStudioHeader(*vm);
    // After the reset, running the stored actions must neither crash nor move any window, so Mail
    // stays at kSomewhere.
    vm.reset();
    tab.cards[0].control.action();
    header.buttons[0].action();
    EXPECT_EQ(frame(mail), kSomewhere);
}

} // namespace
} // namespace tilary::test
