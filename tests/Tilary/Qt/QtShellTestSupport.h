#pragma once
// Runs Qt's event loop until a condition holds, with a bound. The loop really blocks between
// events (so before-sleep hooks run as they do in the application); a short tick re-checks
// conditions that other threads or processes change.

#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace tilary::qt::test {

// Runs the event loop until `done` is true or `timeoutMs` pass; returns `done()`.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    if (done()) return true;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    tick.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

} // namespace tilary::qt::test
