/*
 * Checks DockRightClickInterceptor, which installs an event tap and swallows a right press, and
 * its one matching release, when the press lands on a dock item of the dock process that stands
 * for a running application other than this one. For presses without modifiers, or with shift
 * only, it hit-tests the point by accessibility. It then matches the item to a running application
 * by its location, else by its title. The resulting DockAppHit is posted to
 * onRightClickRunningDockApp on the main loop rather than reported inside the tap, and presses
 * outside the dock's region skip accessibility entirely. Other tests cover tap loss, permission,
 * start and stop, releasing the interceptor, naming, panels and the native dock actions.
 */
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/DockRightClickInterceptor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tilary;
using platform::ActivationPolicy;
using platform::DockItemInfo;
using platform::ElementRef;
using platform::ManualMainLoop;
using platform::TapEventType;
using platform::sim::SimCallKind;
using platform::sim::SimDesktop;
using platform::sim::SimDisplay;
using platform::sim::SimDockItem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace modifierFlag = platform::modifierFlag;

namespace {

constexpr std::int32_t kDock = 50;
constexpr std::int32_t kEditor = 100;
constexpr std::int32_t kOwn = 1;

// A visible dock reserves the bottom 70 points: visible frame (0, 25, 1440, 805).
const SimDisplay kDockVisible{{0, 0, 1440, 900}, {0, 25, 1440, 805}, 1, "Built-in"};
// A hidden dock reserves nothing.
const SimDisplay kDockHidden{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1, "Built-in"};

// The dock items sit in a row at y 840–890, each 50 wide: this application's at x 540, the
// editor's at 600, a stopped application at 660, a folder at 720 and the trash at 780; the points
// below fall inside them, on bare dock at x 200, or high on the screen.
constexpr Rect kEditorIcon{600, 840, 50, 50};
constexpr Point kOnEditor{620, 860};
constexpr Point kOnStoppedApp{680, 860};
constexpr Point kOnFolder{740, 860};
constexpr Point kOnTrash{800, 860};
constexpr Point kOnOwnIcon{560, 860};
constexpr Point kEmptyDockSpot{200, 860};
constexpr Point kMiddleOfScreen{700, 400};

// Builds an item owned by the dock process whose hit area and reported frame coincide; running
// stays empty for items that are not applications.
SimDockItem item(Rect area, std::string subrole, std::optional<bool> running, std::string title,
                 std::optional<std::string> url) {
    return {.ownerPid = kDock,
            .hitArea = area,
            .info = DockItemInfo{.subrole = std::move(subrole),
                                 .isApplicationRunning = running,
                                 .title = std::move(title),
                                 .url = std::move(url),
                                 .frame = area}};
}

struct Report {
    DockAppHit hit;
    ElementRef item;
    Point point;
};

class DockInterceptorTest : public ::testing::Test {
protected:
    ManualMainLoop loop{0};
    SimDesktop sim{loop};
    AccessibilityWindowService windowService{sim.desktop()};
    std::unique_ptr<DockRightClickInterceptor> interceptor =
        std::make_unique<DockRightClickInterceptor>(windowService, sim.desktop());
    std::vector<Report> reports;

    // The own application, the dock and the editor get bundle locations where they have one, so
    // the items' file URLs can be matched against running applications.
    void SetUp() override {
        sim.setDisplays({kDockVisible});
        sim.setOwnApplication(kOwn, "org.kelvanor.tilary");
        sim.addApplication({.pid = kOwn,
                            .applicationId = "org.kelvanor.tilary",
                            .name = "Tilary",
                            .bundleLocation = "/opt/apps/tilary.desktop"});
        // The dock runs with the accessory policy under the interceptor's default id; with that
        // process gone, or under another id, clicks pass, as later tests show.
        sim.addApplication({.pid = kDock,
                            .applicationId = DockRightClickInterceptor::defaultDockApplicationId,
                            .name = "Dock",
                            .policy = ActivationPolicy::accessory});
        sim.addApplication({.pid = kEditor,
                            .applicationId = "org.example.editor",
                            .name = "Editor",
                            .bundleLocation = "/opt/apps/editor.desktop"});
        sim.addDockItem(
            item(kEditorIcon, "AXApplicationDockItem", true, "Editor", "file:///opt/apps/editor.desktop"));
        sim.addDockItem(item({660, 840, 50, 50}, "AXApplicationDockItem", false, "Painter",
                             "file:///opt/apps/painter.desktop"));
        sim.addDockItem(item({720, 840, 50, 50}, "AXFolderDockItem", std::nullopt, "Downloads",
                             "file:///home/user/Downloads/"));
        sim.addDockItem(item({780, 840, 50, 50}, "AXTrashDockItem", std::nullopt, "Trash", std::nullopt));
        sim.addDockItem(item({540, 840, 50, 50}, "AXApplicationDockItem", true, "Tilary",
                             "file:///opt/apps/tilary.desktop"));
        interceptor->onRightClickRunningDockApp = [this](const DockAppHit& hit, ElementRef element,
                                                         Point point) {
            reports.push_back({hit, element, point});
        };
    }

    // Returns true when the tap swallowed the event and false when it passed it on.
    bool press(Point p, std::uint64_t flags = 0) {
        return sim.injectRightMouse(TapEventType::rightMouseDown, p, flags);
    }
    bool release(Point p, std::uint64_t flags = 0) {
        return sim.injectRightMouse(TapEventType::rightMouseUp, p, flags);
    }
};

TEST_F(DockInterceptorTest, PressOnARunningApplicationIsSwallowedWithExactlyOneReleaseAndReportedLater) {
    ASSERT_TRUE(interceptor->start());
    EXPECT_TRUE(interceptor->isRunning());

    EXPECT_TRUE(press(kOnEditor));
    // The report is posted rather than made inside the tap handler, so nothing is there until the
    // loop runs.
    EXPECT_THAT(reports, IsEmpty()); // not inside the tap handler
    EXPECT_TRUE(release(kOnEditor));
    // Only one release is swallowed per swallowed press; a second release passes.
    EXPECT_FALSE(release(kOnEditor));

    loop.runPending();
    ASSERT_THAT(reports, SizeIs(1));
    // The hit carries pid, application id, name, the icon's frame and a false hidden flag; the
    // element points back at the dock item itself.
    EXPECT_EQ(reports[0].hit, (DockAppHit{kEditor, "org.example.editor", "Editor", kEditorIcon, false}));
    EXPECT_EQ(reports[0].point, kOnEditor);
    EXPECT_EQ(sim.readDockItem(reports[0].item)->title, "Editor");

    // A press that passes in between clears the pending release.
    EXPECT_TRUE(press(kOnEditor));
    EXPECT_FALSE(press(kMiddleOfScreen));
    EXPECT_FALSE(release(kMiddleOfScreen));
}

TEST_F(DockInterceptorTest, ModifierKeysLeaveTheClickToTheDock) {
    ASSERT_TRUE(interceptor->start());
    for (auto flags : {modifierFlag::control, modifierFlag::option, modifierFlag::command,
                       modifierFlag::option | modifierFlag::shift}) {
        SCOPED_TRACE(flags);
        sim.clearCalls();
        // Control, option and command, alone or with shift, pass both press and release without a
        // single accessibility read, so modifiers are checked before the hit test.
        EXPECT_FALSE(press(kOnEditor, flags));
        EXPECT_FALSE(release(kOnEditor, flags));
        EXPECT_EQ(sim.accessibilityReads(), 0u);
    }
    // Shift alone is no way to the dock's menu.
    EXPECT_TRUE(press(kOnEditor, modifierFlag::shift));
    EXPECT_TRUE(release(kOnEditor, modifierFlag::shift));
    loop.runPending();
    EXPECT_THAT(reports, SizeIs(1));
}

TEST_F(DockInterceptorTest, ClicksOnAnythingButARunningApplicationPass) {
    ASSERT_TRUE(interceptor->start());
    struct Case {
        const char* name;
        Point point;
    };
    // Each of these passes on press and release and leaves no report: the stopped application, the
    // folder and the trash are no running applications, the own icon is excluded, and the rest hit
    // no dock item.
    for (const auto& c : std::vector<Case>{{"an application that is not running", kOnStoppedApp},
                                           {"a folder", kOnFolder},
                                           {"the trash", kOnTrash},
                                           {"this application's own icon", kOnOwnIcon},
                                           {"an empty spot of the dock", kEmptyDockSpot},
                                           {"the middle of the screen", kMiddleOfScreen},
                                           {"the menu bar", {700, 10}},
                                           {"off every screen", {2000, 860}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(press(c.point));
        EXPECT_FALSE(release(c.point));
    }
    loop.runPending();
    EXPECT_THAT(reports, IsEmpty());
}

TEST_F(DockInterceptorTest, ItemsThatCannotBeTiedToARunningApplicationPass) {
    struct Case {
        const char* name;
        SimDockItem item;
    };
    // Slots start at x 50, clear of the fixture's items, so each case's item is the only thing
    // under its centre.
    auto area = [](int slot) { return Rect{50.0 + 60 * slot, 840, 50, 50}; };
    // A missing running flag passes even though the title names a running application; so do an
    // item with neither location nor title, one whose location and title match nothing, and one
    // owned by a process other than the dock.
    const std::vector<Case> cases{
        {"running flag missing",
         item(area(0), "AXApplicationDockItem", std::nullopt, "Editor", std::nullopt)},
        {"no location, no title", item(area(1), "AXApplicationDockItem", true, "", std::nullopt)},
        {"unknown location and title",
         item(area(2), "AXApplicationDockItem", true, "Ghost", "file:///opt/apps/ghost.desktop")},
        {"an element of another process",
         {.ownerPid = kEditor,
          .hitArea = area(3),
          .info = {.subrole = "AXApplicationDockItem", .isApplicationRunning = true, .title = "Editor"}}},
    };
    ASSERT_TRUE(interceptor->start());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.addDockItem(c.item);
        const Point p = c.item.hitArea.center();
        EXPECT_FALSE(press(p));
        EXPECT_FALSE(release(p));
    }
    loop.runPending();
    EXPECT_THAT(reports, IsEmpty());
}

TEST_F(DockInterceptorTest, WithoutTheDockProcessEveryClickPasses) {
    ASSERT_TRUE(interceptor->start());
    sim.terminateProcess(kDock);
    // With the dock process terminated, even the editor's icon passes.
    EXPECT_FALSE(press(kOnEditor));
    EXPECT_FALSE(release(kOnEditor));

    // A desktop whose dock runs under another id.
    sim.addApplication(
        {.pid = 60, .applicationId = "org.example.panel", .policy = ActivationPolicy::accessory});
    auto icon = item(kEditorIcon, "AXApplicationDockItem", true, "Editor", std::nullopt);
    icon.ownerPid = 60;
    sim.addDockItem(icon);
    // The panel's item passes until the interceptor is told the panel's id; only then is the same
    // press swallowed.
    EXPECT_FALSE(press(kOnEditor));
    interceptor->setDockApplicationId("org.example.panel");
    EXPECT_TRUE(press(kOnEditor));
}

TEST_F(DockInterceptorTest, PressesOutsideTheDockRegionMakeNoAccessibilityCall) {
    ASSERT_TRUE(interceptor->start());
    sim.clearCalls();
    EXPECT_FALSE(press(kMiddleOfScreen));
    // With the dock visible, presses inside the visible frame, which ends at y 830, or in the menu
    // bar are ruled out without reading accessibility.
    EXPECT_FALSE(press({700, 10}));
    EXPECT_EQ(sim.accessibilityReads(), 0u);

    // With the dock hidden, the bands along the bottom and the sides are where it slides in.
    sim.setDisplays({kDockHidden});
    EXPECT_FALSE(press({700, 800})); // 100 points above the bottom edge, nothing there
    EXPECT_FALSE(release({700, 800}));
    // A press 100 points above the bottom is hit-tested and finds nothing. One 116 points up, or
    // 116 points from the left edge, is not tested at all, while presses 115 points from either
    // side edge are.
    EXPECT_EQ(sim.describeCalls(SimCallKind::accessibilityRead),
              (std::vector<std::string>{"elementAtPosition (700, 800) fail"}));
    sim.clearCalls();
    EXPECT_FALSE(press({700, 784})); // 116 points above it
    EXPECT_FALSE(press({116, 400}));
    EXPECT_EQ(sim.accessibilityReads(), 0u);
    EXPECT_FALSE(press({115, 400}));
    EXPECT_FALSE(press({1325, 400}));
    EXPECT_EQ(sim.accessibilityReads(), 2u);
    // With the dock hidden, a press on the editor's icon is still swallowed.
    EXPECT_TRUE(press(kOnEditor));
}

TEST_F(DockInterceptorTest, TapDisabledBySystemIsReenabledWhileEnabled) {
    ASSERT_TRUE(interceptor->start());
    // After the system disables the tap for a timeout or for user input, the interceptor turns it
    // back on, so the next press and release are still swallowed.
    for (auto reason : {TapEventType::tapDisabledByTimeout, TapEventType::tapDisabledByUserInput}) {
        sim.disableTapsBySystem(reason);
        EXPECT_TRUE(press(kOnEditor));
        EXPECT_TRUE(release(kOnEditor));
    }

    interceptor->stop();
    interceptor->stop();
    EXPECT_FALSE(interceptor->isRunning());
    // stop also clears the enabled state, unlike the failed start in the next test.
    EXPECT_FALSE(interceptor->isEnabled());
    EXPECT_EQ(sim.installedTapCount(), 0u);
    EXPECT_FALSE(press(kOnEditor));

    // A disabled-tap event reaching a stopped interceptor turns nothing back on.
    EXPECT_FALSE(interceptor->handleTapEvent({TapEventType::tapDisabledByTimeout, {}, 0}));
    // A press handed straight to a stopped interceptor passes as well, and no tap is installed
    // again.
    EXPECT_FALSE(interceptor->handleTapEvent({TapEventType::rightMouseDown, kOnEditor, 0}));
    EXPECT_EQ(sim.installedTapCount(), 0u);
}

TEST_F(DockInterceptorTest, StartKeepsOneTapAndFailsWithoutPermission) {
    EXPECT_FALSE(interceptor->isRunning());
    ASSERT_TRUE(interceptor->start());
    ASSERT_TRUE(interceptor->start());
    // A second start keeps the single tap.
    EXPECT_EQ(sim.installedTapCount(), 1u);

    sim.setTrusted(false);
    // Without permission start fails and removes the tap, but the interceptor stays enabled; once
    // trust returns, start succeeds and presses are swallowed again.
    EXPECT_FALSE(interceptor->start());
    EXPECT_TRUE(interceptor->isEnabled());
    EXPECT_FALSE(interceptor->isRunning());
    EXPECT_EQ(sim.installedTapCount(), 0u);
    EXPECT_FALSE(press(kOnEditor));

    sim.setTrusted(true);
    EXPECT_TRUE(interceptor->start());
    EXPECT_TRUE(press(kOnEditor));
}

TEST_F(DockInterceptorTest, ReleasedInterceptorDropsThePendingReportAndItsTap) {
    ASSERT_TRUE(interceptor->start());
    EXPECT_TRUE(press(kOnEditor));
    // Releasing the interceptor removes its tap and drops the report still waiting on the loop;
    // the release owed to the press is no longer swallowed.
    interceptor.reset();
    EXPECT_EQ(sim.installedTapCount(), 0u);
    loop.runPending();
    EXPECT_THAT(reports, IsEmpty());
    EXPECT_FALSE(release(kOnEditor));
}

TEST_F(DockInterceptorTest, PressWithoutAReportHandlerIsStillSwallowed) {
    // With no handler the press and release are still swallowed, and running the posted report
    // shows nothing.
    interceptor->onRightClickRunningDockApp = nullptr;
    ASSERT_TRUE(interceptor->start());
    EXPECT_TRUE(press(kOnEditor));
    EXPECT_TRUE(release(kOnEditor));
    loop.runPending();
}

TEST_F(DockInterceptorTest, HitNamesTheApplicationByItsNameElseTheTitleElseItsId) {
    // Pid 300 has no name and is hidden, so its hit takes the item title "Notes" and a true hidden
    // flag.
    sim.addApplication({.pid = 300,
                        .applicationId = "org.example.notes",
                        .hidden = true,
                        .bundleLocation = "/opt/apps/notes.desktop"});
    sim.addDockItem(
        item({900, 840, 50, 50}, "AXApplicationDockItem", true, "Notes", "file:///opt/apps/notes.desktop"));
    // Pid 400 has neither a name nor an item title, so its hit is named by its application id.
    sim.addApplication(
        {.pid = 400, .applicationId = "org.example.term", .bundleLocation = "/opt/apps/term.desktop"});
    sim.addDockItem(
        item({960, 840, 50, 50}, "AXApplicationDockItem", true, "", "file:///opt/apps/term.desktop"));
    // An item without a frame and without a location is matched by its title "Editor" and reports
    // an empty Rect.
    auto noFrame = item({1020, 840, 50, 50}, "AXApplicationDockItem", true, "Editor", std::nullopt);
    noFrame.info.frame.reset();
    sim.addDockItem(noFrame);
    ASSERT_TRUE(interceptor->start());

    EXPECT_TRUE(press({920, 860}));
    EXPECT_TRUE(press({980, 860}));
    EXPECT_TRUE(press({1040, 860}));
    loop.runPending();
    ASSERT_THAT(reports, SizeIs(3));
    EXPECT_EQ(reports[0].hit, (DockAppHit{300, "org.example.notes", "Notes", {900, 840, 50, 50}, true}));
    EXPECT_EQ(reports[1].hit,
              (DockAppHit{400, "org.example.term", "org.example.term", {960, 840, 50, 50}, false}));
    EXPECT_EQ(reports[2].hit, (DockAppHit{kEditor, "org.example.editor", "Editor", {}, false}));
}

TEST_F(DockInterceptorTest, MatchingByLocationThenByName) {
    // Two applications share the name Viewer, one regular and one accessory; Agent runs only as an
    // accessory, and Gone is terminated but keeps its location.
    sim.addApplication({.pid = 200,
                        .applicationId = "org.example.viewer",
                        .name = "Viewer",
                        .bundleLocation = "/opt/My Apps/viewer.desktop"});
    sim.addApplication({.pid = 210,
                        .applicationId = "org.example.helper",
                        .name = "Viewer",
                        .policy = ActivationPolicy::accessory});
    sim.addApplication({.pid = 220,
                        .applicationId = "org.example.agent",
                        .name = "Agent",
                        .policy = ActivationPolicy::accessory});
    sim.addApplication({.pid = 230,
                        .applicationId = "org.example.gone",
                        .name = "Gone",
                        .terminated = true,
                        .bundleLocation = "/opt/apps/gone.desktop"});
    // The editor's icon points at a newer installation than the running copy.
    sim.addInstalledApplication(
        {.applicationId = "org.example.editor", .location = "/opt/new/editor.desktop", .name = "Editor"});

    struct Case {
        const char* name;
        std::optional<std::string> url;
        std::string title;
        std::optional<std::int32_t> expected;
    };
    // A localhost host, ./ and ../ segments, a trailing slash, percent escapes and a bare path all
    // reach the same file. A file URL with another host, or any other scheme, matches nothing, and
    // a location of an installed copy matches the running application with the same id.
    const std::vector<Case> cases{
        {"same location", "file:///opt/apps/editor.desktop", "", kEditor},
        {"location spelled differently", "file://localhost/opt/apps/./tmp/../editor.desktop/", "", kEditor},
        {"escaped location", "file:///opt/My%20Apps/viewer.desktop", "", 200},
        {"plain path", "/opt/apps/editor.desktop", "", kEditor},
        {"installed elsewhere, same identity", "file:///opt/new/editor.desktop", "", kEditor},
        {"location wins over title", "file:///opt/apps/editor.desktop", "Viewer", kEditor},
        {"unknown location falls back to the title", "file:///nowhere/x.desktop", "Viewer", 200},
        {"a regular application first", std::nullopt, "Viewer", 200},
        {"then any application", std::nullopt, "Agent", 220},
        {"terminated applications are no candidates", "file:///opt/apps/gone.desktop", "Gone", std::nullopt},
        {"a remote location matches no local one", "file://server/opt/apps/editor.desktop", "", std::nullopt},
        {"another scheme", "https://example.org/opt/apps/editor.desktop", "", std::nullopt},
        {"empty location", "", "", std::nullopt},
        {"nothing to go by", std::nullopt, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = interceptor->matchRunningApplication(c.url, c.title);
        EXPECT_EQ(app ? std::optional(app->pid) : std::nullopt, c.expected);
    }
}

TEST_F(DockInterceptorTest, NativeDockActionsAreRequestsToTheItem) {
    ASSERT_TRUE(interceptor->start());
    EXPECT_TRUE(press(kOnEditor));
    loop.runPending();
    ASSERT_THAT(reports, SizeIs(1));
    sim.clearCalls();
    // The native menu and exposé are requested as accessibility actions on the reported item; an
    // unknown element makes the request fail and return false.
    EXPECT_TRUE(DockRightClickInterceptor::showNativeDockMenu(sim, reports[0].item));
    EXPECT_TRUE(DockRightClickInterceptor::showNativeAppExpose(sim, reports[0].item));
    EXPECT_FALSE(DockRightClickInterceptor::showNativeDockMenu(sim, ElementRef{9999}));
    auto id = std::to_string(reports[0].item.id);
    EXPECT_THAT(sim.describeCalls(SimCallKind::accessibilityAction),
                ElementsAre("performAction 0/" + id + " showMenu ok",
                            "performAction 0/" + id + " showExpose ok",
                            "performAction 0/9999 showMenu fail"));
}

} // namespace

// A second editor copy, pid 101, shares name and location with the fixture's editor; only the
// panel button's own pid tells the two apart.
TEST_F(DockInterceptorTest, APanelTheDesktopMarksNamesItsButtonsProcessAmongCopiesOfOneProgram) {
    // Two running copies of one program share name and location; a panel's button says which.
    sim.addApplication({.pid = 70, .applicationId = "panel", .policy = ActivationPolicy::accessory});
    sim.addApplication({.pid = 101,
                        .applicationId = "org.example.editor",
                        .name = "Editor",
                        .bundleLocation = "/opt/apps/editor.desktop"});
    auto button =
        item({600, 700, 100, 30}, "AXApplicationDockItem", true, "Editor", "file:///opt/apps/editor.desktop");
    button.ownerPid = 70;
    button.info.pid = 101;
    sim.addDockItem(button);
    // The visible frame ends at y 690, which puts the button at y 700–730 below it, inside the
    // reserved band.
    sim.setDisplays({{{0, 0, 1440, 900}, {0, 25, 1440, 665}, 1, "Built-in"}});
    ASSERT_TRUE(interceptor->start());
    EXPECT_FALSE(press({620, 710})) << "a process the desktop does not mark is no panel";
    // Once the desktop lists process 70 among its dock processes, the panel's button is taken like
    // a dock item.
    sim.setDockProcesses({70});
    int releases = 0;
    // onSwallowedRelease fires once for each swallowed release.
    interceptor->onSwallowedRelease = [&] { ++releases; };
    EXPECT_TRUE(press({620, 710}));
    EXPECT_TRUE(release({620, 710}));
    // advance(0) runs the posted report without moving the clock.
    loop.advance(0);
    ASSERT_THAT(reports, SizeIs(1));
    EXPECT_EQ(reports[0].hit.pid, 101) << "the second copy, not the first of that name";
    EXPECT_EQ(releases, 1);

    // Asked to, the next press passes whatever it lands on; the one after is taken again.
    interceptor->passNextRightPress();
    EXPECT_FALSE(press({620, 710}));
    EXPECT_FALSE(release({620, 710}));
    EXPECT_TRUE(press({620, 710}));
}
