#include "support/x11/XSession.h"

#include "support/x11/ChildProcess.h"
#include "support/x11/XClient.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace tilary::xtest {

namespace {

using namespace std::chrono_literals;

pid_t readPid(const std::string& file) {
    std::ifstream in(file);
    pid_t pid = -1;
    in >> pid;
    return pid;
}

} // namespace

XSession::XSession(XSessionOptions options) {
    if (const char* dir = std::getenv("TILARY_X11_TEST_SESSION_DIR"); dir && *dir) {
        std::ifstream in(std::string(dir) + "/display");
        std::getline(in, display_);
        external_ = true;
        dir_ = dir;
        if (display_.empty())
            error_ = std::string("no session in ") + dir + " (TILARY_X11_TEST_SESSION_DIR)";
        else
            ::setenv("DISPLAY", display_.c_str(), 1);
        return;
    }
    std::vector<std::string> argv{TILARY_XSESSION_SCRIPT, "start", "--watch", std::to_string(::getpid())};
    if (options.monitors != 1) {
        argv.push_back("--monitors");
        argv.push_back(std::to_string(options.monitors));
    }
    if (options.panel) argv.push_back("--panel");
    if (options.compositor) argv.push_back("--compositor");

    ChildProcess start(argv, {.errorsToPipe = true});
    // Two monitors start a whole Xorg server: each step is given a long bound.
    while (auto line = start.readLine(30s)) {
        if (line->rfind("DISPLAY=", 0) == 0) display_ = line->substr(8);
        if (line->rfind("TILARY_XSESSION_DIR=", 0) == 0) dir_ = line->substr(20);
    }
    const auto status = start.waitForExit(30s);
    if (status != 0 || display_.empty() || dir_.empty()) {
        error_ = "the private X session did not start (scripts/xsession.sh start): " + start.output();
        display_.clear();
        return; // the destructor stops whatever did start
    }
    ::setenv("DISPLAY", display_.c_str(), 1);

    // The panel draws itself again with a translucent visual once the compositor runs, and the
    // window manager drops its strut for that moment. Input sent meanwhile would meet a screen
    // without the panel, so wait for the panel's final window, and for its tray: the panel takes
    // the tray selection again only after that.
    if (options.panel) {
        XClient x(display_);
        auto settled = [&] {
            return x.windows.panelSettled(options.compositor) &&
                   x.windows.selectionOwner("_NET_SYSTEM_TRAY_S0").has_value();
        };
        if (x.ok() && !x.waitFor(settled))
            std::fprintf(stderr, "xsession: the panel and its tray did not settle within %lld ms\n",
                         static_cast<long long>(kWait.count()));
    }
}

XSession::~XSession() {
    if (dir_.empty() || external_) return;
    ChildProcess stop({TILARY_XSESSION_SCRIPT, "stop", dir_});
    stop.waitForExit(20s);
}

pid_t XSession::windowManagerPid() const {
    return readPid(dir_ + "/wm.pid");
}

pid_t XSession::serverPid() const {
    return readPid(dir_ + "/xserver.pid");
}

} // namespace tilary::xtest
