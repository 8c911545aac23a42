#pragma once
// A private session bus for a test: `dbus-daemon --session --nofork --print-address`, its address
// read from the daemon's first line within a bounded wait. Children that should use it get
// DBUS_SESSION_BUS_ADDRESS from address(). The daemon ends with the object.

#include "support/x11/ChildProcess.h"

#include <memory>
#include <string>

namespace tilary::xtest {

class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool ok() const { return !address_.empty(); }
    const std::string& address() const { return address_; }
    const std::string& error() const { return error_; }

private:
    std::unique_ptr<ChildProcess> daemon_;
    std::string address_, error_;
};

} // namespace tilary::xtest
