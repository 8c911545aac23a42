#pragma once
// The studio's "Snap Layouts" tab: the introduction card and one card per preset in adaptive
// columns; a card snaps the window that was in front before the studio.

#include "Tilary/Qt/Studio/StudioWidgets.h"
#include "Tilary/Studio/StudioRows.h"

#include <QWidget>
#include <vector>

class QGridLayout;
class QLabel;

namespace tilary {
class TilaViewModel;
}

namespace tilary::qt {

class StudioPresetCardButton;

class SnapLayoutsTabView : public QWidget {
public:
    // The view model must outlive the tab.
    explicit SnapLayoutsTabView(TilaViewModel& viewModel, QWidget* parent = nullptr);
    ~SnapLayoutsTabView() override;

    // Rebuilds every text from the view model (the language changed).
    void refresh();
    int columnCount() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCards();

    TilaViewModel& viewModel_;
    QLabel* headline_ = nullptr;
    QLabel* caption_ = nullptr;
    QWidget* cardsHost_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<StudioPresetCardButton*> cards_;
    int columns_ = 0;
    std::uint64_t observer_ = 0;
    StudioDeferredRefresh deferred_{this, [this] { refresh(); }};
};

} // namespace tilary::qt
