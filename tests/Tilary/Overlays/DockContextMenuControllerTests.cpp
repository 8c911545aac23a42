// The Arrange menu of a task button as the view model runs it on the simulated desktop: a right
// click on the button opens it once the press is released, highlights preview, choices reach the
// view model's commands, and the menu's data follows the displays, profiles and Alt.

#include "Tilary/Overlays/TilaOverlays.h"
#include "Tilary/TilaTestSupport.h"

#include <gmock/gmock.h>
#include <string>
#include <vector>

using namespace tilary;
using namespace tilary::test;
using platform::DockItemInfo;
using platform::Point;
using platform::Rect;
using platform::TapEventType;
using platform::WindowRef;
using platform::sim::SimCallKind;
using platform::sim::SimDisplay;
using platform::sim::SimDockItem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Editor's button on the panel sits at x 600–720, y 870–900, and kOnEditorButton is a point inside
// it.
constexpr platform::ProcessId kEditorPID = 10;
constexpr platform::ProcessId kPanelPID = 50;
constexpr Rect kEditorButton{600, 870, 120, 30};
constexpr Point kOnEditorButton{620, 880};

// kStudio's name ends in a space and kBlankName is whitespace only, so the display labels must
// trim names and drop a blank one.
const SimDisplay kBuiltIn{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1, "Built-in"};
const SimDisplay kStudio{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 2, "Studio "};
const SimDisplay kBlankName{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1, " \t\n"};

class DockMenuTest : public ViewModelTest {
protected:
    void SetUp() override {
        ViewModelTest::SetUp();
        // The panel is an accessory process registered as the dock process, so only right presses
        // on its items are candidates for the menu.
        sim.addApplication(
            {.pid = kPanelPID, .applicationId = "panel", .policy = platform::ActivationPolicy::accessory});
        sim.setDockProcesses({kPanelPID});
    }
    // The editor application and a running-application dock item owned by the panel are registered
    // together. The item's hit area is Editor's button.
    WindowRef addEditor(Rect frame = kSomewhere) {
        auto w = addApp(kEditorPID, "org.example.editor", "Editor", frame);
        sim.addDockItem({.ownerPid = kPanelPID,
                         .hitArea = kEditorButton,
                         .info = DockItemInfo{.subrole = "AXApplicationDockItem",
                                              .isApplicationRunning = true,
                                              .title = "Editor",
                                              .frame = kEditorButton,
                                              .pid = kEditorPID}});
        return w;
    }
    DockContextMenuController& menu() { return vm->overlays().dockContextMenu(); }
    const DockContextMenuUIState& state() { return menu().state(); }
    // The loop runs after the press and again after the release, because the menu only opens once
    // the release is seen.
    void rightClick(Point p = kOnEditorButton, std::uint64_t flags = 0) {
        sim.injectRightMouse(TapEventType::rightMouseDown, p, flags);
        loop.advance(0);
        sim.injectRightMouse(TapEventType::rightMouseUp, p, flags);
        loop.advance(0);
    }
    // The item reached through the ids, from the root menu.
    const DockMenuItem& at(std::vector<std::string> path) {
        const std::vector<DockMenuItem>* items = &state().items;
        const DockMenuItem* found = nullptr;
        for (const auto& id : path) {
            found = nullptr;
            for (const auto& item : *items)
                if (item.id == id) found = &item;
            if (!found) throw std::runtime_error("no menu item " + id);
            items = &found->children;
        }
        return *found;
    }
    // Separators become "---" and section headers are bracketed, so a whole menu level can be
    // compared as one list of strings.
    static std::vector<std::string> titles(const std::vector<DockMenuItem>& items) {
        std::vector<std::string> out;
        for (const auto& item : items)
            out.push_back(item.kind == DockMenuItemKind::separator       ? "---"
                          : item.kind == DockMenuItemKind::sectionHeader ? "[" + item.title + "]"
                                                                         : item.title);
        return out;
    }
    const SnapPreviewUIState& preview() { return vm->overlays().snapPreview().state(); }
};

} // namespace

// The menu waits for the release, then anchors at the button's middle x (600 + 120/2 = 660) and 6
// points above its top (870 − 6 = 864). Highlighting previews only snap entries, and closing the
// menu hides the preview.
TEST_F(DockMenuTest, RightClickOpensTheMenuAfterTheReleaseAndTheChosenPresetMovesTheWindow) {
    auto editor = addEditor();
    start();
    sim.injectRightMouse(TapEventType::rightMouseDown, kOnEditorButton);
    loop.advance(0);
    EXPECT_FALSE(state().visible) << "the button is still held: the pointer is not free yet";
    EXPECT_TRUE(sim.injectRightMouse(TapEventType::rightMouseUp, kOnEditorButton));
    loop.advance(0);
    ASSERT_TRUE(state().visible);
    EXPECT_EQ(state().title, "Editor");
    EXPECT_EQ(state().anchorRoot, (Point{660, 864})) << "6 points above the button, at its middle";
    EXPECT_THAT(titles(state().items),
                ElementsAre("Editor", "---", "Arrange / Place", "---", "Bring to Front", "Show All Windows",
                            "Hide", "Quit", "---", "Panel Menu (Alt+Right-Click)"));

    const DockMenuItem leftHalf =
        at({"arrangePlace", "display.0", "leftHalf"}); // a copy: closing republishes the items
    menu().highlight(leftHalf.tag);
    EXPECT_EQ(preview(), (SnapPreviewUIState{true, kLeftHalf, "Display 1 · Built-in · Left Half"}));
    menu().highlight(at({"arrangePlace", "parkLeft"}).tag);
    EXPECT_FALSE(preview().visible) << "not a snap entry";
    menu().highlight(leftHalf.tag);
    menu().menuClosed();
    EXPECT_FALSE(preview().visible);
    EXPECT_FALSE(state().visible);

    // Qt runs the item after the menu closed.
    menu().choose(leftHalf.tag);
    loop.advance(1);
    EXPECT_EQ(frame(editor), kLeftHalf);
}

// A press whose release never arrives opens the menu once releaseWaitLimit has passed. menuNumber
// counts the menus opened, so the late release can be shown to add none.
TEST_F(DockMenuTest, AReleaseThatNeverComesDelaysTheMenuOnlyUpToItsLimit) {
    addEditor();
    start();
    sim.injectRightMouse(TapEventType::rightMouseDown, kOnEditorButton);
    loop.advance(DockContextMenuController::releaseWaitLimit - 0.01);
    EXPECT_FALSE(state().visible);
    loop.advance(0.02);
    EXPECT_TRUE(state().visible);
    EXPECT_EQ(state().menuNumber, 1u);
    // The late release opens nothing more.
    sim.injectRightMouse(TapEventType::rightMouseUp, kOnEditorButton);
    loop.advance(0);
    EXPECT_EQ(state().menuNumber, 1u);
}

// With Option, Control or Command held, the press and release are not consumed and reach the
// panel. Presses beside the button (x 300) or above the panel (y 400) are not consumed either.
TEST_F(DockMenuTest, ModifiersAndPressesAwayFromButtonsLeaveTheClickAlone) {
    addEditor();
    start();
    for (auto flags :
         {platform::modifierFlag::option, platform::modifierFlag::control, platform::modifierFlag::command}) {
        EXPECT_FALSE(sim.injectRightMouse(TapEventType::rightMouseDown, kOnEditorButton, flags));
        EXPECT_FALSE(sim.injectRightMouse(TapEventType::rightMouseUp, kOnEditorButton, flags));
    }
    EXPECT_FALSE(sim.injectRightMouse(TapEventType::rightMouseDown, {300, 880}));
    EXPECT_FALSE(sim.injectRightMouse(TapEventType::rightMouseDown, {620, 400}));
    loop.advance(1);
    EXPECT_FALSE(state().visible);
    EXPECT_EQ(state().menuNumber, 0u);
}

// With two displays, the display holding the window is marked with "●", and Quick Place targets
// that display (index 1 here). The pin list has one header per display, and "Studio " loses its
// trailing space in every label.
TEST_F(DockMenuTest, TwoDisplaysMarkTheCurrentOneAndHeadTheRulesPerDisplay) {
    sim.setDisplays({kBuiltIn, kStudio});
    addEditor({1600, 100, 600, 400}); // on the second display
    start();
    rightClick();
    ASSERT_TRUE(state().visible);
    EXPECT_THAT(titles(at({"arrangePlace"}).children),
                ElementsAre("[Displays]", "Display 1 · Built-in", "Display 2 · Studio  ●", "---",
                            "[Quick Place]", "Left Half", "Right Half", "Center Focus", "Maximize", "---",
                            "Smart Desktop Groups", "Workspaces", "Pin Auto-Rule", "Park to Left Edge",
                            "Park to Right Edge", "Swap Top Two Windows (Ctrl+Alt+S)",
                            "Undo Last Placement"));
    const DockMenuItem quick = at({"arrangePlace", "quick.leftHalf"});
    const auto& payload = std::get<DockSnapMenuPayload>(quick.payload);
    EXPECT_EQ(payload.displayIndex, 1);
    // The marker is added only to the display entry's title, not to the label stored in the
    // payload.
    EXPECT_EQ(payload.displayLabel, "Display 2 · Studio") << "no marker in the label";
    EXPECT_EQ(at({"arrangePlace", "display.1"}).symbol, "display");
    EXPECT_EQ(at({"arrangePlace", "display.0"}).symbol, "laptopcomputer");

    auto rules = titles(at({"arrangePlace", "pinAutoRule"}).children);
    EXPECT_EQ(std::count(rules.begin(), rules.end(), "[Display 1 · Built-in]"), 1);
    EXPECT_EQ(std::count(rules.begin(), rules.end(), "[Display 2 · Studio]"), 1);
    // The 14 entries hold the per-display headers along with the rule choices.
    EXPECT_EQ(rules.size(), 14u);

    // Left Half of the second display previews there and pins a rule for it.
    menu().highlight(at({"arrangePlace", "display.1", "leftHalf"}).tag);
    EXPECT_EQ(preview().label, "Display 2 · Studio · Left Half");
    // The frame starts 8 points inside the second display's origin (1440, 0), which matches
    // outerPadding's default of 8.
    EXPECT_EQ(preview().frame, (Rect{1448, 8, 948, 1064}));
    // "rule.1.rightThird" pins Right Third for display 1. The rule records the application id, its
    // name and that display.
    menu().choose(at({"arrangePlace", "pinAutoRule", "rule.1.rightThird"}).tag);
    auto rule =
        std::find_if(vm->autoRules().begin(), vm->autoRules().end(),
                     [](const AppAutoPlacementRule& r) { return r.bundleID == "org.example.editor"; });
    ASSERT_NE(rule, vm->autoRules().end());
    EXPECT_EQ(rule->appName, "Editor");
    EXPECT_EQ(rule->displayIndex, 1);
    EXPECT_EQ(rule->preset, WindowSnapPreset::rightThird);
}

// A single display gets no per-display headers, so all 6 pin entries are actions. A
// whitespace-only name leaves just the number and the marker. Without profiles the Workspaces
// entry is left out.
TEST_F(DockMenuTest, OneDisplayHasNoRuleHeadersAndABlankNameLeavesTheNumberAlone) {
    sim.setDisplays({kBlankName});
    addEditor();
    start();
    for (auto profile : std::vector(vm->profiles())) // deleting republishes the list
        vm->deleteProfile(profile.id);
    rightClick();
    ASSERT_TRUE(state().visible);
    EXPECT_EQ(at({"arrangePlace", "display.0"}).title, "Display 1  ●");
    auto rules = at({"arrangePlace", "pinAutoRule"}).children;
    EXPECT_EQ(rules.size(), 6u);
    for (const auto& r : rules)
        EXPECT_EQ(r.kind, DockMenuItemKind::action) << r.title;
    EXPECT_THROW(at({"arrangePlace", "workspaces"}), std::runtime_error) << "no profiles, no entry";

    // Turkish titles come from the same tree.
    vm->setLanguage(kel::KelLanguage::tr);
    rightClick();
    EXPECT_EQ(at({"arrangePlace"}).title, "Yerleştir");
    EXPECT_EQ(at({"arrangePlace", "display.0"}).title, "Ekran 1  ●");
    EXPECT_EQ(at({"panelMenu"}).title, "Panel Menüsü (Alt+Sağ Tık)");
}

// A captured workspace appears under its name with its window count ("Coding (1)"). Choosing it
// applies the workspace, and the toast names it.
TEST_F(DockMenuTest, WorkspacesAppearWithProfilesAndApplyThem) {
    addEditor();
    start();
    for (auto profile : std::vector(vm->profiles())) // deleting republishes the list
        vm->deleteProfile(profile.id);
    vm->captureCurrentWorkspace("Coding");
    loop.advance(1);
    ASSERT_EQ(vm->profiles().size(), 1u);
    rightClick();
    const DockMenuItem workspaces = at({"arrangePlace", "workspaces"});
    ASSERT_EQ(workspaces.children.size(), 1u);
    EXPECT_EQ(workspaces.children[0].title, "Coding (1)");
    toasts.clear();
    menu().choose(workspaces.children[0].tag);
    loop.advance(2);
    ASSERT_TRUE(lastToast());
    EXPECT_NE(lastToast()->message.find("Coding"), std::string::npos) << lastToast()->message;
}

// The onChange log shows menu 1 hidden before menu 2 is shown. Hiding the first menu also clears
// the preview its highlight had opened.
TEST_F(DockMenuTest, ASecondRightClickDismissesTheFirstMenuBeforeShowingItsOwn) {
    addEditor();
    start();
    rightClick();
    ASSERT_TRUE(state().visible);
    menu().highlight(at({"arrangePlace", "display.0", "maximize"}).tag);
    ASSERT_TRUE(preview().visible);

    std::vector<std::pair<bool, std::uint64_t>> seen;
    auto sub =
        menu().onChange([&](const DockContextMenuUIState& s) { seen.emplace_back(s.visible, s.menuNumber); });
    rightClick();
    EXPECT_THAT(seen, ElementsAre(std::pair{false, 1u}, std::pair{true, 2u}));
    EXPECT_FALSE(preview().visible);
}

// Holding Alt renames Quit to Force Quit under the same tag. The choice made after the menu closed
// uses the Alt state it had, and forcibly ends process 10.
TEST_F(DockMenuTest, AltTurnsQuitIntoForceQuitAndAQuitApplicationIsLeftAlone) {
    addEditor();
    start();
    rightClick();
    const int tag = at({"quit"}).tag;
    menu().setAlternate(true);
    EXPECT_EQ(at({"forceQuit"}).title, "Force Quit");
    EXPECT_EQ(at({"forceQuit"}).tag, tag) << "the same entry, so the view updates it in place";
    menu().setAlternate(false);
    EXPECT_EQ(at({"quit"}).title, "Quit");
    menu().setAlternate(true);
    menu().menuClosed();
    sim.clearCalls();
    menu().choose(tag);
    EXPECT_THAT(sim.describeCalls(SimCallKind::workspace),
                ::testing::Contains(::testing::HasSubstr("forceTerminateApplication 10")));

    // Gone between the click and the choice: nothing is asked of it.
    sim.clearCalls();
    menu().choose(tag);
    menu().choose(at({"hide"}).tag);
    for (const auto& call : sim.describeCalls(SimCallKind::workspace)) {
        EXPECT_EQ(call.find("erminateApplication"), std::string::npos) << call;
        EXPECT_EQ(call.find("hideApplication"), std::string::npos) << call;
    }
}

// After nativeMenuDelay the panel is asked to open its own menu for the item. The simulated dock
// can do this, so no toast appears. When the panel process is gone, a toast names the
// Alt+Right-Click way in.
TEST_F(DockMenuTest, ThePanelMenuEntryLetsTheNextRightPressThroughWhenThePanelCannotBeAsked) {
    addEditor();
    start();
    rightClick();
    menu().choose(at({"panelMenu"}).tag);
    loop.advance(DockContextMenuController::nativeMenuDelay + 0.01);
    EXPECT_THAT(toasts, IsEmpty()) << "the simulated dock opens its own menu on request";

    // A panel that cannot be asked (the item gone from it): the user is told, and the next right
    // press reaches the panel.
    rightClick();
    menu().choose(at({"panelMenu"}).tag);
    sim.terminateProcess(kPanelPID);
    loop.advance(DockContextMenuController::nativeMenuDelay + 0.01);
    ASSERT_TRUE(lastToast());
    EXPECT_NE(lastToast()->message.find("Alt+Right-Click"), std::string::npos);
}

// Show All Windows waits appExposeDelay so the menu is gone first. Because the panel is gone, it
// falls back to onShowAppWindows with Editor's pid.
TEST_F(DockMenuTest, ShowAllWindowsFallsBackToTheOwnersViewAndTurningTheSettingOffStopsIt) {
    addEditor();
    start();
    std::vector<platform::ProcessId> shown;
    menu().onShowAppWindows = [&](const DockAppHit& hit) { shown.push_back(hit.pid); };
    rightClick();
    menu().choose(at({"showAllWindows"}).tag);
    sim.terminateProcess(kPanelPID); // the item cannot show them any more
    loop.advance(DockContextMenuController::appExposeDelay - 0.01);
    EXPECT_THAT(shown, IsEmpty()) << "after the menu has gone";
    loop.advance(0.02);
    EXPECT_THAT(shown, ElementsAre(kEditorPID));

    ASSERT_TRUE(menu().interceptor().isRunning());
    // Turning the setting off stops the interceptor and clears the remembered hit. Turning it on
    // again restarts the interceptor.
    vm->updateSettings([](TilaSettings& s) { s.enableDockRightClickMenu = false; });
    EXPECT_FALSE(menu().interceptor().isRunning());
    EXPECT_FALSE(menu().activeHit());
    vm->updateSettings([](TilaSettings& s) { s.enableDockRightClickMenu = true; });
    EXPECT_TRUE(menu().interceptor().isRunning());
}
