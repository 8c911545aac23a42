// The "Badge & Settings" tab offscreen: switches and sliders write through the view model's
// settings while they move, the divider is shown disabled with its reason, excluded applications
// can be restored, and the texts follow the language.

#include "StudioTabsTestSupport.h"
#include "Tilary/Qt/Studio/SettingsTabView.h"
#include "Tilary/Qt/Studio/TabSwitch.h"

#include <QComboBox>
#include <QSlider>
#include <memory>

using namespace tilary;
using namespace tilary::test;
using namespace tilary::qt;
using tilary::qt::test::find;
using tilary::qt::test::showsText;

namespace {

class SettingsTabTest : public ViewModelTest {};

// Sliders write the setting on every value change, not only on release. Inner gap runs to 24 and
// outer padding to 32.
TEST_F(SettingsTabTest, GapSliderWritesFourteenWhenMovedToFourteenAndItSurvivesARestart) {
    auto& m = start();
    auto owned = std::make_unique<SettingsTabView>(m);
    auto& tab = *owned;
    auto* gap = find<QSlider>(tab, "innerGapSlider");
    EXPECT_EQ(gap->maximum(), 24);
    gap->setValue(14);
    EXPECT_EQ(m.settings().innerGap, 14);
    EXPECT_EQ(find<QLabel>(tab, "innerGapSliderLabel")->text(), "Inner Gap: 14 px");

    gap->setValue(13);
    // Odd gaps step down: 13 becomes 12 in the setting, and the slider itself is moved back to 12.
    EXPECT_EQ(m.settings().innerGap, 12) << "odd positions step back to an even value";
    EXPECT_EQ(gap->value(), 12);

    auto* margin = find<QSlider>(tab, "outerPaddingSlider");
    EXPECT_EQ(margin->maximum(), 32);
    margin->setValue(32);
    EXPECT_EQ(m.settings().outerPadding, 32);

    // The tab is destroyed before the view model it uses.
    owned.reset(); // the tab lets go of the view model before it goes
    vm.reset();
    // A fresh view model must read back 12 and 32 from storage.
    auto& again = start();
    EXPECT_EQ(again.settings().innerGap, 12);
    EXPECT_EQ(again.settings().outerPadding, 32);
}

// 7.5 is shown cut to 7, not rounded to 8. Building the tab must not write the shown 7 back into
// the setting.
TEST_F(SettingsTabTest, AStoredFractionShowsCutAndIsNotRewrittenByShowingIt) {
    auto& m = start();
    m.updateSettings([](TilaSettings& s) { s.outerPadding = 7.5; });
    SettingsTabView tab(m);
    EXPECT_EQ(find<QLabel>(tab, "outerPaddingSliderLabel")->text(), "Outer Margin: 7 px");
    EXPECT_EQ(m.settings().outerPadding, 7.5);
}

TEST_F(SettingsTabTest, SwitchesWriteTheirSettingsAndTheBadgeSwitchGatesThePositionPicker) {
    auto& m = start();
    SettingsTabView tab(m);
    // Each case pairs a switch's object name with the bool member of TilaSettings it writes.
    struct Case {
        const char* name;
        bool TilaSettings::*field;
    };
    const Case cases[] = {
        {"badgeSwitch", &TilaSettings::enableWindowTitlebarBadge},
        {"dockMenuSwitch", &TilaSettings::enableDockRightClickMenu},
        {"topZonesSwitch", &TilaSettings::enableTopSnapZonesBar},
        {"dragToSnapSwitch", &TilaSettings::enableDragToSnap},
        {"sizeCyclingSwitch", &TilaSettings::enableSnapSizeCycling},
        {"autoDisplayProfilesSwitch", &TilaSettings::enableAutoDisplayProfiles},
    };
    for (const auto& c : cases) {
        auto* control = find<TabSwitch>(tab, c.name);
        // Each switch must first match its setting. One click then flips both the setting and the
        // switch.
        const bool was = m.settings().*c.field;
        EXPECT_EQ(control->isChecked(), was) << c.name;
        control->click();
        EXPECT_EQ(m.settings().*c.field, !was) << c.name;
        EXPECT_EQ(control->isChecked(), !was) << c.name;
    }
    auto* anchor = find<QComboBox>(tab, "badgeAnchorPicker");
    // After the loop every switch has flipped once. The badge started on, so it is now off, and
    // the picker below is disabled.
    EXPECT_FALSE(anchor->isEnabled()) << "badge off: the position picker is disabled";
    EXPECT_EQ(anchor->currentText(), "Titlebar Left (Next to Green Button)") << "but shows the stored anchor";
    // Turning the badge back on enables the picker. Index 2 is activated by hand, because
    // setCurrentIndex() does not emit activated(), and stores topRight.
    find<TabSwitch>(tab, "badgeSwitch")->click();
    ASSERT_TRUE(anchor->isEnabled());
    anchor->setCurrentIndex(2);
    anchor->activated(2);
    EXPECT_EQ(m.settings().windowBadgeAnchor, WindowBadgeAnchor::topRight);
}

TEST_F(SettingsTabTest, MenuBarDividerIsDisabledWithItsReasonAndLoginItemFollowsTheRealState) {
    auto& m = start();
    SettingsTabView tab(m);
    // The divider switch and the collapse button are disabled on this desktop, and the note gives
    // the reason.
    EXPECT_FALSE(find<TabSwitch>(tab, "menuBarDividerSwitch")->isEnabled());
    EXPECT_FALSE(find<QAbstractButton>(tab, "collapseMenuBarButton")->isEnabled());
    EXPECT_EQ(find<QLabel>(tab, "menuBarDividerNote")->text(),
              "Not available on this desktop: tray hosts cannot hide other programs' icons.");

    auto* login = find<TabSwitch>(tab, "launchAtLoginSwitch");
    // The login switch reflects the real state: it starts off. A click writes the autostart file
    // tilary.desktop under tmp, and a second click turns it off again.
    EXPECT_FALSE(login->isChecked());
    login->click();
    EXPECT_TRUE(m.launchAtLogin());
    EXPECT_TRUE(login->isChecked());
    EXPECT_TRUE(std::filesystem::exists(tmp / "autostart" / "tilary.desktop"));
    login->click();
    EXPECT_FALSE(m.launchAtLogin());
}

TEST_F(SettingsTabTest, ExcludedAppsCardListsAndRestoresAndIsAbsentWhenEmpty) {
    auto& m = start();
    SettingsTabView tab(m);
    // The card is hidden while no application is excluded. It appears when mail is excluded and
    // hides again once mail is restored. The row is deleted, not hidden.
    EXPECT_TRUE(find<QWidget>(tab, "excludedAppsCard")->isHidden());
    m.excludeAppFromTila("org.example.mail", "Mail");
    EXPECT_FALSE(find<QWidget>(tab, "excludedAppsCard")->isHidden());
    find<QAbstractButton>(tab, "restoreExcludedButton_org.example.mail")->click();
    EXPECT_TRUE(m.settings().excludedBundleIDs.empty());
    EXPECT_TRUE(find<QWidget>(tab, "excludedAppsCard")->isHidden());
    EXPECT_EQ(tab.findChild<QWidget*>("excludedRow_org.example.mail"), nullptr);
}

TEST_F(SettingsTabTest, TextsSwitchLanguageLive) {
    auto& m = start();
    // The gap is set to 10 before the tab is built, so the translated label must show the stored
    // value.
    m.updateSettings([](TilaSettings& s) { s.innerGap = 10; });
    SettingsTabView tab(m);
    EXPECT_EQ(find<TabSwitch>(tab, "sizeCyclingSwitch")->text(),
              "Repeated shortcut cycling (Ctrl+Alt+← / Ctrl+Alt+→ cycles 50% → 66% → 33%)");
    m.setLanguage(kel::KelLanguage::tr);
    EXPECT_EQ(find<QLabel>(tab, "innerGapSliderLabel")->text(), "Pencereler Arası Boşluk: 10 px");
    EXPECT_EQ(find<TabSwitch>(tab, "launchAtLoginSwitch")->text(), "Oturum açılışında Tilary'i başlat");
    EXPECT_EQ(find<QComboBox>(tab, "badgeAnchorPicker")->itemText(2), "Başlık Sağ");
    EXPECT_EQ(find<QLabel>(tab, "menuBarDividerNote")->text(),
              "Bu masaüstünde kullanılamaz: sistem tepsisi diğer programların ikonlarını gizleyemez.");
    EXPECT_TRUE(showsText(tab, "Çentik Dostu Menu Bar Düzenleyici"));
    EXPECT_FALSE(showsText(tab, "Notch-Safe Menu Bar Organizer"));
}

} // namespace
