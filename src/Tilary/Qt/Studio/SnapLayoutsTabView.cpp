/*
 * Builds the Snap Layouts tab: an introduction card with a headline and caption, then a grid of
 * preset card buttons, all inside a scroll area. refresh reads a fresh state from
 * buildSnapLayoutsTab, deletes the old cards, creates new ones and resets the column count so
 * placeCards grids them again. placeCards runs on every resize but only regrids when the number of
 * columns that fit changes. A view model observer asks for a refresh only when the language
 * changes, and the destructor removes it.
 */
#include "Tilary/Qt/Studio/SnapLayoutsTabView.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "Tilary/Qt/Studio/StudioWidgets.h"
#include "Tilary/Studio/StudioMetrics.h"
#include "Tilary/TilaViewModel.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace tilary::qt {

SnapLayoutsTabView::SnapLayoutsTabView(TilaViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("snapLayoutsTab");
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(studio::contentPadding, studio::contentPadding, studio::contentPadding,
                               studio::contentPadding);
    column->setSpacing(studio::snapColumnSpacing);

    auto* intro = new StudioGlassCard(content);
    intro->setFixedHeight(studio::snapIntroCardHeight);
    auto* introColumn = new QVBoxLayout(intro);
    introColumn->setContentsMargins(16, 12, 16, 12);
    introColumn->setSpacing(6);
    headline_ = studioLabel("", 16, QFont::Bold, kel::KelGlassTokens::textPrimary, intro);
    caption_ = studioLabel("", 12, QFont::Normal, kel::KelGlassTokens::textSecondary, intro);
    caption_->setWordWrap(true);
    introColumn->addWidget(headline_);
    introColumn->addWidget(caption_);
    introColumn->addStretch();
    column->addWidget(intro);

    cardsHost_ = new QWidget(content);
    grid_ = new QGridLayout(cardsHost_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(studio::presetCardSpacing);
    grid_->setVerticalSpacing(studio::presetCardSpacing);
    column->addWidget(cardsHost_);
    column->addStretch();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(studioScrollArea(content, this));

    refresh();
    // The first build runs directly above. Later language changes go through deferred_, so several
    // changes before the next event-loop turn give one refresh.
    observer_ = viewModel_.addChangeObserver([this](TilaPublishedField field) {
        if (field == TilaPublishedField::language) deferred_.schedule();
    });
}

SnapLayoutsTabView::~SnapLayoutsTabView() {
    viewModel_.removeChangeObserver(observer_);
}

void SnapLayoutsTabView::refresh() {
    const StudioSnapLayoutsState state = buildSnapLayoutsTab(viewModel_);
    headline_->setText(qs(state.headline));
    caption_->setText(qs(state.caption));
    for (auto* card : cards_)
        delete card;
    cards_.clear();
    for (const auto& card : state.cards)
        cards_.push_back(new StudioPresetCardButton(card, cardsHost_));
    // Zero never equals a computed count, which is at least 1, so placeCards cannot return early
    // and the new cards, not yet in the grid, are always placed.
    columns_ = 0;
    placeCards();
}

void SnapLayoutsTabView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCards();
}

void SnapLayoutsTabView::placeCards() {
    // n cards fit when n widths plus n-1 gaps stay within the width, which gives (available + gap)
    // / (width + gap). If the minimum were 175 and the gap 12, 562 available pixels would give 574
    // / 187 = 3 columns. The width floor keeps at least one column.
    const int available = std::max(width() - 2 * studio::contentPadding, studio::presetCardMinWidth);
    const int columns = std::max(1, (available + studio::presetCardSpacing) /
                                        (studio::presetCardMinWidth + studio::presetCardSpacing));
    if (columns == columns_) return;
    columns_ = columns;
    for (auto* card : cards_)
        grid_->removeWidget(card);
    // The grid keeps its old column count after widgets are removed, so the stretch on every old
    // column is cleared; otherwise, going from 4 to 3 columns would leave an empty stretched
    // fourth column.
    for (int c = 0; c < grid_->columnCount(); ++c)
        grid_->setColumnStretch(c, 0);
    // Cards fill row by row: with 3 columns, index 4 lands in row 1, column 1.
    for (std::size_t i = 0; i < cards_.size(); ++i)
        grid_->addWidget(cards_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    // Equal stretch shares the spare width evenly between the columns in use.
    for (int c = 0; c < columns; ++c)
        grid_->setColumnStretch(c, 1);
}

} // namespace tilary::qt
