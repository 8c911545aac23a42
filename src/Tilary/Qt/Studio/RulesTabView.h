#pragma once
// The studio's "Auto-Tile & Rules" tab: one-click smart tiling (the layout cards and the radial
// wheel) and the per-application placement rules (the auto-apply switch, "Run All Now", the rule
// form and one row per rule). It draws the view model's state and the rule form and refreshes when
// the view model reports a change.

#include "Tilary/Studio/AutoRuleFormState.h"
#include "Tilary/TilaViewModel.h"

#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace kel::qt {
class KelGlassButton;
}

namespace tilary::qt {

class TabLayoutCardButton;
class TabSwitch;

class RulesTabView : public QWidget {
public:
    // The view model must outlive the tab.
    explicit RulesTabView(TilaViewModel& viewModel, QWidget* parent = nullptr);
    ~RulesTabView() override;

    const AutoRuleFormState& form() const { return form_; }

private:
    void build();
    void onChange(TilaPublishedField field);
    void refreshTexts();
    void refreshAppPicker();
    void refreshDisplayPicker();
    void rebuildRuleRows();

    TilaViewModel& viewModel_;
    TilaViewModel::ObserverId observer_ = 0;
    AutoRuleFormState form_;

    QLabel* tileHeadline_ = nullptr;
    QLabel* tileCaption_ = nullptr;
    kel::qt::KelGlassButton* radialButton_ = nullptr;
    std::vector<TabLayoutCardButton*> layoutCards_;
    QLabel* rulesHeadline_ = nullptr;
    QLabel* rulesCaption_ = nullptr;
    TabSwitch* autoApplySwitch_ = nullptr;
    kel::qt::KelGlassButton* runAllButton_ = nullptr;
    QLabel* appLabel_ = nullptr;
    QComboBox* appPicker_ = nullptr;
    QLabel* presetLabel_ = nullptr;
    QComboBox* presetPicker_ = nullptr;
    QLabel* displayLabel_ = nullptr;
    QComboBox* displayPicker_ = nullptr;
    kel::qt::KelGlassButton* addButton_ = nullptr;
    QVBoxLayout* ruleRows_ = nullptr;
    QWidget* ruleRowsBox_ = nullptr;
};

} // namespace tilary::qt
