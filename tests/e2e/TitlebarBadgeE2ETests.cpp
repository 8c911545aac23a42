// The title-bar pill and its popover in the real `tilary` on a private X session (openbox, a panel,
// a compositor), driven through XTEST: where the pill is mapped, that it follows a snap, that a
// click on it opens the popover without taking the terminal's place as the active window, and
// that the popover's choices move the terminal.

#include "Tilary/Overlays/TitlebarPopoverLayout.h"
#include "Tilary/Overlays/WindowTitlebarBadgeController.h"
#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/WindowLayoutCalculator.h"
#include "TilaryCore/WindowSnapPreset.h"
#include "support/x11/ChildProcess.h"
#include "support/x11/TilaryHome.h"
#include "support/x11/XClient.h"
#include "support/x11/XSession.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tilary::xtest;
using platform::Point;
using tilary::DisplayGeometry;
using tilary::GridCell;
using tilary::TitlebarPopoverLayout;
using tilary::WindowSnapPreset;
namespace calc = tilary::WindowLayoutCalculator;

constexpr std::uint32_t kControl = 0xffe3, kAlt = 0xffe9, kLeft = 0xff51, kEscape = 0xff1b;
constexpr double padding = 8, gap = 8;

std::string describe(const Rect& r) {
    std::ostringstream s;
    s << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
    return s.str();
}

// Terminals size in cells: the window manager keeps the top-left and rounds the size down.
bool landedOn(const Rect& actual, const Rect& target, const Size& cell) {
    return actual.x == target.x && actual.y == target.y && actual.width <= target.width &&
           actual.width > target.width - cell.width && actual.height <= target.height &&
           actual.height > target.height - cell.height;
}

// Over a window without a zoom button, with the default anchor: 84 in, 12 down.
Rect pillOver(const Rect& window) {
    return {window.x + 84, window.y + 12, 18, 18};
}

class TitlebarBadgeE2ETest : public testing::Test {
protected:
    static void startSession(XSessionOptions options) { session_ = std::make_unique<XSession>(options); }
    static void SetUpTestSuite() { startSession({.panel = true, .compositor = true}); }

    static void TearDownTestSuite() { session_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(session_ && session_->ok()) << (session_ ? session_->error() : "");
        x_ = std::make_unique<XClient>(session_->display());
        ASSERT_TRUE(x_->ok());
        homeDir_ = std::make_unique<TilaryHome>("pill-e2e");
        ASSERT_TRUE(homeDir_->ok());
        home_ = homeDir_->path();
    }

    void TearDown() override {
        if (tilary_) {
            EXPECT_EQ(tilary_->terminate(10s), std::optional<int>(0)) << tilary_->output();
            tilary_.reset();
        }
        if (term_) {
            const int pid = term_->pid();
            term_->terminate(5s);
            x_->waitFor([&] { return !x_->windows.windowOfPid(static_cast<std::uint32_t>(pid)); }, 5s);
            term_.reset();
        }
        x_.reset();
        homeDir_.reset();
    }

    std::string logText() const {
        std::ifstream in(homeDir_->logFile());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void startTilary() {
        tilary_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{TILARY_EXECUTABLE},
            ChildOptions{.environment = homeDir_->environment(session_->display()),
                         .outputFile = home_ / "tilary.out"});
        ASSERT_TRUE(
            x_->waitFor([&] { return logText().find("launched (accessibility=") != std::string::npos; }, 10s))
            << tilary_->output();
    }

    xcb_window_t openXterm(int left, int top) {
        term_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"xterm", "-title", "pill-e2e", "-geometry",
                                     "80x24+" + std::to_string(left) + "+" + std::to_string(top)},
            ChildOptions{.environment = {{"DISPLAY", session_->display()}},
                         .outputFile = home_ / "xterm.out"});
        std::optional<xcb_window_t> window;
        const bool managed = x_->waitFor(
            [&] {
                window = x_->windows.windowOfPid(static_cast<std::uint32_t>(term_->pid()));
                return window && x_->windows.outerFrame(*window) &&
                       x_->windows.outerFrame(*window)->width > 0;
            },
            10s);
        EXPECT_TRUE(managed) << "xterm did not appear";
        if (!managed) return 0;
        x_->watch(*window);
        x_->activate(*window);
        EXPECT_TRUE(x_->waitFor([&] { return x_->windows.activeWindow() == window; }, 5s));
        return *window;
    }

    // Tilary's mapped 18 x 18 override-redirect window: the pill.
    std::optional<WindowInfo> pill() {
        for (const auto& w : x_->windows.windowsOfClass("Tilary"))
            if (w.mapped && w.overrideRedirect && w.geometry.width == 18 && w.geometry.height == 18) return w;
        return std::nullopt;
    }
    // Tilary's mapped 356 x 396 window: the popover.
    std::optional<WindowInfo> popover() {
        for (const auto& w : x_->windows.windowsOfClass("Tilary"))
            if (w.mapped && !w.overrideRedirect && w.geometry.width == 356 && w.geometry.height == 396)
                return w;
        return std::nullopt;
    }
    ::testing::AssertionResult pillAt(const Rect& where) {
        std::optional<WindowInfo> p;
        if (x_->waitFor([&] { return (p = pill()) && p->geometry == where; }, 5s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pill at " << (p ? describe(p->geometry) : "nowhere")
                                             << ", expected " << describe(where) << "\n"
                                             << x_->windows.describe() << logText();
    }
    ::testing::AssertionResult landsOn(xcb_window_t window, const Rect& target) {
        const Size cell = x_->windows.sizeIncrement(window);
        std::optional<Rect> frame;
        if (x_->waitFor(
                [&] { return (frame = x_->windows.outerFrame(window)) && landedOn(*frame, target, cell); },
                5s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "window at " << (frame ? describe(*frame) : "?") << ", expected " << describe(target);
    }
    DisplayGeometry primaryDisplay() {
        const auto monitors = x_->windows.monitors();
        EXPECT_FALSE(monitors.empty());
        if (monitors.empty()) return {};
        return DisplayGeometry{1, "", monitors.front().visible, monitors.front().frame, true};
    }

    // Clicks the pill and waits until the popover is mapped and holds the keyboard.
    std::optional<WindowInfo> openPopover() {
        // The pill hides for a moment whenever the terminal becomes active again or settles (that is
        // motion to it): a click in that moment finds no pill and goes to the title bar below, so
        // the pill is looked for afresh and the click repeated.
        std::optional<WindowInfo> panel;
        for (int attempt = 0; attempt < 3 && !panel; ++attempt) {
            std::optional<WindowInfo> at;
            if (!x_->waitFor([&] { return (at = pill()).has_value(); }, 5s)) break;
            x_->input.click(static_cast<int>(at->geometry.midX()), static_cast<int>(at->geometry.midY()));
            x_->waitFor([&] { return (panel = popover()).has_value(); }, 1500ms);
        }
        EXPECT_TRUE(panel) << "no popover\n" << x_->windows.describe() << logText();
        if (!panel) return std::nullopt;
        EXPECT_TRUE(x_->waitFor([&] { return x_->windows.inputFocus() == panel->id; }, 5s))
            << "the popover does not hold the keyboard\n"
            << x_->windows.describe();
        return panel;
    }
    // Tilary's mapped override-redirect window at exactly that frame (the snap preview).
    bool overlayAt(const Rect& frame) {
        for (const auto& w : x_->windows.windowsOfClass("Tilary"))
            if (w.mapped && w.overrideRedirect && w.geometry == frame) return true;
        return false;
    }
    // Moves to a point of the popover's layout and clicks there.
    void clickInPopover(const WindowInfo& panel, const Rect& part) {
        const int px = static_cast<int>(panel.geometry.x + part.midX()),
                  py = static_cast<int>(panel.geometry.y + part.midY());
        x_->input.motion(px - 2, py);
        x_->input.motion(px, py);
        x_->input.click(px, py);
    }
    void screenshot(const std::string& name) {
        const char* folder = std::getenv("TILARY_E2E_SCREENSHOTS");
        if (!folder || !*folder) return;
        ChildProcess shot({"import", "-window", "root", (fs::path(folder) / (name + ".png")).string()},
                          ChildOptions{.environment = {{"DISPLAY", session_->display()}},
                                       .outputFile = home_ / "import.out"});
        EXPECT_TRUE(shot.waitForExit(20s)) << "import did not finish";
    }

    void pillSitsOnTheTitleBarAndComesBackAfterASnap();

    static inline std::unique_ptr<XSession> session_;
    std::unique_ptr<XClient> x_;
    std::unique_ptr<TilaryHome> homeDir_;
    fs::path home_; // its folder
    std::unique_ptr<ChildProcess> tilary_;
    std::unique_ptr<ChildProcess> term_;
};

void TitlebarBadgeE2ETest::pillSitsOnTheTitleBarAndComesBackAfterASnap() {
    const xcb_window_t term = openXterm(300, 200);
    ASSERT_NE(term, 0u);
    startTilary();
    const Rect frame = *x_->windows.outerFrame(term);
    ASSERT_TRUE(pillAt(pillOver(frame)));
    screenshot("pill-on-xterm");
    EXPECT_EQ(x_->windows.activeWindow(), std::optional<xcb_window_t>(term)) << "the pill took the focus";

    ASSERT_TRUE(x_->input.pressKeys({kControl, kAlt, kLeft}));
    EXPECT_TRUE(x_->waitFor([&] { return !pill() || pill()->geometry != pillOver(frame); }, 5s))
        << "the pill stayed where it was\n"
        << x_->windows.describe();
    const Rect half = calc::targetFrame(WindowSnapPreset::leftHalf, primaryDisplay(), padding, gap);
    ASSERT_TRUE(landsOn(term, half));
    EXPECT_TRUE(pillAt(pillOver(*x_->windows.outerFrame(term))));
}

TEST_F(TitlebarBadgeE2ETest, PillSitsOnTheTitleBarAndComesBackAfterASnapAtTheNewPlace) {
    pillSitsOnTheTitleBarAndComesBackAfterASnap();
}

TEST_F(TitlebarBadgeE2ETest, ClickingThePillOpensThePopoverAndItsChoicesMoveTheTerminal) {
    const xcb_window_t term = openXterm(300, 200);
    ASSERT_NE(term, 0u);
    startTilary();
    ASSERT_TRUE(pillAt(pillOver(*x_->windows.outerFrame(term))));

    // Opened, then closed with Escape: the terminal is the active window again.
    auto panel = openPopover();
    ASSERT_TRUE(panel);
    const Rect expected = tilary::WindowTitlebarBadgeController::popoverFrameFor(
        pill()->geometry, *x_->windows.outerFrame(term));
    EXPECT_EQ(panel->geometry, expected)
        << describe(panel->geometry) << " for a window at " << describe(*x_->windows.outerFrame(term));
    screenshot("popover-open");
    ASSERT_TRUE(x_->input.pressKeys({kEscape}));
    EXPECT_TRUE(x_->waitFor([&] { return !popover(); }, 5s)) << x_->windows.describe();
    EXPECT_TRUE(x_->waitFor([&] { return x_->windows.activeWindow() == term; }, 5s))
        << "the terminal lost its place as the active window\n"
        << x_->windows.describe();

    // A second click on the pill closes it; the pill itself never takes the focus.
    panel = openPopover();
    ASSERT_TRUE(panel);
    const auto pillNow = pill();
    ASSERT_TRUE(pillNow) << x_->windows.describe() << tilary_->output();
    x_->input.click(static_cast<int>(pillNow->geometry.midX()), static_cast<int>(pillNow->geometry.midY()));
    EXPECT_TRUE(x_->waitFor([&] { return !popover(); }, 5s)) << x_->windows.describe();
    EXPECT_TRUE(x_->waitFor([&] { return x_->windows.activeWindow() == term; }, 5s))
        << x_->windows.describe();
    EXPECT_NE(x_->windows.inputFocus(), pillNow->id);

    // A click in the terminal closes it too, and the terminal stays the active window.
    panel = openPopover();
    ASSERT_TRUE(panel);
    const Rect termFrame = *x_->windows.outerFrame(term);
    x_->input.click(static_cast<int>(termFrame.maxX() - 40), static_cast<int>(termFrame.maxY() - 40));
    EXPECT_TRUE(x_->waitFor([&] { return !popover(); }, 5s)) << "a click elsewhere left it open\n"
                                                             << x_->windows.describe();
    EXPECT_TRUE(x_->waitFor([&] { return x_->windows.activeWindow() == term; }, 5s));

    // "Right Half" (the second mini preset).
    const auto layout = TitlebarPopoverLayout::make(1);
    panel = openPopover();
    ASSERT_TRUE(panel);
    ASSERT_EQ(tilary::WindowTitlebarBadgeController::miniPresets()[1].preset, WindowSnapPreset::rightHalf);
    clickInPopover(*panel, layout.presets[1]);
    const DisplayGeometry display = primaryDisplay();
    ASSERT_TRUE(landsOn(term, calc::targetFrame(WindowSnapPreset::rightHalf, display, padding, gap)))
        << logText();
    EXPECT_TRUE(x_->waitFor([&] { return !popover(); }, 5s)) << x_->windows.describe();
    EXPECT_TRUE(x_->waitFor([&] { return x_->windows.activeWindow() == term; }, 5s));
    ASSERT_TRUE(pillAt(pillOver(*x_->windows.outerFrame(term))));

    // Two grid cells: the top-left cell, then the one diagonally below it.
    panel = openPopover();
    ASSERT_TRUE(panel);
    // Each cell under the pointer previews the rectangle it would paint: waited for before the click.
    clickInPopover(*panel, layout.cellRect({0, 0}));
    const Rect oneCell = calc::customGridFrame(4, 3, 0, 0, 0, 0, display, padding, gap);
    EXPECT_TRUE(x_->waitFor([&] { return overlayAt(oneCell); }, 5s)) << "no preview of the first cell\n"
                                                                     << x_->windows.describe();
    const Rect painted = calc::customGridFrame(4, 3, 0, 1, 0, 1, display, padding, gap);
    const Rect second = layout.cellRect({1, 1});
    x_->input.motion(static_cast<int>(panel->geometry.x + second.midX()),
                     static_cast<int>(panel->geometry.y + second.midY()));
    EXPECT_TRUE(x_->waitFor([&] { return overlayAt(painted); }, 5s))
        << "no preview of two by two cells (popover " << (popover() ? "open" : "closed") << ")\n"
        << tilary_->output() << x_->windows.describe();
    screenshot("grid-painted");
    clickInPopover(*panel, second);
    ASSERT_TRUE(landsOn(term, painted)) << logText();
    EXPECT_TRUE(x_->waitFor([&] { return x_->windows.activeWindow() == term; }, 5s));
}

// Without a compositor the pill is shaped to its circle; it must still show, take the click and
// leave the terminal active.
class TitlebarBadgeOutlineE2ETest : public TitlebarBadgeE2ETest {
protected:
    static void SetUpTestSuite() { startSession({.panel = true, .compositor = false}); }
};

TEST_F(TitlebarBadgeOutlineE2ETest, PillShowsFollowsASnapAndOpensThePopover) {
    ASSERT_FALSE(x_->windows.selectionOwner("_NET_WM_CM_S0")) << "a compositor runs";
    pillSitsOnTheTitleBarAndComesBackAfterASnap();
    const auto panel = openPopover();
    ASSERT_TRUE(panel);
    screenshot("popover-outline");
    ASSERT_TRUE(x_->input.pressKeys({kEscape}));
    EXPECT_TRUE(x_->waitFor([&] { return !popover(); }, 5s)) << x_->windows.describe();
}

} // namespace
