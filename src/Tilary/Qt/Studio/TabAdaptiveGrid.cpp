/*
 * Places child widgets in a grid whose column count follows the widget's own width. columnsFor
 * decides how many columns fit, relayout sets every item's geometry row by row, and heightForWidth
 * reports the matching height so a parent layout can size the grid. addItem and resizeEvent both
 * lead to relayout. Every row takes the height of the first item's size hint.
 */
#include "Tilary/Qt/Studio/TabAdaptiveGrid.h"

#include <algorithm>

namespace tilary::qt {

TabAdaptiveGrid::TabAdaptiveGrid(int minimumColumnWidth, int spacing, QWidget* parent)
    : QWidget(parent), minimumColumnWidth_(minimumColumnWidth), spacing_(spacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Turning on height-for-width makes parent layouts ask heightForWidth for the height at a
    // given width, so the grid grows taller as it loses columns.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TabAdaptiveGrid::addItem(QWidget* item) {
    item->setParent(this);
    items_.push_back(item);
    item->show();
    // Lays out again right away so the new item gets a position at once, then tells the parent
    // layout that the height may have changed.
    relayout();
    updateGeometry();
}

int TabAdaptiveGrid::columnsFor(int width) const {
    // n columns need only n-1 gaps, so one spacing is added to the width before dividing. For
    // example, width 500, minimum 150 and spacing 10 give 510 / 160 = 3 columns.
    const int fit = (width + spacing_) / (minimumColumnWidth_ + spacing_);
    // Capped at the item count so a few items spread over the full width. Also never below 1, even
    // for narrow widths or an empty grid.
    return std::clamp(fit, 1, std::max<int>(1, static_cast<int>(items_.size())));
}

int TabAdaptiveGrid::columnCount() const {
    return columnsFor(width());
}

int TabAdaptiveGrid::heightForWidth(int width) const {
    if (items_.empty()) return 0;
    const int columns = columnsFor(width);
    // Ceiling division: 7 items in 3 columns take 3 rows.
    const int rows = (static_cast<int>(items_.size()) + columns - 1) / columns;
    const int rowHeight = items_.front()->sizeHint().height();
    return rows * rowHeight + (rows - 1) * spacing_;
}

QSize TabAdaptiveGrid::sizeHint() const {
    return {minimumColumnWidth_, heightForWidth(minimumColumnWidth_)};
}

QSize TabAdaptiveGrid::minimumSizeHint() const {
    return {minimumColumnWidth_, 0};
}

void TabAdaptiveGrid::resizeEvent(QResizeEvent*) {
    relayout();
}

void TabAdaptiveGrid::relayout() {
    if (items_.empty()) return;
    const int columns = columnsFor(width());
    // The width left after the gaps is shared equally. For example, width 500 with 3 columns and
    // spacing 10 gives (500 - 20) / 3 = 160 per column. A width of at least 1 is always kept.
    const int columnWidth = std::max(1, (width() - (columns - 1) * spacing_) / columns);
    const int rowHeight = items_.front()->sizeHint().height();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const int row = static_cast<int>(i) / columns;
        const int column = static_cast<int>(i) % columns;
        items_[i]->setGeometry(column * (columnWidth + spacing_), row * (rowHeight + spacing_), columnWidth,
                               rowHeight);
    }
}

} // namespace tilary::qt
