#pragma once
// The studio's "Badge & Settings" tab: the title-bar badge and Dock-menu card, the dragging and
// geometry card (switches, and the margin and gap sliders that write while they move), the menu
// bar card (the divider shown disabled with the reason, the login item, the quick glass bar) and
// the excluded applications. Every change goes through the view model.

#include "Tilary/Studio/SettingsFormState.h"
#include "Tilary/TilaViewModel.h"

#include <QWidget>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QSlider;
class QVBoxLayout;

namespace kel::qt {
class KelGlassButton;
}

namespace tilary::qt {

class TabCardFrame;
class TabSwitch;

class SettingsTabView : public QWidget {
public:
    // The view model must outlive the tab.
    explicit SettingsTabView(TilaViewModel& viewModel, QWidget* parent = nullptr);
    ~SettingsTabView() override;

private:
    struct SwitchControl {
        const SettingsSwitch* control;
        TabSwitch* widget;
    };
    struct SliderControl {
        const SettingsSlider* control;
        QLabel* label;
        QSlider* widget;
    };

    void build();
    void onChange(TilaPublishedField field);
    void refreshTexts();
    void refreshValues();
    void rebuildExcluded();
    TabSwitch* addSwitch(const SettingsSwitch& control, QVBoxLayout* column, QWidget* card);
    void addSlider(const SettingsSlider& control, QVBoxLayout* column, QWidget* card);

    TilaViewModel& viewModel_;
    TilaViewModel::ObserverId observer_ = 0;

    std::vector<SwitchControl> switches_;
    std::vector<SliderControl> sliders_;
    QLabel* badgeHeadline_ = nullptr;
    QLabel* badgeCaption_ = nullptr;
    QLabel* anchorLabel_ = nullptr;
    QComboBox* anchorPicker_ = nullptr;
    QLabel* dockCaption_ = nullptr;
    QLabel* dragHeadline_ = nullptr;
    QLabel* menuBarHeadline_ = nullptr;
    QLabel* menuBarNote_ = nullptr;
    TabSwitch* dividerSwitch_ = nullptr;
    TabSwitch* loginSwitch_ = nullptr;
    kel::qt::KelGlassButton* collapseButton_ = nullptr;
    kel::qt::KelGlassButton* glassBarButton_ = nullptr;
    TabCardFrame* excludedCard_ = nullptr;
    QLabel* excludedHeadline_ = nullptr;
    QVBoxLayout* excludedRows_ = nullptr;
    std::vector<std::string> shownExcluded_;
};

} // namespace tilary::qt
