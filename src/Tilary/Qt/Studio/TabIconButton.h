#pragma once
// A small glass button showing only an icon (the trash of a row, in the danger colour).

#include <QAbstractButton>
#include <QColor>
#include <string>

namespace tilary::qt {

class TabIconButton : public QAbstractButton {
public:
    TabIconButton(std::string symbolName, QColor color, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {30, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    QColor color_;
};

} // namespace tilary::qt
