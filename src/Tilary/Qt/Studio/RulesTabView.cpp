#include "Tilary/Qt/Studio/RulesTabView.h"

namespace tilary::qt {

// Placeholder until the tab is built.
RulesTabView::RulesTabView(TilaViewModel& viewModel, QWidget* parent) : QWidget(parent), viewModel_(viewModel) {}

} // namespace tilary::qt
