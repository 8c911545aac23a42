#include "Tilary/Qt/Studio/SettingsTabView.h"

namespace tilary::qt {

// Placeholder until the tab is built.
SettingsTabView::SettingsTabView(TilaViewModel& viewModel, QWidget* parent) : QWidget(parent), viewModel_(viewModel) {}

} // namespace tilary::qt
