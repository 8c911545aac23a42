/*
 * Holds a keyboard grab on a panel's window while the panel is shown and releases it on hide. A
 * failed grab is retried on a timer, up to maxAttempts per showing, and again on each expose of
 * the window.
 */
#include "Tilary/Qt/Overlays/PanelKeyboardHold.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace tilary::qt {

PanelKeyboardHold::PanelKeyboardHold(QWidget* panel) : QObject(panel), panel_(panel) {
    retry_.setInterval(retryIntervalMs);
    connect(&retry_, &QTimer::timeout, this, [this] { attempt(); });
    // The panel is watched for show and hide; its window handle is added on each show.
    panel_->installEventFilter(this);
    // Made for a panel already on screen.
    if (panel_->isVisible()) attempt();
}

bool PanelKeyboardHold::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_) {
        if (event->type() == QEvent::Show) {
            attempts_ = 0;
            // The grab fails until the window is viewable; its exposure says when it is, sooner
            // than the next retry would.
            if (QWindow* window = panel_->windowHandle()) window->installEventFilter(this);
            attempt();
        } else if (event->type() == QEvent::Hide) {
            release();
        }
    } else if (event->type() == QEvent::Expose && !held_ && watched == panel_->windowHandle() &&
               panel_->isVisible()) {
        attempt();
    }
    // Never consumes an event, so the panel and its window still get every one.
    return false;
}

void PanelKeyboardHold::attempt() {
    QWindow* window = panel_->windowHandle();
    if (!panel_->isVisible() || !window) {
        retry_.stop();
        return;
    }
    // Once the grab is held, a later call only stops the timer.
    if (held_ || window->setKeyboardGrabEnabled(true)) {
        held_ = true;
        retry_.stop();
        return;
    }
    // attempts_ counts failures since the last show. At maxAttempts the timer stops, but a later
    // expose still triggers one more try.
    if (++attempts_ >= maxAttempts) {
        retry_.stop();
        return;
    }
    if (!retry_.isActive()) retry_.start();
}

void PanelKeyboardHold::release() {
    retry_.stop();
    if (!held_) return;
    held_ = false;
    if (QWindow* window = panel_->windowHandle()) window->setKeyboardGrabEnabled(false);
}

} // namespace tilary::qt
