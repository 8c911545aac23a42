#include "X11TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xcbext.h>
#include <xcb/xtest.h>

extern char** environ;

namespace x11test {

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

pid_t readPid(const std::string& file) {
    std::ifstream in(file);
    pid_t pid = -1;
    in >> pid;
    return pid;
}

} // namespace

// ===== XSession =====

XSession::XSession(int monitors) {
    // For debugging: run against a session started by hand (scripts/xsession.sh start).
    if (const char* dir = std::getenv("TILARY_X11_TEST_SESSION_DIR"); dir && *dir) {
        std::ifstream in(std::string(dir) + "/display");
        std::getline(in, display_);
        if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
        external_ = true;
        dir_ = dir;
        return;
    }
    std::vector<std::string> argv{std::string(TILARY_SOURCE_DIR) + "/scripts/xsession.sh", "start", "--watch",
                                  std::to_string(getpid())};
    if (monitors == 2) {
        argv.push_back("--monitors");
        argv.push_back("2");
    }
    ChildProcess start(argv);
    while (auto line = start.readLine(30)) {
        if (line->rfind("DISPLAY=", 0) == 0) display_ = line->substr(8);
        if (line->rfind("TILARY_XSESSION_DIR=", 0) == 0) dir_ = line->substr(20);
    }
    start.waitExit(30);
    if (display_.empty() || dir_.empty()) {
        error_ = "the private X session did not start (scripts/xsession.sh)";
        display_.clear();
        return;
    }
    setenv("DISPLAY", display_.c_str(), 1);
}

XSession::~XSession() {
    if (dir_.empty() || external_) return;
    ChildProcess stop({std::string(TILARY_SOURCE_DIR) + "/scripts/xsession.sh", "stop", dir_});
    stop.waitExit(20);
}

pid_t XSession::windowManagerPid() const {
    return readPid(dir_ + "/wm.pid");
}

pid_t XSession::serverPid() const {
    return readPid(dir_ + "/xserver.pid");
}

// ===== ChildProcess =====

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        pid_ = -1;
        close(fds[0]);
        return;
    }
    out_ = fds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exited_) {
        signal(SIGTERM);
        if (!waitExit(3)) {
            signal(SIGKILL);
            waitExit(3);
        }
    }
    if (out_ >= 0) close(out_);
}

void ChildProcess::signal(int sig) {
    if (pid_ > 0 && !exited_) kill(pid_, sig);
}

std::optional<std::string> ChildProcess::readLine(double timeout) {
    const double deadline = now() + timeout;
    for (;;) {
        auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        if (out_ < 0) return std::nullopt;
        double left = deadline - now();
        if (left <= 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left * 1000) + 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return std::nullopt;
        char chunk[512];
        ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) {
            close(out_);
            out_ = -1;
            continue;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

bool ChildProcess::waitExit(double timeout) {
    if (pid_ <= 0 || exited_) return true;
    // A pidfd would do without the polling, but this is test support with a short bound.
    const double deadline = now() + timeout;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || (r < 0 && errno == ECHILD)) {
            exited_ = true;
            return true;
        }
        if (now() >= deadline) return false;
        usleep(2000);
    }
}

// ===== the test client =====

std::string testClientPath() {
    return TILARY_TEST_CLIENT;
}

TestWindow::~TestWindow() {
    if (!process) return;
    process.reset();
    if (window != XCB_WINDOW_NONE) waitUnmanaged(window);
}

bool waitUnmanaged(xcb_window_t window, double timeout) {
    XDriver x;
    if (!x.c() || xcb_connection_has_error(x.c())) return false;
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x.c(), x.root(), XCB_CW_EVENT_MASK, &mask);
    const double deadline = now() + timeout;
    for (;;) {
        auto list = x.rootProperty("_NET_CLIENT_LIST");
        auto stacking = x.rootProperty("_NET_CLIENT_LIST_STACKING");
        if (std::find(list.begin(), list.end(), window) == list.end() &&
            std::find(stacking.begin(), stacking.end(), window) == stacking.end())
            return true;
        // Every change of the lists is a root property change: wait for the next one.
        while (auto* e = xcb_poll_for_event(x.c()))
            std::free(e);
        double left = deadline - now();
        if (left <= 0) return false;
        pollfd p{xcb_get_file_descriptor(x.c()), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left * 1000) + 1);
    }
}

std::unique_ptr<TestWindow> startTestClient(const std::vector<std::string>& args) {
    std::vector<std::string> argv{testClientPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto w = std::make_unique<TestWindow>();
    w->process = std::make_unique<ChildProcess>(argv);
    if (!w->process->started()) return nullptr;
    auto first = w->process->readLine();
    if (!first || first->rfind("window ", 0) != 0) return nullptr;
    w->window = static_cast<xcb_window_t>(std::strtoul(first->c_str() + 7, nullptr, 16));
    auto mapped = w->process->readLine();
    if (!mapped || *mapped != "mapped") return nullptr;
    return w;
}

// ===== XDriver =====

XDriver::XDriver() {
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

XDriver::~XDriver() {
    if (c_) xcb_disconnect(c_);
}

void XDriver::sync() {
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

bool XDriver::syncWithin(double timeout) {
    auto cookie = xcb_get_input_focus(c_);
    xcb_flush(c_);
    const double deadline = now() + timeout;
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(c_, cookie.sequence, &reply, &error)) {
            std::free(reply);
            std::free(error);
            return true;
        }
        double left = deadline - now();
        if (left <= 0) {
            xcb_discard_reply(c_, cookie.sequence);
            return false;
        }
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left * 1000) + 1);
    }
}

void XDriver::motion(int x, int y) {
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), 0);
    sync();
}

void XDriver::button(int button, bool press) {
    xcb_test_fake_input(c_, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button),
                        XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    sync();
}

xcb_keycode_t XDriver::keycode(std::uint32_t keysym) {
    xcb_key_symbols_t* syms = xcb_key_symbols_alloc(c_);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, keysym);
    xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(syms);
    return code;
}

std::uint16_t XDriver::modifierState() {
    auto* r = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr);
    std::uint16_t mask = r ? r->mask : 0;
    std::free(r);
    return mask;
}

void XDriver::key(std::uint32_t keysym, bool press) {
    xcb_test_fake_input(c_, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode(keysym), XCB_CURRENT_TIME,
                        XCB_WINDOW_NONE, 0, 0, 0);
    sync();
}

void XDriver::tapKeys(const std::vector<std::uint32_t>& modifiers, std::uint32_t keysym) {
    for (auto m : modifiers)
        key(m, true);
    key(keysym, true);
    key(keysym, false);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        key(*it, false);
}

xcb_atom_t XDriver::atom(const char* name) {
    auto* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

std::vector<std::uint32_t> XDriver::rootProperty(const char* name) {
    auto* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, root_, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::vector<std::uint32_t> out;
    if (r && r->format == 32) {
        auto* v = static_cast<std::uint32_t*>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

// ===== Backend =====

Backend::Backend(platform::x11::X11DesktopOptions options)
    : x11(std::make_unique<platform::x11::X11Desktop>(loop, std::move(options))) {}

bool Backend::waitManaged(const TestWindow& w) {
    return waitFor([&] {
        // Listed by the window manager and marked as managed (WM_STATE may come just after the map).
        auto d = x11->desktop();
        if (!d.accessibility.readTitle({w.pid(), w.window})) return false;
        auto list = d.windowList.onScreenWindows();
        if (!list) return false;
        for (const auto& e : *list)
            if (e.number == w.window) return true;
        return false;
    });
}

void Backend::settle() {
    // A round trip brings in every event the server sent before it; the turn dispatches them.
    x11->desktop().input.pointerLocation();
    loop.runOnce(0);
}

} // namespace x11test
