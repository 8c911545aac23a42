#pragma once
// A private X session from scripts/xsession.sh: an X server on a free display and openbox, with a
// panel (a tray and a strut) and a compositor when asked. Starting it exports DISPLAY, so that
// children and connections without a display name use it. It is stopped on destruction, and by
// the script itself should the test process die first.

#include <string>
#include <sys/types.h>

namespace tilary::xtest {

struct XSessionOptions {
    // 1: Xvfb 2560x1440. 2: Xorg's dummy driver (needs root), DUMMY0 1600x900 at the origin
    // (primary) and DUMMY1 1280x1024 to its right.
    int monitors = 1;
    bool panel = false;
    bool compositor = false;
};

class XSession {
public:
    // With TILARY_X11_TEST_SESSION_DIR set, the session started by hand in that folder is used
    // (scripts/xsession.sh start --dir DIR) and left running.
    explicit XSession(XSessionOptions options = {});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return !display_.empty(); }
    // Why the session did not start, with the script's output.
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }
    const std::string& dir() const { return dir_; }
    // To pause or end them in a test; -1 when unknown.
    pid_t windowManagerPid() const;
    pid_t serverPid() const;

private:
    std::string display_, dir_, error_;
    bool external_ = false;
};

} // namespace tilary::xtest
