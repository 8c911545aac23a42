#include "Tilary/Qt/QtMainLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace tilary::qt {

namespace {

int toMilliseconds(double seconds) {
    if (!(seconds > 0)) return 0; // also catches NaN
    const double ms = std::ceil(seconds * 1000.0);
    return ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ms);
}

} // namespace

QtMainLoop::QtMainLoop() : context_(std::make_unique<QObject>()) {
    // The dispatcher exists once the application object does; without one there is no loop to
    // hook into and the hooks simply never run.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(context_->thread()))
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context_.get(),
                         [this] { beforeSleep(); });
}

QtMainLoop::~QtMainLoop() {
    for (auto& r : registrations_)
        *r.cancelled = true;
    for (auto& h : hooks_)
        *h.cancelled = true;
    // Deleting the context deletes every timer and notifier and drops tasks still queued for it.
    context_.reset();
}

double QtMainLoop::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void QtMainLoop::post(Task fn) {
    if (!fn) return;
    QMetaObject::invokeMethod(
        context_.get(), [fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
}

platform::LoopHandle QtMainLoop::startTimer(double seconds, bool repeating, Task fn) {
    auto cancelled = std::make_shared<bool>(false);
    auto* timer = new QTimer(context_.get());
    timer->setSingleShot(!repeating);
    const int ms = toMilliseconds(seconds);
    // Short delays carry drag checks and settle waits, where Qt's 5 % coarse slack would show;
    // long ones (the permission poll) may be batched with other wake-ups.
    timer->setTimerType(ms < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer->setInterval(repeating ? std::max(ms, 1) : ms);
    QObject::connect(timer, &QTimer::timeout, context_.get(),
                     [timer, cancelled, repeating, fn = std::move(fn)] {
                         if (*cancelled) {
                             timer->stop();
                             return;
                         }
                         if (!repeating) *cancelled = true;
                         if (fn) fn();
                     });
    registrations_.push_back({cancelled, timer});
    timer->start();
    return platform::LoopHandle(cancelled);
}

platform::LoopHandle QtMainLoop::after(double seconds, Task fn) {
    return startTimer(seconds, false, std::move(fn));
}

platform::LoopHandle QtMainLoop::every(double seconds, Task fn) {
    return startTimer(seconds, true, std::move(fn));
}

platform::LoopHandle QtMainLoop::watchReadable(int fd, Task fn) {
    auto cancelled = std::make_shared<bool>(false);
    if (fd < 0) {
        *cancelled = true;
        return platform::LoopHandle(cancelled);
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, context_.get());
    QObject::connect(notifier, &QSocketNotifier::activated, context_.get(),
                     [notifier, cancelled, fn = std::move(fn)] {
                         if (*cancelled) {
                             // A readable descriptor nobody reads would wake the loop forever.
                             notifier->setEnabled(false);
                             return;
                         }
                         if (fn) fn();
                     });
    registrations_.push_back({cancelled, notifier});
    return platform::LoopHandle(cancelled);
}

platform::LoopHandle QtMainLoop::addBeforeSleepHook(Task fn) {
    auto cancelled = std::make_shared<bool>(false);
    hooks_.push_back({cancelled, std::move(fn)});
    return platform::LoopHandle(cancelled);
}

void QtMainLoop::beforeSleep() {
    std::erase_if(hooks_, [](const Hook& h) { return *h.cancelled; });
    // A hook may add or cancel hooks; run the ones present now, skipping any cancelled meanwhile.
    const auto hooks = hooks_;
    for (const auto& h : hooks)
        if (!*h.cancelled && h.fn) h.fn();
    releaseCancelled();
}

void QtMainLoop::releaseCancelled() {
    std::erase_if(registrations_, [](const Registration& r) {
        if (!*r.cancelled) return false;
        if (auto* timer = qobject_cast<QTimer*>(r.object)) timer->stop();
        if (auto* notifier = qobject_cast<QSocketNotifier*>(r.object)) notifier->setEnabled(false);
        // Later, not now: a nested event loop may be running inside this object's own callback.
        r.object->deleteLater();
        return true;
    });
}

} // namespace tilary::qt
