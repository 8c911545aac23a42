#pragma once
// A glass card (the kit's plate and border) holding a column of controls with the card's padding.

#include <QWidget>

class QVBoxLayout;

namespace tilary::qt {

class TabCardFrame : public QWidget {
public:
    explicit TabCardFrame(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
};

} // namespace tilary::qt
