#pragma once
// Shared pieces of the X11 tests: a private X session per test suite (scripts/xsession.sh), child
// processes whose output the tests read line by line, the test client, a second X connection that
// drives input through XTEST, and the backend on a poll loop. Every wait is bounded.

#include "Platform/PollMainLoop.h"
#include "Platform/X11/X11Desktop.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

namespace x11test {

// Generous bound for anything the X server, the window manager or a client has to do.
constexpr double kWait = 5.0;

class XSession {
public:
    // monitors 1: Xvfb 2560x1440; 2: the dummy Xorg layout (DUMMY0 1600x900, DUMMY1 1280x1024).
    // With TILARY_X11_TEST_SESSION_DIR set, the session started by hand in that folder is used.
    explicit XSession(int monitors = 1);
    ~XSession();
    bool ok() const { return !display_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }
    const std::string& dir() const { return dir_; }
    // The window manager's process (to pause it in a test).
    pid_t windowManagerPid() const;
    pid_t serverPid() const;

private:
    std::string display_, dir_, error_;
    bool external_ = false;
};

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // The next line of standard output, waiting at most `timeout` seconds.
    std::optional<std::string> readLine(double timeout = kWait);
    // Reaps the process if it ends within `timeout`; true when it has ended.
    bool waitExit(double timeout = kWait);
    void signal(int sig);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    bool exited_ = false;
};

// The test client with its window on screen. Going away, it waits until the window manager has let
// go of the window: the server hands the same window id to the next client at once, and a window
// manager still busy with the old window would mistake the new one for it.
struct TestWindow {
    ~TestWindow();
    std::unique_ptr<ChildProcess> process;
    xcb_window_t window = XCB_WINDOW_NONE;
    pid_t pid() const { return process->pid(); }
};

// Waits until the window manager no longer lists the window.
bool waitUnmanaged(xcb_window_t window, double timeout = kWait);

std::string testClientPath();
// Starts the test client with these arguments and waits until its window is mapped; null on failure.
std::unique_ptr<TestWindow> startTestClient(const std::vector<std::string>& args);

// A second connection, for what a test does behind the backend's back.
class XDriver {
public:
    XDriver();
    ~XDriver();
    xcb_connection_t* c() const { return c_; }
    xcb_window_t root() const { return root_; }
    void sync();
    // A round trip that gives up after `timeout` seconds: false while another client grabs the server.
    bool syncWithin(double timeout);
    // Input through XTEST.
    void motion(int x, int y);
    void button(int button, bool press);
    void key(std::uint32_t keysym, bool press);
    void tapKeys(const std::vector<std::uint32_t>& modifiers, std::uint32_t keysym);
    xcb_keycode_t keycode(std::uint32_t keysym);
    // The core modifier and button state, as the server has it now.
    std::uint16_t modifierState();
    xcb_atom_t atom(const char* name);
    // Root cardinals / windows of a property.
    std::vector<std::uint32_t> rootProperty(const char* name);

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

// The backend under test on a real loop.
struct Backend {
    explicit Backend(platform::x11::X11DesktopOptions options = {});
    platform::PollMainLoop loop;
    std::unique_ptr<platform::x11::X11Desktop> x11;
    platform::Desktop desktop() { return x11->desktop(); }
    // Runs the loop until pred holds, at most `timeout` seconds.
    bool waitFor(const std::function<bool()>& pred, double timeout = kWait) {
        return loop.runUntil(pred, timeout);
    }
    // Waits until the backend lists the window on screen as a managed window.
    bool waitManaged(const TestWindow& w);
    // Runs the loop until the server has nothing more for us (two drains around a round trip).
    void settle();
};

// A test suite with its own X session, started once for the suite.
template <int Monitors> class SessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sessionSlot() = std::make_unique<XSession>(Monitors); }
    static void TearDownTestSuite() { sessionSlot().reset(); }
    void SetUp() override {
        ASSERT_TRUE(sessionSlot() && sessionSlot()->ok()) << (sessionSlot() ? sessionSlot()->error() : "");
    }
    static XSession& session() { return *sessionSlot(); }

private:
    static std::unique_ptr<XSession>& sessionSlot() {
        static std::unique_ptr<XSession> s;
        return s;
    }
};

} // namespace x11test
