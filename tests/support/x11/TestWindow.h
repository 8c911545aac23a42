#pragma once
// Our test client (TestClient.cpp) with its window on screen.

#include "support/x11/ChildProcess.h"

#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace tilary::xtest {

// Going away, it ends the client and waits until the window manager has let go of the window: the
// server hands the same window id to the next client at once, and a window manager still busy with
// the old window would mistake the new one for it.
struct TestWindow {
    ~TestWindow();
    std::unique_ptr<ChildProcess> process;
    xcb_window_t window = XCB_WINDOW_NONE;
    pid_t pid() const { return process->pid(); }
};

std::string testClientPath();
// Starts the test client with these arguments (see TestClient.cpp) and waits until its window is
// mapped; null on failure.
std::unique_ptr<TestWindow> startTestClient(const std::vector<std::string>& args);

} // namespace tilary::xtest
