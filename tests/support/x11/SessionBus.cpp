/*
 * Starts a dbus-daemon child and takes its first output line as the bus address. Any failure
 * leaves address_ empty, which makes ok() false, and puts the reason in error_.
 */
#include "support/x11/SessionBus.h"

namespace tilary::xtest {

using namespace std::chrono_literals;

SessionBus::SessionBus() {
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address"});
    if (!daemon_->started()) {
        error_ = "dbus-daemon could not be started (package dbus-daemon)";
        return;
    }
    const auto line = daemon_->readLine(10s);
    // A line without '=' cannot be a bus address, so it counts as no address.
    if (!line || line->find('=') == std::string::npos) {
        error_ = "dbus-daemon printed no address within 10 s" + (line ? ": " + *line : std::string());
        return;
    }
    address_ = *line;
    // readLine has already removed the newline; this also drops a trailing carriage return.
    while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r'))
        address_.pop_back();
}

SessionBus::~SessionBus() {
    // Bounded to 5 s; after that the daemon gets SIGKILL.
    if (daemon_) daemon_->terminate(5s);
}

} // namespace tilary::xtest
