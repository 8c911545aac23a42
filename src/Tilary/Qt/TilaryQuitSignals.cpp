/*
 * Turns SIGINT and SIGTERM into calls on the main loop through a pipe to itself. The signal
 * handler writes one byte per signal into the non-blocking write end. readPipe, watched by the
 * loop, drains the read end and passes each byte to the handler. The write end is kept in a
 * file-wide atomic because the signal handler can reach no object.
 */
#include "Tilary/Qt/TilaryQuitSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tilary::qt {

namespace {

// -1 means no instance holds the pipe; the constructor checks it so that only one instance
// installs handlers.
std::atomic<int> writeFd{-1};

extern "C" void forwardSignal(int signalNumber) {
    // write may change errno, and the interrupted code may be reading it, so it is restored before
    // returning.
    const int saved = errno;
    const int fd = writeFd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // The pipe is non-blocking, so when it is full the byte is dropped instead of blocking
        // inside the handler.
        [[maybe_unused]] auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

constexpr int quitSignals[] = {SIGINT, SIGTERM};

} // namespace

TilaryQuitSignals::TilaryQuitSignals(platform::MainLoop& loop, Handler onSignal)
    : onSignal_(std::move(onSignal)) {
    int fds[2];
    // A second instance or a failed pipe leaves readFd_ at -1 and active_ false, so the destructor
    // then does nothing.
    if (writeFd.load() >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readFd_ = fds[0];
    writeFd.store(fds[1]);
    watch_ = loop.watchReadable(readFd_, [this] { readPipe(); });

    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    active_ = true;
    for (int s : quitSignals)
        if (::sigaction(s, &action, nullptr) != 0) active_ = false;
}

TilaryQuitSignals::~TilaryQuitSignals() {
    if (readFd_ < 0) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : quitSignals)
        ::sigaction(s, &action, nullptr);
    watch_.cancel();
    // The atomic is reset before closing, so a late handler call finds -1 instead of a closed or
    // reused descriptor.
    const int fd = writeFd.exchange(-1);
    ::close(fd);
    ::close(readFd_);
}

void TilaryQuitSignals::readPipe() {
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(readFd_, bytes, sizeof bytes);
        // The read end is non-blocking, so an empty pipe returns at once and ends the drain.
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i)
            if (onSignal_) onSignal_(bytes[i]);
    }
}

} // namespace tilary::qt
