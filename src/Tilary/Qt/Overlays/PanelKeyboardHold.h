#pragma once
// Holds the keyboard for a panel while it is shown, so that its first key reaches it whatever the
// window manager does with the activation request (focus-stealing rules may refuse it). The grab
// is a window-level one: keys still go to the panel's focus widget (a search field gets text).
// While the shortcut that opened the panel is still held, the key grab of that shortcut holds the
// keyboard: the attempt is repeated until it succeeds or the panel hides. Released on hide.

#include <QObject>
#include <QTimer>

class QWidget;

namespace tilary::qt {

class PanelKeyboardHold : public QObject {
public:
    static constexpr int retryIntervalMs = 10;
    static constexpr int maxAttempts = 300;

    // Watches `panel` (a top-level widget, shown or not) and is owned by it.
    explicit PanelKeyboardHold(QWidget* panel);

    bool isHeld() const { return held_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attempt();
    void release();

    QWidget* panel_;
    QTimer retry_;
    int attempts_ = 0;
    bool held_ = false;
};

} // namespace tilary::qt
