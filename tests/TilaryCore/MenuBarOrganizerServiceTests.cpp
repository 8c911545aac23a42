/*
 * Drives the menu-bar organizer service against a simulated desktop and checks the two status
 * items it manages, a toggle and a divider. Each test starts from a fixture that owns a manual
 * main loop, the simulated desktop and the service, and collects every collapsed state the service
 * reports through onToggle. Assertions read the simulated items back by the ids the service hands
 * out and inspect the simulator's call log, which tests clear just before the step under study.
 */
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "TilaryCore/MenuBarOrganizerService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace tilary;
using platform::ManualMainLoop;
using platform::StatusItemPort;
using platform::sim::SimCallKind;
using platform::sim::SimDesktop;
using platform::sim::SimStatusItem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// U+2502, spelled out: on screen it passes for the ASCII bar.
constexpr std::string_view kLightVerticalLine = "\u2502";

// Members are initialised in declaration order, so the loop exists before the desktop built on it
// and the desktop before the service; destruction runs in reverse, so the service goes first while
// the desktop holding its items is still alive.
class MenuBarOrganizerTest : public ::testing::Test {
protected:
    ManualMainLoop loop{0};
    SimDesktop sim{loop};
    // Held through a unique_ptr so a test can destroy the service partway through and watch what
    // happens to its items.
    std::unique_ptr<MenuBarOrganizerService> service = std::make_unique<MenuBarOrganizerService>(sim);
    // One entry per onToggle report, true meaning collapsed; tests compare the whole sequence, so
    // a missing or extra report fails them.
    std::vector<bool> toggles;

    void SetUp() override {
        // Set before any test step runs, so the report made by the first successful install is
        // captured.
        service->onToggle = [this](bool collapsed) { toggles.push_back(collapsed); };
    }

    // Looks up the simulator's current copy of an item. An empty optional or an id no longer
    // present records a non-fatal failure and returns a default-constructed item, so the test
    // carries on to its next expectation.
    SimStatusItem item(std::optional<platform::StatusItemId> id) const {
        for (const auto& i : sim.statusItems())
            if (id && i.id == *id) return i;
        ADD_FAILURE() << "no such status item";
        return {};
    }
    SimStatusItem toggle() const { return item(service->toggleItem()); }
    SimStatusItem divider() const { return item(service->spacerItem()); }
};

TEST_F(MenuBarOrganizerTest, InstallCreatesTheToggleThenTheDivider) {
    ASSERT_TRUE(service->install(false));
    EXPECT_TRUE(service->isInstalled());
    EXPECT_FALSE(service->isCollapsed());
    ASSERT_THAT(sim.statusItems(), SizeIs(2));
    // The later item sits to the left of the earlier one.
    EXPECT_LT(*service->toggleItem(), *service->spacerItem());
    EXPECT_THAT(sim.describeCalls(SimCallKind::statusItems)[0], "createStatusItem -1 ok");

    auto t = toggle();
    EXPECT_EQ(t.length, StatusItemPort::variableLength);
    EXPECT_EQ(t.symbolName, "chevron.right.2");
    EXPECT_EQ(t.accessibilityDescription, "Toggle Menu Bar");
    EXPECT_EQ(t.toolTip, "Tilary: Click to hide/show Menu Bar icons to the left of the divider");
    EXPECT_TRUE(t.hasAction);
    EXPECT_FALSE(t.appearsDisabled);

    auto d = divider();
    // Expanded, the divider is a fixed 14 points wide and shows the bar character. It is greyed
    // out and has no action, so only the toggle reacts to clicks.
    EXPECT_EQ(d.length, 14);
    EXPECT_EQ(d.title, kLightVerticalLine);
    EXPECT_TRUE(d.appearsDisabled);
    EXPECT_EQ(d.toolTip, "Tilary Divider (⌘-drag icons left of this bar to auto-hide)");
    EXPECT_FALSE(d.hasAction);

    EXPECT_THAT(toggles, ElementsAre(false)); // the initial state is reported
}

// A second install, even with a different collapsed argument, makes no platform calls. It keeps
// the first install's collapsed state and sends no new report.
TEST_F(MenuBarOrganizerTest, InstallingTwiceChangesNothingAndReportsOnce) {
    ASSERT_TRUE(service->install(true));
    auto itemsBefore = sim.statusItems();
    sim.clearCalls();
    EXPECT_TRUE(service->install(false));
    EXPECT_THAT(sim.calls(), IsEmpty());
    EXPECT_TRUE(service->isCollapsed());
    EXPECT_THAT(toggles, ElementsAre(true));
    EXPECT_EQ(sim.statusItems().size(), itemsBefore.size());
}

// Each click flips the state. Collapsing widens the divider to 10,000 points, empties its title
// and turns the chevron left; expanding restores 14 points, the bar and the right chevron. The
// first entry in toggles comes from install, the other two from the clicks.
TEST_F(MenuBarOrganizerTest, ToggleClicksCollapseAndExpand) {
    ASSERT_TRUE(service->install(false));
    ASSERT_TRUE(sim.clickStatusItem(*service->toggleItem()));
    EXPECT_TRUE(service->isCollapsed());
    EXPECT_EQ(divider().length, 10'000);
    EXPECT_EQ(divider().title, "");
    EXPECT_EQ(toggle().symbolName, "chevron.left.2");
    EXPECT_EQ(toggle().accessibilityDescription, "Toggle Menu Bar");

    ASSERT_TRUE(sim.clickStatusItem(*service->toggleItem()));
    EXPECT_FALSE(service->isCollapsed());
    EXPECT_EQ(divider().length, 14);
    EXPECT_EQ(divider().title, kLightVerticalLine);
    EXPECT_EQ(toggle().symbolName, "chevron.right.2");
    EXPECT_THAT(toggles, ElementsAre(false, true, false));
}

// Before install, setCollapsed changes nothing and reports nothing. Afterwards every call is
// reported, even when the state is unchanged, so a report does not imply a change.
TEST_F(MenuBarOrganizerTest, SetCollapsedReportsEveryCallOnceInstalledAndNothingBefore) {
    service->setCollapsed(true);
    EXPECT_FALSE(service->isCollapsed());
    EXPECT_THAT(toggles, IsEmpty());
    EXPECT_THAT(sim.calls(), IsEmpty());

    ASSERT_TRUE(service->install(false));
    service->setCollapsed(false); // unchanged state, still reported
    service->setCollapsed(true);
    EXPECT_THAT(toggles, ElementsAre(false, false, true));
}

// Uninstall removes the divider before the toggle, the reverse of creation. It resets the
// collapsed flag without reporting, and a second call removes nothing. Installing again reports
// the new state afresh.
TEST_F(MenuBarOrganizerTest, UninstallWhileCollapsedRemovesBothItemsWithoutAReport) {
    ASSERT_TRUE(service->install(true));
    auto dividerId = *service->spacerItem(), toggleId = *service->toggleItem();
    toggles.clear();
    sim.clearCalls();
    service->uninstall();
    EXPECT_THAT(sim.describeCalls(SimCallKind::statusItems),
                ElementsAre("removeStatusItem 0/" + std::to_string(dividerId) + " ok",
                            "removeStatusItem 0/" + std::to_string(toggleId) + " ok"));
    EXPECT_THAT(sim.statusItems(), IsEmpty());
    EXPECT_FALSE(service->isInstalled());
    EXPECT_FALSE(service->isCollapsed());
    EXPECT_FALSE(service->toggleItem());
    EXPECT_THAT(toggles, IsEmpty());
    service->uninstall(); // again: nothing to remove
    EXPECT_THAT(sim.statusItems(), IsEmpty());

    ASSERT_TRUE(service->install(false));
    EXPECT_FALSE(service->isCollapsed());
    EXPECT_EQ(divider().length, 14);
    EXPECT_THAT(toggles, ElementsAre(false));
}

// The second argument is the collapsed state used if this call installs. Disabling uninstalls, and
// the only report is the one from the install.
TEST_F(MenuBarOrganizerTest, SetEnabledInstallsOrUninstalls) {
    service->setEnabled(true, true);
    EXPECT_TRUE(service->isInstalled());
    EXPECT_TRUE(service->isCollapsed());
    service->setEnabled(false, true);
    EXPECT_FALSE(service->isInstalled());
    EXPECT_THAT(sim.statusItems(), IsEmpty());
    EXPECT_THAT(toggles, ElementsAre(true));
}

// A failed install returns false, leaves no items behind and sends no report, so a later call can
// install from scratch once the status area is back.
TEST_F(MenuBarOrganizerTest, UnavailableStatusAreaLeavesNothingBehindAndMayBeRetried) {
    sim.setStatusAreaAvailable(false);
    EXPECT_FALSE(service->install(true));
    EXPECT_FALSE(service->isInstalled());
    EXPECT_THAT(toggles, IsEmpty());
    sim.setStatusAreaAvailable(true);
    EXPECT_TRUE(service->install(true));
    EXPECT_THAT(sim.statusItems(), SizeIs(2));
    EXPECT_THAT(toggles, ElementsAre(true));
}

// Destroying the service removes its items. A click on the old toggle id then returns false from
// the simulator and reaches no callback.
TEST_F(MenuBarOrganizerTest, ReleasedServiceTakesItsItemsAlongAndOldClicksDoNothing) {
    ASSERT_TRUE(service->install(false));
    auto toggleId = *service->toggleItem();
    service.reset();
    EXPECT_THAT(sim.statusItems(), IsEmpty());
    EXPECT_FALSE(sim.clickStatusItem(toggleId));
    EXPECT_THAT(toggles, ElementsAre(false));
}

} // namespace
