/*
 * Drives the top snap dock through a Scene that logs every preview change, every dock state and
 * every commit the controller reports. The tests check its static geometry first: dock and
 * keep-open rectangles, card width and hit testing. They then check when updateDrag opens, keeps
 * or closes the dock, how hovering moves the shared preview, and what commitIfHovered reports on
 * release. The Scene wires the controller to a real preview controller and to providers that read
 * its settings and language fields on every call, so a test can change either in the middle of a
 * drag. Each test builds its own Scene, and clear() empties the logs so an expectation sees only
 * the events after it.
 */
#include "Tilary/Overlays/TopSnapZonesController.h"
#include "TilaryCore/SnapZoneTemplate.h"
#include "TilaryCore/WindowLayoutCalculator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace tilary;
using kel::KelLanguage;
using platform::Point;
using platform::Rect;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Visible area (0, 25, 1440, 875): the dock is (392, 33, 656, 108) in root coordinates, its top
// edge at y = 33; the keep-open area is (356, 5, 728, 164).
const DisplayGeometry kMain{1, "Built-in Display", {0, 25, 1440, 875}, {0, 0, 1440, 900}, true};
// kSide's visible area starts at y = 0, so its dock sits 8 below at y = 8. Centred in 1920, it
// starts at 1440 + (1920 - 656) / 2 = 2072.
const DisplayGeometry kSide{2, "External", {1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, false};
// The dock's corner on kMain in root coordinates. at() measures from here unless another corner is
// passed, as the other-display test does.
constexpr double kDockLeft = 392;
constexpr double kDockTop = 33;
// Six cards share the dock width less a 14-point inset on each side (28) and five 10-point gaps
// (50), so each is 578 / 6 ≈ 96.33 wide.
constexpr double kCardWidth = 578.0 / 6; // (656 - 28 - 50) / 6

// The pointer at (dx, dy) from the dock's top-left corner.
Point at(double dx, double dy, double left = kDockLeft, double top = kDockTop) {
    // Offsets are from the dock's top-left corner. Passing another left and top reuses the same
    // card offsets on another display's dock.
    return {left + dx, top + dy};
}
// dx of the fraction u across card i.
double cardX(int card, double u) {
    // Card i starts 14 in, plus i card-and-gap widths. For example, cardX(0, 0.2) = 14 + 0.2 ×
    // 96.33 ≈ 33.27. cardX(1, 0.01) ≈ 14 + 106.33 + 0.96 ≈ 121.3, just past the gap that ends at
    // 120.33.
    return 14 + (kCardWidth + 10) * card + u * kCardWidth;
}

std::string idOf(const SnapZoneRect* zone) {
    // A null zone maps to "none", so a miss compares as a string just like a hit.
    return zone ? zone->id : "none";
}

// Member order matters. dock is built from preview, settings and language, and both subscriptions
// push into vectors declared before them. Every closure captures this, so a Scene must stay where
// it was built.
struct Scene {
    SnapPreviewOverlayController preview;
    TilaSettings settings;
    KelLanguage language = KelLanguage::en;
    // The providers return settings and language as they are at each call, so a test that changes
    // them later changes what the controller reads next.
    TopSnapZonesController dock{preview, [this] { return settings; }, [this] { return language; }};
    // "show <label> <frame>" and "hide", as the preview was told.
    std::vector<std::string> previews;
    std::vector<TopSnapDockUIState> states;
    std::vector<std::string> commits;
    // Each change of the preview's state becomes one entry. A hidden preview logs only "hide",
    // whatever frame it still holds.
    platform::Subscription previewSubscription = preview.onChange([this](const SnapPreviewUIState& s) {
        previews.push_back(s.visible ? "show " + s.label + " " + describe(s.frame) : "hide");
    });
    platform::Subscription dockSubscription =
        dock.onChange([this](const TopSnapDockUIState& s) { states.push_back(s); });

    Scene() {
        // The commit closure is installed after construction, so a test can still replace it or
        // set it to nullptr.
        dock.onCommitZoneRect = [this](const Rect& frame, const std::string& label) {
            commits.push_back(label + " " + describe(frame));
        };
    }
    static std::string describe(const Rect& r) {
        // The cast to long long drops the fraction, so frames compare at whole points: 96.9 prints
        // as 96.
        auto n = [](double v) { return std::to_string(static_cast<long long>(v)); };
        return "(" + n(r.x) + ", " + n(r.y) + ", " + n(r.width) + ", " + n(r.height) + ")";
    }
    // Searches every built-in template and returns the first zone with this id, framed with the
    // current padding and gap. Expectations therefore follow any settings a test changed. An
    // unknown id yields a string that no logged frame can equal.
    std::string zoneFrame(const std::string& id, const DisplayGeometry& display = kMain) const {
        for (const auto& t : SnapZoneTemplate::builtInTemplates())
            for (const auto& z : t.zones)
                if (z.id == id)
                    return describe(WindowLayoutCalculator::frameForZone(z, display, settings.outerPadding,
                                                                         settings.innerGap));
        return "no such zone";
    }
    // Empties all three logs so later expectations see only what follows.
    void clear() {
        previews.clear();
        states.clear();
        commits.clear();
    }
};

} // namespace

// ----- geometry ------------------------------------------------------------------------------------

TEST(TopSnapZonesController, DockIsCentredEightPointsBelowTheVisibleTop) {
    // The dock is centred: (1440 - 656) / 2 = 392, and 8 below the visible top of 25 gives y = 33.
    // The keep-open area grows it by 36 on each side and 28 above and below: 392 - 36 = 356, 33 -
    // 28 = 5, 656 + 72 = 728, 108 + 56 = 164.
    const Rect dock = TopSnapZonesController::dockRect(kMain);
    EXPECT_EQ(dock, (Rect{392, 33, 656, 108}));
    EXPECT_DOUBLE_EQ(dock.maxX(), 1048);
    EXPECT_EQ(TopSnapZonesController::dockRect(kSide), (Rect{2072, 8, 656, 108}));
    EXPECT_EQ(TopSnapZonesController::keepOpenRect(dock), (Rect{356, 5, 728, 164}));
    // (656 - 28 - 50) / 6 ≈ 96.33, the same value as kCardWidth.
    EXPECT_NEAR(TopSnapZonesController::cardWidth(656), 96.33, 0.005);
}

TEST(TopSnapZonesController, HitTestByCardAndHeight) {
    struct Case {
        const char* name;
        Point pointer;
        const char* zone;
    };
    // Read from the cases: vertically, dy = 10 misses, dy = 12 is v = 0, and dy = 78 still counts
    // with v clamped to 1 while 78.5 does not. Horizontally, the first card spans dx 14 to 110.33,
    // and the gap after it (dx = 115) hits nothing.
    const std::vector<Case> cases{
        {"dy = 10 inside a card", at(cardX(0, 0.2), 10), "none"},
        {"dy = 12 is v = 0", at(cardX(0, 0.2), 12), "50-l"},
        {"dy = 12 is v = 0 even where only the top of a card matches", at(cardX(4, 0.2), 12), "q-tl"},
        {"v = 0 misses a zone that starts lower", at(cardX(5, 0.5), 12), "f-max"},
        {"v = 0.1 hits it", at(cardX(5, 0.5), 20), "f-center"},
        {"dy = 78 counts, v clamped to 1", at(cardX(4, 0.2), 78), "q-bl"},
        {"dy = 78.5 does not", at(cardX(4, 0.2), 78.5), "none"},
        {"dx = 14: left edge of the first card", at(14, 40), "50-l"},
        {"dx = 110.33: its right edge", at(110.33, 40), "50-r"},
        {"dx = 115: the gap", at(115, 40), "none"},
        {"dx = 13.9: the inset", at(13.9, 40), "none"},
        {"just inside the second card", at(cardX(1, 0.01), 40), "66-l"},
        {"master-stack lower right", at(cardX(3, 0.8), 14 + 0.75 * 60), "ms-br"},
        {"three columns, middle", at(cardX(2, 0.5), 40), "3-c"},
        {"last card, at its right edge", at(cardX(5, 0.999), 40), "f-max"},
        {"beyond the last card", at(cardX(5, 1) + 0.5, 40), "none"},
        {"left of the dock", at(-1, 40), "none"},
    };
    const Rect dock = TopSnapZonesController::dockRect(kMain);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Hit testing is static and needs only the pointer and the dock rectangle; SCOPED_TRACE
        // names the case that fails.
        EXPECT_EQ(idOf(TopSnapZonesController::hitTestZone(c.pointer, dock)), c.zone);
    }
}

// ----- opening and closing -------------------------------------------------------------------------

TEST(TopSnapZonesController, OpensOnlyFromTheStripAndStaysOpenInsideTheKeepOpenArea) {
    struct Case {
        const char* name;
        Point pointer;
        bool open;
    };
    // Keep-open area (356, 5, 728, 164): 36 points beside the dock, 28 above and below.
    const std::vector<Case> cases{
        {"36 points left of the dock", {356, 60}, true},  {"more than 36 points left", {355.9, 60}, false},
        {"just inside on the right", {1083.9, 60}, true}, {"36 points right of the dock", {1084, 60}, false},
        {"28 points below the dock", {700, 169}, true},   {"further below", {700, 169.5}, false},
        {"28 points above the dock", {700, 5.5}, true},   {"at the area's top edge", {700, 5}, false},
    };
    // Per the cases, the left edge 356 and the bottom 169 count as inside, while the right edge
    // 1084 and the top edge 5 do not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh Scene, so an earlier opening cannot leave the dock open.
        Scene s;
        // A closed dock ignores a pointer when the third argument is false, even inside the
        // keep-open area.
        EXPECT_FALSE(s.dock.updateDrag(c.pointer, kMain, false)) << "closed: not from outside the strip";
        EXPECT_FALSE(s.dock.state().visible);
        // (720, 30) is above the dock's top at 33. With the third argument true the dock opens
        // there.
        ASSERT_TRUE(s.dock.updateDrag({720, 30}, kMain, true));
        EXPECT_EQ(s.dock.updateDrag(c.pointer, kMain, false), c.open);
        EXPECT_EQ(s.dock.state().visible, c.open);
        // In these cases currentDisplay is set exactly while the dock is open.
        EXPECT_EQ(s.dock.currentDisplay().has_value(), c.open);
    }
}

TEST(TopSnapZonesController, StatesFollowTheDockThroughAHoverAndOut) {
    Scene s;
    s.dock.updateDrag({720, 30}, kMain, true);
    // The state is the same as before, so no entry is emitted; states are logged only on change.
    s.dock.updateDrag({720, 31}, kMain, true); // nothing changed
    // u = 0.2 on card 0 hovers 50-l, and u = 0.7 on the next line hovers 50-r.
    s.dock.updateDrag(at(cardX(0, 0.2), 40), kMain, false);
    s.dock.updateDrag(at(cardX(0, 0.7), 40), kMain, false);
    s.dock.updateDrag(at(115, 40), kMain, false);
    // (300, 60) is left of the keep-open edge at 356, so the dock closes. The closed state still
    // carries the dock frame.
    s.dock.updateDrag({300, 60}, kMain, false);
    const Rect frame{392, 33, 656, 108};
    EXPECT_THAT(s.states, ElementsAre(TopSnapDockUIState{true, frame, std::nullopt, KelLanguage::en},
                                      TopSnapDockUIState{true, frame, "50-l", KelLanguage::en},
                                      TopSnapDockUIState{true, frame, "50-r", KelLanguage::en},
                                      TopSnapDockUIState{true, frame, std::nullopt, KelLanguage::en},
                                      TopSnapDockUIState{false, frame, std::nullopt, KelLanguage::en}));
}

TEST(TopSnapZonesController, OnePreviewPerZoneAndLeavingSidewaysWithdrawsIt) {
    Scene s;
    s.dock.updateDrag({720, 30}, kMain, true);
    // Nine moves from u = 0.05 to 0.45 and dy = 35 to 75 all stay in the left half, so one preview
    // covers the whole walk.
    for (int step = 1; step <= 9; ++step) // across and down the left zone
        s.dock.updateDrag(at(cardX(0, step * 0.05), 30 + 5 * step), kMain, false);
    EXPECT_THAT(s.previews, ElementsAre("show Left Half " + s.zoneFrame("50-l")));
    // u = 0.8 crosses into the right half, which adds exactly one more show.
    s.dock.updateDrag(at(cardX(0, 0.8), 40), kMain, false);
    s.dock.updateDrag(at(cardX(0, 0.9), 50), kMain, false);
    EXPECT_THAT(s.previews, ElementsAre("show Left Half " + s.zoneFrame("50-l"),
                                        "show Right Half " + s.zoneFrame("50-r")));
    // Sideways out of the dock, still within 36 points: open, but over no zone.
    s.dock.updateDrag({370, 60}, kMain, false);
    EXPECT_EQ(s.previews.back(), "hide");
    // Hovering the right half again shows it again. (350, 60) is then left of 356, so the dock
    // closes, updateDrag returns false and the preview is hidden.
    s.dock.updateDrag(at(cardX(0, 0.9), 50), kMain, false);
    EXPECT_FALSE(s.dock.updateDrag({350, 60}, kMain, false));
    EXPECT_THAT(s.previews,
                ElementsAre("show Left Half " + s.zoneFrame("50-l"), "show Right Half " + s.zoneFrame("50-r"),
                            "hide", "show Right Half " + s.zoneFrame("50-r"), "hide"));
    // Closing also forgets the hovered zone, both in the controller and in its published state.
    EXPECT_EQ(s.dock.hoveredZone(), nullptr);
    EXPECT_EQ(s.dock.state().hoveredZoneID, std::nullopt);
}

TEST(TopSnapZonesController, OpeningWithdrawsAnEdgePreviewThatTheReleaseWouldNotDo) {
    Scene s;
    // A preview shown by other code before the dock opens.
    s.preview.show({8, 33, 1424, 859}, "Maximize");
    // Drops the show entry so only the dock's effect is checked.
    s.clear();
    s.dock.updateDrag({720, 30}, kMain, true);
    // Opening hides that preview.
    EXPECT_THAT(s.previews, ElementsAre("hide"));
}

TEST(TopSnapZonesController, SameZoneOnAnotherDisplayIsPreviewedAgainAndCommittedThere) {
    Scene s;
    // Opens directly over card 0 at dy = 20, with the third argument true.
    s.dock.updateDrag(at(cardX(0, 0.2), 20), kMain, true);
    const Rect sideDock = TopSnapZonesController::dockRect(kSide);
    // The same offset from the side display's dock hovers the same zone id. The display changed,
    // so the zone is previewed again with that display's frame.
    s.dock.updateDrag(at(cardX(0, 0.2), 20, sideDock.x, sideDock.y), kSide, true);
    EXPECT_THAT(s.previews, ElementsAre("show Left Half " + s.zoneFrame("50-l"),
                                        "show Left Half " + s.zoneFrame("50-l", kSide)));
    // The published dock frame follows the display the pointer is on.
    EXPECT_EQ(s.dock.state().dockFrame, sideDock);
    EXPECT_TRUE(s.dock.commitIfHovered());
    // The commit uses the frame on the display the dock is on now.
    EXPECT_THAT(s.commits, ElementsAre("Left Half " + s.zoneFrame("50-l", kSide)));
}

// ----- release -------------------------------------------------------------------------------------

TEST(TopSnapZonesController, ReleaseOverAZoneCommitsItsLabelInTheCurrentLanguageAndCloses) {
    Scene s;
    // Padding and gap are set away from their defaults. zoneFrame reads the same settings, so the
    // expected frame uses 12 and 6 as well.
    s.settings.outerPadding = 12;
    s.settings.innerGap = 6;
    s.dock.updateDrag({720, 30}, kMain, true);
    s.dock.updateDrag(at(cardX(0, 0.9), 40), kMain, false);
    s.language = KelLanguage::tr; // changed while the dock is open: the commit reads it afresh
    s.clear();
    // The release reports the hovered zone's label and frame. It then hides the preview, closes
    // the dock, and forgets both the zone and the display.
    EXPECT_TRUE(s.dock.commitIfHovered());
    EXPECT_THAT(s.commits, ElementsAre("Sağ Yarım " + s.zoneFrame("50-r")));
    EXPECT_THAT(s.previews, ElementsAre("hide"));
    EXPECT_FALSE(s.dock.state().visible);
    EXPECT_EQ(s.dock.hoveredZone(), nullptr);
    EXPECT_EQ(s.dock.currentDisplay(), std::nullopt);
    // Nothing hovered any more.
    EXPECT_FALSE(s.dock.commitIfHovered());
    EXPECT_EQ(s.commits.size(), 1u);
}

TEST(TopSnapZonesController, ReleaseWithoutACommitClosureOrWithoutAZone) {
    {
        SCOPED_TRACE("no commit closure: closes and still claims the release");
        Scene s;
        s.dock.onCommitZoneRect = nullptr;
        // Opening over card 1 at dy = 40 hovers a zone, so the release is claimed even though
        // there is no closure to call.
        s.dock.updateDrag(at(cardX(1, 0.2), 40), kMain, true);
        EXPECT_TRUE(s.dock.commitIfHovered());
        EXPECT_FALSE(s.dock.state().visible);
        EXPECT_FALSE(s.preview.state().visible);
    }
    {
        SCOPED_TRACE("open over no zone: false, and closed");
        Scene s;
        // Opened at (720, 30), above the cards, so nothing is hovered when the release comes.
        s.dock.updateDrag({720, 30}, kMain, true);
        EXPECT_FALSE(s.dock.commitIfHovered());
        EXPECT_FALSE(s.dock.state().visible);
        EXPECT_THAT(s.commits, IsEmpty());
    }
    {
        SCOPED_TRACE("never opened");
        Scene s;
        EXPECT_FALSE(s.dock.commitIfHovered());
        // A dock that never opened emits no state at all, not even a closing one.
        EXPECT_THAT(s.states, IsEmpty());
    }
}

TEST(TopSnapZonesController, LanguageOfTheOpenDockFollowsTheProvider) {
    Scene s;
    s.language = KelLanguage::tr;
    s.dock.updateDrag({720, 30}, kMain, true);
    // The dock state's language comes from the provider when the dock opens.
    EXPECT_EQ(s.dock.state().language, KelLanguage::tr);
    // u = 0.9 and dy = 70 on card 4 hover a zone whose preview label also comes from the provider,
    // here in Turkish.
    s.dock.updateDrag(at(cardX(4, 0.9), 70), kMain, false);
    EXPECT_EQ(s.preview.state().label, "Sağ Alt");
}
