#pragma once
// An on/off switch with its label to the right, drawn in the glass look (accent track when on).
// `clicked(bool)` carries the user's new value; setChecked() from a refresh emits no click.

#include <QAbstractButton>

namespace tilary::qt {

class TabSwitch : public QAbstractButton {
public:
    explicit TabSwitch(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tilary::qt
