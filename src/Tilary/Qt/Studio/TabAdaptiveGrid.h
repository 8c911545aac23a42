#pragma once
// Lays its children out in as many equal columns as fit (each at least `minimumColumnWidth`
// wide, `spacing` apart), re-flowing when its width changes.

#include <QWidget>
#include <vector>

namespace tilary::qt {

class TabAdaptiveGrid : public QWidget {
public:
    TabAdaptiveGrid(int minimumColumnWidth, int spacing, QWidget* parent = nullptr);
    void addItem(QWidget* item);
    const std::vector<QWidget*>& items() const { return items_; }
    int columnCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    void relayout();

    int minimumColumnWidth_;
    int spacing_;
    std::vector<QWidget*> items_;
};

} // namespace tilary::qt
