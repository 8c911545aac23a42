#pragma once
// The studio's "Workspaces" tab.

#include <QWidget>

namespace tilary {
class TilaViewModel;
}

namespace tilary::qt {

class WorkspacesTabView : public QWidget {
public:
    // The view model must outlive the tab.
    explicit WorkspacesTabView(TilaViewModel& viewModel, QWidget* parent = nullptr);

private:
    TilaViewModel& viewModel_;
};

} // namespace tilary::qt
