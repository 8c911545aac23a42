#pragma once
// A push button in one of the kit's two styles, drawn by the glass paint functions: the glass
// (secondary) style, which can be marked active, and the primary style for a panel's main action.

#include <QAbstractButton>

namespace kel::qt {

class KelGlassButton : public QAbstractButton {
public:
    enum class Style { glass, primary };

    explicit KelGlassButton(const QString& text, Style style = Style::glass, QWidget* parent = nullptr);

    Style style() const { return style_; }
    // Active glass buttons are brighter (the current choice of a group); primary ones ignore it.
    void setActive(bool active);
    bool isActive() const { return active_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
    bool active_ = false;
};

} // namespace kel::qt
