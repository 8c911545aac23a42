// The window switcher on the simulated desktop: filtering, selection, keys and row actions, with
// the view model's wiring behind the actions.

#include "Tilary/Overlays/TilaOverlays.h"
#include "Tilary/TilaTestSupport.h"

#include <gmock/gmock.h>
#include <string>
#include <vector>

using namespace tilary;
using namespace tilary::test;
using kel::KelPanelKey;
using platform::WindowRef;
using ::testing::ElementsAre;

namespace {

// Keeps the rows' order, so a whole list can be compared with ElementsAre.
std::vector<std::string> titles(const std::vector<ManagedWindowInfo>& windows) {
    std::vector<std::string> out;
    for (const auto& w : windows)
        out.push_back(w.title);
    return out;
}

// Sets only the fields the filter reads; everything else keeps its default.
ManagedWindowInfo info(std::string appName, std::string bundleID, std::string title) {
    ManagedWindowInfo w;
    w.appName = std::move(appName);
    w.bundleID = std::move(bundleID);
    w.title = std::move(title);
    return w;
}

// Each test starts with three applications, each with one window. Their pids are 12, 11 and 10,
// and pid 10 is frontmost. Tests call start() before opening the switcher.
class SwitcherTest : public ViewModelTest {
protected:
    // Three applications, front to back: browser, terminal, editor.
    void SetUp() override {
        ViewModelTest::SetUp();
        editor = addWindow(12, "org.example.editor", "Editor", "notes.txt", {300, 200, 600, 400});
        terminal = addWindow(11, "org.example.terminal", "Terminal", "build log", {200, 150, 600, 400});
        browser = addWindow(10, "org.example.browser", "Browser", "News", {100, 100, 600, 400});
        sim.setFrontmost(10);
    }
    WindowRef addWindow(platform::ProcessId pid, std::string id, std::string name, std::string title,
                        platform::Rect f) {
        sim.addApplication({.pid = pid,
                            .applicationId = std::move(id),
                            .name = std::move(name),
                            .iconName = "icon-" + std::to_string(pid)});
        // The icon name "icon-<pid>" is what the switcher's appIcons later holds. This lets a test
        // tell which process an icon was read for.
        return sim.addWindow({.pid = pid, .title = std::move(title), .frame = f});
    }
    WindowSwitcherController& open() {
        // Goes through the view model's toggle, so calling it while the switcher is open would
        // close it.
        vm->toggleWindowSwitcher();
        return vm->overlays().windowSwitcher();
    }
    WindowRef editor, terminal, browser;
};

} // namespace

TEST(WindowSwitcherFilter, QueryIsTrimmedAndLowerCasedAndAccentsCount) {
    WindowSwitcherUIState s;
    s.windows = {info("Safari", "com.apple.web", "Start"), info("Files", "org.example.safe", "Home"),
                 info("Notes", "org.example.notes", "sâf list"), info("Mail", "org.example.mail", "Inbox")};
    // Trimmed and lower-cased to "saf". It matches Safari by its name and Files by its bundle id,
    // but not "sâf list", because â is not a.
    s.query = "  SAF \n";
    EXPECT_THAT(titles(s.filteredWindows()), ElementsAre("Start", "Home"));
    // Lower-cased to "sâf", which only the accented title contains.
    s.query = "SÂF";
    EXPECT_THAT(titles(s.filteredWindows()), ElementsAre("sâf list"));
    // A query of whitespace only filters nothing.
    s.query = " \t";
    EXPECT_EQ(s.filteredWindows().size(), 4u);
    s.query = "zzz";
    // No match leaves no selected window.
    EXPECT_EQ(s.selectedWindow(), std::nullopt);
    s.query = "";
    s.selectedIndex = 9; // clamped
    EXPECT_EQ(s.selectedWindow()->title, "Inbox");
}

TEST_F(SwitcherTest, OpensWithEveryWindowFrontToBackAndTheirIcons) {
    start();
    auto& sw = open();
    ASSERT_TRUE(sw.isVisible());
    // The list runs front to back, browser first, and shows each process's icon name.
    EXPECT_THAT(titles(sw.state().windows), ElementsAre("News", "build log", "notes.txt"));
    EXPECT_EQ(sw.state().displays.size(), 1u);
    EXPECT_EQ(sw.state().appIcons.at(11), "icon-11");
    // A second toggle closes; the next opening starts afresh.
    sw.setQuery("x");
    vm->toggleWindowSwitcher();
    EXPECT_FALSE(sw.isVisible());
    vm->toggleWindowSwitcher();
    EXPECT_EQ(sw.state().query, "");
}

// Icons are kept per application between openings; an application started again is read anew.
TEST_F(SwitcherTest, IconsAreReadOncePerApplicationUntilItsProcessLeaves) {
    start();
    // Counts the workspace calls named runningApplication. The test reads each one as an icon
    // read.
    auto iconReads = [&] {
        int n = 0;
        for (const auto& call : sim.calls(platform::sim::SimCallKind::workspace))
            n += call.operation == "runningApplication";
        return n;
    };
    auto& sw = open();
    vm->toggleWindowSwitcher();
    sim.clearCalls();
    // After a close and a cleared call log, reopening reads no icon and still has pid 12's.
    vm->toggleWindowSwitcher();
    EXPECT_EQ(iconReads(), 0);
    EXPECT_EQ(sw.state().appIcons.at(12), "icon-12");
    vm->toggleWindowSwitcher();

    // Pid 12 ends and the same bundle returns as pid 13. setFrontmost(10) puts the browser back in
    // front after the new window.
    sim.terminateProcess(12);
    addWindow(13, "org.example.editor", "Editor", "notes.txt", {300, 200, 600, 400});
    sim.setFrontmost(10);
    sim.clearCalls();
    vm->toggleWindowSwitcher();
    // Exactly one read, for the new process. The entry for 12 is dropped along with its process.
    EXPECT_EQ(iconReads(), 1);
    EXPECT_EQ(sw.state().appIcons.count(12), 0u);
    EXPECT_EQ(sw.state().appIcons.at(13), "icon-13");
}

TEST_F(SwitcherTest, SelectionWrapsAtBothEndsAndTypingResetsIt) {
    start();
    auto& sw = open();
    // Up from row 0 wraps to the last row, 2, and down from 2 wraps back to 0; both keys are
    // consumed.
    EXPECT_TRUE(sw.handleKey(KelPanelKey::up));
    EXPECT_EQ(sw.state().selectedIndex, 2);
    EXPECT_TRUE(sw.handleKey(KelPanelKey::down));
    EXPECT_EQ(sw.state().selectedIndex, 0);
    sw.handleKey(KelPanelKey::down);
    EXPECT_EQ(sw.state().selectedIndex, 1);
    sw.setQuery("e"); // every window matches "e"
    // Any change of query puts the selection back on row 0.
    EXPECT_EQ(sw.state().selectedIndex, 0);
    // Hovering a row selects it.
    sw.hoverRow(2);
    EXPECT_EQ(sw.state().selectedWindow()->title, "notes.txt");
    // Left is not a switcher key, so false tells the caller to pass it on.
    EXPECT_FALSE(sw.handleKey(KelPanelKey::left));
}

TEST_F(SwitcherTest, ReturnFocusesTheSelectedWindowAfterClosing) {
    start();
    auto& sw = open();
    sw.setQuery("BUILD");
    bool visibleWhenFocused = true;
    // Wraps the wired closure to record whether the switcher was still visible at the moment of
    // focusing.
    auto wired = sw.onFocusWindow;
    sw.onFocusWindow = [&](const ManagedWindowInfo& w) {
        visibleWhenFocused = sw.isVisible();
        wired(w);
    };
    EXPECT_TRUE(sw.handleKey(KelPanelKey::enter));
    EXPECT_FALSE(sw.isVisible());
    // The switcher closes before it asks for the window to be focused.
    EXPECT_FALSE(visibleWhenFocused);
    // "BUILD" matched the terminal's title regardless of case, and focusing it brought pid 11 to
    // the front.
    EXPECT_EQ(sim.frontmostApplication()->pid, 11);
}

TEST_F(SwitcherTest, ReturnWithNoMatchPassesTheKeyOnAndStaysOpen) {
    start();
    auto& sw = open();
    sw.setQuery("nothing like it");
    EXPECT_FALSE(sw.handleKey(KelPanelKey::enter));
    // A repeated Return with no match behaves the same and does not close the switcher.
    EXPECT_FALSE(sw.handleKey(KelPanelKey::enter));
    EXPECT_TRUE(sw.isVisible());
    EXPECT_TRUE(sw.handleKey(KelPanelKey::down)); // consumed, nothing to move
    EXPECT_TRUE(sw.handleKey(KelPanelKey::escape));
    EXPECT_FALSE(sw.isVisible());
}

TEST_F(SwitcherTest, RowSnapMovesThatWindowNotTheFrontOne) {
    start();
    auto& sw = open();
    // Row 2 is the editor, at the back.
    const auto row = sw.state().windows[2]; // the editor, at the back
    // Snapping acts on that row's window, not on the frontmost browser, and it closes the
    // switcher. The move completes within 0.5 s of loop time.
    sw.snap(row, WindowSnapPreset::leftHalf, std::nullopt);
    EXPECT_FALSE(sw.isVisible());
    loop.advance(0.5);
    EXPECT_EQ(frame(editor), kLeftHalf);
    EXPECT_EQ(frame(browser), (Rect{100, 100, 600, 400}));
}

TEST_F(SwitcherTest, CloseKeepsTheHudAndTheRowGoesAMomentLater) {
    start();
    auto& sw = open();
    sw.setQuery("o"); // every application name has one
    // Down selects row 1, the terminal.
    sw.handleKey(KelPanelKey::down);
    const auto query = sw.state().query;
    const auto row = sw.state().windows[1];
    // Closing a row leaves the switcher open.
    sw.close(row);
    EXPECT_TRUE(sw.isVisible());
    EXPECT_FALSE(sim.window(terminal));       // the simulated window closes at once...
    EXPECT_EQ(sw.state().windows.size(), 3u); // ...but the list is read again only later
    // The list is read again between 0.11 and 0.13 s after the close: not yet at 0.11, done by
    // 0.13.
    loop.advance(0.11);
    EXPECT_EQ(sw.state().windows.size(), 3u);
    loop.advance(0.02);
    EXPECT_THAT(titles(sw.state().windows), ElementsAre("News", "notes.txt"));
    EXPECT_TRUE(sw.isVisible());
    EXPECT_EQ(sw.state().query, query);
    // The query and selected index survive the refresh, so index 1 now points at notes.txt.
    EXPECT_EQ(sw.state().selectedIndex, 1);
}

TEST_F(SwitcherTest, OpensFilteredToOneApplication) {
    start();
    auto& sw = vm->overlays().windowSwitcher();
    // The second argument limits the list to that pid; the first argument sets the query.
    sw.show("", 11);
    EXPECT_THAT(titles(sw.state().filteredWindows()), ElementsAre("build log"));
    // Passing nullopt lifts the pid limit, and the query alone filters.
    sw.show("note", std::nullopt);
    EXPECT_THAT(titles(sw.state().filteredWindows()), ElementsAre("notes.txt"));
}
