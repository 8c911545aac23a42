// The "Auto-Tile & Rules" tab offscreen: the layout cards, the auto-apply switch and the rule form
// call the view model and show what it then holds, in English and Turkish.

#include "StudioTabsTestSupport.h"
#include "Tilary/Qt/Studio/RulesTabView.h"
#include "Tilary/Qt/Studio/TabSwitch.h"

#include <QComboBox>
#include <memory>

using namespace tilary;
using namespace tilary::test;
using namespace tilary::qt;
using tilary::qt::test::find;
using tilary::qt::test::showsText;

namespace {

// Mail (pid 11) starts at {100,100,500,400}, and editor (pid 10) is frontmost.
class RulesTabTest : public ViewModelTest {
protected:
    void SetUp() override {
        ViewModelTest::SetUp();
        mail = addApp(11, "org.example.mail", "Mail", {100, 100, 500, 400});
        editor = addApp(10, "org.example.editor", "Editor");
        sim.setFrontmost(10);
    }
    // A second display with number 2, placed right of the 1440-wide built-in one; it is index 1 in
    // the display list.
    void addSecondDisplay() {
        sim.addDisplay({.frame = {1440, 0, 1920, 1080},
                        .visibleFrame = {1440, 0, 1920, 1080},
                        .number = 2,
                        .name = "External"});
    }
    // setCurrentIndex() does not emit activated(), which the tab listens for, so the signal is
    // emitted by hand. A failing ASSERT returns only from this helper.
    static void choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        box->activated(i);
    }
    // Returns a pointer into the view model's rule list, valid only until the rules change; null
    // when the app has no rule.
    const AppAutoPlacementRule* ruleFor(const std::string& bundleID) {
        for (const auto& r : vm->autoRules())
            if (r.bundleID == bundleID) return &r;
        return nullptr;
    }
    platform::WindowRef mail;
    platform::WindowRef editor;
};

TEST_F(RulesTabTest, TheRuleFormAddsTheRuleWithTheChosenPresetAndDisplayAndItSurvivesARestart) {
    addSecondDisplay();
    auto& m = start();
    auto owned = std::make_unique<RulesTabView>(m);
    auto& tab = *owned;
    auto* add = find<QAbstractButton>(tab, "addRuleButton");
    EXPECT_FALSE(add->isEnabled()) << "nothing chosen yet";
    auto* apps = find<QComboBox>(tab, "ruleAppPicker");
    // A placeholder comes first, then the running apps; Editor is listed before Mail although Mail
    // was added first.
    ASSERT_EQ(apps->count(), 3);
    EXPECT_EQ(apps->itemText(0), "Select Running App…");
    EXPECT_EQ(apps->itemText(1), "Editor");
    EXPECT_EQ(apps->itemText(2), "Mail");
    EXPECT_FALSE(find<QComboBox>(tab, "ruleDisplayPicker")->isHidden())
        << "two displays: the picker is offered";

    choose(apps, "Mail");
    choose(find<QComboBox>(tab, "rulePresetPicker"), "Left Third");
    choose(find<QComboBox>(tab, "ruleDisplayPicker"), "External");
    ASSERT_TRUE(add->isEnabled());
    add->click();

    const auto* rule = ruleFor("org.example.mail");
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->appName, "Mail");
    EXPECT_EQ(rule->preset, WindowSnapPreset::leftThird);
    // displayIndex is zero-based, so External is 1, while the row text below shows its display
    // number, #2.
    EXPECT_EQ(rule->displayIndex, 1);
    EXPECT_EQ(lastToast(), (Toast{"Auto-Rule saved: Mail → Left Third", false}));
    // Its row appears with its details.
    ASSERT_NE(tab.findChild<QWidget*>("autoRuleRow_org.example.mail"), nullptr);
    EXPECT_TRUE(showsText(tab, "org.example.mail · Display #2"));
    EXPECT_EQ(tab.form().selectedRunningBundleID, "org.example.mail") << "the form keeps its values";

    // The rule is copied because the pointer dangles once the view model is destroyed.
    const auto stored = *rule;
    owned.reset(); // the tab lets go of the view model before it goes
    vm.reset();
    // A new view model over the same storage must load the saved rule unchanged.
    auto& again = start();
    ASSERT_NE(ruleFor("org.example.mail"), nullptr);
    EXPECT_EQ(*ruleFor("org.example.mail"), stored);
    (void)again;
}

TEST_F(RulesTabTest, OneDisplayHidesTheDisplayPickerAndRulesGoToTheFirstDisplay) {
    auto& m = start();
    RulesTabView tab(m);
    // With one display the picker is hidden; a rule made without choosing a preset or display gets
    // rightHalf on display 0.
    EXPECT_TRUE(find<QComboBox>(tab, "ruleDisplayPicker")->isHidden());
    choose(find<QComboBox>(tab, "ruleAppPicker"), "Editor");
    find<QAbstractButton>(tab, "addRuleButton")->click();
    ASSERT_NE(ruleFor("org.example.editor"), nullptr);
    EXPECT_EQ(ruleFor("org.example.editor")->displayIndex, 0);
    EXPECT_EQ(ruleFor("org.example.editor")->preset, WindowSnapPreset::rightHalf);
}

// External (index 1) is chosen, then the desktop drops to one display. The hidden picker keeps
// index 1, and the new rule stores it.
TEST_F(RulesTabTest, TheLastChosenDisplayStaysWhenTheSecondDisplayGoesAway) {
    addSecondDisplay();
    auto& m = start();
    RulesTabView tab(m);
    choose(find<QComboBox>(tab, "ruleDisplayPicker"), "External");
    sim.setDisplays(
        {{.frame = {0, 0, 1440, 900}, .visibleFrame = {0, 25, 1440, 875}, .number = 1, .name = "Built-in"}});
    // reloadState() is what makes the tab see the new display list.
    m.reloadState();
    EXPECT_TRUE(find<QComboBox>(tab, "ruleDisplayPicker")->isHidden());
    choose(find<QComboBox>(tab, "ruleAppPicker"), "Editor");
    find<QAbstractButton>(tab, "addRuleButton")->click();
    ASSERT_NE(ruleFor("org.example.editor"), nullptr);
    EXPECT_EQ(ruleFor("org.example.editor")->displayIndex, 1);
}

TEST_F(RulesTabTest, RunAllNowAppliesTheEnabledRulesToRunningApps) {
    auto& m = start();
    m.addOrUpdateAutoRule("org.example.mail", "Mail", WindowSnapPreset::leftHalf, 0);
    RulesTabView tab(m);
    // The applied moves are given 1 on the fixture's loop before mail's frame is read.
    find<QAbstractButton>(tab, "runAllRulesButton")->click();
    loop.advance(1);
    EXPECT_EQ(frame(mail), kLeftHalf);
    ASSERT_TRUE(lastToast());
    EXPECT_TRUE(lastToast()->message.starts_with("Applied auto-rules to ")) << lastToast()->message;
}

// The switch flips isEnabled on the rule and keeps the rule. The switch is found again after the
// click, so the check reads the widget now on screen. Trash removes both the rule and its row.
TEST_F(RulesTabTest, RowSwitchTogglesAndTrashDeletesTheRule) {
    auto& m = start();
    m.addOrUpdateAutoRule("org.example.mail", "Mail", WindowSnapPreset::maximize, 0);
    RulesTabView tab(m);
    auto* enabled = find<TabSwitch>(tab, "autoRuleSwitch_org.example.mail");
    EXPECT_TRUE(enabled->isChecked());
    enabled->click();
    ASSERT_NE(ruleFor("org.example.mail"), nullptr);
    EXPECT_FALSE(ruleFor("org.example.mail")->isEnabled);
    EXPECT_FALSE(find<TabSwitch>(tab, "autoRuleSwitch_org.example.mail")->isChecked());

    find<QAbstractButton>(tab, "autoRuleDelete_org.example.mail")->click();
    EXPECT_EQ(ruleFor("org.example.mail"), nullptr);
    EXPECT_EQ(tab.findChild<QWidget*>("autoRuleRow_org.example.mail"), nullptr);
}

TEST_F(RulesTabTest, LayoutCardTilesAndTheAutoApplySwitchWritesTheSetting) {
    auto& m = start();
    RulesTabView tab(m);
    // Equal columns places the two windows at the same y with the same width and different x.
    find<QAbstractButton>(tab, "layoutCard_equalColumns")->click();
    // The two windows now sit side by side in equal columns.
    EXPECT_EQ(frame(editor).y, frame(mail).y);
    EXPECT_EQ(frame(editor).width, frame(mail).width);
    EXPECT_NE(frame(editor).x, frame(mail).x);

    auto* autoApply = find<TabSwitch>(tab, "autoApplySwitch");
    EXPECT_TRUE(autoApply->isChecked());
    // Auto-apply starts on; one click writes false. A later change made through updateSettings
    // must move the switch back without a click.
    autoApply->click();
    EXPECT_FALSE(m.settings().enableAutoAppRules);
    m.updateSettings([](TilaSettings& s) { s.enableAutoAppRules = true; });
    EXPECT_TRUE(autoApply->isChecked()) << "follows the settings changed elsewhere";
}

// Switching language must change texts on the existing tab, with no rebuild. The preset picker's
// default shows as "Sağ Yarım".
TEST_F(RulesTabTest, TextsSwitchLanguageLive) {
    auto& m = start();
    RulesTabView tab(m);
    EXPECT_TRUE(showsText(tab, "Per-App Auto-Placement Rules"));
    EXPECT_TRUE(showsText(tab, "Radial Wheel (Super+Alt+Space)"));
    m.setLanguage(kel::KelLanguage::tr);
    EXPECT_TRUE(showsText(tab, "Uygulama Bazlı Otomatik Yerleşim Kuralları"));
    EXPECT_TRUE(showsText(tab, "Kural Ekle"));
    EXPECT_TRUE(showsText(tab, "Radyal Çark (Super+Alt+Space)"));
    EXPECT_FALSE(showsText(tab, "Per-App Auto-Placement Rules"));
    EXPECT_EQ(find<QComboBox>(tab, "ruleAppPicker")->itemText(0), "Açık Uygulama Seç…");
    EXPECT_EQ(find<QComboBox>(tab, "rulePresetPicker")->currentText(), "Sağ Yarım");
}

} // namespace
