// The real `tilary` on a private X session (openbox, a panel with a tray, a compositor), driven
// through XTEST like a user at the keyboard.

#include "Tilary/Overlays/WindowSwitcherController.h"
#include "Tilary/Studio/StudioMetrics.h"
#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/SmartTileLayout.h"
#include "TilaryCore/SnapZoneTemplate.h"
#include "TilaryCore/TilaSettings.h"
#include "TilaryCore/WindowLayoutCalculator.h"
#include "TilaryCore/WindowSnapPreset.h"
#include "support/x11/ChildProcess.h"
#include "support/x11/TestWindow.h"
#include "support/x11/TilaryHome.h"
#include "support/x11/XClient.h"
#include "support/x11/XSession.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tilary::xtest;
using platform::Point;
using tilary::DisplayGeometry;
using tilary::SmartTileLayout;
using tilary::WindowSnapPreset;
namespace calc = tilary::WindowLayoutCalculator;

// X keysyms.
constexpr std::uint32_t kControl = 0xffe3, kAlt = 0xffe9, kLeft = 0xff51, kRight = 0xff53, kUp = 0xff52,
                        kReturn = 0xff0d, kZ = 'z', kM = 'm', kS = 's', kN = 'n', kEscape = 0xff1b;
constexpr const char* kPopupMenu = "_NET_WM_WINDOW_TYPE_POPUP_MENU";
constexpr double padding = 8, gap = 8;

// 8-bit red, green, blue.
struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

using LogLine = TilaryLogLine;

std::string describe(const Rect& r) {
    std::ostringstream s;
    s << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
    return s.str();
}

// A terminal sizes itself in character cells: the window manager keeps the top-left corner and
// rounds the size down to whole cells.
bool landedOn(const Rect& actual, const Rect& target, const Size& cell) {
    return actual.x == target.x && actual.y == target.y && actual.width <= target.width &&
           actual.width > target.width - cell.width && actual.height <= target.height &&
           actual.height > target.height - cell.height;
}

DisplayGeometry displayOf(const Monitor& m, std::uint32_t id) {
    return DisplayGeometry{id, "", m.visible, m.frame, m.primary};
}

class TilaryE2ETest : public testing::Test {
protected:
    static void startSession(XSessionOptions options) { session_ = std::make_unique<XSession>(options); }
    static void SetUpTestSuite() { startSession({.panel = true, .compositor = true}); }
    static void TearDownTestSuite() { session_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(session_ && session_->ok()) << (session_ ? session_->error() : "");
        x_ = std::make_unique<XClient>(session_->display());
        ASSERT_TRUE(x_->ok());
        homeDir_ = std::make_unique<TilaryHome>("e2e");
        ASSERT_TRUE(homeDir_->ok());
        home_ = homeDir_->path();
    }

    void TearDown() override {
        if (tilary_) {
            const auto status = tilary_->terminate(10s);
            EXPECT_EQ(status, std::optional<int>(0)) << "tilary did not quit cleanly:\n" << tilary_->output();
            tilary_.reset();
        }
        for (auto& term : xterms_)
            term->terminate(5s);
        if (x_ && !xterms_.empty())
            x_->waitFor(
                [&] {
                    return std::none_of(pids_.begin(), pids_.end(),
                                        [&](int p) { return x_->windows.windowOfPid(p).has_value(); });
                },
                5s);
        xterms_.clear();
        pids_.clear();
        x_.reset();
        homeDir_.reset();
    }

    std::map<std::string, std::string> environment() const {
        return homeDir_->environment(session_->display());
    }
    fs::path logFile() const { return homeDir_->logFile(); }
    fs::path stateFile() const { return homeDir_->stateFile(); }

    std::vector<LogLine> logLines() const { return homeDir_->logLines(); }
    // Clicks Tilary's icon in the panel's tray (embedded there, so neither a child of the root nor
    // managed) and waits until its menu is open and holds the keyboard.
    ::testing::AssertionResult openTrayMenu() {
        std::optional<WindowInfo> icon;
        const bool embedded = x_->waitFor(
            [&] {
                for (const auto& w : x_->windows.windowsOfClass("Tilary"))
                    if (w.mapped && w.parent != x_->root() && !x_->windows.isManaged(w.id)) icon = w;
                return icon.has_value();
            },
            10s);
        if (!embedded)
            return ::testing::AssertionFailure() << "no Tilary icon in the tray\n" << x_->windows.describe();
        // The menu is told apart from the icon and from a tooltip by its window type.
        if (!x_->windows.mappedWindowsOfType(kPopupMenu, "Tilary").empty())
            return ::testing::AssertionFailure() << "a menu is open before the click\n"
                                                 << x_->windows.describe();
        const auto at = x_->windows.rootGeometry(icon->id);
        if (!at) return ::testing::AssertionFailure() << "the icon went away\n" << x_->windows.describe();
        x_->input.click(static_cast<int>(at->midX()), static_cast<int>(at->midY()));
        if (!x_->waitForMappedWindow(kPopupMenu, "Tilary"))
            return ::testing::AssertionFailure() << "the menu did not open\n" << x_->windows.describe();
        // Keys reach the menu once it holds the keyboard, not as soon as it is mapped.
        if (!x_->waitForKeyboardGrab())
            return ::testing::AssertionFailure() << "the open menu does not hold the keyboard\n"
                                                 << x_->windows.describe();
        return ::testing::AssertionSuccess();
    }
    std::optional<LogLine> findLog(const std::string& fragment) const {
        for (const auto& l : logLines())
            if (l.message.find(fragment) != std::string::npos) return l;
        return std::nullopt;
    }
    bool waitForLog(const std::string& fragment, std::chrono::milliseconds timeout = 10s) {
        return x_->waitFor([&] { return findLog(fragment).has_value(); }, timeout);
    }

    std::unique_ptr<ChildProcess> launchTilary(const std::string& outputName) {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{TILARY_EXECUTABLE},
            ChildOptions{.environment = environment(), .outputFile = home_ / outputName});
    }
    // Starts tilary and waits until its shortcuts are registered (the view model's launch line is
    // written right after).
    void startTilary() {
        tilary_ = launchTilary("tilary.out");
        ASSERT_TRUE(waitForLog("launched (accessibility=")) << "tilary did not finish starting:\n"
                                                            << tilary_->output();
    }

    // Opens an xterm of cols x rows cells with its top-left at (left, top) and waits until it is managed.
    xcb_window_t openXterm(int cols, int rows, int left, int top) {
        const std::string geometry = std::to_string(cols) + "x" + std::to_string(rows) + "+" +
                                     std::to_string(left) + "+" + std::to_string(top);
        auto term = std::make_unique<ChildProcess>(
            std::vector<std::string>{"xterm", "-title", "e2e-" + std::to_string(xterms_.size()), "-geometry",
                                     geometry},
            ChildOptions{.environment = {{"DISPLAY", session_->display()}},
                         .outputFile = home_ / ("xterm" + std::to_string(xterms_.size()) + ".out")});
        const int pid = term->pid();
        xterms_.push_back(std::move(term));
        pids_.push_back(pid);
        std::optional<xcb_window_t> window;
        const bool managed = x_->waitFor(
            [&] {
                window = x_->windows.windowOfPid(static_cast<std::uint32_t>(pid));
                return window && x_->windows.outerFrame(*window) &&
                       x_->windows.outerFrame(*window)->width > 0;
            },
            10s);
        EXPECT_TRUE(managed) << "xterm did not appear";
        if (!managed) return 0;
        x_->watch(*window);
        return *window;
    }

    void activate(xcb_window_t window) {
        x_->activate(window);
        ASSERT_TRUE(x_->waitFor([&] { return x_->windows.activeWindow() == window; }, 5s))
            << "could not activate";
    }

    void press(std::uint32_t key) { ASSERT_TRUE(x_->input.pressKeys({kControl, kAlt, key})); }

    // Waits until the window sits on `target` (cell rounding allowed) and reports where it is.
    ::testing::AssertionResult landsOn(xcb_window_t window, const Rect& target) {
        const Size cell = x_->windows.sizeIncrement(window);
        std::optional<Rect> frame;
        if (x_->waitFor(
                [&] { return (frame = x_->windows.outerFrame(window)) && landedOn(*frame, target, cell); },
                5s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "window at " << (frame ? describe(*frame) : "?") << ", expected " << describe(target)
               << " (cells " << cell.width << " x " << cell.height << ")";
    }
    ::testing::AssertionResult staysAt(xcb_window_t window, const Rect& target) {
        std::optional<Rect> frame;
        if (x_->waitFor([&] { return (frame = x_->windows.outerFrame(window)) && *frame == target; }, 5s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "window at " << (frame ? describe(*frame) : "?") << ", expected " << describe(target);
    }

    DisplayGeometry primaryDisplay() {
        const auto monitors = x_->windows.monitors();
        EXPECT_FALSE(monitors.empty());
        return monitors.empty() ? DisplayGeometry{} : displayOf(monitors.front(), 1);
    }

    static inline std::unique_ptr<XSession> session_;
    std::unique_ptr<XClient> x_;
    std::unique_ptr<TilaryHome> homeDir_;
    fs::path home_; // its folder
    std::unique_ptr<ChildProcess> tilary_;
    std::vector<std::unique_ptr<ChildProcess>> xterms_;
    std::vector<int> pids_;
};

TEST_F(TilaryE2ETest, LeftHalfThenTwoThirdsThenUndoStepByStep) {
    ASSERT_EQ(tilary::TilaSettings{}.outerPadding, padding);
    ASSERT_EQ(tilary::TilaSettings{}.innerGap, gap);
    const xcb_window_t term = openXterm(80, 24, 100, 100);
    ASSERT_NE(term, 0u);
    activate(term);
    startTilary();
    const Rect original = *x_->windows.outerFrame(term);
    const DisplayGeometry display = primaryDisplay();
    // The panel's strut is outside the visible frame.
    ASSERT_LT(display.visibleFrameAX.height, display.fullFrameAX.height);

    press(kLeft);
    const Rect half = calc::targetFrame(WindowSnapPreset::leftHalf, display, padding, gap);
    ASSERT_TRUE(landsOn(term, half));
    const Rect atHalf = *x_->windows.outerFrame(term);

    press(kLeft);
    ASSERT_TRUE(landsOn(term, calc::targetFrame(WindowSnapPreset::leftTwoThirds, display, padding, gap)));

    press(kZ);
    EXPECT_TRUE(staysAt(term, atHalf));
    press(kZ);
    EXPECT_TRUE(staysAt(term, original));
}

TEST_F(TilaryE2ETest, MasterAndStackTilesThreeTerminalsFrontFirst) {
    const xcb_window_t a = openXterm(80, 24, 60, 60);
    const xcb_window_t b = openXterm(70, 20, 400, 300);
    const xcb_window_t c = openXterm(60, 30, 800, 200);
    ASSERT_TRUE(a && b && c);
    activate(b);
    startTilary();

    auto stacking = x_->windows.stackingOrder();
    std::vector<xcb_window_t> frontToBack(stacking.rbegin(), stacking.rend());
    std::erase_if(frontToBack, [&](xcb_window_t w) { return w != a && w != b && w != c; });
    ASSERT_EQ(frontToBack.size(), 3u);
    ASSERT_EQ(frontToBack.front(), b);

    press(kM);
    const auto frames =
        calc::smartTileFrames(3, SmartTileLayout::masterStack, primaryDisplay(), padding, gap);
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(landsOn(frontToBack[i], frames[i])) << "window " << i;
}

TEST_F(TilaryE2ETest, SwapExchangesTheFramesOfTheTwoFrontWindows) {
    const xcb_window_t back = openXterm(80, 24, 700, 400);
    const xcb_window_t front = openXterm(80, 24, 120, 90);
    ASSERT_TRUE(back && front);
    activate(front);
    startTilary();
    const Rect frontWas = *x_->windows.outerFrame(front);
    const Rect backWas = *x_->windows.outerFrame(back);
    ASSERT_NE(frontWas, backWas);

    press(kS);
    EXPECT_TRUE(staysAt(front, backWas));
    EXPECT_TRUE(staysAt(back, frontWas));
}

TEST_F(TilaryE2ETest, StateAndLogFilesAppearAtTheirPlacesWithTheLaunchAndCommandLines) {
    const xcb_window_t term = openXterm(80, 24, 100, 100);
    ASSERT_NE(term, 0u);
    activate(term);
    startTilary();

    ASSERT_TRUE(fs::is_regular_file(stateFile()));
    {
        std::ifstream in(stateFile());
        const auto state = nlohmann::json::parse(in, nullptr, false);
        EXPECT_TRUE(state.is_object()) << "the state file is not a JSON object";
    }
    ASSERT_TRUE(fs::is_regular_file(logFile()));

    const auto kitLine = findLog(") launched (Linux");
    ASSERT_TRUE(kitLine);
    EXPECT_EQ(kitLine->level, "info");
    EXPECT_EQ(kitLine->category, "lifecycle");
    EXPECT_EQ(kitLine->message.rfind("Tilary v", 0), 0u) << kitLine->message;
    const auto appLine = findLog("launched (accessibility=true, displays=1)");
    ASSERT_TRUE(appLine) << "no launch line with the granted permission and one display";
    EXPECT_EQ(appLine->category, "lifecycle");

    press(kLeft);
    ASSERT_TRUE(waitForLog("Snapped frontmost -> leftHalf (requested=leftHalf)"));
    EXPECT_EQ(findLog("Snapped frontmost")->category, "window");

    // A clean quit on SIGTERM, through the same path as the menu's "Quit Tilary".
    EXPECT_EQ(tilary_->terminate(10s), std::optional<int>(0));
    tilary_.reset();
    EXPECT_TRUE(findLog("Quit requested (SIGTERM)"));
    // Nothing is left to claim the display: the socket file is gone with the process.
    EXPECT_FALSE(fs::exists(home_ / "run/tilary" / ("tilary-" + session_->display().substr(1) + ".sock")));
}

TEST_F(TilaryE2ETest, SecondLaunchAsksTheRunningOneToReopenAndExitsZero) {
    startTilary();
    auto second = launchTilary("second.out");
    const auto status = second->waitForExit(10s);
    ASSERT_TRUE(status) << "the second launch kept running";
    EXPECT_EQ(*status, 0) << second->output();
    EXPECT_NE(second->output().find("already running"), std::string::npos) << second->output();
    EXPECT_TRUE(waitForLog("Reopen requested"));
    EXPECT_TRUE(tilary_->running());
}

TEST_F(TilaryE2ETest, TrayIconSitsInThePanelAndOpensTheMenuOnAClick) {
    if (!x_->windows.selectionOwner("_NET_SYSTEM_TRAY_S0"))
        GTEST_SKIP() << "the session's panel shows no system tray";
    startTilary();
    ASSERT_TRUE(openTrayMenu());
    ASSERT_TRUE(x_->input.pressKeys({kEscape}));
    auto menuOpen = [&] { return !x_->windows.mappedWindowsOfType(kPopupMenu, "Tilary").empty(); };
    EXPECT_TRUE(x_->waitFor([&] { return !menuOpen(); }, 5s)) << "the menu did not close\n"
                                                              << x_->windows.describe();
}

// The panel's task buttons: a right click on one opens our Arrange menu for that terminal; Alt
// leaves the click to the panel.
TEST_F(TilaryE2ETest, RightClickOnTheSecondTaskButtonOpensTheArrangeMenuThatPlacesThatTerminal) {
    const xcb_window_t first = openXterm(80, 24, 100, 100);
    const xcb_window_t second = openXterm(80, 24, 400, 200);
    ASSERT_TRUE(first && second);
    startTilary();
    std::optional<std::vector<std::uint32_t>> button;
    ASSERT_TRUE(x_->waitFor(
        [&] {
            button = x_->windows.cardinals(second, "_NET_WM_ICON_GEOMETRY");
            return button && button->size() == 4 && (*button)[2] > 0;
        },
        10s))
        << "the panel publishes no task button for the terminal\n"
        << x_->windows.describe();
    const int bx = static_cast<int>((*button)[0] + (*button)[2] / 2);
    const int by = static_cast<int>((*button)[1] + (*button)[3] / 2);
    auto menuOpen = [&] { return !x_->windows.mappedWindowsOfType(kPopupMenu, "Tilary").empty(); };

    x_->input.motion(bx, by);
    x_->input.button(3, true);
    x_->input.button(3, false);
    ASSERT_TRUE(x_->waitForMappedWindow(kPopupMenu, "Tilary")) << "the menu did not open\n"
                                                               << x_->windows.describe() << tilary_->output();
    ASSERT_TRUE(x_->waitForKeyboardGrab()) << "the open menu does not hold the keyboard\n"
                                           << x_->windows.describe();
    // Arrange / Place, its first display, and that display's first layout: Left Half.
    constexpr std::uint32_t kDown = 0xff54;
    for (auto key : {kDown, kRight, kRight})
        ASSERT_TRUE(x_->input.pressKeys({key}));
    const DisplayGeometry display = primaryDisplay();
    const Rect half = calc::targetFrame(WindowSnapPreset::leftHalf, display, padding, gap);
    auto previewShown = [&] {
        for (const auto& w : x_->windows.windowsOfClass("Tilary"))
            if (w.mapped && w.geometry == half) return true;
        return false;
    };
    EXPECT_TRUE(x_->waitFor(previewShown, 5s)) << "no preview of the highlighted layout\n"
                                               << x_->windows.describe();
    EXPECT_TRUE(menuOpen()) << "the preview closed the menu\n" << x_->windows.describe();
    ASSERT_TRUE(x_->input.pressKeys({kReturn}));
    EXPECT_TRUE(landsOn(second, half));
    EXPECT_TRUE(x_->waitFor([&] { return !menuOpen() && !previewShown(); }, 5s)) << x_->windows.describe();

    // With Alt held the click belongs to the panel.
    x_->input.motion(bx, by);
    ASSERT_TRUE(x_->input.key(kAlt, true));
    x_->input.button(3, true);
    x_->input.button(3, false);
    ASSERT_TRUE(x_->input.key(kAlt, false));
    EXPECT_FALSE(x_->waitFor(menuOpen, 1s)) << "our menu opened for an Alt+right-click\n"
                                            << x_->windows.describe();
}

// The studio's window: managed (listed by the window manager), of Tilary's class, mapped.
std::optional<WindowInfo> studioWindow(XClient& x) {
    for (const auto& w : x.windows.windowsOfClass("Tilary"))
        if (w.mapped && x.windows.isManaged(w.id)) return w;
    return std::nullopt;
}

// Asks the window manager to close a window, as its close button does.
void closeWindow(XClient& x, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = x.atoms["_NET_CLOSE_WINDOW"];
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2;
    xcb_send_event(x.c(), 0, x.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x.c());
}

TEST_F(TilaryE2ETest, StudioCardSnapsTheWindowInFrontBeforeItAndClosingItLeavesTheShortcuts) {
    const xcb_window_t term = openXterm(80, 24, 900, 500);
    ASSERT_NE(term, 0u);
    activate(term);
    startTilary();
    ASSERT_FALSE(studioWindow(*x_)) << "the studio opens on request only\n" << x_->windows.describe();

    // A second start asks the running one to show its studio, which comes to the front.
    auto second = launchTilary("second.out");
    ASSERT_TRUE(second->waitForExit(10s));
    std::optional<WindowInfo> studio;
    ASSERT_TRUE(x_->waitFor(
        [&] { return (studio = studioWindow(*x_)) && x_->windows.activeWindow() == studio->id; }, 10s))
        << "the studio did not open in front\n"
        << x_->windows.describe();
    x_->watch(studio->id);
    const auto client = x_->windows.rootGeometry(studio->id);
    ASSERT_TRUE(client);
    EXPECT_GE(client->width, tilary::studio::minimumWidth);
    EXPECT_GE(client->height, tilary::studio::minimumHeight);

    // The "Left Half" card is the first of the Snap Layouts tab, shown first.
    x_->input.click(static_cast<int>(client->x) + tilary::studio::firstPresetCardX + 40,
                    static_cast<int>(client->y) + tilary::studio::firstPresetCardY +
                        tilary::studio::presetCardHeight / 2);
    const DisplayGeometry display = primaryDisplay();
    EXPECT_TRUE(landsOn(term, calc::targetFrame(WindowSnapPreset::leftHalf, display, padding, gap)))
        << x_->windows.describe() << tilary_->output();

    // Closed, the studio goes; the process, its tray and its shortcuts stay.
    closeWindow(*x_, studio->id);
    ASSERT_TRUE(x_->waitFor([&] { return !studioWindow(*x_); }, 5s)) << x_->windows.describe();
    EXPECT_TRUE(tilary_->running());
    activate(term);
    ASSERT_TRUE(x_->input.pressKeys({kControl, kAlt, kRight}));
    EXPECT_TRUE(landsOn(term, calc::targetFrame(WindowSnapPreset::rightHalf, display, padding, gap)));

    // Reopening shows the same window again.
    auto third = launchTilary("third.out");
    ASSERT_TRUE(third->waitForExit(10s));
    EXPECT_TRUE(x_->waitFor([&] { return studioWindow(*x_).has_value(); }, 10s)) << x_->windows.describe();
}

TEST_F(TilaryE2ETest, TrayMenusOpenTilaryStudioShowsTheStudio) {
    if (!x_->windows.selectionOwner("_NET_SYSTEM_TRAY_S0"))
        GTEST_SKIP() << "the session's panel shows no system tray";
    startTilary();
    ASSERT_TRUE(openTrayMenu());
    // From no current item, Up selects the last one ("Quit Tilary"); once more is "Open Tilary Studio".
    ASSERT_TRUE(x_->input.pressKeys({kUp}));
    ASSERT_TRUE(x_->input.pressKeys({kUp}));
    ASSERT_TRUE(x_->input.pressKeys({kReturn}));
    EXPECT_TRUE(x_->waitFor([&] { return studioWindow(*x_).has_value(); }, 10s)) << x_->windows.describe();
    EXPECT_TRUE(tilary_->running());
}

class TilaryTwoMonitorE2ETest : public TilaryE2ETest {
protected:
    static void SetUpTestSuite() { startSession({.monitors = 2, .panel = true, .compositor = true}); }
    void SetUp() override {
        if (!session_ || !session_->ok())
            GTEST_SKIP() << "no two-monitor session here: " << (session_ ? session_->error() : "");
        TilaryE2ETest::SetUp();
    }
};

TEST_F(TilaryTwoMonitorE2ETest, NextDisplayKeepsTheRelativeFrame) {
    const auto monitors = x_->windows.monitors();
    ASSERT_EQ(monitors.size(), 2u);
    const DisplayGeometry first = displayOf(monitors[0], 1), second = displayOf(monitors[1], 2);
    const xcb_window_t term = openXterm(80, 24, 150, 120);
    ASSERT_NE(term, 0u);
    activate(term);
    startTilary();
    const Rect before = *x_->windows.outerFrame(term);
    ASSERT_TRUE(first.fullFrameAX.contains({before.x + before.width / 2, before.y + before.height / 2}));

    press(kN);
    const std::vector<DisplayGeometry> all{first, second};
    const Rect target = calc::targetFrame(WindowSnapPreset::nextDisplay, first, all, before, padding, gap);
    ASSERT_TRUE(second.fullFrameAX.contains({target.x + target.width / 2, target.y + target.height / 2}));
    ASSERT_TRUE(landsOn(term, target));
    EXPECT_TRUE(waitForLog("Snapped frontmost -> nextDisplay"));
}

// Dragging a window by its title bar as a user does: the preview and the zones dock on a real
// server, with and without a compositor. Only X can tell that they bypass the window manager, stay
// out of the focus and let clicks through.
class TilaryOverlayE2ETest : public TilaryE2ETest {
protected:
    // Tilary's mapped override-redirect windows (overlays) at the root.
    std::vector<WindowInfo> overlays() {
        auto all = x_->windows.windowsOfClass("Tilary");
        std::erase_if(all, [&](const WindowInfo& w) {
            return !w.mapped || !w.overrideRedirect || w.parent != x_->root();
        });
        return all;
    }
    std::optional<WindowInfo> overlayAt(const Rect& frame) {
        for (const auto& w : overlays())
            if (w.geometry == frame) return w;
        return std::nullopt;
    }
    bool mapped(xcb_window_t window) {
        for (const auto& w : x_->windows.windows())
            if (w.id == window) return w.mapped;
        return false;
    }
    // The top-level window that takes a click at the point: the server skips windows whose input
    // shape leaves the point out.
    xcb_window_t windowTakingInputAt(int px, int py) {
        auto cookie = xcb_translate_coordinates(x_->c(), x_->root(), x_->root(),
                                                static_cast<std::int16_t>(px), static_cast<std::int16_t>(py));
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
            xcb_translate_coordinates_reply(x_->c(), cookie, nullptr), &std::free);
        return reply ? reply->child : xcb_window_t{XCB_WINDOW_NONE};
    }

    // The colour on screen at a root point (what a compositor drew, with one).
    std::optional<Rgb> rootPixel(int px, int py) {
        auto cookie = xcb_get_image(x_->c(), XCB_IMAGE_FORMAT_Z_PIXMAP, x_->root(),
                                    static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), 1, 1, ~0u);
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(x_->c(), cookie, nullptr), &std::free);
        if (!reply || xcb_get_image_data_length(reply.get()) < 3) return std::nullopt;
        const std::uint8_t* bgr = xcb_get_image_data(reply.get());
        return Rgb{bgr[2], bgr[1], bgr[0]};
    }

    // Presses the left button on the middle of the window's title bar.
    Point grabTitleBar(xcb_window_t window) {
        const auto frame = x_->windows.outerFrame(window);
        const auto extents = x_->windows.cardinals(window, "_NET_FRAME_EXTENTS");
        EXPECT_TRUE(frame && extents && extents->size() == 4);
        if (!frame || !extents || extents->size() != 4) return {};
        const Point at{std::round(frame->midX()), frame->y + std::floor((*extents)[2] / 2.0)};
        x_->input.motion(static_cast<int>(at.x), static_cast<int>(at.y));
        x_->input.button(1, true);
        return at;
    }
    // Moves the pointer in steps, as a hand does: the window manager moves the window on motion,
    // and the drag is recognised once the window has moved.
    void moveInSteps(Point from, Point to, int steps = 16) {
        for (int i = 1; i <= steps; ++i)
            x_->input.motion(static_cast<int>(std::lround(from.x + (to.x - from.x) * i / steps)),
                             static_cast<int>(std::lround(from.y + (to.y - from.y) * i / steps)));
    }
    // Keeps the pointer about `to` until `done` holds, bounded, and leaves it at `to`. It swings 4
    // pixels to the right and back (every nudge a motion event, and far enough to move the window):
    // the drag monitor reads the window's frame at most every 35 ms, and one that takes the press
    // late starts from where the window already is.
    // `swing` is the nudge's direction and size: towards the inside of the screen at its right edge,
    // where the server would clamp a nudge outwards and the pointer would not move at all.
    bool holdUntil(Point to, const std::function<bool()>& done, std::chrono::milliseconds bound = 8s,
                   int swing = 4) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        bool held = false;
        for (int i = 0; !held && std::chrono::steady_clock::now() < deadline; ++i) {
            x_->input.motion(static_cast<int>(to.x) + swing * (i % 2), static_cast<int>(to.y));
            held = x_->waitFor(done, 60ms);
        }
        x_->input.motion(static_cast<int>(to.x), static_cast<int>(to.y));
        return held && x_->waitFor(done, 2s);
    }
    // A picture of the screen for a person to look at, when TILARY_E2E_SCREENSHOTS names a folder.
    void screenshot(const std::string& name) {
        const char* folder = std::getenv("TILARY_E2E_SCREENSHOTS");
        if (!folder || !*folder) return;
        ChildProcess shot({"import", "-window", "root", (fs::path(folder) / (name + ".png")).string()},
                          ChildOptions{.environment = {{"DISPLAY", session_->display()}},
                                       .outputFile = home_ / "import.out"});
        EXPECT_TRUE(shot.waitForExit(20s)) << "import did not finish";
    }
    // Tilary's log, for failure messages.
    std::string logText() const {
        std::string text;
        for (const auto& l : logLines())
            text += l.level + " " + l.category + " " + l.message + "\n";
        return text;
    }
    std::string screenshotName(const std::string& what) const {
        return what + (compositing() ? "-composited" : "-outline");
    }
    virtual bool compositing() const { return true; }

    void dragToTheLeftEdgeShowsThePreviewThatLetsClicksThrough();
    void dragToTheTopCentreOpensTheDockAndDropsIntoAZone();
};

void TilaryOverlayE2ETest::dragToTheLeftEdgeShowsThePreviewThatLetsClicksThrough() {
    // A window below the preview's left border that reports the buttons it gets.
    auto below = startTestClient({"--pos", "0,300", "--size", "300x300", "--report"});
    ASSERT_TRUE(below);
    const xcb_window_t term = openXterm(80, 24, 700, 400);
    ASSERT_NE(term, 0u);
    activate(term);
    startTilary();
    const Rect original = *x_->windows.outerFrame(term);
    const DisplayGeometry display = primaryDisplay();
    const Rect half = calc::targetFrame(WindowSnapPreset::leftHalf, display, padding, gap);
    // Nothing is shown before the drag but the title-bar pill (18 x 18) over the terminal.
    auto shown = overlays();
    std::erase_if(shown,
                  [](const WindowInfo& w) { return w.geometry.width == 18 && w.geometry.height == 18; });
    ASSERT_TRUE(shown.empty()) << x_->windows.describe();

    const Point start = grabTitleBar(term);
    const Point edge{display.visibleFrameAX.x + 4, display.visibleFrameAX.midY()};
    moveInSteps(start, edge);
    // Inside the preview, away from its border, label and the windows.
    const int insideX = static_cast<int>(half.x) + 400, insideY = 200;
    const auto ground = rootPixel(insideX, insideY);
    ASSERT_TRUE(ground);
    std::optional<WindowInfo> preview;
    ASSERT_TRUE(holdUntil(edge, [&] { return (preview = overlayAt(half)).has_value(); }))
        << "no preview at " << describe(half) << "\n"
        << x_->windows.describe() << logText();
    // Drawn on screen: the border in the accent (102, 217, 239), over whatever lies below.
    std::optional<Rgb> border;
    EXPECT_TRUE(x_->waitFor(
        [&] {
            border = rootPixel(static_cast<int>(half.x) + 1, 450);
            return border && border->b > 200 && border->g > 180 && border->r < 170;
        },
        5s))
        << "the border is not on screen: " << (border ? *border : Rgb{});
    // The interior is tinted with a compositor, and left as it was without one.
    const auto inside = rootPixel(insideX, insideY);
    ASSERT_TRUE(inside);
    if (compositing())
        EXPECT_GT(inside->b - inside->r, 12) << "not tinted: " << *inside << " over " << *ground;
    else
        EXPECT_EQ(*inside, *ground) << "the outline covers the interior";
    screenshot(screenshotName("preview-left-half"));
    EXPECT_TRUE(preview->overrideRedirect);
    EXPECT_EQ(overlays().size(), 1u) << x_->windows.describe();
    EXPECT_EQ(x_->windows.activeWindow(), std::optional<xcb_window_t>(term)) << "the preview took the focus";
    EXPECT_NE(x_->windows.inputFocus(), preview->id);

    // A click on the preview's border goes to the window below. Escape ends the window manager's
    // move (and its pointer grab) while the button stays down, so the preview stays up.
    const int clickX = static_cast<int>(half.x) + 1, clickY = 450;
    EXPECT_NE(windowTakingInputAt(clickX, clickY), preview->id);
    ASSERT_TRUE(x_->input.pressKeys({kEscape}));
    ASSERT_TRUE(x_->waitFor([&] { return x_->windows.pointerGrab() == GrabState::free; }, 5s))
        << "the window manager kept its grab\n"
        << x_->windows.describe();
    ASSERT_TRUE(holdUntil({static_cast<double>(clickX), static_cast<double>(clickY)},
                          [&] { return overlayAt(half).has_value(); }))
        << "the preview went away\n"
        << x_->windows.describe();
    x_->input.button(2, true);
    x_->input.button(2, false);
    EXPECT_EQ(below->process->readLine(), "button 2 " + std::to_string(clickX) + " " + std::to_string(clickY))
        << "the click did not reach the window below\n"
        << x_->windows.describe();

    // The release drops the window where the preview was, and the preview goes.
    x_->input.button(1, false);
    EXPECT_TRUE(landsOn(term, half)) << "from " << describe(original);
    EXPECT_TRUE(x_->waitFor([&] { return !mapped(preview->id); }, 5s)) << x_->windows.describe();
    EXPECT_EQ(x_->windows.activeWindow(), std::optional<xcb_window_t>(term));
}

void TilaryOverlayE2ETest::dragToTheTopCentreOpensTheDockAndDropsIntoAZone() {
    const xcb_window_t term = openXterm(80, 24, 700, 400);
    ASSERT_NE(term, 0u);
    activate(term);
    startTilary();
    const DisplayGeometry display = primaryDisplay();
    const Rect& visible = display.visibleFrameAX;
    // 656 x 108, centred, 8 below the visible top.
    const Rect dock{visible.midX() - 328, visible.y + 8, 656, 108};

    const Point start = grabTitleBar(term);
    const Point strip{visible.midX(), visible.y + 4};
    moveInSteps(start, strip);
    std::optional<WindowInfo> dockWindow;
    ASSERT_TRUE(holdUntil(strip, [&] { return (dockWindow = overlayAt(dock)).has_value(); }))
        << "no dock at " << describe(dock) << "\n"
        << x_->windows.describe() << logText();
    EXPECT_EQ(x_->windows.activeWindow(), std::optional<xcb_window_t>(term)) << "the dock took the focus";

    // The right half of the first template ("50 / 50"): a quarter of a card from its right edge.
    const double card = (656 - 28 - 50) / 6.0;
    const Point zone{dock.x + 14 + 0.75 * card, dock.y + 40};
    moveInSteps(strip, zone, 4);
    const auto& split = tilary::SnapZoneTemplate::builtInTemplates().front();
    ASSERT_EQ(split.zones.at(1).id, "50-r");
    const Rect zoneFrame = calc::frameForZone(split.zones[1], display, padding, gap);
    std::optional<WindowInfo> preview;
    ASSERT_TRUE(holdUntil(zone, [&] { return (preview = overlayAt(zoneFrame)).has_value(); }))
        << "no preview of the zone at " << describe(zoneFrame) << "\n"
        << x_->windows.describe();
    EXPECT_TRUE(overlayAt(dock)) << "the dock closed under the pointer";
    screenshot(screenshotName("dock-right-half"));

    x_->input.button(1, false);
    EXPECT_TRUE(landsOn(term, zoneFrame));
    EXPECT_TRUE(x_->waitFor([&] { return !mapped(preview->id) && !mapped(dockWindow->id); }, 5s))
        << x_->windows.describe();
    // The studio is closed, so the zone's label comes up as a toast at the bottom centre, 48
    // above the visible bottom.
    std::optional<WindowInfo> toast;
    EXPECT_TRUE(x_->waitFor(
        [&] {
            for (const auto& w : overlays())
                if (std::abs(w.geometry.maxY() - (visible.maxY() - 48)) <= 1 &&
                    std::abs(w.geometry.midX() - visible.midX()) <= 1)
                    toast = w;
            return toast.has_value();
        },
        5s))
        << "no toast\n"
        << x_->windows.describe();
    screenshot(screenshotName("toast"));
}

TEST_F(TilaryOverlayE2ETest, DragToTheLeftEdgeShowsAClickThroughPreviewAndLandsThere) {
    dragToTheLeftEdgeShowsThePreviewThatLetsClicksThrough();
}

TEST_F(TilaryOverlayE2ETest, DragToTheTopCentreOpensTheDockAndDropsIntoTheHoveredZone) {
    dragToTheTopCentreOpensTheDockAndDropsIntoAZone();
}

// Without a compositor the overlays are shaped outlines; they must still show, let clicks through
// and leave the focus alone.
class TilaryOverlayOutlineE2ETest : public TilaryOverlayE2ETest {
protected:
    static void SetUpTestSuite() { startSession({.panel = true, .compositor = false}); }
    bool compositing() const override { return false; }
};

TEST_F(TilaryOverlayOutlineE2ETest, DragToTheLeftEdgeShowsAClickThroughOutlineAndLandsThere) {
    ASSERT_FALSE(x_->windows.selectionOwner("_NET_WM_CM_S0")) << "a compositor runs";
    dragToTheLeftEdgeShowsThePreviewThatLetsClicksThrough();
}

TEST_F(TilaryOverlayOutlineE2ETest, DragToTheTopCentreOpensTheDockAndDropsIntoTheHoveredZone) {
    dragToTheTopCentreOpensTheDockAndDropsIntoAZone();
}

// Two monitors side by side (1600 x 900 left, 1280 x 1024 right): a drop lands on the monitor the
// preview was drawn on, the one under the pointer, whatever monitor holds the window's centre.
class TilaryTwoMonitorOverlayE2ETest : public TilaryOverlayE2ETest {
protected:
    static void SetUpTestSuite() { startSession({.monitors = 2, .panel = true, .compositor = true}); }
    void SetUp() override {
        if (!session_ || !session_->ok())
            GTEST_SKIP() << "no two-monitor session here: " << (session_ ? session_->error() : "");
        TilaryOverlayE2ETest::SetUp();
    }
    // Drags the window by its title bar to `edge` (a right edge), waits for the preview at `target`
    // and drops.
    void dropAt(xcb_window_t window, Point edge, const Rect& target) {
        const Point start = grabTitleBar(window);
        moveInSteps(start, edge);
        ASSERT_TRUE(holdUntil(
            edge, [&] { return overlayAt(target).has_value(); }, 8s, -4))
            << "no preview at " << describe(target) << "\n"
            << x_->windows.describe() << logText();
        x_->input.button(1, false);
    }
};

TEST_F(TilaryTwoMonitorOverlayE2ETest, ADropAtAnEdgeLandsOnTheMonitorUnderThePointer) {
    const auto monitors = x_->windows.monitors();
    ASSERT_EQ(monitors.size(), 2u);
    const DisplayGeometry left = displayOf(monitors[0], 1), right = displayOf(monitors[1], 2);
    ASSERT_LT(left.fullFrameAX.x, right.fullFrameAX.x);
    const xcb_window_t term = openXterm(80, 24, static_cast<int>(right.visibleFrameAX.x) + 200, 300);
    ASSERT_NE(term, 0u);
    activate(term);
    startTilary();

    // The far right edge of the right monitor: the window's centre ends up off every screen.
    const Rect rightOfRight = calc::targetFrame(WindowSnapPreset::rightHalf, right, padding, gap);
    dropAt(term, {right.visibleFrameAX.maxX() - 3, right.visibleFrameAX.midY()}, rightOfRight);
    EXPECT_TRUE(landsOn(term, rightOfRight)) << logText();

    // The right edge of the left monitor: the window's centre ends up on the right monitor.
    const Rect rightOfLeft = calc::targetFrame(WindowSnapPreset::rightHalf, left, padding, gap);
    dropAt(term, {left.visibleFrameAX.maxX() - 3, left.visibleFrameAX.midY()}, rightOfLeft);
    EXPECT_TRUE(landsOn(term, rightOfLeft)) << logText();
}

TEST(TilaryStartTest, WithoutAnXDisplayItExplainsAndFails) {
    char templ[] = "/tmp/tilary-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const fs::path home = templ;
    const std::pair<const char*, const char*> cases[] = {
        {"", "no X display"},
        {":931", "cannot use the X display :931"},
    };
    for (const auto& [display, message] : cases) {
        ChildProcess tilary({TILARY_EXECUTABLE},
                            {.environment = {{"DISPLAY", display},
                                             {"XDG_DATA_HOME", (home / "data").string()},
                                             {"XDG_CONFIG_HOME", (home / "config").string()},
                                             {"QT_QPA_PLATFORM", ""}},
                             .outputFile = home / "out"});
        const auto status = tilary.waitForExit(20s);
        ASSERT_TRUE(status) << display;
        EXPECT_EQ(*status, 1) << display;
        EXPECT_NE(tilary.output().find(message), std::string::npos) << tilary.output();
    }
    // The reasons are in the log too, and a display never reached is not reported as lost.
    std::ifstream in(home / "data/Kelvanor/Tilary/logs/tilary.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("no X display"), std::string::npos);
    EXPECT_NE(log.find("cannot use the X display :931"), std::string::npos);
    EXPECT_EQ(log.find("was lost"), std::string::npos);
    fs::remove_all(home);
}

TEST(TilaryStartTest, WithoutAWindowManagerItSaysWhyAndKeepsRunning) {
    char templ[] = "/tmp/tilary-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const fs::path home = templ;
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    {
        // A bare X server: no window manager, no panel.
        ChildProcess server({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                            {.outputFile = home / "xvfb.out"});
        // -displayfd writes the display number on a line of its own once the server accepts clients.
        std::string number;
        auto displayNumber = [&] {
            std::istringstream lines(server.output());
            for (std::string line; std::getline(lines, line);)
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) number = line;
            return !number.empty();
        };
        ASSERT_TRUE(waitUntil(displayNumber, 15s, {})) << "Xvfb did not start";
        const std::string display = ":" + number;
        XClient x(display);
        ASSERT_TRUE(x.ok());

        ChildProcess tilary({TILARY_EXECUTABLE},
                            {.environment = {{"DISPLAY", display},
                                             {"XDG_DATA_HOME", (home / "data").string()},
                                             {"XDG_CONFIG_HOME", (home / "config").string()},
                                             {"XDG_RUNTIME_DIR", (home / "run").string()},
                                             {"QT_QPA_PLATFORM", ""}},
                             .outputFile = home / "tilary.out"});
        const fs::path log = home / "data/Kelvanor/Tilary/logs/tilary.log";
        auto logHas = [&](const std::string& fragment) {
            std::ifstream in(log);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return text.find(fragment) != std::string::npos;
        };
        ASSERT_TRUE(x.waitFor([&] { return logHas("launched (accessibility=false"); }, 10s))
            << tilary.output();
        EXPECT_TRUE(logHas("no window manager announces EWMH support"));
        EXPECT_NE(tilary.output().find("no window manager announces EWMH support"), std::string::npos)
            << tilary.output();
        EXPECT_TRUE(tilary.running());
        EXPECT_EQ(tilary.terminate(10s), std::optional<int>(0));
    }
    fs::remove_all(home);
}

// ----- window switcher and radial wheel ------------------------------------------------------------

constexpr std::uint32_t kSuper = 0xffeb, kSpace = 0x20, kW = 'w';

class TilarySwitcherE2ETest : public TilaryE2ETest {
protected:
    // Presses the shortcut and waits until the panel it opens holds the keyboard.
    ::testing::AssertionResult openPanel(std::uint32_t key) {
        if (!x_->input.pressKeys({kSuper, kAlt, key})) return ::testing::AssertionFailure() << "no key";
        if (!x_->waitForKeyboardGrab(5s))
            return ::testing::AssertionFailure() << "the panel never held the keyboard\n"
                                                 << x_->windows.describe();
        return ::testing::AssertionSuccess();
    }
    void typeText(const std::string& text) {
        for (char ch : text)
            ASSERT_TRUE(x_->input.pressKeys({static_cast<std::uint32_t>(static_cast<unsigned char>(ch))}))
                << ch;
    }
    bool keyboardFree() {
        return x_->waitFor([&] { return x_->windows.keyboardGrab() == GrabState::free; }, 5s);
    }
    // The three terminals front to back, as the switcher lists them.
    std::vector<xcb_window_t> frontToBack(const std::vector<xcb_window_t>& terms) {
        auto stacking = x_->windows.stackingOrder();
        std::vector<xcb_window_t> out(stacking.rbegin(), stacking.rend());
        std::erase_if(
            out, [&](xcb_window_t w) { return std::find(terms.begin(), terms.end(), w) == terms.end(); });
        return out;
    }
    std::optional<WindowInfo> switcherPanel() {
        for (const auto& w : x_->windows.mappedWindowsOfType("_NET_WM_WINDOW_TYPE_UTILITY", "Tilary"))
            if (w.geometry.width == tilary::WindowSwitcherController::hudWidth) return w;
        return std::nullopt;
    }
};

TEST_F(TilarySwitcherE2ETest, TypingFiltersFromTheFirstKeyAndReturnBringsTheMatchToTheFront) {
    const xcb_window_t a = openXterm(60, 15, 60, 60);
    const xcb_window_t b = openXterm(60, 15, 500, 120);
    const xcb_window_t c = openXterm(60, 15, 900, 300);
    ASSERT_TRUE(a && b && c);
    activate(a);
    startTilary();

    ASSERT_TRUE(openPanel(kW));
    // A part of Tilary, not a task of its own: no button in the panel, no place in pagers.
    const auto panel = switcherPanel();
    ASSERT_TRUE(panel) << x_->windows.describe();
    const auto states =
        x_->windows.cardinals(panel->id, "_NET_WM_STATE").value_or(std::vector<std::uint32_t>{});
    for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_NE(std::find(states.begin(), states.end(), x_->atoms[state]), states.end()) << state;
    // The keys go to the search field without a click: "e2e-1" is b's title alone.
    typeText("e2e-1");
    ASSERT_TRUE(x_->input.pressKeys({kReturn}));
    EXPECT_TRUE(x_->waitFor([&] { return x_->windows.activeWindow() == b; }, 5s)) << x_->windows.describe();
    EXPECT_TRUE(x_->waitFor([&] { return frontToBack({a, b, c}).front() == b; }, 5s));
    EXPECT_TRUE(keyboardFree());
}

TEST_F(TilarySwitcherE2ETest, LeftHalfOnAnotherRowMovesThatWindowNotTheFrontOne) {
    const xcb_window_t a = openXterm(60, 15, 60, 60);
    const xcb_window_t b = openXterm(60, 15, 500, 120);
    const xcb_window_t c = openXterm(60, 15, 900, 300);
    ASSERT_TRUE(a && b && c);
    activate(a);
    startTilary();
    const Rect aWas = *x_->windows.outerFrame(a);
    const auto order = frontToBack({a, b, c});
    ASSERT_EQ(order.front(), a);
    const int row = static_cast<int>(std::find(order.begin(), order.end(), b) - order.begin());

    ASSERT_TRUE(openPanel(kW));
    std::optional<WindowInfo> panel;
    ASSERT_TRUE(x_->waitFor([&] { return (panel = switcherPanel()).has_value(); }, 5s))
        << x_->windows.describe();
    using M = tilary::WindowSwitcherMetrics;
    // One monitor: six buttons, "Left Half" first.
    const int x = static_cast<int>(panel->geometry.x + M::buttonCentreX(panel->geometry.width, 0, 6));
    const int y = static_cast<int>(panel->geometry.y + M::rowCentreY(row));
    x_->input.motion(x - 1, y);
    x_->input.click(x, y);

    EXPECT_TRUE(landsOn(b, calc::targetFrame(WindowSnapPreset::leftHalf, primaryDisplay(), padding, gap)));
    EXPECT_TRUE(staysAt(a, aWas));
    EXPECT_TRUE(keyboardFree());
}

TEST_F(TilarySwitcherE2ETest, WheelFollowsThePointerAnywhereAndAClickSnapsThePreviousWindowEscapeDoesNot) {
    const xcb_window_t a = openXterm(60, 15, 60, 60);
    const xcb_window_t b = openXterm(60, 15, 700, 400);
    ASSERT_TRUE(a && b);
    activate(a);
    startTilary();
    const Rect bWas = *x_->windows.outerFrame(b);
    const Point centre{900, 500};

    // Escape first: nothing moves.
    x_->input.motion(int(centre.x), int(centre.y));
    ASSERT_TRUE(openPanel(kSpace));
    for (int dx = 20; dx <= 100; dx += 20)
        x_->input.motion(int(centre.x) + dx, int(centre.y));
    ASSERT_TRUE(x_->input.pressKeys({kEscape}));
    ASSERT_TRUE(keyboardFree());
    // Tilary has handled the Escape once the next panel holds the keyboard.
    ASSERT_TRUE(openPanel(kW));
    ASSERT_TRUE(x_->input.pressKeys({kEscape}));
    ASSERT_TRUE(keyboardFree());
    const Rect aWas = *x_->windows.outerFrame(a);
    EXPECT_TRUE(staysAt(a, aWas));
    EXPECT_FALSE(findLog("Snapped pid="));

    // Right by 100 points (still over the wheel), then a click: the window in front at opening
    // goes to the right half, whatever is under the pointer.
    activate(a);
    x_->input.motion(int(centre.x), int(centre.y));
    ASSERT_TRUE(openPanel(kSpace));
    for (int dx = 20; dx <= 100; dx += 20)
        x_->input.motion(int(centre.x) + dx, int(centre.y));
    x_->input.click(int(centre.x) + 100, int(centre.y));
    EXPECT_TRUE(landsOn(a, calc::targetFrame(WindowSnapPreset::rightHalf, primaryDisplay(), padding, gap)));
    EXPECT_TRUE(staysAt(b, bWas));
    EXPECT_TRUE(keyboardFree());
}

} // namespace
