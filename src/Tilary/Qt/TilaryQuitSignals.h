#pragma once
// SIGINT and SIGTERM end the application the same way "Quit Tilary" does: the handler only writes
// the signal number into a pipe, and the main loop reads it and runs the quit path.

#include "Platform/MainLoop.h"

#include <functional>

namespace tilary::qt {

class TilaryQuitSignals {
public:
    // Receives the signal number on the main loop.
    using Handler = std::function<void(int signalNumber)>;

    // Installs the handlers; only one instance may exist at a time. isActive() tells whether the
    // pipe and both handlers are in place.
    TilaryQuitSignals(platform::MainLoop& loop, Handler onSignal);
    // Restores the default dispositions.
    ~TilaryQuitSignals();
    TilaryQuitSignals(const TilaryQuitSignals&) = delete;
    TilaryQuitSignals& operator=(const TilaryQuitSignals&) = delete;

    bool isActive() const { return active_; }

private:
    void readPipe();

    Handler onSignal_;
    int readFd_ = -1;
    platform::LoopHandle watch_;
    bool active_ = false;
};

} // namespace tilary::qt
