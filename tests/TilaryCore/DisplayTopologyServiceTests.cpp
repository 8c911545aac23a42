/*
 * Checks that DisplayTopologyService reports a display arrangement only once it settles, and only
 * when it differs from the last recorded one. start records the current signature, a string of the
 * display count and each full frame's size such as "2d:1512x982+2560x1440". Every
 * screenParametersDidChange notification restarts a check due settleDelay later, 1.4 s as the
 * burst test shows. When the check runs with at least one display and a new signature, the service
 * records it and calls onTopologyChanged with the signature and the display geometries. stop and
 * destruction drop both the pending check and the observer registration.
 */
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/DisplayTopologyService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace tilary;
using platform::ManualMainLoop;
using platform::WorkspaceEvent;
using platform::sim::SimDesktop;
using platform::sim::SimDisplay;
using ::testing::SizeIs;
using ::testing::StartsWith;

namespace {

const SimDisplay kBuiltIn{{0, 0, 1512, 982}, {0, 25, 1512, 957}, 1, "Built-in"};
const SimDisplay kExternalRight{{1512, 0, 2560, 1440}, {1512, 25, 2560, 1415}, 2, "External"};
// Same size as kExternalRight but placed left of the built-in display; since the signature lists
// only sizes, moving the external display leaves it unchanged.
const SimDisplay kExternalLeft{{-2560, 0, 2560, 1440}, {-2560, 25, 2560, 1415}, 2, "External"};

// One onTopologyChanged call, with the loop time at which it ran.
struct Report {
    std::string signature;
    std::vector<DisplayGeometry> displays;
    double at;
};

class DisplayTopologyTest : public ::testing::Test {
protected:
    ManualMainLoop loop{0};
    SimDesktop sim{loop};
    AccessibilityWindowService windowService{sim.desktop()};
    // Constructed before SetUp picks the displays; the signature is taken only when a test calls
    // start.
    std::unique_ptr<DisplayTopologyService> service =
        std::make_unique<DisplayTopologyService>(windowService, sim.desktop());
    std::vector<Report> reports;

    void SetUp() override {
        sim.setDisplays({kBuiltIn});
        service->onTopologyChanged = [this](const std::string& signature,
                                            const std::vector<DisplayGeometry>& displays) {
            reports.push_back({signature, displays, loop.now()});
        };
    }

    // The displays change and the system says so.
    void changeDisplays(std::vector<SimDisplay> displays) {
        sim.setDisplays(std::move(displays));
        notify();
    }
    void notify() { sim.injectWorkspaceNotification(WorkspaceEvent::screenParametersDidChange); }
};

TEST_F(DisplayTopologyTest, BurstGivesOneReportSettleDelayAfterTheLastNotification) {
    service->start();
    EXPECT_EQ(service->lastSignature(), "1d:1512x982");

    changeDisplays({kBuiltIn, kExternalRight});
    // Notifications at t = 0, 0.5 and 1.5 each push the check back, and only the last counts:
    // nothing has arrived at 2.8999, and one report comes at exactly 2.9.
    loop.advance(0.5);
    notify();
    loop.advance(1.0);
    notify(); // t = 1.5: the check moves to 2.9
    loop.advance(1.3999);
    EXPECT_TRUE(reports.empty());
    loop.advance(0.0001);
    ASSERT_THAT(reports, SizeIs(1));
    EXPECT_EQ(reports[0].signature, "2d:1512x982+2560x1440");
    EXPECT_THAT(reports[0].signature, StartsWith("2d:"));
    EXPECT_DOUBLE_EQ(reports[0].at, 1.5 + DisplayTopologyService::settleDelay);
    ASSERT_THAT(reports[0].displays, SizeIs(2));
    // Geometries follow the order given to setDisplays, with the first display marked primary.
    EXPECT_EQ(reports[0].displays[1].fullFrameAX, kExternalRight.frame);
    EXPECT_TRUE(reports[0].displays[0].isPrimary);
    EXPECT_EQ(service->lastSignature(), reports[0].signature);

    // After the report no check remains, and no further report comes.
    loop.advance(10);
    EXPECT_THAT(reports, SizeIs(1));
    EXPECT_FALSE(service->hasPendingCheck());
}

// Each case starts observing the first arrangement, goes through the steps one notification each
// (0.5 s apart) and settles.
TEST_F(DisplayTopologyTest, ArrangementsThatSettleWhereTheyStartedAreNotReported) {
    struct Case {
        const char* name;
        std::vector<SimDisplay> initial;
        std::vector<std::vector<SimDisplay>> steps;
    };
    // Hiding the menu bar only grows the visible frame; the full frame, and so the signature,
    // stays the same.
    SimDisplay menuBarHidden = kBuiltIn;
    menuBarHidden.visibleFrame = kBuiltIn.frame;
    const std::vector<Case> cases{
        {"unplug and replug within the delay",
         {kBuiltIn, kExternalRight},
         {{kBuiltIn}, {kBuiltIn, kExternalRight}}},
        {"secondary moved from the right to the left",
         {kBuiltIn, kExternalRight},
         {{kBuiltIn, kExternalLeft}}},
        {"only the reserved areas change", {kBuiltIn}, {{menuBarHidden}}},
        {"a notification without any change", {kBuiltIn}, {{kBuiltIn}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        sim.setDisplays(c.initial);
        service->start();
        for (const auto& step : c.steps) {
            changeDisplays(step);
            loop.advance(0.5);
        }
        loop.advance(5);
        EXPECT_TRUE(reports.empty());
        // In every case the settled arrangement matches the recorded one, so nothing is reported.
        EXPECT_EQ(service->lastSignature(), service->currentSignature());
    }
}

// Without any screen there is nothing to arrange; recording "0d" would report the unchanged
// topology once the screens are back.
TEST_F(DisplayTopologyTest, MomentWithoutScreensIsNotATopology) {
    service->start();
    changeDisplays({});
    // An empty arrangement is neither reported nor recorded, so a return to the built-in display
    // alone is no change; going from empty to two displays is compared with the built-in one and
    // is reported.
    loop.advance(3);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(service->lastSignature(), "1d:1512x982");
    changeDisplays({kBuiltIn});
    loop.advance(3);
    EXPECT_TRUE(reports.empty());

    changeDisplays({});
    loop.advance(3);
    changeDisplays({kBuiltIn, kExternalRight});
    loop.advance(3);
    ASSERT_THAT(reports, SizeIs(1));
    EXPECT_EQ(reports[0].signature, "2d:1512x982+2560x1440");
}

TEST_F(DisplayTopologyTest, ResolutionChangeOfTheOnlyDisplayIsReported) {
    service->start();
    changeDisplays({{{0, 0, 1920, 1080}, {0, 25, 1920, 1055}, 1, "Built-in"}});
    // One notification, followed by exactly settleDelay, is enough for the report.
    loop.advance(DisplayTopologyService::settleDelay);
    ASSERT_THAT(reports, SizeIs(1));
    EXPECT_EQ(reports[0].signature, "1d:1920x1080");
}

TEST_F(DisplayTopologyTest, EachSettledChangeIsReportedAgainstTheLastReportedOne) {
    service->start();
    changeDisplays({kBuiltIn, kExternalRight});
    loop.advance(2);
    changeDisplays({kBuiltIn});
    loop.advance(2);
    // The change back to the built-in display is reported; repeating it is not, since it equals
    // the last recorded signature.
    changeDisplays({kBuiltIn});
    loop.advance(2);
    ASSERT_THAT(reports, SizeIs(2));
    EXPECT_EQ(reports[0].signature, "2d:1512x982+2560x1440");
    EXPECT_EQ(reports[1].signature, "1d:1512x982");
}

TEST_F(DisplayTopologyTest, StartTakesTheTopologyOfThatMomentAsKnownAndKeepsOneRegistration) {
    auto observersBefore = sim.workspaceObserverCount();
    service->start();
    sim.setDisplays({kBuiltIn, kExternalRight}); // changed while no notification came
    // A second start re-reads the signature, here the two displays set without any notification,
    // so the notification after it finds nothing new; the observer stays registered once.
    service->start();
    EXPECT_EQ(sim.workspaceObserverCount(), observersBefore + 1);
    EXPECT_EQ(service->lastSignature(), "2d:1512x982+2560x1440");
    notify();
    loop.advance(5);
    EXPECT_TRUE(reports.empty());

    // A restart drops the check pending from before.
    changeDisplays({kBuiltIn});
    service->start();
    loop.advance(5);
    EXPECT_TRUE(reports.empty());
}

TEST_F(DisplayTopologyTest, StopDropsThePendingCheckAndTheRegistrationAndMayBeRepeated) {
    auto observersBefore = sim.workspaceObserverCount();
    // stop before any start is harmless.
    service->stop(); // never started
    service->start();
    changeDisplays({kBuiltIn, kExternalRight});
    EXPECT_TRUE(service->hasPendingCheck());
    service->stop();
    service->stop();
    EXPECT_FALSE(service->isObserving());
    EXPECT_FALSE(service->hasPendingCheck());
    EXPECT_EQ(sim.workspaceObserverCount(), observersBefore);
    notify();
    loop.advance(5);
    EXPECT_TRUE(reports.empty());
}

TEST_F(DisplayTopologyTest, ReleasedServiceIgnoresItsLateTimerAndLaterNotifications) {
    auto observersBefore = sim.workspaceObserverCount();
    service->start();
    changeDisplays({kBuiltIn, kExternalRight});
    // Releasing the service unregisters it and cancels its check, so neither the later
    // notification nor the pending time produces anything.
    service.reset();
    EXPECT_EQ(sim.workspaceObserverCount(), observersBefore);
    notify();
    loop.advance(5);
    EXPECT_TRUE(reports.empty());
}

TEST_F(DisplayTopologyTest, ChangeWithoutAHandlerIsStillRecorded) {
    // Without a handler the new signature is still recorded.
    service->onTopologyChanged = nullptr;
    service->start();
    changeDisplays({kBuiltIn, kExternalRight});
    loop.advance(2);
    EXPECT_EQ(service->lastSignature(), "2d:1512x982+2560x1440");
}

} // namespace
