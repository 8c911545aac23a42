/*
 * TilaOverlays creates each controller the first time its accessor is called and announces each
 * creation once through onCreated, with the new controller already reachable from its IfCreated
 * getter. Creating the dock first creates the snap preview it shares with the other producers. The
 * DesktopToastController tests cover the static toastFrame placement and a show and hide that
 * signal only real changes.
 */
#include "Tilary/Overlays/TilaOverlays.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vector>

using namespace tilary;
using platform::Rect;
using platform::Size;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(TilaOverlays, ControllersAreCreatedOnFirstUseAndAnnouncedOnce) {
    // The overlays are given providers for the settings and the language.
    TilaOverlays overlays{[] { return TilaSettings{}; }, [] { return kel::KelLanguage::en; }};
    std::vector<TilaOverlayKind> created;
    // A view attaching to a controller the moment it exists finds it already reachable.
    std::vector<bool> reachable;
    auto subscription = overlays.onCreated([&](TilaOverlayKind kind) {
        created.push_back(kind);
        // The check runs inside the announcement, so the getter must already return the new
        // controller.
        reachable.push_back(kind == TilaOverlayKind::snapPreview ? overlays.snapPreviewIfCreated() != nullptr
                            : kind == TilaOverlayKind::topSnapZones
                                ? overlays.topSnapZonesIfCreated() != nullptr
                                : overlays.desktopToastIfCreated() != nullptr);
    });
    EXPECT_EQ(overlays.snapPreviewIfCreated(), nullptr);
    EXPECT_EQ(overlays.topSnapZonesIfCreated(), nullptr);
    EXPECT_EQ(overlays.desktopToastIfCreated(), nullptr);
    EXPECT_THAT(created, IsEmpty());

    // The dock brings the preview it shares.
    auto& dock = overlays.topSnapZones();
    EXPECT_EQ(&dock, overlays.topSnapZonesIfCreated());
    EXPECT_THAT(created, ElementsAre(TilaOverlayKind::snapPreview, TilaOverlayKind::topSnapZones));
    overlays.topSnapZones();
    overlays.snapPreview();
    overlays.desktopToast();
    overlays.desktopToast();
    EXPECT_THAT(created, ElementsAre(TilaOverlayKind::snapPreview, TilaOverlayKind::topSnapZones,
                                     TilaOverlayKind::desktopToast));
    EXPECT_THAT(reachable, ElementsAre(true, true, true));

    // The dock drives the same preview every other producer uses.
    const DisplayGeometry display{1, "Built-in", {0, 25, 1440, 875}, {0, 0, 1440, 900}, true};
    // 20 points into the dock puts the pointer 6 points into its first card, over the part the
    // test expects to be the left half.
    dock.updateDrag({392 + 20, 33 + 40}, display, true);
    EXPECT_TRUE(overlays.snapPreview().state().visible);
    EXPECT_EQ(overlays.snapPreview().state().label, "Left Half");
}

TEST(DesktopToastController, BannerSitsCentredFortyEightPointsAboveTheVisibleBottom) {
    struct Case {
        const char* name;
        Rect visible;
        Size banner;
        Rect frame;
    };
    // Centred, 48 points above the visible bottom: (1440 - 300) / 2 = 570 and 25 + 875 - 48 - 40 =
    // 812. A 2000-wide banner is cut to 1440 - 32 = 1408 at x 16. Where 20 - 32 is negative the
    // width becomes 0 at x 10, and y is 600 - 48 - 40 = 512.
    const std::vector<Case> cases{
        {"standard screen", {0, 25, 1440, 875}, {300, 40}, {570, 812, 300, 40}},
        {"screen to the right, with a panel below", {1600, 0, 1280, 994}, {200, 36}, {2140, 910, 200, 36}},
        {"a message wider than the screen is narrowed", {0, 25, 1440, 875}, {2000, 40}, {16, 812, 1408, 40}},
        {"a screen narrower than its margins", {0, 0, 20, 600}, {100, 40}, {10, 512, 0, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DesktopToastController::toastFrame(c.visible, c.banner), c.frame);
    }
}

TEST(DesktopToastController, ANewerToastReplacesTheShownOneAndRepeatsAreNotSignalled) {
    DesktopToastController toast;
    std::vector<DesktopToastUIState> states;
    auto subscription = toast.onChange([&](const DesktopToastUIState& s) { states.push_back(s); });
    const Rect screen{0, 25, 1440, 875};
    toast.hide();
    toast.show("Left Half", false, screen);
    // The same message, kind and screen again sends no signal.
    toast.show("Left Half", false, screen);
    toast.show("Nothing to undo", true, screen);
    toast.hide();
    // Only the first of the two hides changes the state.
    toast.hide();
    EXPECT_THAT(states, ElementsAre(DesktopToastUIState{true, "Left Half", false, screen},
                                    DesktopToastUIState{true, "Nothing to undo", true, screen},
                                    DesktopToastUIState{false, "Nothing to undo", true, screen}));
}
