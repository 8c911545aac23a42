// Parking a real window with the real `tilary` on a private X session (openbox, a panel, a
// compositor): the parked frame and its handle, peeking by hovering the handle through XTEST,
// tucking back, the click that brings the window back, and the ways the process can end (SIGTERM,
// kill -9 and a new start) without stranding the window off-screen.

#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/StashedWindowEdge.h"
#include "TilaryCore/WindowLayoutCalculator.h"
#include "support/x11/ChildProcess.h"
#include "support/x11/TilaryHome.h"
#include "support/x11/XClient.h"
#include "support/x11/XSession.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tilary::xtest;
using tilary::DisplayGeometry;
using tilary::StashedWindowEdge;
namespace calc = tilary::WindowLayoutCalculator;

// X keysyms sent together by pressPark as the park shortcut (Control+Alt+H).
constexpr std::uint32_t kControl = 0xffe3, kAlt = 0xffe9, kH = 'h';
// The handle size passed to stashHandleFrameAppKit. mappedWindowAt finds a handle only by exact
// geometry, so this must equal the size tilary gives its handles.
constexpr platform::Size kHandleSize{34, 74};
// kHandleSlotGap spaces handle slots along an edge. kSliver is the width asked to stay visible
// when parked. kPeekInset places the peeked window's left edge that far inside the visible frame.
constexpr double kHandleSlotGap = 10, kSliver = 6, kPeekInset = 42;
// A pointer position far from any handle or window of these tests.
constexpr int kAwayX = 1300, kAwayY = 900;

// Formats a frame for failure messages, e.g. {200, 150, 500 x 340}.
std::string describe(const Rect& r) {
    std::ostringstream s;
    s << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
    return s.str();
}

// openbox keeps a tenth of a normal window on screen: a frame asked to lie further out lands with
// (outer width / 10) points visible at that edge. Where the window manager takes the frame as
// asked, exactly the sliver stays visible.
Rect parkedOnOpenbox(const Rect& original, StashedWindowEdge edge, const DisplayGeometry& display) {
    // The unclamped target comes first; openbox's limit then caps how far out it may go. Example:
    // width 500 on a display whose full frame starts at 0 gives a left-edge x of at least -450, so
    // 50 points stay visible. On the right edge the frame may start no later than maxX - 50. The
    // long cast makes both divisions truncate.
    Rect target = calc::stashedWindowFrameAX(original, edge, display, kSliver);
    const auto w = static_cast<long>(original.width);
    const double fullMinX = display.fullFrameAX.minX(), fullMaxX = display.fullFrameAX.maxX();
    // At the left edge the frame can only be pulled back to the right (max); at the right edge
    // only to the left (min).
    if (edge == StashedWindowEdge::left)
        target.x = std::max(target.x, fullMinX - static_cast<double>(w * 9 / 10));
    else
        target.x = std::min(target.x, fullMaxX - static_cast<double>(w / 10));
    return target;
}

// One X session serves the whole suite. Each test gets its own X client, its own home folder, and
// its own tilary and xterm processes.
class EdgeStashE2ETest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The panel supplies a strut, so the visible frame differs from the full frame. The
        // compositor matches the setup of the other end-to-end suites.
        session_ = std::make_unique<XSession>(XSessionOptions{.panel = true, .compositor = true});
    }
    static void TearDownTestSuite() { session_.reset(); }

    // The session must be up before a client can connect. The home folder gives tilary a fresh
    // data and config location per test, so no parked-windows file carries over between tests.
    void SetUp() override {
        ASSERT_TRUE(session_ && session_->ok()) << (session_ ? session_->error() : "");
        x_ = std::make_unique<XClient>(session_->display());
        ASSERT_TRUE(x_->ok());
        homeDir_ = std::make_unique<TilaryHome>("stash-e2e");
        ASSERT_TRUE(homeDir_->ok());
        home_ = homeDir_->path();
        // The pointer starts far from any handle, so no test begins with a hover that would make a
        // parked window peek.
        x_->input.motion(kAwayX, kAwayY);
    }

    // tilary is stopped first and must exit 0. The xterm is then ended, and the fixture waits up
    // to 5 s for its window to vanish, so the next test finds no leftover terminal for its pid
    // lookups.
    void TearDown() override {
        if (tilary_) {
            const auto status = tilary_->terminate(10s);
            EXPECT_EQ(status, std::optional<int>(0)) << "tilary did not quit cleanly:\n" << tilary_->output();
            tilary_.reset();
        }
        if (xterm_) {
            const int pid = xterm_->pid();
            xterm_->terminate(5s);
            x_->waitFor([&] { return !x_->windows.windowOfPid(static_cast<std::uint32_t>(pid)).has_value(); },
                        5s);
            xterm_.reset();
        }
        x_.reset();
        homeDir_.reset();
    }

    fs::path logFile() const { return homeDir_->logFile(); }
    // Exists only while some window is parked; each test checks it after parking and again after
    // the window is brought back.
    fs::path parkedFile() const { return home_ / "data/Tilary/parked-windows.json"; }

    // Counts the log lines that contain the fragment; waitForLog polls this until it is non-zero.
    int countLogged(const std::string& fragment) const { return homeDir_->countLogged(fragment); }
    bool logged(const std::string& fragment) const { return countLogged(fragment) > 0; }
    bool waitForLog(const std::string& fragment, std::chrono::milliseconds timeout = 10s) {
        return x_->waitFor([&] { return logged(fragment); }, timeout);
    }

    // Returns once this start's shortcuts are registered (its launch line is written right after).
    void startTilary(const std::string& outputName = "tilary.out") {
        // The count of earlier launch lines is taken before starting. A restart in the same home
        // then waits for a new line, e.g. it waits for a second one after kill -9, instead of
        // matching the first run's line at once.
        const int launches = countLogged("launched (accessibility=");
        tilary_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{TILARY_EXECUTABLE},
            ChildOptions{.environment = homeDir_->environment(session_->display()),
                         .outputFile = home_ / outputName});
        // An ASSERT in a void helper only returns from the helper. Callers go on even if tilary
        // never finished starting, and their own waits then fail.
        ASSERT_TRUE(x_->waitFor([&] { return countLogged("launched (accessibility=") > launches; }, 10s))
            << "tilary did not finish starting:\n"
            << tilary_->output();
    }

    // An xterm with its top-left at (left, top), managed and active.
    xcb_window_t openActiveXterm(int left, int top) {
        // 80 by 24 cells at the given corner; its own output file keeps xterm messages apart from
        // tilary's.
        xterm_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"xterm", "-title", "stash-e2e", "-geometry",
                                     "80x24+" + std::to_string(left) + "+" + std::to_string(top)},
            ChildOptions{.environment = {{"DISPLAY", session_->display()}},
                         .outputFile = home_ / "xterm.out"});
        const auto pid = static_cast<std::uint32_t>(xterm_->pid());
        std::optional<xcb_window_t> window;
        // A window found by pid is not enough: it also needs an outer frame of non-zero width,
        // meaning the window manager has framed it.
        const bool managed = x_->waitFor(
            [&] {
                window = x_->windows.windowOfPid(pid);
                return window && x_->windows.outerFrame(*window) &&
                       x_->windows.outerFrame(*window)->width > 0;
            },
            10s);
        EXPECT_TRUE(managed) << "xterm did not appear";
        // 0 signals failure; every test checks the result with ASSERT_NE(term, 0u).
        if (!managed) return 0;
        x_->watch(*window);
        // The park shortcut acts on the active window, so the test waits until the window manager
        // reports this one active.
        x_->activate(*window);
        EXPECT_TRUE(x_->waitFor([&] { return x_->windows.activeWindow() == window; }, 5s))
            << "could not activate";
        return *window;
    }

    // Fails the calling test if XTEST could not send the key sequence.
    void pressPark() { ASSERT_TRUE(x_->input.pressKeys({kControl, kAlt, kH})); }

    ::testing::AssertionResult reaches(xcb_window_t window, const Rect& target,
                                       std::chrono::milliseconds timeout = 5s) {
        // Polls the outer frame until it equals the target exactly, with no cell rounding. frame
        // keeps the last value seen, so a failure reports where the window actually was.
        std::optional<Rect> frame;
        if (x_->waitFor([&] { return (frame = x_->windows.outerFrame(window)) && *frame == target; },
                        timeout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "window at " << (frame ? describe(*frame) : "?")
                                             << ", expected " << describe(target) << "\n"
                                             << x_->windows.describe();
    }

    // Takes the first monitor as display 1 with an empty name and marks it primary. An empty
    // monitor list records a failure and yields a default geometry.
    DisplayGeometry primaryDisplay() {
        const auto monitors = x_->windows.monitors();
        EXPECT_FALSE(monitors.empty());
        if (monitors.empty()) return {};
        return DisplayGeometry{1, "", monitors.front().visible, monitors.front().frame, true};
    }
    // The handle frame comes back in the flipped coordinates of stashHandleFrameAppKit. It is
    // converted back with the same full-frame height h, so both directions use one reference
    // height.
    Rect handleFrame(StashedWindowEdge edge, int slot, const DisplayGeometry& display) {
        const double h = display.fullFrameAX.height;
        return calc::appKitToAX(
            calc::stashHandleFrameAppKit(edge, slot, display, kHandleSize, kHandleSlotGap, h), h);
    }
    // The mapped window of tilary at exactly that frame.
    std::optional<WindowInfo> mappedWindowAt(const Rect& frame) {
        // Returns the first mapped window whose geometry equals the frame exactly; a handle one
        // point off is not found.
        for (const auto& w : x_->windows.windows())
            if (w.mapped && w.geometry == frame) return w;
        return std::nullopt;
    }

    // Shared by every test of the suite; created in SetUpTestSuite and destroyed in
    // TearDownTestSuite.
    static inline std::unique_ptr<XSession> session_;
    std::unique_ptr<XClient> x_;
    std::unique_ptr<TilaryHome> homeDir_;
    fs::path home_; // its folder
    std::unique_ptr<ChildProcess> tilary_;
    std::unique_ptr<ChildProcess> xterm_;
};

TEST_F(EdgeStashE2ETest, ParkHoverToPeekTuckBackAndClickTheHandleToBringItBack) {
    // Placed near the left of the screen, where the shortcut is expected to park it at the left
    // edge; the SIGTERM test's window at x = 1800 parks at the right.
    const xcb_window_t term = openActiveXterm(200, 150);
    ASSERT_NE(term, 0u);
    startTilary();
    // Read after tilary starts, so this is the frame tilary will later restore to.
    const Rect original = *x_->windows.outerFrame(term);
    const DisplayGeometry display = primaryDisplay();

    pressPark();
    const Rect parked = parkedOnOpenbox(original, StashedWindowEdge::left, display);
    ASSERT_TRUE(reaches(term, parked));
    // Bounds what stays visible whether or not openbox clamped the frame. For example, width 500
    // allows the right edge up to 51 points past the visible left edge.
    EXPECT_LE(parked.maxX(), display.visibleFrameAX.minX() + std::max(kSliver, original.width / 10 + 1));
    EXPECT_TRUE(waitForLog("Edge stash stashed: XTerm"));
    // When the window manager's limit changed the asked-for frame, tilary is expected to notice
    // and log it.
    if (parked != calc::stashedWindowFrameAX(original, StashedWindowEdge::left, display, kSliver)) {
        EXPECT_TRUE(logged("The window manager moved a parked window")) << "a clamped frame is logged";
    }
    // Checked as soon as the window reaches its parked frame, so the file must be written by then.
    ASSERT_TRUE(fs::exists(parkedFile()));

    // Slot 0 is the first handle on the left edge, the only one while a single window is parked.
    const Rect handle = handleFrame(StashedWindowEdge::left, 0, display);
    ASSERT_TRUE(x_->waitFor([&] { return mappedWindowAt(handle).has_value(); }, 5s))
        << "no handle at " << describe(handle) << "\n"
        << x_->windows.describe();
    const WindowInfo handleWindow = *mappedWindowAt(handle);
    // An override-redirect handle bypasses the window manager, so it gets no frame and no place in
    // its focus order.
    EXPECT_TRUE(handleWindow.overrideRedirect);

    // Hovering the handle brings the window out, 42 points inside the visible frame.
    x_->input.motion(static_cast<int>(handle.midX()), static_cast<int>(handle.midY()));
    // The peeked window keeps its parked y and original size; only x moves inside the visible
    // frame.
    const Rect peek{display.visibleFrameAX.minX() + kPeekInset, parked.y, original.width, original.height};
    ASSERT_TRUE(reaches(term, peek));
    // Onto the window: it stays out.
    x_->input.motion(static_cast<int>(peek.midX()), static_cast<int>(peek.midY()));
    // waitFor succeeds as soon as the frame differs from the peek frame, so expecting false means
    // it stayed out for the whole 800 ms.
    EXPECT_FALSE(x_->waitFor([&] { return x_->windows.outerFrame(term) != peek; }, 800ms))
        << "tucked back while the pointer was on the window";
    // Away from both: back to its parked frame within one check (0.35 s) and the move.
    x_->input.motion(kAwayX, kAwayY);
    // A bound just above the 0.35 s check interval, so a slower tuck-back counts as a failure.
    EXPECT_TRUE(reaches(term, parked, 500ms));

    // A click on the handle: the original frame, the handle gone, the file cleared.
    x_->input.click(static_cast<int>(handle.midX()), static_cast<int>(handle.midY()));
    EXPECT_TRUE(reaches(term, original));
    EXPECT_TRUE(x_->waitFor([&] { return !mappedWindowAt(handle).has_value(); }, 5s));
    // inputFocus is read from the server and activeWindow from the window manager; the handle must
    // be neither.
    EXPECT_NE(x_->windows.inputFocus(), handleWindow.id) << "the handle never takes the focus";
    EXPECT_NE(x_->windows.activeWindow(), std::optional<xcb_window_t>(handleWindow.id));
    // Bringing the last window back removes the file rather than leaving it empty.
    EXPECT_FALSE(fs::exists(parkedFile()));
}

TEST_F(EdgeStashE2ETest, SigtermBringsParkedWindowsBackBeforeTheProcessEnds) {
    const xcb_window_t term = openActiveXterm(1800, 300);
    ASSERT_NE(term, 0u);
    startTilary();
    const Rect original = *x_->windows.outerFrame(term);
    pressPark();
    // Parked at the right edge, with openbox's clamp computed for that side.
    ASSERT_TRUE(reaches(term, parkedOnOpenbox(original, StashedWindowEdge::right, primaryDisplay())));

    // terminate sends SIGTERM and returns the exit status; restoring parked windows must happen
    // before the process exits 0.
    EXPECT_EQ(tilary_->terminate(10s), std::optional<int>(0)) << tilary_->output();
    tilary_.reset();
    // The window manager may still be applying tilary's last move after the process has exited, so
    // this polls instead of reading once.
    EXPECT_TRUE(reaches(term, original));
    EXPECT_TRUE(waitForLog("Restored 1 parked window(s) before quitting"));
    EXPECT_FALSE(fs::exists(parkedFile()));
}

TEST_F(EdgeStashE2ETest, AfterKillNineTheNextStartBringsTheParkedWindowBack) {
    const xcb_window_t term = openActiveXterm(200, 150);
    ASSERT_NE(term, 0u);
    startTilary();
    const Rect original = *x_->windows.outerFrame(term);
    const Rect parked = parkedOnOpenbox(original, StashedWindowEdge::left, primaryDisplay());
    pressPark();
    ASSERT_TRUE(reaches(term, parked));

    // SIGKILL gives tilary no chance to restore, so the window stays parked and the file stays on
    // disk.
    tilary_->signal(SIGKILL);
    ASSERT_TRUE(tilary_->waitForExit(10s));
    tilary_.reset();
    // Nobody brought it back.
    EXPECT_EQ(x_->windows.outerFrame(term), parked);
    ASSERT_TRUE(fs::exists(parkedFile()));

    // A separate output file keeps the first run's output readable; startTilary waits for the
    // second launch line, not the first.
    startTilary("tilary-again.out");
    EXPECT_TRUE(reaches(term, original));
    // The restart restores from the file: one window is brought back and none are reported as gone
    // or moved since the kill.
    EXPECT_TRUE(waitForLog("Brought back 1 window(s) parked when Tilary last ended (0 gone or moved since)"));
    EXPECT_FALSE(fs::exists(parkedFile()));
}

} // namespace

namespace {

TEST_F(EdgeStashE2ETest, ALostDisplayConnectionLeavesTheWayBackToTheNextStart) {
    const xcb_window_t term = openActiveXterm(200, 150);
    ASSERT_NE(term, 0u);
    startTilary();
    const Rect original = *x_->windows.outerFrame(term);
    const DisplayGeometry display = primaryDisplay();
    const Rect parked = parkedOnOpenbox(original, StashedWindowEdge::left, display);
    pressPark();
    ASSERT_TRUE(reaches(term, parked));
    const Rect handle = handleFrame(StashedWindowEdge::left, 0, display);
    std::optional<WindowInfo> handleWindow;
    ASSERT_TRUE(x_->waitFor([&] { return (handleWindow = mappedWindowAt(handle)).has_value(); }, 5s));

    // The server drops tilary's connection, as it does for a killed client.
    xcb_kill_client(x_->c(), handleWindow->id);
    // Makes the server handle the kill request before the test waits for tilary to exit.
    x_->sync();
    ASSERT_TRUE(tilary_->waitForExit(10s)) << "tilary kept running without its display connection";
    tilary_.reset();
    // With no display connection tilary cannot restore the window, so the file must remain for the
    // next start.
    EXPECT_TRUE(fs::exists(parkedFile()));

    startTilary("tilary-again.out");
    EXPECT_TRUE(reaches(term, original));
    EXPECT_FALSE(fs::exists(parkedFile()));
}

} // namespace
