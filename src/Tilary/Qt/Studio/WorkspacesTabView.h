#pragma once
// The studio's "Workspaces" tab: the capture form with the monitor-setup line, and one card per
// profile with Apply, bind/unbind to the connected monitors and delete. It refreshes when the view
// model reports a change; the typed name lives as long as the tab.

#include "Tilary/Studio/WorkspaceFormState.h"
#include "Tilary/TilaViewModel.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kel::qt {
class KelGlassButton;
}

namespace tilary::qt {

class WorkspacesTabView : public QWidget {
public:
    // The view model must outlive the tab.
    explicit WorkspacesTabView(TilaViewModel& viewModel, QWidget* parent = nullptr);
    ~WorkspacesTabView() override;

    const WorkspaceFormState& form() const { return form_; }

private:
    void build();
    void onChange(TilaPublishedField field);
    void refreshTexts();
    void refreshMonitorLine();
    void rebuildProfileCards();
    void capture();

    TilaViewModel& viewModel_;
    TilaViewModel::ObserverId observer_ = 0;
    WorkspaceFormState form_;

    QLabel* headline_ = nullptr;
    QLabel* caption_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    kel::qt::KelGlassButton* captureButton_ = nullptr;
    QWidget* monitorLine_ = nullptr;
    QLabel* monitorText_ = nullptr;
    QVBoxLayout* profileCards_ = nullptr;
};

} // namespace tilary::qt
