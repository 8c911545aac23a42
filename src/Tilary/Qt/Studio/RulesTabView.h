#pragma once
// The studio's "Auto-Tile & Rules" tab.

#include <QWidget>

namespace tilary {
class TilaViewModel;
}

namespace tilary::qt {

class RulesTabView : public QWidget {
public:
    // The view model must outlive the tab.
    explicit RulesTabView(TilaViewModel& viewModel, QWidget* parent = nullptr);

private:
    TilaViewModel& viewModel_;
};

} // namespace tilary::qt
