/*
 * Checks that SnapPreviewOverlayController holds a single state set by show and hide, that the
 * last show replaces whatever came before, and that subscribers are told only when the state
 * really changes.
 */
#include "Tilary/Overlays/SnapPreviewOverlayController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tilary;
using platform::Rect;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Members are initialised in declaration order, so preview and states exist before the
// subscription's lambda captures this.
struct Recorder {
    SnapPreviewOverlayController preview;
    std::vector<SnapPreviewUIState> states;
    platform::Subscription subscription =
        preview.onChange([this](const SnapPreviewUIState& s) { states.push_back(s); });
};

// The standard display's halves with padding and gap 8: the right half starts at 8 + 708 + 8 =
// 724.
constexpr Rect kLeft{8, 33, 708, 859};
constexpr Rect kRight{724, 33, 708, 859};

} // namespace

TEST(SnapPreviewOverlayController, HideBeforeAnyShowDoesNothing) {
    Recorder r;
    r.preview.hide();
    // A hide with nothing shown leaves the default state and sends no signal.
    EXPECT_EQ(r.preview.state(), SnapPreviewUIState{});
    EXPECT_THAT(r.states, IsEmpty());
}

TEST(SnapPreviewOverlayController, LastCallerWinsAndOnlyRealChangesAreSignalled) {
    Recorder r;
    r.preview.show(kLeft, "Left Half");
    r.preview.show(kLeft, "Left Half");   // a producer repeating itself
    r.preview.show(kRight, "Right Half"); // another producer
    r.preview.show(kRight, "Sağ Yarım");  // the same frame, another label
    r.preview.hide();
    r.preview.hide();
    r.preview.show(kRight, "Sağ Yarım"); // shown again after a hide: a change
    // A hide changes only visible and keeps the last frame and label.
    EXPECT_THAT(r.states, ElementsAre(SnapPreviewUIState{true, kLeft, "Left Half"},
                                      SnapPreviewUIState{true, kRight, "Right Half"},
                                      SnapPreviewUIState{true, kRight, "Sağ Yarım"},
                                      SnapPreviewUIState{false, kRight, "Sağ Yarım"},
                                      SnapPreviewUIState{true, kRight, "Sağ Yarım"}));
    EXPECT_EQ(r.preview.state(), r.states.back());
}

TEST(SnapPreviewOverlayController, AViewThatUnsubscribesIsNoLongerTold) {
    Recorder r;
    // Resetting the subscription stops the callbacks, yet the controller's state still updates.
    r.subscription.reset();
    r.preview.show(kLeft, "Left Half");
    EXPECT_THAT(r.states, IsEmpty());
    EXPECT_TRUE(r.preview.state().visible);
}
