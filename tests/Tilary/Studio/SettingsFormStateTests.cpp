// The controls of the "Badge & Settings" tab on the simulated desktop: switches and sliders write
// through the view model's settings (and so survive a restart), values show cut to whole numbers.

#include "Tilary/Studio/SettingsFormState.h"
#include "Tilary/TilaTestSupport.h"

#include <gmock/gmock.h>

using namespace tilary;
using namespace tilary::test;
using kel::KelLanguage;

namespace {

// No extra setup: each test starts the model itself, so it can reset and restart it to check
// persistence.
class SettingsFormTest : public ViewModelTest {};

TEST_F(SettingsFormTest, EverySwitchWritesItsOwnSettingAndSurvivesARestart) {
    const SettingsSwitch* switches[] = {
        &SettingsFormState::titlebarBadge, &SettingsFormState::dockMenu,
        &SettingsFormState::topSnapZones,  &SettingsFormState::dragToSnap,
        &SettingsFormState::sizeCycling,   &SettingsFormState::autoDisplayProfiles,
        &SettingsFormState::autoAppRules,  &SettingsFormState::menuBarDivider,
    };
    // Each switch gets a freshly started model. Its own field is flipped and the whole settings
    // struct is compared, so a switch that also touched another field would fail. After a restart
    // confirms the new value was saved, it is set back so the next switch starts from the same
    // values.
    for (const SettingsSwitch* control : switches) {
        auto& m = start();
        const TilaSettings before = m.settings();
        const bool was = SettingsFormState::value(before, *control);
        SettingsFormState::set(m, *control, !was);
        TilaSettings expected = before;
        // Each switch holds a pointer to a TilaSettings member, so the expected struct differs
        // from the old one in exactly that field.
        expected.*control->field = !was;
        EXPECT_EQ(m.settings(), expected) << control->id << ": only its own field changes";

        vm.reset();
        auto& again = start();
        EXPECT_EQ(SettingsFormState::value(again.settings(), *control), !was) << control->id;
        SettingsFormState::set(again, *control, was); // back, for the next control
        vm.reset();
    }
}

TEST_F(SettingsFormTest, SlidersMoveInStepsOfTwoWithinTheirRangeAndWriteWhileMoving) {
    auto& m = start();
    struct Case {
        const SettingsSlider* slider;
        int position;
        double written;
    };
    // A slider position maps to twice its value in pixels and is clamped to the slider's steps.
    // innerGap has 12 steps: 7 gives 14, 99 clamps to 12 and gives 24. outerMargin has 16 steps:
    // -3 clamps to 0 and 16 gives 32. The last case, 5 giving 10, is the value checked after the
    // restart.
    const std::vector<Case> cases = {
        {&SettingsFormState::innerGap, 7, 14},     {&SettingsFormState::innerGap, 0, 0},
        {&SettingsFormState::innerGap, 12, 24},    {&SettingsFormState::innerGap, 99, 24},
        {&SettingsFormState::outerMargin, 16, 32}, {&SettingsFormState::outerMargin, -3, 0},
        {&SettingsFormState::outerMargin, 5, 10},
    };
    EXPECT_EQ(SettingsFormState::innerGap.stepCount(), 12);
    EXPECT_EQ(SettingsFormState::outerMargin.stepCount(), 16);
    for (const auto& c : cases) {
        SettingsFormState::moveTo(m, *c.slider, c.position);
        EXPECT_EQ(m.settings().*c.slider->field, c.written) << c.slider->id << " at " << c.position;
        // Reading back the position halves the stored value, e.g. 14 gives 7.
        EXPECT_EQ(SettingsFormState::position(m.settings(), *c.slider), static_cast<int>(c.written) / 2);
    }
    vm.reset();
    EXPECT_EQ(start().settings().outerPadding, 10);
}

TEST_F(SettingsFormTest, LabelsShowValuesCutTowardZeroInBothLanguages) {
    auto& m = start();
    m.updateSettings([](TilaSettings& s) {
        s.outerPadding = 7.5;
        s.innerGap = 13.99;
    });
    // Values are cut toward zero, not rounded: 7.5 shows as 7 and 13.99 as 13. The position is
    // also cut, 7.5 / 2 = 3.75 giving 3, while the stored 7.5 stays untouched.
    EXPECT_EQ(SettingsFormState::label(m, SettingsFormState::outerMargin), "Outer Margin: 7 px");
    EXPECT_EQ(SettingsFormState::label(m, SettingsFormState::innerGap), "Inner Gap: 13 px");
    EXPECT_EQ(SettingsFormState::position(m.settings(), SettingsFormState::outerMargin), 3);
    EXPECT_EQ(m.settings().outerPadding, 7.5) << "showing a value never rewrites it";
    m.setLanguage(KelLanguage::tr);
    EXPECT_EQ(SettingsFormState::label(m, SettingsFormState::outerMargin), "Dış Kenar Boşluğu: 7 px");
    EXPECT_EQ(SettingsFormState::label(m, SettingsFormState::sizeCycling),
              "Tekrar basışta akıllı boyut döngüsü (Ctrl+Alt+← / Ctrl+Alt+→ : %50 → %66 → %33)");

    // Cutting toward zero turns -0.5 into 0 and -2.7 into -2, and NaN shows as 0.
    const std::vector<std::pair<double, int>> shown = {
        {7.5, 7}, {-0.5, 0}, {-2.7, -2}, {32, 32}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& [value, expected] : shown)
        EXPECT_EQ(SettingsFormState::shownValue(value), expected) << value;
}

TEST_F(SettingsFormTest, BadgeAnchorAndMenuBarTexts) {
    auto& m = start();
    SettingsFormState::setBadgeAnchor(m, WindowBadgeAnchor::topRight);
    EXPECT_EQ(m.settings().windowBadgeAnchor, WindowBadgeAnchor::topRight);
    EXPECT_EQ(SettingsFormState::collapseButtonTitle(m), "Collapse Left Icons");
    // The menu-bar divider is reported as unavailable, and its note explains why in the current
    // language.
    EXPECT_FALSE(SettingsFormState::menuBarDividerAvailable);
    EXPECT_EQ(SettingsFormState::menuBarDividerNote(m),
              "Not available on this desktop: tray hosts cannot hide other programs' icons.");
    m.setLanguage(KelLanguage::tr);
    EXPECT_EQ(SettingsFormState::collapseButtonTitle(m), "Soldaki İkonları Gizle");
    // The badge anchor set at the start of this test must still be stored after a restart.
    vm.reset();
    EXPECT_EQ(start().settings().windowBadgeAnchor, WindowBadgeAnchor::topRight);
}

} // namespace
