/*
 * Support code for end-to-end tests run against a private X server. XSession starts that server
 * through a shell script and parses DISPLAY and the session folder from the script's output.
 * ChildProcess forks and execs programs with their output sent to a file, and uses a pidfd for
 * bounded waits and reaping. waitUntil re-checks a condition, waking when any given descriptor
 * becomes readable or at least every 50 ms; FolderWatch and XClient supply such descriptors.
 * XClient reads EWMH properties, geometry and RandR monitors over XCB and types or clicks through
 * XTEST, and its waitFor drains events so that the connection's descriptor does not keep waking
 * the wait.
 */
#include "E2EHarness.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xtest.h>

extern char** environ;

namespace tilary::e2e {

namespace {

// XCB hands out replies allocated with malloc, so Reply owns them and releases them with free.
template <class T> struct Freed {
    void operator()(T* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, Freed<T>>;

constexpr std::uint32_t anyPropertyType = XCB_GET_PROPERTY_TYPE_ANY;

} // namespace

// ---- XSession ----

std::unique_ptr<XSession> XSession::start(const std::vector<std::string>& options, std::string* why) {
    // The script path and each option are each wrapped in single quotes, so each one reaches the
    // script as a single shell word.
    std::string command = "'" TILARY_XSESSION_SCRIPT "' start";
    for (const auto& o : options)
        command += " '" + o + "'";
    // The script stops the session by itself should this process die before the destructor runs.
    command += " --watch " + std::to_string(::getpid()) + " 2>&1";
    // popen reads the script's combined stdout and stderr, and the loop below runs until the
    // script closes its output.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (why) *why = "cannot run " TILARY_XSESSION_SCRIPT;
        return nullptr;
    }
    std::unique_ptr<XSession> session(new XSession);
    std::string all;
    char line[4096];
    // Each line is collected for the failure message. The two prefixes are 8 and 20 characters
    // long, so substr keeps only the value after them.
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        all += text;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (text.rfind("DISPLAY=", 0) == 0) session->display_ = text.substr(8);
        if (text.rfind("TILARY_XSESSION_DIR=", 0) == 0) session->folder_ = text.substr(20);
    }
    const int status = ::pclose(pipe);
    if (status != 0 || session->display_.empty() || session->folder_.empty()) {
        if (why) *why = "scripts/xsession.sh start failed: " + all;
        if (!session->folder_.empty()) return std::unique_ptr<XSession>(session.release()); // stops it
        session->display_.clear();
        return nullptr;
    }
    // The panel draws itself again with a translucent visual once the compositor runs, and the
    // window manager drops its strut for that moment. Shortcuts pressed meanwhile would see a
    // screen without the panel, so wait for the panel's final window.
    const bool panel = std::find(options.begin(), options.end(), "--panel") != options.end();
    const bool compositor = std::find(options.begin(), options.end(), "--compositor") != options.end();
    if (panel) {
        XClient x(session->display_);
        // Waits up to 5 s for the panel's final window; a timeout is only printed, and the session
        // is still returned.
        if (x.ok() && !x.waitFor([&] { return x.panelSettled(compositor); }, std::chrono::milliseconds(5000)))
            std::fprintf(stderr, "xsession: the panel did not settle within 5 s\n");
    }
    return session;
}

XSession::~XSession() {
    // Nothing to stop when no folder was ever parsed. The exit status of the stop command is
    // ignored.
    if (folder_.empty()) return;
    const std::string command = "'" TILARY_XSESSION_SCRIPT "' stop '" + folder_ + "' >/dev/null 2>&1";
    [[maybe_unused]] int rc = std::system(command.c_str());
}

// ---- ChildProcess ----

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment,
                           const std::filesystem::path& outputFile)
    : outputFile_(outputFile) {
    // The parent's pid is taken before fork so that the child can tell whether the parent had
    // already died before prctl took effect.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // Never outlive the test, whatever happens to it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // PR_SET_PDEATHSIG only covers a parent death from this point on, so a parent already gone
        // (the child reparented) is caught by this check.
        if (::getppid() != parent) ::_exit(127);
        ::setpgid(0, 0);
        // Applied in the child only, so the test's own environment is unchanged; an empty value
        // unsets the variable.
        for (const auto& [key, value] : environment) {
            if (value.empty())
                ::unsetenv(key.c_str());
            else
                ::setenv(key.c_str(), value.c_str(), 1);
        }
        // Both descriptors are opened close-on-exec, and dup2 gives the copies no such flag, so
        // only 0, 1 and 2 survive exec. If an open fails, the child keeps the inherited stream.
        const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        if (in >= 0) ::dup2(in, 0);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    // pidfd_open is called through syscall; on failure pidfd_ is -1 and the waits use WNOHANG
    // instead. A failed fork leaves pid_ at -1, which every method treats as no process.
    if (pid_ > 0) pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
    // A process already reaped is left alone; otherwise it gets 3 s after SIGTERM before SIGKILL.
    if (pid_ > 0 && !status_) terminate(std::chrono::milliseconds(3000));
    if (pidfd_ >= 0) ::close(pidfd_);
}

bool ChildProcess::running() {
    // A zero timeout makes this an immediate check that also reaps the process if it has just
    // ended.
    return pid_ > 0 && !waitForExit(std::chrono::milliseconds(0));
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    // Once reaped, the cached status is returned; waitpid must not be repeated on a pid that may
    // have been reused.
    if (status_ || pid_ <= 0) return status_;
    if (pidfd_ >= 0) {
        pollfd p{pidfd_, POLLIN, 0};
        // The pidfd turns readable when the process exits; a timeout or a poll error returns empty
        // without reaping.
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
    }
    int raw = 0;
    // With a pidfd, a blocking waitpid returns at once because poll saw the exit. Without one,
    // WNOHANG makes this a single non-blocking check, whatever the timeout.
    const pid_t done = ::waitpid(pid_, &raw, pidfd_ >= 0 ? 0 : WNOHANG);
    if (done != pid_) return std::nullopt;
    // An exit with code 3 becomes 3; an end by SIGTERM (15) becomes -15.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    return status_;
}

std::optional<int> ChildProcess::terminate(std::chrono::milliseconds timeout) {
    if (status_ || pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    // A process that ended after SIGTERM within the timeout returns its status here.
    if (auto s = waitForExit(timeout)) return s;
    ::kill(pid_, SIGKILL);
    // Up to 5 s to reap after SIGKILL. The result is still empty, but a reaped status is cached
    // for later waitForExit calls.
    waitForExit(std::chrono::milliseconds(5000));
    return std::nullopt;
}

std::string ChildProcess::output() const {
    // Reads the whole file as it stands; the child may still be writing to it.
    std::ifstream in(outputFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- waiting ----

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               const std::vector<int>& fds) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so wake-ups do not stretch the total wait.
    const auto deadline = Clock::now() + timeout;
    // Conditions outside any descriptor (a process's own state) are re-checked this often.
    constexpr auto recheck = std::chrono::milliseconds(50);
    // done() is checked before the deadline, so a condition that already holds returns true even
    // with a zero timeout.
    while (!done()) {
        const auto now = Clock::now();
        if (now >= deadline) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        std::vector<pollfd> polls;
        for (int fd : fds)
            polls.push_back({fd, POLLIN, 0});
        ::poll(polls.data(), polls.size(), static_cast<int>(std::min(left, recheck).count()) + 1);
    }
    return true;
}

FolderWatch::FolderWatch(const std::filesystem::path& folder) {
    // Non-blocking, so the read loop in drain ends when the queue is empty instead of blocking.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // A failed add_watch is ignored: the descriptor stays valid but never becomes readable, and
    // waits fall back to the 50 ms re-check.
    if (fd_ >= 0)
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_CLOSE_WRITE);
}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
}

void FolderWatch::drain() {
    char buffer[4096];
    // Events are discarded; they only serve to wake waitUntil.
    while (fd_ >= 0 && ::read(fd_, buffer, sizeof buffer) > 0) {
    }
}

// ---- XClient ----

XClient::XClient(const std::string& display) {
    int screenNumber = 0;
    // xcb_connect fills screenNumber from the display string.
    c_ = xcb_connect(display.c_str(), &screenNumber);
    // On a connection error c_ stays set, so ok() reports false and the destructor still
    // disconnects it; root_ stays 0.
    if (xcb_connection_has_error(c_)) return;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    // Walks the roots iterator to the screen named by the display string.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    root_ = it.data->root;
    // Property changes on the root and structure changes of its children produce events that wake
    // waitFor.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
}

XClient::~XClient() {
    if (c_) xcb_disconnect(c_);
}

bool XClient::ok() const {
    return c_ && !xcb_connection_has_error(c_);
}

int XClient::fd() const {
    return xcb_get_file_descriptor(c_);
}

void XClient::drainEvents() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_))
        std::free(e);
}

bool XClient::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                      std::vector<int> extraFds) {
    // extraFds is taken by value, so appending the connection's descriptor does not touch the
    // caller's vector.
    extraFds.push_back(fd());
    return waitUntil(
        [&] {
            // Draining inside the condition empties the queue, so poll blocks again on the next
            // wait instead of returning at once.
            drainEvents();
            return done();
        },
        timeout, extraFds);
}

xcb_atom_t XClient::atom(const char* name) {
    // Atoms are interned once per connection, and a failed lookup caches XCB_ATOM_NONE as well.
    if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    atoms_[name] = a;
    return a;
}

std::optional<std::vector<std::uint32_t>> XClient::cardinals(xcb_window_t window, xcb_atom_t property,
                                                             xcb_atom_t type) {
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, property, type, 0, 4096), nullptr));
    // A reply type of NONE means the property is absent; only 32-bit formatted values are
    // accepted.
    if (!r || r->format != 32 || r->type == XCB_ATOM_NONE) return std::nullopt;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The value length is in bytes: 16 bytes give 4 values.
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(r.get()) / 4);
}

std::optional<xcb_window_t> XClient::activeWindow() {
    auto v = cardinals(root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // A window id of 0 means nothing is active.
    if (!v || v->empty() || (*v)[0] == 0) return std::nullopt;
    return (*v)[0];
}

std::vector<xcb_window_t> XClient::stackingOrder() {
    return cardinals(root_, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW)
        .value_or(std::vector<std::uint32_t>{});
}

std::optional<std::uint32_t> XClient::pidOf(xcb_window_t window) {
    auto v = cardinals(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (!v || v->empty()) return std::nullopt;
    return (*v)[0];
}

std::optional<xcb_window_t> XClient::windowOfPid(std::uint32_t pid) {
    for (xcb_window_t w : stackingOrder())
        if (pidOf(w) == pid) return w;
    return std::nullopt;
}

std::optional<Rect> XClient::outerFrame(xcb_window_t window) {
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr));
    if (!geometry || !origin) return std::nullopt;
    auto extents = cardinals(window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    std::uint32_t l = 0, r = 0, t = 0, b = 0;
    // Without extents the frame equals the client area.
    if (extents && extents->size() >= 4) {
        l = (*extents)[0];
        r = (*extents)[1];
        t = (*extents)[2];
        b = (*extents)[3];
    }
    // A client at (100,50), 400x300, with extents 2,2,20,2 gives (98,30) and 404x322.
    return Rect{static_cast<double>(origin->dst_x) - l, static_cast<double>(origin->dst_y) - t,
                static_cast<double>(geometry->width + l + r), static_cast<double>(geometry->height + t + b)};
}

Size XClient::sizeIncrement(xcb_window_t window) {
    // In the standard WM_SIZE_HINTS layout, word 0 holds the flags, bit 6 marks resize increments,
    // and words 9 and 10 are the width and height increments.
    auto hints = cardinals(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    constexpr std::uint32_t resizeIncrement = 1u << 6;
    if (!hints || hints->size() < 11 || !((*hints)[0] & resizeIncrement)) return {1, 1};
    // Increments of 0 are clamped to 1.
    return {std::max(1.0, static_cast<double>((*hints)[9])),
            std::max(1.0, static_cast<double>((*hints)[10]))};
}

std::vector<Monitor> XClient::monitors() {
    std::vector<Monitor> out;
    Reply<xcb_randr_get_monitors_reply_t> r(
        xcb_randr_get_monitors_reply(c_, xcb_randr_get_monitors(c_, root_, 1), nullptr));
    if (r) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            Monitor m;
            m.frame =
                Rect{double(it.data->x), double(it.data->y), double(it.data->width), double(it.data->height)};
            m.primary = it.data->primary;
            // Visible starts as the whole frame and is shrunk by each strut below.
            m.visible = m.frame;
            out.push_back(m);
        }
    }
    // Primary monitors move to the front, and the server's order is kept within each group.
    std::stable_partition(out.begin(), out.end(), [](const Monitor& m) { return m.primary; });

    // Struts of every top-level window (docks are not framed, so they sit directly under the root).
    Reply<xcb_get_geometry_reply_t> rootGeometry(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, root_), nullptr));
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!rootGeometry || !tree) return out;
    // Struts are measured from the edges of the root window, so its size is needed.
    const double W = rootGeometry->width, H = rootGeometry->height;
    std::vector<xcb_window_t> windows(xcb_query_tree_children(tree.get()),
                                      xcb_query_tree_children(tree.get()) +
                                          xcb_query_tree_children_length(tree.get()));
    // Managed windows are reparented into frames, so their ids are added from the stacking list. A
    // window listed twice applies its strut twice, which max and min leave unchanged.
    for (xcb_window_t w : stackingOrder())
        windows.push_back(w);
    for (xcb_window_t w : windows) {
        auto s = cardinals(w, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL);
        if (!s || s->size() < 12) {
            auto plain = cardinals(w, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL);
            if (!plain || plain->size() < 4) continue;
            // A plain strut becomes a partial one spanning the whole root: 0 to H along the sides,
            // 0 to W along the top and bottom.
            s = std::vector<std::uint32_t>{(*plain)[0], (*plain)[1],      (*plain)[2], (*plain)[3],
                                           0,           std::uint32_t(H), 0,           std::uint32_t(H),
                                           0,           std::uint32_t(W), 0,           std::uint32_t(W)};
        }
        const auto& v = *s;
        for (Monitor& m : out) {
            const double x0 = m.frame.x, x1 = m.frame.x + m.frame.width, y0 = m.frame.y,
                         y1 = m.frame.y + m.frame.height;
            double left = m.visible.x, right = m.visible.x + m.visible.width, top = m.visible.y,
                   bottom = m.visible.y + m.visible.height;
            // True when the monitor's span a0 to a1 meets the strut's span from b0 to b1, with b1
            // included.
            auto overlaps = [](double a0, double a1, double b0, double b1) { return a0 <= b1 && b0 < a1; };
            // Width 48 from the root's left edge limits a monitor at x0 = 0, whose rows meet the
            // strut, to a left edge of 48.
            if (v[0] > 0 && x0 < v[0] && overlaps(y0, y1, v[4], v[5])) left = std::max(left, double(v[0]));
            // Right struts count from the root's right edge: with W = 3840 and width 30, a monitor
            // reaching past 3810 ends at 3810.
            if (v[1] > 0 && x1 > W - v[1] && overlaps(y0, y1, v[6], v[7])) right = std::min(right, W - v[1]);
            if (v[2] > 0 && y0 < v[2] && overlaps(x0, x1, v[8], v[9])) top = std::max(top, double(v[2]));
            if (v[3] > 0 && y1 > H - v[3] && overlaps(x0, x1, v[10], v[11]))
                bottom = std::min(bottom, H - v[3]);
            // Visible is read back on the next window, so struts from several docks accumulate.
            m.visible = Rect{left, top, right - left, bottom - top};
        }
    }
    return out;
}

bool XClient::panelSettled(bool composited) {
    // The lowest window with a partial strut decides the answer; no further windows are checked.
    for (xcb_window_t w : stackingOrder()) {
        const auto strut = cardinals(w, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL);
        if (!strut || strut->size() < 12) continue;
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
        // A 32-bit depth marks the translucent visual drawn once the compositor runs.
        return geometry && (!composited || geometry->depth == 32);
    }
    return false;
}

std::optional<xcb_window_t> XClient::selectionOwner(const char* selection) {
    Reply<xcb_get_selection_owner_reply_t> r(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom(selection)), nullptr));
    if (!r || r->owner == XCB_WINDOW_NONE) return std::nullopt;
    return r->owner;
}

std::vector<XClient::Found> XClient::windowsOfClass(const std::string& className) {
    std::vector<Found> found;
    // Depth-first walk with an explicit stack that records each window's parent; the root has
    // none.
    std::vector<std::pair<xcb_window_t, xcb_window_t>> pending{{root_, XCB_WINDOW_NONE}};
    while (!pending.empty()) {
        const auto [window, parent] = pending.back();
        pending.pop_back();
        Reply<xcb_get_property_reply_t> cls(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
        if (cls && cls->format == 8) {
            const auto* text = static_cast<const char*>(xcb_get_property_value(cls.get()));
            const std::string value(text, static_cast<std::size_t>(xcb_get_property_value_length(cls.get())));
            const auto split = value.find('\0');
            // Compares only the part after the first NUL, and requires it to end there:
            // "xterm\0XTerm\0" matches "XTerm" but not "XTer".
            if (split != std::string::npos && value.compare(split + 1, className.size(), className) == 0 &&
                (split + 1 + className.size() == value.size() ||
                 value[split + 1 + className.size()] == '\0')) {
                Reply<xcb_get_window_attributes_reply_t> attrs(
                    xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
                // Viewable only when the window and all its ancestors are mapped; a failed
                // attribute query counts as not viewable.
                found.push_back({window, parent, attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE});
            }
        }
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
        // A window that has vanished is skipped, with its subtree.
        if (!tree) continue;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            pending.push_back({children[i], window});
    }
    return found;
}

// Unlike outerFrame, the frame extents are not added.
std::optional<Rect> XClient::rootGeometry(xcb_window_t window) {
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr));
    if (!geometry || !origin) return std::nullopt;
    return Rect{double(origin->dst_x), double(origin->dst_y), double(geometry->width),
                double(geometry->height)};
}

bool XClient::click(double x, double y) {
    // Coordinates are truncated to 16-bit integers for the motion event.
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), 0);
    // Press and release of button 1 at the position just set; the coordinates are unused here.
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    // The round trip returns only after the server has handled the fake input; a failed reply
    // means the connection broke.
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    return sync != nullptr;
}

void XClient::watch(xcb_window_t window) {
    // Replaces this connection's event mask on that window only; the root keeps the mask set in
    // the constructor.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
}

void XClient::activate(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // from a pager: obeyed without focus-stealing checks
    message.data.data32[1] = XCB_CURRENT_TIME;
    // EWMH requests go to the root with these masks, so the window manager receives them.
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c_);
}

std::optional<xcb_keycode_t> XClient::keycodeOf(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    // One mapping request covers the whole keycode range, e.g. 8 to 255 gives 248 keycodes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> r(xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr));
    if (!r) return std::nullopt;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.get());
    const int per = r->keysyms_per_keycode;
    // The first keycode that has the keysym in any column wins.
    for (int k = 0; k < count; ++k)
        for (int j = 0; j < per; ++j)
            if (syms[k * per + j] == keysym) return static_cast<xcb_keycode_t>(setup->min_keycode + k);
    return std::nullopt;
}

bool XClient::pressKeys(const std::vector<std::uint32_t>& keysyms) {
    std::vector<xcb_keycode_t> codes;
    // Every keysym is resolved before anything is pressed, so an unknown one sends no input at
    // all.
    for (auto sym : keysyms) {
        auto code = keycodeOf(sym);
        if (!code) return false;
        codes.push_back(*code);
    }
    for (auto code : codes)
        xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
    // Pressed Super, Shift, Return are released Return, Shift, Super.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, root_, 0, 0, 0);
    // A round trip: the server has taken the input once it answers.
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    return sync != nullptr;
}

} // namespace tilary::e2e
