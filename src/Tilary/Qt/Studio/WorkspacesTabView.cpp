#include "Tilary/Qt/Studio/WorkspacesTabView.h"

namespace tilary::qt {

// Placeholder until the tab is built.
WorkspacesTabView::WorkspacesTabView(TilaViewModel& viewModel, QWidget* parent) : QWidget(parent), viewModel_(viewModel) {}

} // namespace tilary::qt
