/*
 * Implements the settings tab's reads and writes through member pointers. Each switch or slider
 * names its own TilaSettings field, and every write goes through updateSettings. A write happens
 * only when the stored value differs, so moving a control to the value it already shows triggers
 * no update.
 */
#include "Tilary/Studio/SettingsFormState.h"

#include "Tilary/Studio/StudioKeyNotation.h"
#include "Tilary/TilaViewModel.h"

#include <algorithm>
#include <cmath>

namespace tilary {

std::string SettingsFormState::label(const TilaViewModel& viewModel, const SettingsSwitch& control) {
    return StudioKeyNotation::shown(viewModel.t(control.en, control.tr));
}

void SettingsFormState::set(TilaViewModel& viewModel, const SettingsSwitch& control, bool on) {
    if (value(viewModel.settings(), control) == on) return;
    viewModel.updateSettings([&control, on](TilaSettings& s) { s.*control.field = on; });
}

int SettingsFormState::shownValue(double value) {
    // Non-finite values show as 0, and the clamp keeps the truncated value inside int range before
    // the cast: -3.7 becomes -3, and 5e12 becomes 1000000000.
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -1e9, 1e9));
}

std::string SettingsFormState::label(const TilaViewModel& viewModel, const SettingsSlider& control) {
    const std::string value = std::to_string(shownValue(viewModel.settings().*control.field));
    return viewModel.t(std::string(control.en) + ": " + value + " px",
                       std::string(control.tr) + ": " + value + " px");
}

int SettingsFormState::position(const TilaSettings& settings, const SettingsSlider& control) {
    // Integer division truncates before the clamp. With outerMargin, 9.0 gives 9/2 = 4, -5 gives
    // -2 and is clamped to 0, and 40 gives 20 and is clamped to 16.
    return std::clamp(shownValue(settings.*control.field) / SettingsSlider::step, 0, control.stepCount());
}

void SettingsFormState::moveTo(TilaViewModel& viewModel, const SettingsSlider& control, int position) {
    // Clamping first keeps an out-of-range position on the slider: position 20 on outerMargin
    // becomes 16, which is written as 32.0.
    const double value = std::clamp(position, 0, control.stepCount()) * SettingsSlider::step;
    if (viewModel.settings().*control.field == value) return;
    viewModel.updateSettings([&control, value](TilaSettings& s) { s.*control.field = value; });
}

void SettingsFormState::setBadgeAnchor(TilaViewModel& viewModel, WindowBadgeAnchor anchor) {
    if (viewModel.settings().windowBadgeAnchor == anchor) return;
    viewModel.updateSettings([anchor](TilaSettings& s) { s.windowBadgeAnchor = anchor; });
}

std::string SettingsFormState::collapseButtonTitle(const TilaViewModel& viewModel) {
    return viewModel.isMenuBarCollapsed() ? viewModel.t("Expand Hidden Icons", "Gizli İkonları Göster")
                                          : viewModel.t("Collapse Left Icons", "Soldaki İkonları Gizle");
}

std::string SettingsFormState::menuBarDividerNote(const TilaViewModel& viewModel) {
    return viewModel.t(
        "Not available on this desktop: tray hosts cannot hide other programs' icons.",
        "Bu masaüstünde kullanılamaz: sistem tepsisi diğer programların ikonlarını gizleyemez.");
}

} // namespace tilary
