/*
 * Runs the test client as a child and learns its window id from the client's first output line,
 * then waits for its "mapped" line; a TestWindow owns that child.
 */
#include "support/x11/TestWindow.h"

#include "support/x11/XClient.h"

#include <cstdlib>

namespace tilary::xtest {

std::string testClientPath() {
    // TILARY_TEST_CLIENT is a macro the build defines.
    return TILARY_TEST_CLIENT;
}

TestWindow::~TestWindow() {
    if (!process) return;
    // Destroying the ChildProcess terminates the client and reaps it before the wait for
    // unmanagement starts.
    process.reset();
    if (window != XCB_WINDOW_NONE) XClient().waitUntilUnmanaged(window);
}

std::unique_ptr<TestWindow> startTestClient(const std::vector<std::string>& args) {
    std::vector<std::string> argv{testClientPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto w = std::make_unique<TestWindow>();
    w->process = std::make_unique<ChildProcess>(argv);
    if (!w->process->started()) return nullptr;
    auto first = w->process->readLine();
    // rfind with position 0 tests for the prefix. The text after "window " is parsed in base 16,
    // which also accepts the "0x".
    if (!first || first->rfind("window ", 0) != 0) return nullptr;
    w->window = static_cast<xcb_window_t>(std::strtoul(first->c_str() + 7, nullptr, 16));
    auto mapped = w->process->readLine();
    if (!mapped || *mapped != "mapped") return nullptr;
    return w;
}

} // namespace tilary::xtest
