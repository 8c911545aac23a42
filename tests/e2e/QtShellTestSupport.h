#pragma once
// Runs Qt's event loop until a condition holds, with a bound. The loop really blocks between
// events (so before-sleep hooks run as they do in the application); a short tick re-checks
// conditions that other threads or processes change.

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace tilary::qt::test {

// Processes events until `done` is true or `timeoutMs` pass; returns `done()`.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(10);
    auto* dispatcher = QAbstractEventDispatcher::instance();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace tilary::qt::test
