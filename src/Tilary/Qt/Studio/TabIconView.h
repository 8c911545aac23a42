#pragma once
// A small line icon for a symbol name of the product description ("rectangle.lefthalf.filled",
// "trash", "display.2"): screen outlines with the covered part filled for layouts, simple
// pictograms for the rest. Unknown names draw a plain window outline.

#include <QColor>
#include <QWidget>
#include <string>
#include <string_view>

class QPainter;

namespace tilary::qt {

class TabIconView : public QWidget {
public:
    TabIconView(std::string symbolName, QColor color, int size, QWidget* parent = nullptr);
    void setSymbol(std::string symbolName);
    const std::string& symbolName() const { return symbol_; }

    // Draws the icon centred in `rect`.
    static void paint(QPainter& painter, const QRectF& rect, std::string_view symbolName,
                      const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    QColor color_;
};

} // namespace tilary::qt
