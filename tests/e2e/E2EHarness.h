#pragma once
// What the end-to-end tests need around the real `tilary`: a private X session, a client
// connection that reads window geometry the way the window manager reports it and types through
// XTEST, and child processes (tilary, xterm) that are always reaped. Every wait is bounded and
// wakes on X events or on file changes; none sleeps for a fixed time.

#include "Platform/Geometry.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace tilary::e2e {

using platform::Rect;
using platform::Size;

// A private X session from scripts/xsession.sh; stopped on destruction (and by the script itself
// should this process die first).
class XSession {
public:
    // Empty with `why` filled when the session could not start.
    static std::unique_ptr<XSession> start(const std::vector<std::string>& options, std::string* why);
    ~XSession();
    const std::string& display() const { return display_; }

private:
    XSession() = default;
    std::string display_;
    std::string folder_;
};

// A child process with a bounded wait for its end. The destructor ends it if still running.
class ChildProcess {
public:
    // Starts argv[0] (a path or a name on PATH) with `environment` added to this process's own
    // (an empty value removes the variable); standard output and error go to `outputFile`.
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                 const std::filesystem::path& outputFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return pid_; }
    bool running();
    // The exit status once it has ended within `timeout`; -signal when a signal ended it; empty on
    // timeout (the process is left running).
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // SIGTERM, then the bounded wait; SIGKILL when that passes.
    std::optional<int> terminate(std::chrono::milliseconds timeout);
    std::string output() const;

private:
    int pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> status_;
    std::filesystem::path outputFile_;
};

// Runs `done` until it holds or `timeout` passes, waking on readiness of any of `fds` (never a
// fixed sleep; a short upper bound on each wait re-checks conditions no descriptor announces).
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               const std::vector<int>& fds);

// Wakes on any change in one folder (inotify).
class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder);
    ~FolderWatch();
    int fd() const { return fd_; }
    void drain();

private:
    int fd_ = -1;
};

struct Monitor {
    Rect frame;   // root coordinates
    Rect visible; // minus the struts of docks that touch it
    bool primary = false;
};

class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool ok() const;
    int fd() const;
    xcb_window_t root() const { return root_; }
    // Reads every event that has arrived (they only wake waits).
    void drainEvents();
    // waitUntil on this connection (plus `extraFds`), draining events on every wake-up.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                 std::vector<int> extraFds = {});

    std::optional<xcb_window_t> activeWindow();
    // Managed client windows, bottom to top.
    std::vector<xcb_window_t> stackingOrder();
    std::optional<std::uint32_t> pidOf(xcb_window_t window);
    std::optional<xcb_window_t> windowOfPid(std::uint32_t pid);
    // Client area plus the frame extents, in root coordinates.
    std::optional<Rect> outerFrame(xcb_window_t window);
    // WM_NORMAL_HINTS resize increments (1 x 1 without any).
    Size sizeIncrement(xcb_window_t window);
    // Primary first, then in the server's order.
    std::vector<Monitor> monitors();

    // A dock with a strut is managed (drawn with a translucent visual when `composited`).
    bool panelSettled(bool composited);
    // The owner of a selection ("_NET_SYSTEM_TRAY_S0"); empty when nobody holds it.
    std::optional<xcb_window_t> selectionOwner(const char* selection);
    struct Found {
        xcb_window_t window;
        xcb_window_t parent;
        bool viewable;
    };
    // Every window in the tree whose WM_CLASS class is `className`.
    std::vector<Found> windowsOfClass(const std::string& className);
    // Root coordinates of a window's top-left corner and its size.
    std::optional<Rect> rootGeometry(xcb_window_t window);
    // Moves the pointer there and clicks button 1 through XTEST.
    bool click(double x, double y);

    // Selects structure and property changes of a window (and the root's property changes).
    void watch(xcb_window_t window);
    void activate(xcb_window_t window);
    // Presses the keys in order and releases them in reverse order through XTEST.
    bool pressKeys(const std::vector<std::uint32_t>& keysyms);

private:
    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property,
                                                        xcb_atom_t type);
    xcb_atom_t atom(const char* name);
    std::optional<xcb_keycode_t> keycodeOf(std::uint32_t keysym);

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    std::map<std::string, xcb_atom_t> atoms_;
};

} // namespace tilary::e2e
