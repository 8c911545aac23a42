#pragma once
// The X11 backend: every port over one xcb connection. Create it on the main thread with the
// main loop that will serve it (the connection is watched there); hand desktop() to the services.
// When no X server or no EWMH window manager is there, it still works as a desktop whose every
// operation fails cleanly; failureText() says why. This header pulls in no X headers.

#include "Platform/Desktop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::x11 {

class X11Session;
class X11Clients;
class X11Applications;
class X11Windows;
class X11Screens;
class X11Workspace;
class X11Input;
class X11HotKeys;
class X11StatusItems;
class X11System;
class ProcessLauncher;

struct X11DesktopOptions {
    std::string displayName;              // empty: $DISPLAY
    double replyTimeout = 2.0;            // seconds to wait for any answer of the X server
    double acknowledgementTimeout = 0.25; // seconds to wait for the window manager to carry out a write
    double launchTimeout = 10.0;          // seconds a launch may take to show a window
    std::optional<std::string> ownApplicationId;
    // XDG application folders in precedence order; empty: from $XDG_DATA_HOME and $XDG_DATA_DIRS.
    std::vector<std::string> applicationFolders;
};

class X11Desktop {
public:
    explicit X11Desktop(MainLoop& loop, X11DesktopOptions options = {});
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    Desktop desktop();

    // Connected and not lost.
    bool isConnected();
    // Why windows cannot be controlled (no display, lost connection, no EWMH window manager);
    // empty when they can.
    std::string failureText();
    // Runs once on the main loop when the X connection breaks; afterwards every call fails cleanly.
    void setConnectionLostHandler(std::function<void()> handler);
    bool connectionLost() const;
    // Receives, on the main thread, conditions that lose a feature but stop nothing (a missing
    // extension), each once; without a handler they go to standard error.
    void setNoticeHandler(std::function<void(const std::string&)> handler);
    // Keeps one of this program's own windows (a panel) out of task bars and pagers. Call before
    // the window is mapped: the toolkit keeps states it finds there when it maps the window. Waits
    // until the server has the change. False when the connection is not usable.
    bool keepOutOfTaskbar(std::uint32_t window);

private:
    MainLoop& loop_;
    std::unique_ptr<X11Session> session_;
    std::unique_ptr<ProcessLauncher> launcher_;
    std::unique_ptr<X11Clients> clients_;
    std::unique_ptr<X11Applications> apps_;
    std::unique_ptr<X11Windows> windows_;
    std::unique_ptr<X11Workspace> workspace_;
    std::unique_ptr<X11Screens> screens_;
    std::unique_ptr<X11Input> input_;
    std::unique_ptr<X11HotKeys> hotKeys_;
    std::unique_ptr<X11StatusItems> statusItems_;
    std::unique_ptr<X11System> system_;
};

} // namespace platform::x11
