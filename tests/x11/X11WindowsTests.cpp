// Reading, moving, listing and observing real windows under openbox on a private Xvfb display.

#include "X11TestSupport.h"

#include <csignal>

using platform::AccessibilityNotification;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::WindowRef;
using namespace tilary::xtest;
using namespace std::chrono_literals;

namespace {

// A fresh backend for each test on the shared one-monitor session. The helpers go straight to the
// backend's accessibility layer, with no window service in between.
class X11Windows : public SessionTest<1> {
protected:
    void SetUp() override {
        SessionTest<1>::SetUp();
        backend = std::make_unique<Backend>();
        ASSERT_TRUE(backend->x11->isConnected());
    }
    // Null when the client fails to start or is never listed as managed within the wait, so tests
    // assert on every window together.
    std::unique_ptr<TestWindow> open(std::vector<std::string> args) {
        auto w = startTestClient(args);
        if (w && !backend->waitManaged(*w)) return nullptr;
        return w;
    }
    // A window is addressed by its client's pid together with its X window id.
    WindowRef ref(const TestWindow& w) { return {w.pid(), w.window}; }
    // Combines separate position and size reads into one frame, and is empty when either read
    // fails, for example after the window is gone.
    std::optional<Rect> frame(const TestWindow& w) {
        auto& ax = backend->x11->desktop().accessibility;
        auto p = ax.readPosition(ref(w));
        auto s = ax.readSize(ref(w));
        if (!p || !s) return std::nullopt;
        return Rect{p->x, p->y, s->width, s->height};
    }
    // The window service's sequence: position, size, position, then the read-back.
    std::optional<Rect> place(const TestWindow& w, Rect target) {
        // Writes are checked with EXPECT rather than ASSERT, so a failed write still leads to a
        // read-back that the caller can compare. The origin is written again after the size, so
        // the requested origin is the last thing written.
        auto& ax = backend->x11->desktop().accessibility;
        EXPECT_TRUE(ax.writePosition(ref(w), target.origin()));
        EXPECT_TRUE(ax.writeSize(ref(w), target.size()));
        EXPECT_TRUE(ax.writePosition(ref(w), target.origin()));
        return frame(w);
    }
    std::unique_ptr<Backend> backend;
};

// A connected backend with a running window manager should count as trusted and record no failure
// text; the failure text is printed if the check fails.
TEST_F(X11Windows, TrustNeedsAConnectionAndAnAnnouncedWindowManager) {
    EXPECT_TRUE(backend->x11->desktop().accessibility.isProcessTrusted(false));
    EXPECT_TRUE(backend->x11->failureText().empty()) << backend->x11->failureText();
}

// Each target is the outer frame including decorations. The client sets no size increments, so the
// read-back must match exactly, even partly off screen or with odd sizes.
TEST_F(X11Windows, WritesPlaceTheOuterFrameExactly) {
    auto w = open({"--title", "exact", "--size", "500x400"});
    ASSERT_TRUE(w);
    const Rect targets[] = {
        {100, 120, 640, 480},   // plain
        {0, 0, 1280, 1440},     // a screen half, flush with the corner
        {1913, 707, 631, 509},  // odd sizes
        {-40, 30, 300, 200},    // partly off screen to the left
        {1280, 720, 1280, 720}, // the bottom-right quarter
    };
    // All targets reuse one window, so each placement starts from the frame the previous one left
    // behind.
    for (const auto& t : targets) {
        auto got = place(*w, t);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, t) << "target " << t.x << "," << t.y << " " << t.width << "x" << t.height;
    }
}

// The client starts at 396x288, which is already on the grid (4 + 56 * 7, 2 + 22 * 13), so the
// first frame read is not rounded.
TEST_F(X11Windows, SizeIncrementsLandOnTheSizeTheWindowAccepts) {
    // Cells of 7 x 13 above a 4 x 2 base, like a terminal; minimum ten by five cells.
    auto w = open({"--size", "396x288", "--inc", "7x13", "--base", "4x2", "--min", "74x67"});
    ASSERT_TRUE(w);
    auto before = frame(*w);
    ASSERT_TRUE(before);
    // The frame around the client is what it is; the client part rounds down to whole cells.
    double padX = before->width - 396, padY = before->height - 288;
    struct Case {
        Size requested;
        Size client;
    } cases[] = {
        {{500 + padX, 400 + padY}, {494, 392}}, // 4 + 70 * 7, 2 + 30 * 13
        {{501 + padX, 405 + padY}, {501, 405}}, // exactly on the grid
        {{20, 20}, {74, 67}},                   // below the minimum
    };
    // Rounding is down to whole cells: a width of 500 gives (500 - 4) / 7 = 70.9, so 70 cells; a
    // height of 400 gives 398 / 13 = 30.6, so 30 cells. The 20x20 request is raised to the
    // minimum, which is 4 + 10 * 7 by 2 + 5 * 13.
    for (const auto& c : cases) {
        auto got = place(*w, {50, 60, c.requested.width, c.requested.height});
        ASSERT_TRUE(got);
        EXPECT_EQ(got->origin(), (Point{50, 60})) << "the top-left corner stays put";
        // The expected outer size is the client size plus the same pads, so decorations must stay
        // the same size at every size.
        EXPECT_EQ(got->size(), (Size{c.client.width + padX, c.client.height + padY}));
    }
}

// The xterm's cell size is not known here, so the check is a bound: at most the target, and less
// than 20 by 30 pixels below it.
TEST_F(X11Windows, XtermResizesInWholeCellsAndReportsItsRealFrame) {
    ChildProcess xterm({"xterm", "-geometry", "80x24+10+10", "-title", "cells"});
    auto& ax = backend->x11->desktop().accessibility;
    std::optional<WindowRef> win;
    // The xterm maps on its own schedule, so the loop runs until the backend reports a focused
    // window for its pid.
    ASSERT_TRUE(backend->waitFor([&] { return (win = ax.focusedWindow(xterm.pid())).has_value(); }));
    Rect target{200, 150, 703, 411};
    ASSERT_TRUE(ax.writePosition(*win, target.origin()));
    ASSERT_TRUE(ax.writeSize(*win, target.size()));
    ASSERT_TRUE(ax.writePosition(*win, target.origin()));
    auto p = ax.readPosition(*win);
    auto s = ax.readSize(*win);
    ASSERT_TRUE(p && s);
    EXPECT_EQ(*p, target.origin());
    EXPECT_LE(s->width, target.width);
    EXPECT_LE(s->height, target.height);
    EXPECT_GT(s->width, target.width - 20) << "at most one cell narrower";
    EXPECT_GT(s->height, target.height - 30) << "at most one cell lower";
    // Writing what was read back changes nothing: the same frame comes back at once.
    ASSERT_TRUE(ax.writeSize(*win, *s));
    EXPECT_EQ(ax.readSize(*win), s);
    // Terminating the xterm and waiting until the window manager drops its window keeps it out of
    // later tests in the shared session.
    xterm.signal(SIGTERM);
    xterm.waitForExit();
    XClient().waitUntilUnmanaged(static_cast<xcb_window_t>(win->id));
}

// A window that starts maximized (more than 2000 wide) should take the full placement exactly and
// no longer carry the vertical maximized state.
TEST_F(X11Windows, AMaximizedWindowIsRestoredBeforeItMoves) {
    auto w = open({"--maximized", "--size", "300x200"});
    ASSERT_TRUE(w);
    auto& ax = backend->x11->desktop().accessibility;
    auto big = frame(*w);
    ASSERT_TRUE(big);
    EXPECT_GT(big->width, 2000) << "starts maximized";
    Rect target{300, 200, 800, 600};
    EXPECT_EQ(place(*w, target), target);
    XClient x;
    // The maximized states are gone.
    auto* r = xcb_get_property_reply(
        x.c(), xcb_get_property(x.c(), 0, w->window, x.atoms["_NET_WM_STATE"], XCB_ATOM_ATOM, 0, 16),
        nullptr);
    ASSERT_TRUE(r);
    auto* states = static_cast<xcb_atom_t*>(xcb_get_property_value(r));
    // The value length is in bytes and the atoms are 32-bit, so dividing by 4 gives the number of
    // states to check; at most 16 are fetched.
    for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
        EXPECT_NE(states[i], x.atoms["_NET_WM_STATE_MAXIMIZED_VERT"]);
    // The reply was allocated by xcb, so it is released with free.
    std::free(r);
    (void)ax;
}

// A fullscreen window reads as fullscreen and refuses a position write. It has no zoom button
// frame, and enhanced user interface can be neither read nor written.
TEST_F(X11Windows, FullScreenIsReadAndRefusesWrites) {
    auto w = open({"--fullscreen"});
    ASSERT_TRUE(w);
    auto& ax = backend->x11->desktop().accessibility;
    EXPECT_EQ(ax.readFullScreen(ref(*w)), true);
    EXPECT_FALSE(ax.writePosition(ref(*w), {10, 10}));
    EXPECT_EQ(ax.readZoomButtonFrame(ref(*w)), std::nullopt);
    EXPECT_EQ(ax.readEnhancedUserInterface(w->pid()), std::nullopt);
    EXPECT_FALSE(ax.writeEnhancedUserInterface(w->pid(), false));
}

// Minimizing takes the window off the on-screen list and leaves nothing to focus, yet it stays
// among the application's windows and the application reads as hidden. Restoring puts it back on
// screen.
TEST_F(X11Windows, MinimizeAndRestore) {
    auto w = open({"--title", "mini"});
    ASSERT_TRUE(w);
    auto d = backend->desktop();
    EXPECT_EQ(d.accessibility.readMinimized(ref(*w)), false);
    ASSERT_TRUE(d.accessibility.writeMinimized(ref(*w), true));
    EXPECT_EQ(d.accessibility.readMinimized(ref(*w)), true);
    auto listed = [&] {
        auto list = d.windowList.onScreenWindows();
        return list &&
               std::any_of(list->begin(), list->end(), [&](const auto& e) { return e.number == w->window; });
    };
    EXPECT_FALSE(listed()) << "a minimized window is not on screen";
    EXPECT_EQ(d.accessibility.focusedWindow(w->pid()), std::nullopt) << "no window left to focus";
    auto all = d.accessibility.windows(w->pid());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 1u) << "but it is still one of the application's windows";
    EXPECT_TRUE(d.workspace.runningApplication(w->pid())->isHidden);

    ASSERT_TRUE(d.accessibility.writeMinimized(ref(*w), false));
    EXPECT_EQ(d.accessibility.readMinimized(ref(*w)), false);
    EXPECT_TRUE(listed());
}

// After the close press, the loop runs until the title read fails, which shows the backend no
// longer finds the window.
TEST_F(X11Windows, CloseButtonClosesTheWindow) {
    auto w = open({"--title", "closing"});
    ASSERT_TRUE(w);
    ASSERT_TRUE(backend->desktop().accessibility.pressCloseButton(ref(*w)));
    EXPECT_TRUE(w->process->waitForExit()) << "the client got WM_DELETE_WINDOW and quit";
    EXPECT_TRUE(backend->waitFor([&] { return !backend->desktop().accessibility.readTitle(ref(*w)); }));
}

// Two windows and a dock. The listing must be front to back, include decorations in its bounds,
// and give the dock a nonzero layer while a normal window gets layer 0.
TEST_F(X11Windows, ListsWindowsFrontToBackWithOuterBounds) {
    auto back =
        open({"--title", "back", "--class", "backapp,BackApp", "--pos", "100,100", "--size", "400x300"});
    auto front = open({"--title", "front", "--pos", "200,200", "--size", "500x350"});
    auto dock = open({"--type", "dock", "--pos", "0,1400", "--size", "2560x40", "--strut-partial",
                      "0,0,0,40,0,0,0,0,0,0,0,2559"});
    ASSERT_TRUE(back && front && dock);
    auto d = backend->desktop();
    ASSERT_TRUE(d.accessibility.writeMinimized(ref(*front), false)); // activates it: on top
    ASSERT_TRUE(backend->waitFor([&] { return d.workspace.frontmostApplication()->pid == front->pid(); }));
    auto list = d.windowList.onScreenWindows();
    ASSERT_TRUE(list);
    std::vector<std::uint32_t> numbers;
    for (const auto& e : *list)
        numbers.push_back(e.number);
    // Gives a window's index in the listing, or the listing's size when it is absent, so the next
    // assertion proves the front window is listed at all.
    auto pos = [&](xcb_window_t w) { return std::find(numbers.begin(), numbers.end(), w) - numbers.begin(); };
    ASSERT_LT(pos(front->window), static_cast<long>(numbers.size()));
    EXPECT_LT(pos(front->window), pos(back->window)) << "front to back";
    for (const auto& e : *list) {
        if (e.number == back->window) {
            EXPECT_EQ(e.layer, 0);
            EXPECT_EQ(e.name, "back");
            EXPECT_EQ(e.ownerName, "BackApp");
            EXPECT_EQ(e.ownerPid, back->pid());
            ASSERT_TRUE(e.bounds);
            EXPECT_GT(e.bounds->width, 400) << "decorations included";
        }
        if (e.number == dock->window) {
            EXPECT_NE(e.layer, 0);
        }
    }
}

// Built with raw XCB and tagged with this test's own pid in _NET_WM_PID, so the backend can
// address it by pid while the test chooses the moment it is destroyed.
TEST_F(X11Windows, AWindowDestroyedBetweenReadAndWriteFailsCleanly) {
    // Our own window, so that the test decides the moment it goes away.
    XClient x;
    xcb_window_t w = xcb_generate_id(x.c());
    std::uint32_t values[] = {0};
    xcb_create_window(x.c(), XCB_COPY_FROM_PARENT, w, x.root(), 10, 10, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
    std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, w, x.atoms["_NET_WM_PID"], XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    xcb_map_window(x.c(), w);
    x.sync();
    auto& ax = backend->x11->desktop().accessibility;
    WindowRef r{static_cast<platform::ProcessId>(pid), w};
    // Waits until the backend can read its position, so it is known before the write that is left
    // pending.
    ASSERT_TRUE(backend->waitFor([&] { return ax.readPosition(r).has_value(); }));
    ASSERT_TRUE(ax.writePosition(r, {300, 300})); // pending when the window goes
    xcb_destroy_window(x.c(), w);
    // The sync makes sure the server has handled the destroy before the calls below. Each read or
    // write after it must report failure.
    x.sync();
    EXPECT_FALSE(ax.writeSize(r, {400, 400}));
    EXPECT_FALSE(ax.writePosition(r, {10, 10}));
    EXPECT_EQ(ax.readPosition(r), std::nullopt);
    EXPECT_EQ(ax.readTitle(r), std::nullopt);
    EXPECT_FALSE(ax.writeMinimized(r, true));
    EXPECT_FALSE(ax.pressCloseButton(r));
    // No stray error surfaces later: the loop drains and the backend keeps working.
    backend->settle();
    EXPECT_TRUE(backend->x11->isConnected());
    EXPECT_TRUE(ax.isProcessTrusted(false));
}

// A write the window manager never answers must not hold up the caller. With the manager stopped,
// the write plus read must finish in under two seconds and still return the old position.
TEST_F(X11Windows, AWriteWithoutAnAnswerReturnsWithinTheBound) {
    auto w = open({"--title", "stalled"});
    ASSERT_TRUE(w);
    auto& ax = backend->x11->desktop().accessibility;
    auto before = frame(*w);
    ASSERT_TRUE(before);
    // A write of the current frame sends no event, and is not waited for.
    EXPECT_EQ(place(*w, *before), before);
    // With the window manager stopped, nothing answers the write; the read gives up in time. It must
    // not stop while it holds the server grabbed (then nobody gets answers): try again until free.
    pid_t wm = session().windowManagerPid();
    ASSERT_GT(wm, 0);
    XClient x;
    bool stopped = false;
    // Up to 20 attempts. Each stops the manager and then needs three round trips, each within 200
    // ms; if any times out, the manager may be holding a server grab, so it is resumed and the
    // next attempt begins.
    for (int attempt = 0; attempt < 20 && !stopped; ++attempt) {
        kill(wm, SIGSTOP);
        // Requests it sent before it stopped (a server grab among them) are handled a little
        // later: a few round trips make sure the server stays free.
        stopped = x.syncWithin(200ms) && x.syncWithin(200ms) && x.syncWithin(200ms);
        if (!stopped) kill(wm, SIGCONT);
    }
    ASSERT_TRUE(stopped);
    // The timing covers both the write and the read that follows it.
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ax.writePosition(ref(*w), {before->x + 50, before->y}));
    auto stale = ax.readPosition(ref(*w));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Resumed right after the timed calls, so the manager runs again before any check can fail.
    kill(wm, SIGCONT);
    EXPECT_EQ(stale, before->origin()) << "the window manager never moved it";
    EXPECT_LT(took, 2.0);
    // Once it runs again it carries out the request.
    EXPECT_TRUE(backend->waitFor([&] {
        return ax.readPosition(ref(*w)) == Point{before->x + 50, before->y};
    }));
}

// The window observer watches four notifications and the application observer watches all of them;
// observing a pid with no application is refused.
TEST_F(X11Windows, NotificationsForAMovedAndADestroyedWindow) {
    auto w = open({"--title", "observed"});
    ASSERT_TRUE(w);
    auto& ax = backend->x11->desktop().accessibility;
    std::vector<AccessibilityNotification> windowNotes, appNotes;
    const AccessibilityNotification windowNames[] = {
        AccessibilityNotification::windowMoved, AccessibilityNotification::windowResized,
        AccessibilityNotification::windowMiniaturized, AccessibilityNotification::uiElementDestroyed};
    auto all = AccessibilityNotification::allCases();
    ASSERT_TRUE(ax.observeWindow(ref(*w), windowNames,
                                 [&](AccessibilityNotification n) { windowNotes.push_back(n); }));
    ASSERT_TRUE(
        ax.observeApplication(w->pid(), all, [&](AccessibilityNotification n) { appNotes.push_back(n); }));
    EXPECT_FALSE(ax.observeApplication(999999, all, [](AccessibilityNotification) {}))
        << "no such application";

    // Moved by someone else: the notification comes from the frame's ConfigureNotify.
    ChildProcess mover({"xdotool", "windowmove", std::to_string(w->window), "321", "222"});
    ASSERT_TRUE(mover.waitForExit());
    // The move should produce a moved notification and no resize, because the size never changed.
    ASSERT_TRUE(backend->waitFor([&] {
        return std::count(windowNotes.begin(), windowNotes.end(), AccessibilityNotification::windowMoved) > 0;
    }));
    EXPECT_EQ(std::count(windowNotes.begin(), windowNotes.end(), AccessibilityNotification::windowResized),
              0);

    // The client is killed outright, and its destruction must reach both observers once each.
    // After the settle, a late duplicate would show up as a second notification.
    w->process->signal(SIGKILL);
    ASSERT_TRUE(backend->waitFor([&] {
        return std::count(windowNotes.begin(), windowNotes.end(),
                          AccessibilityNotification::uiElementDestroyed) == 1;
    }));
    EXPECT_EQ(std::count(appNotes.begin(), appNotes.end(), AccessibilityNotification::uiElementDestroyed), 1);
    backend->settle();
    EXPECT_EQ(
        std::count(windowNotes.begin(), windowNotes.end(), AccessibilityNotification::uiElementDestroyed), 1)
        << "reported once";
}

} // namespace
