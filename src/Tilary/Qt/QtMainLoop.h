#pragma once
// The main loop port on Qt's event loop: QTimer for delays, QSocketNotifier for descriptors and
// the event dispatcher's aboutToBlock for the before-sleep hooks. Create it on the main thread
// after the QApplication and destroy it before.

#include "Platform/MainLoop.h"

#include <memory>
#include <vector>

class QObject;

namespace tilary::qt {

class QtMainLoop final : public platform::MainLoop {
public:
    QtMainLoop();
    ~QtMainLoop() override;
    QtMainLoop(const QtMainLoop&) = delete;
    QtMainLoop& operator=(const QtMainLoop&) = delete;

    double now() const override;
    void post(Task fn) override;
    platform::LoopHandle after(double seconds, Task fn) override;
    platform::LoopHandle every(double seconds, Task fn) override;
    platform::LoopHandle watchReadable(int fd, Task fn) override;
    platform::LoopHandle addBeforeSleepHook(Task fn) override;

    // Timers and watches still registered (cancelled ones are released just before the loop
    // sleeps); for tests.
    std::size_t liveRegistrationCount() const { return registrations_.size(); }

private:
    struct Registration {
        std::shared_ptr<bool> cancelled;
        QObject* object; // a QTimer or QSocketNotifier, child of context_
    };
    struct Hook {
        std::shared_ptr<bool> cancelled;
        Task fn;
    };

    platform::LoopHandle startTimer(double seconds, bool repeating, Task fn);
    void beforeSleep();
    void releaseCancelled();

    std::unique_ptr<QObject> context_;
    std::vector<Registration> registrations_;
    std::vector<Hook> hooks_;
};

} // namespace tilary::qt
