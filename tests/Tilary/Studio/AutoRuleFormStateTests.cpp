// The rule form and the rows of the "Auto-Tile & Rules" tab on the simulated desktop: which
// applications the picker offers, what the add step stores, and how rules and layouts are shown.

#include "Tilary/Studio/AutoRuleFormState.h"
#include "Tilary/Studio/AutoRuleRow.h"
#include "Tilary/Studio/SmartTileLayoutCard.h"
#include "Tilary/Studio/StudioKeyNotation.h"
#include "Tilary/TilaTestSupport.h"

#include <gmock/gmock.h>

using namespace tilary;
using namespace tilary::test;
using kel::KelLanguage;
using platform::ActivationPolicy;
using platform::RunningApplicationInfo;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Helper for a running application whose activation policy defaults to regular; an id or name can
// be passed as nullopt to test the missing cases.
RunningApplicationInfo app(platform::ProcessId pid, std::optional<std::string> id,
                           std::optional<std::string> name,
                           ActivationPolicy policy = ActivationPolicy::regular) {
    return {.pid = pid,
            .applicationId = std::move(id),
            .localizedName = std::move(name),
            .activationPolicy = policy};
}

// Each case lists running applications and the picker entries expected, in order. Candidates keep
// only regular applications that have a non-empty id and are not this application. They are
// deduplicated by id, keeping the first instance's name, and a missing or empty name is replaced
// by the id. Sorting ignores case and accents except to break ties. Traced on the accent case: İz
// < Ol < Öl < Ölçer < Orkestra < Zeta, because Ö compares as O ("olcer" < "orkestra" at l < r) and
// only the exact tie Ol/Öl falls back to the accent.
TEST(AutoRuleCandidates, FilterDeduplicateNameAndSortLikeThePicker) {
    struct Case {
        const char* what;
        std::vector<RunningApplicationInfo> running;
        std::vector<RuleCandidate> expected;
    };
    const std::vector<Case> cases = {
        {"nothing running", {}, {}},
        {"two instances of one application appear once, the first one's name",
         {app(10, "org.example.term", "Terminal"), app(11, "org.example.term", "Terminal 2")},
         {{"org.example.term", "Terminal"}}},
        {"a nameless application sorts under its id among the named ones",
         {app(10, "org.example.zed", "Zed"), app(11, "net.nameless.tool", std::nullopt),
          app(12, "org.example.alpha", "Alpha"), app(13, "org.example.blank", "")},
         {{"org.example.alpha", "Alpha"},
          {"net.nameless.tool", "net.nameless.tool"},
          {"org.example.blank", "org.example.blank"},
          {"org.example.zed", "Zed"}}},
        {"case is ignored and equal names keep their running order",
         {app(10, "b.id", "editor"), app(11, "a.id", "Browser"), app(12, "c.id", "Editor")},
         {{"a.id", "Browser"}, {"b.id", "editor"}, {"c.id", "Editor"}}},
        {"accented letters sort with their base letter, the accent only breaking ties",
         {app(10, "x.id", "Ölçer"), app(11, "y.id", "Zeta"), app(12, "z.id", "Orkestra"),
          app(13, "w.id", "İz"), app(14, "v.id", "Ol"), app(15, "u.id", "Öl")},
         {{"w.id", "İz"},
          {"v.id", "Ol"},
          {"u.id", "Öl"},
          {"x.id", "Ölçer"},
          {"z.id", "Orkestra"},
          {"y.id", "Zeta"}}},
        {"this application, accessory and background ones and id-less ones are left out",
         {app(1, kTilaryID, "Tilary"), app(10, "org.example.panel", "Panel", ActivationPolicy::accessory),
          app(11, "org.example.daemon", "Daemon", ActivationPolicy::prohibited),
          app(12, std::nullopt, "Ghost"), app(13, "", "Empty"), app(14, "org.example.mail", "Mail")},
         {{"org.example.mail", "Mail"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutoRuleFormState::candidateApplications(c.running, kTilaryID), c.expected) << c.what;
}

// Mail is added twice, as processes 11 and 12, so the model-based candidate list must also
// deduplicate.
class AutoRuleFormTest : public ViewModelTest {
protected:
    void SetUp() override {
        ViewModelTest::SetUp();
        addApp(10, "org.example.editor", "Editor");
        addApp(11, "org.example.mail", "Mail");
        addApp(12, "org.example.mail", "Mail"); // a second instance
    }
    // The second display sits to the right of a 1440-wide origin. reloadState() makes the model
    // see it, which is what turns the display picker on.
    void addSecondDisplay() {
        sim.addDisplay({.frame = {1440, 0, 1920, 1080},
                        .visibleFrame = {1440, 0, 1920, 1080},
                        .number = 2,
                        .name = "External"});
        vm->reloadState();
    }
    // Pointer to the first rule for the id in the model's list, or nullptr; it refers into the
    // model, so it must not be used after vm.reset().
    static const AppAutoPlacementRule* ruleFor(const TilaViewModel& m, const std::string& bundleID) {
        for (const auto& r : m.autoRules())
            if (r.bundleID == bundleID) return &r;
        return nullptr;
    }
};

TEST_F(AutoRuleFormTest, StartsEmptyWithRightHalfOnTheFirstDisplay) {
    auto& m = start();
    // A new form has no application chosen, so canAddRule() is false and addRule() changes
    // nothing, whatever preset and display it defaults to.
    const AutoRuleFormState form;
    EXPECT_EQ(form.selectedRunningBundleID, "");
    EXPECT_EQ(form.selectedPreset, WindowSnapPreset::rightHalf);
    EXPECT_EQ(form.selectedDisplayIndex, 0);
    EXPECT_FALSE(form.canAddRule());
    EXPECT_FALSE(form.addRule(m)) << "nothing chosen adds nothing";
    EXPECT_THAT(AutoRuleFormState::candidateApplications(m),
                ElementsAre(RuleCandidate{"org.example.editor", "Editor"},
                            RuleCandidate{"org.example.mail", "Mail"}));
}

TEST_F(AutoRuleFormTest, AddStoresTheCandidatesNameWithThePresetAndDisplayAndSurvivesARestart) {
    auto& m = start();
    // With one display the picker is hidden; the choices list display indices with names only once
    // a second display exists.
    EXPECT_FALSE(AutoRuleFormState::showsDisplayPicker(m));
    addSecondDisplay();
    ASSERT_TRUE(AutoRuleFormState::showsDisplayPicker(m));
    EXPECT_THAT(AutoRuleFormState::displayChoices(m),
                ElementsAre(RuleDisplayChoice{0, "Built-in"}, RuleDisplayChoice{1, "External"}));

    AutoRuleFormState form;
    form.selectedRunningBundleID = "org.example.mail";
    form.selectedPreset = WindowSnapPreset::leftThird;
    form.selectedDisplayIndex = 1;
    ASSERT_TRUE(form.addRule(m));
    const auto* added = ruleFor(m, "org.example.mail");
    ASSERT_NE(added, nullptr);
    // The rule is copied before the restart because the pointer refers into the view model that
    // vm.reset() destroys.
    const auto rule = *added;
    EXPECT_EQ(rule.bundleID, "org.example.mail");
    EXPECT_EQ(rule.appName, "Mail");
    EXPECT_EQ(rule.preset, WindowSnapPreset::leftThird);
    EXPECT_EQ(rule.displayIndex, 1);
    EXPECT_TRUE(rule.isEnabled);
    EXPECT_EQ(form.selectedRunningBundleID, "org.example.mail") << "the form keeps its values";

    vm.reset();
    auto& again = start();
    ASSERT_NE(ruleFor(again, "org.example.mail"), nullptr);
    EXPECT_EQ(*ruleFor(again, "org.example.mail"), rule);
}

TEST_F(AutoRuleFormTest, AnApplicationThatQuitBeforeAddIsIgnored) {
    auto& m = start();
    const auto before = m.autoRules();
    AutoRuleFormState form;
    form.selectedRunningBundleID = "org.example.editor";
    // The chosen application's only process (10) quits before the add, so addRule() returns false
    // and the stored rules stay exactly as before.
    sim.terminateProcess(10);
    EXPECT_FALSE(form.addRule(m));
    EXPECT_EQ(m.autoRules(), before);
}

TEST_F(AutoRuleFormTest, RowsShowTheRuleWithItsDisplayNumberAndPresetTitleInBothLanguages) {
    AppAutoPlacementRule rule;
    rule.bundleID = "org.example.mail";
    rule.appName = "Mail";
    rule.preset = WindowSnapPreset::topLeftQuarter;
    rule.displayIndex = 1;
    rule.isEnabled = false;
    // Rows show the zero-based display index one-based, so index 1 reads "Display #2". The preset
    // title follows the language while the rule itself is carried through unchanged.
    const auto en = AutoRuleRow::rows({rule}, KelLanguage::en);
    ASSERT_EQ(en.size(), 1u);
    EXPECT_EQ(en[0].rule, rule);
    EXPECT_EQ(en[0].appName, "Mail");
    EXPECT_EQ(en[0].detail, "org.example.mail · Display #2");
    EXPECT_EQ(en[0].presetTitle, "Top Left");
    EXPECT_EQ(en[0].symbolName, "square.grid.2x2.fill");
    EXPECT_EQ(AutoRuleRow::rows({rule}, KelLanguage::tr)[0].presetTitle, "Sol Üst");
    EXPECT_THAT(AutoRuleRow::rows({}, KelLanguage::en), IsEmpty());
}

// Cards follow SmartTileLayout::allCases() one for one, and only the first, Master + Stack,
// carries a shortcut tag.
TEST(SmartTileLayoutCards, OnePerLayoutInCaseOrderOnlyMasterStackCarriesItsShortcut) {
    const auto cards = SmartTileLayoutCard::cards(KelLanguage::en);
    ASSERT_EQ(cards.size(), SmartTileLayout::caseCount);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].layout, SmartTileLayout::allCases()[i]);
        EXPECT_EQ(cards[i].shortcutTag, i == 0 ? "Ctrl+Alt+M" : "") << cards[i].title;
    }
    EXPECT_EQ(cards[0].title, "Master + Stack");
    EXPECT_EQ(SmartTileLayoutCard::cards(KelLanguage::tr)[1].title, "Eşit Sütunlar");
}

// Each modifier symbol becomes a named key joined by '+', and text without symbols is left alone.
// The last case shows the modifiers reordered to Super before Shift and a lowercase key letter
// capitalised.
TEST(StudioKeyNotation, ModifierSymbolsBecomeThisDesktopsKeyNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Undo (\u2303\u2325Z)", "Undo (Ctrl+Alt+Z)"},
        {"Radial Wheel (\u2325\u2318Space)", "Radial Wheel (Super+Alt+Space)"},
        {"\u2303\u2325\u2190 / \u2303\u2325\u2192 cycles", "Ctrl+Alt+\u2190 / Ctrl+Alt+\u2192 cycles"},
        {"\u2303\u2325\u21A9", "Ctrl+Alt+Enter"},
        {"Hold \u2318 and drag", "Hold Super and drag"},
        {"Hold \u2325 + Right-Click", "Hold Alt + Right-Click"},
        {"no shortcut here", "no shortcut here"},
        {"\u21E7\u2318k", "Super+Shift+K"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StudioKeyNotation::shown(in), out) << in;
}

} // namespace
