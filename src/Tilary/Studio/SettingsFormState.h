#pragma once
// The controls of the "Badge & Settings" tab: which setting each switch and slider shows, the
// texts they show, and the writes they make (all through the view model's updateSettings).

#include "TilaryCore/TilaSettings.h"
#include "TilaryCore/WindowBadgeAnchor.h"

#include <string>
#include <string_view>

namespace tilary {

class TilaViewModel;

struct SettingsSwitch {
    std::string_view id; // the widget's object name
    std::string_view en;
    std::string_view tr;
    bool TilaSettings::*field;
};

// A slider from 0 to `maximum` in steps of 2.
struct SettingsSlider {
    static constexpr int step = 2;
    std::string_view id;
    std::string_view en; // the label before ": <value> px"
    std::string_view tr;
    double TilaSettings::*field;
    int maximum;

    constexpr int stepCount() const { return maximum / step; }
};

class SettingsFormState {
public:
    static constexpr SettingsSwitch titlebarBadge{
        "badgeSwitch", "Show Floating Layout Icon on active windows",
        "Aktif pencerelerde yerleşim ikonunu göster", &TilaSettings::enableWindowTitlebarBadge};
    static constexpr SettingsSwitch dockMenu{
        "dockMenuSwitch", "Dock Icon Right-Click 'Arrange' Menu (Displays & Groups)",
        "Alt Bar (Dock) İkonunda Sağ Tık 'Yerleştir' Menüsü (Ekranlar & Gruplar)",
        &TilaSettings::enableDockRightClickMenu};
    static constexpr SettingsSwitch topSnapZones{
        "topZonesSwitch", "Reveal Top-of-Screen Multi-Zone Snap Dock when dragging to top center",
        "Pencereyi ekran üst ortasına sürükleyince Çoklu Yerleşim Çubuğunu aç",
        &TilaSettings::enableTopSnapZonesBar};
    static constexpr SettingsSwitch dragToSnap{
        "dragToSnapSwitch", "Drag windows to screen edges & corners to snap",
        "Pencereleri ekran kenar ve köşelerine sürükleyerek hizala", &TilaSettings::enableDragToSnap};
    static constexpr SettingsSwitch sizeCycling{
        "sizeCyclingSwitch",
        "Repeated shortcut cycling (\u2303\u2325\u2190 / \u2303\u2325\u2192 cycles 50% → 66% → 33%)",
        "Tekrar basışta akıllı boyut döngüsü (\u2303\u2325\u2190 / \u2303\u2325\u2192 : %50 → %66 → %33)",
        &TilaSettings::enableSnapSizeCycling};
    static constexpr SettingsSwitch autoDisplayProfiles{
        "autoDisplayProfilesSwitch", "Auto-apply bound Workspace when monitors are plugged or unplugged",
        "Monitör tak/çıkar anında bağlı Çalışma Alanını otomatik uygula",
        &TilaSettings::enableAutoDisplayProfiles};
    static constexpr SettingsSwitch autoAppRules{"autoApplySwitch", "Auto-Apply", "Otomatik Uygula",
                                                 &TilaSettings::enableAutoAppRules};
    static constexpr SettingsSwitch menuBarDivider{
        "menuBarDividerSwitch", "Enable Menu Bar Hide/Show Divider",
        "Menu Bar Gizleme Ayırıcısını Etkinleştir", &TilaSettings::enableMenuBarSeparator};

    static constexpr SettingsSlider outerMargin{"outerPaddingSlider", "Outer Margin", "Dış Kenar Boşluğu",
                                                &TilaSettings::outerPadding, 32};
    static constexpr SettingsSlider innerGap{"innerGapSlider", "Inner Gap", "Pencereler Arası Boşluk",
                                             &TilaSettings::innerGap, 24};

    // Tray hosts on this desktop cannot hide other programs' icons, so the divider and its
    // collapse button have nothing to act on.
    static constexpr bool menuBarDividerAvailable = false;

    // The switch's label in the view model's language, modifier symbols in this desktop's names.
    static std::string label(const TilaViewModel& viewModel, const SettingsSwitch& control);
    static bool value(const TilaSettings& settings, const SettingsSwitch& control) {
        return settings.*control.field;
    }
    // Sets the switch's setting (nothing when it already has the value).
    static void set(TilaViewModel& viewModel, const SettingsSwitch& control, bool on);

    // A value as the labels show it: cut toward zero to a whole number.
    static int shownValue(double value);
    // "Outer Margin: 8 px".
    static std::string label(const TilaViewModel& viewModel, const SettingsSlider& control);
    // The slider's position (0 to stepCount) for the stored value, cut toward zero to a step.
    static int position(const TilaSettings& settings, const SettingsSlider& control);
    // Writes position * step, clamped to the slider's range (nothing when the setting has it).
    static void moveTo(TilaViewModel& viewModel, const SettingsSlider& control, int position);

    static void setBadgeAnchor(TilaViewModel& viewModel, WindowBadgeAnchor anchor);
    // "Collapse Left Icons", or "Expand Hidden Icons" while collapsed.
    static std::string collapseButtonTitle(const TilaViewModel& viewModel);
    // Why the divider's controls are disabled here.
    static std::string menuBarDividerNote(const TilaViewModel& viewModel);
};

} // namespace tilary
