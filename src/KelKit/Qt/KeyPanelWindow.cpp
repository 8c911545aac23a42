#include "KelKit/Qt/KeyPanelWindow.h"

#include <QKeyEvent>
#include <utility>

namespace kel::qt {
namespace {

std::function<void(std::uint64_t)>& nativeWindowPreparer() {
    static std::function<void(std::uint64_t)> preparer;
    return preparer;
}

} // namespace

void KeyPanelWindow::setNativeWindowPreparer(std::function<void(std::uint64_t windowId)> preparer) {
    nativeWindowPreparer() = std::move(preparer);
}

KeyPanelWindow::KeyPanelWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
}

void KeyPanelWindow::present() {
    if (const auto& prepare = nativeWindowPreparer()) {
        const auto id = static_cast<std::uint64_t>(winId()); // creates the native window if needed
        if (id != preparedWindow_) {
            prepare(id);
            preparedWindow_ = id;
        }
    }
    show();
    raise();
    activateWindow();
    if (!focusWidget()) setFocus(Qt::ActiveWindowFocusReason);
}

KelPanelKey KeyPanelWindow::panelKeyFor(int qtKey, Qt::KeyboardModifiers modifiers) {
    switch (qtKey) {
    case Qt::Key_Escape:
        return KelPanelKey::escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KelPanelKey::enter;
    case Qt::Key_Up:
        return KelPanelKey::up;
    case Qt::Key_Down:
        return KelPanelKey::down;
    case Qt::Key_Left:
        return KelPanelKey::left;
    case Qt::Key_Right:
        return KelPanelKey::right;
    case Qt::Key_Tab:
        return modifiers.testFlag(Qt::ShiftModifier) ? KelPanelKey::backtab : KelPanelKey::tab;
    case Qt::Key_Backtab:
        return KelPanelKey::backtab;
    case Qt::Key_Space:
        return KelPanelKey::space;
    default:
        return KelPanelKey::other;
    }
}

void KeyPanelWindow::setVisible(bool visible) {
    if (visible) {
        QWidget::setVisible(true);
        return;
    }
    // The window is still visible while it hands activation back.
    hiding_ = true;
    QWidget::setVisible(false);
    hiding_ = false;
}

bool KeyPanelWindow::panelKeyPressed(KelPanelKey key) {
    return keyHandler_ ? keyHandler_(key) : false;
}

void KeyPanelWindow::panelDeactivated() {
    if (deactivationHandler_) deactivationHandler_();
}

void KeyPanelWindow::keyPressEvent(QKeyEvent* event) {
    const KelPanelKey key = panelKeyFor(event->key(), event->modifiers());
    // Plain Tab and Shift+Tab were already offered through focusNextPrevChild.
    const bool offered = (key == KelPanelKey::tab || key == KelPanelKey::backtab) &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!offered && panelKeyPressed(key)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Tab and Shift+Tab would move the focus between children before any key handler saw them; the
// panel decides what they do, and falls back to focus movement when it does not use them.
bool KeyPanelWindow::focusNextPrevChild(bool next) {
    if (panelKeyPressed(next ? KelPanelKey::tab : KelPanelKey::backtab)) return true;
    return QWidget::focusNextPrevChild(next);
}

bool KeyPanelWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowDeactivate && isVisible() && !hiding_) panelDeactivated();
    return handled;
}

} // namespace kel::qt
