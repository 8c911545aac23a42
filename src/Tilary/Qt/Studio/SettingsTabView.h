#pragma once
// The studio's "Badge & Settings" tab.

#include <QWidget>

namespace tilary {
class TilaViewModel;
}

namespace tilary::qt {

class SettingsTabView : public QWidget {
public:
    // The view model must outlive the tab.
    explicit SettingsTabView(TilaViewModel& viewModel, QWidget* parent = nullptr);

private:
    TilaViewModel& viewModel_;
};

} // namespace tilary::qt
