#pragma once
// A small square glass button showing one of the product's symbols, with a tooltip; the row
// actions of the switcher and the close buttons of panels.

#include <QAbstractButton>
#include <string>

namespace tilary::qt {

class SymbolButton : public QAbstractButton {
public:
    static constexpr int side = 26;

    SymbolButton(std::string symbol, const QString& toolTip, QWidget* parent = nullptr);
    // With a title beside the symbol (the tooltip is the title).
    static SymbolButton* titled(std::string symbol, const QString& title, QWidget* parent = nullptr);
    const std::string& symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
};

} // namespace tilary::qt
