#pragma once
// One smart-tiling layout as a card-sized button: the layout's icon in the accent colour, a
// shortcut tag where it has one, the title and the subtitle, on a surface1 plate with a subtle
// outline.

#include "Tilary/Studio/SmartTileLayoutCard.h"

#include <QAbstractButton>

namespace tilary::qt {

class TabLayoutCardButton : public QAbstractButton {
public:
    explicit TabLayoutCardButton(SmartTileLayoutCard card, QWidget* parent = nullptr);
    void setCard(SmartTileLayoutCard card);
    const SmartTileLayoutCard& card() const { return card_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SmartTileLayoutCard card_;
};

} // namespace tilary::qt
