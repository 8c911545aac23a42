/*
 * Pins the numeric behaviour of WindowLayoutCalculator, a set of free functions. They turn a
 * display's geometry, padding and gap into window frames, convert between AX coordinates (y grows
 * downward) and AppKit coordinates (y measured up from the bottom), and classify cursor positions
 * into snap presets, dock areas and displays. Most tests are tables of named cases whose expected
 * values are worked by hand from the inputs, with each case's name streamed into the failure
 * message. The PrintTo overloads let gtest print rectangles, points, presets and normalized frames
 * readably on failure. The shared displays kLaptop, kPlain and kThree fix the geometry reused
 * across tests.
 */
#include "TilaryCore/SnapZoneTemplate.h"
#include "TilaryCore/WindowLayoutCalculator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <ostream>

namespace platform {
// These are declared in the types' own namespaces, so argument-dependent lookup finds them. gtest
// then prints the fields instead of raw bytes when an EXPECT_EQ fails.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
} // namespace platform

namespace tilary {
void PrintTo(WindowSnapPreset p, std::ostream* os) {
    *os << p.rawValue();
}
void PrintTo(const NormalizedFrame& f, std::ostream* os) {
    *os << "(" << f.x << ", " << f.y << ", " << f.width << ", " << f.height << ")";
}
} // namespace tilary

using namespace tilary;
namespace calc = tilary::WindowLayoutCalculator;
using P = WindowSnapPreset;

namespace {

// DisplayGeometry is brace-initialised with the visible frame before the full frame, the reverse
// of this helper's parameter order.
DisplayGeometry display(std::uint32_t id, Rect full, Rect visible, bool primary = false) {
    return {id, "Display " + std::to_string(id), visible, full, primary};
}

// The built-in panel: a 25-point menu bar, no reserved dock strip.
const DisplayGeometry kLaptop = display(1, {0, 0, 1440, 900}, {0, 25, 1440, 875}, true);
// Round numbers for the layouts: padding 0, gap 10.
const DisplayGeometry kPlain = display(7, {0, 0, 1000, 800}, {0, 0, 1000, 800}, true);

// Three displays side by side, the laptop first.
const std::vector<DisplayGeometry> kThree = {
    kLaptop,
    display(2, {1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}),
    display(3, {3360, 0, 2560, 1440}, {3360, 0, 2560, 1440}),
};

} // namespace

// integral floors the origin, rounds the far edges up, and derives width and height from those, so
// a frame can only grow. For example, 8.5 + 469.33 = 477.83 rounds up to 478, giving width 478 − 8
// = 470.
TEST(WindowLayoutCalculator, IntegralAndRounding) {
    struct Case {
        const char* edge;
        Rect in;
        Rect out;
    };
    const Case cases[] = {
        {"already integral", {8, 33, 708, 859}, {8, 33, 708, 859}},
        {"fraction grows outward", {8.5, 33.2, 469.33, 859.1}, {8, 33, 470, 860}},
        {"negative origin floors down", {-0.5, -10.25, 1, 1}, {-1, -11, 2, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::integral(c.in), c.out) << c.edge;

    // Ties move away from zero for both signs, so 2.5 and −2.5 go to 3 and −3.
    EXPECT_EQ(calc::roundHalfAwayFromZero(2.5), 3);
    EXPECT_EQ(calc::roundHalfAwayFromZero(-2.5), -3);
    EXPECT_EQ(calc::roundHalfAwayFromZero(2.4999), 2);
}

// Conversion flips y about the height h: AppKit y = h − (y + height), so 900 − (25 + 200) = 675.
// Because the formula is its own inverse, the round trip must return the input.
TEST(WindowLayoutCalculator, CoordinateConversion) {
    struct Case {
        const char* edge;
        Rect ax;
        double h;
        Rect appKit;
    };
    const Case cases[] = {
        {"window below the menu bar", {100, 25, 300, 200}, 900, {100, 675, 300, 200}},
        {"display above the primary", {0, -1440, 2560, 1440}, 900, {0, 900, 2560, 1440}},
        {"no screen height 900", {10.5, 0, 1, 1}, 900, {10.5, 899, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calc::axToAppKit(c.ax, c.h), c.appKit) << c.edge;
        EXPECT_EQ(calc::appKitToAX(c.appKit, c.h), c.ax) << c.edge;
        EXPECT_EQ(calc::appKitToAX(calc::axToAppKit(c.ax, c.h), c.h), c.ax) << c.edge << ": round trip";
    }
}

// With gap 8, a half is (1424 − 8) / 2 = 708 wide, and the right half starts at 8 + 708 + 8 = 724.
// A third is (1424 − 16) / 3 ≈ 469.33, so the centre third starts at 485.33, floored to 485. The
// centre-large and almost-maximize frames match a centred 72 % × 80 % and 90 % × 90 % of the
// padded area.
TEST(WindowLayoutCalculator, PresetFramesOnLaptopDisplay) {
    struct Case {
        P preset;
        Rect frame;
    };
    // Padded area (8, 33, 1424, 859); thirds are 469.33 wide and integral rounds them up.
    const Case cases[] = {
        {P::leftHalf, {8, 33, 708, 859}},
        {P::rightHalf, {724, 33, 708, 859}},
        {P::topHalf, {8, 33, 1424, 426}},
        {P::bottomHalf, {8, 466, 1424, 426}},
        {P::leftThird, {8, 33, 470, 859}},
        {P::centerThird, {485, 33, 470, 859}},
        {P::rightThird, {962, 33, 470, 859}},
        {P::leftTwoThirds, {8, 33, 947, 859}},
        {P::rightTwoThirds, {485, 33, 947, 859}},
        {P::topLeftQuarter, {8, 33, 708, 426}},
        {P::topRightQuarter, {724, 33, 708, 426}},
        {P::bottomLeftQuarter, {8, 466, 708, 426}},
        {P::bottomRightQuarter, {724, 466, 708, 426}},
        {P::centerLarge, {207, 118, 1026, 689}},
        {P::almostMaximize, {79, 75, 1282, 775}},
        {P::maximize, {8, 33, 1424, 859}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calc::targetFrame(c.preset, kLaptop, 8, 8), c.frame) << c.preset.rawValue();
        // For presets that are not display moves, the overload taking the display list and current
        // frame must give exactly the same frames.
        EXPECT_EQ(calc::targetFrame(c.preset, kLaptop, kThree, Rect{1, 2, 3, 4}, 8, 8), c.frame)
            << c.preset.rawValue() << ": the current frame and other displays play no part";
    }
}

// A padded area smaller than 200 × 160 grows to that size from its top-left corner, even past the
// display. Halves are then (200 − 8) / 2 = 96 wide, and the right half starts at 50 + 96 + 8 =
// 154.
TEST(WindowLayoutCalculator, PresetFramesKeepMinimumAreaAndOrigin) {
    const DisplayGeometry tiny = display(9, {50, 60, 100, 100}, {50, 60, 100, 100});
    struct Case {
        const char* edge;
        P preset;
        double padding;
        Rect frame;
    };
    const Case cases[] = {
        // 200 × 160 working area anchored at the padded top-left corner, running past the display.
        {"tiny display half", P::leftHalf, 0, {50, 60, 96, 160}},
        {"tiny display right half", P::rightHalf, 0, {154, 60, 96, 160}},
        {"tiny display maximize", P::maximize, 10, {60, 70, 200, 160}},
        {"negative padding grows the area", P::maximize, -5, {45, 55, 200, 160}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::targetFrame(c.preset, tiny, c.padding, 8), c.frame) << c.edge;

    // Negative padding pushes the origin out and widens both sides: (0, 25, 1440, 875) becomes
    // (−10, 15, 1460, 895).
    EXPECT_EQ(calc::targetFrame(P::maximize, kLaptop, -10, 0), (Rect{-10, 15, 1460, 895}));
}

// A display move keeps the window's place relative to the source's visible frame and applies it to
// the target's padded area. onThird is 0.1 across display 3, so on the laptop x = 8 + 0.1 × 1424 =
// 150.4, floored to 150. Its width 0.5 × 1424 = 712 grows to 713 after integral.
TEST(WindowLayoutCalculator, DisplayMovesWrapAndKeepRelativePlace) {
    const std::optional<Rect> onThird = Rect{3616, 144, 1280, 720}; // (0.1, 0.1, 0.5, 0.5) of display 3
    const Rect odd{10.5, 40.25, 300.5, 200};
    struct Case {
        const char* edge;
        P preset;
        DisplayGeometry on;
        std::vector<DisplayGeometry> all;
        std::optional<Rect> current;
        Rect frame;
    };
    const Case cases[] = {
        {"next from the last wraps to the first",
         P::nextDisplay,
         kThree[2],
         kThree,
         onThird,
         {150, 118, 713, 431}},
        {"previous from the first wraps to the last",
         P::previousDisplay,
         kThree[0],
         kThree,
         Rect{8, 33, 708, 859},
         {3382, 21, 1251, 1398}},
        {"next from the first",
         P::nextDisplay,
         kThree[0],
         kThree,
         Rect{0, 25, 1440, 875},
         {1448, 8, 1904, 1064}},
        {"single display returns the frame unchanged", P::nextDisplay, kLaptop, {kLaptop}, odd, odd},
        {"empty list counts as the display alone", P::previousDisplay, kLaptop, {}, odd, odd},
        {"no current frame and one display gives the visible frame",
         P::nextDisplay,
         kLaptop,
         {},
         std::nullopt,
         kLaptop.visibleFrameAX},
        {"display missing from the list", P::nextDisplay, display(99, {0, 0, 10, 10}, {0, 0, 10, 10}), kThree,
         odd, odd},
        {"no current frame moves the visible frame",
         P::previousDisplay,
         kThree[1],
         kThree,
         std::nullopt,
         {8, 33, 1424, 859}},
    };
    // With one display, an empty list, or a display absent from the list, the current frame comes
    // back unchanged. Without a current frame, the source's visible frame stands in: it fills the
    // target's padded area, or is returned as is when there is nowhere to move.
    for (const auto& c : cases)
        EXPECT_EQ(calc::targetFrame(c.preset, c.on, c.all, c.current, 8, 8), c.frame) << c.edge;

    const std::vector<DisplayGeometry> two(kThree.begin(), kThree.begin() + 2);
    // A gap of 999 and a gap of 0 give the same result for a display move.
    EXPECT_EQ(calc::targetFrame(P::nextDisplay, two[0], two, Rect{0, 25, 1440, 875}, 8, 999),
              calc::targetFrame(P::nextDisplay, two[0], two, Rect{0, 25, 1440, 875}, 8, 0))
        << "the inner gap plays no part";
}

// resolvedCyclicPreset checks whether the current frame matches a member of the pressed preset's
// family within the tolerance 14, inclusive. On each side the cycle is half → two thirds → one
// third → half; for the centre it is centre-large → almost-maximize → maximize → centre-large. A
// frame matching nothing, or a preset with no cycle, maximize included, returns the pressed
// preset.
TEST(WindowLayoutCalculator, SizeCyclingInBothDirections) {
    auto frame = [](P p) { return calc::targetFrame(p, kLaptop, 8, 8); };
    auto shifted = [](Rect r, double dx) { return Rect{r.x + dx, r.y, r.width, r.height}; };
    struct Case {
        const char* edge;
        P pressed;
        Rect current;
        P expected;
    };
    const Case cases[] = {
        {"half becomes two thirds", P::leftHalf, frame(P::leftHalf), P::leftTwoThirds},
        {"two thirds become one third", P::leftHalf, frame(P::leftTwoThirds), P::leftThird},
        {"one third wraps back to half", P::leftHalf, frame(P::leftThird), P::leftHalf},
        {"tolerance is inclusive", P::leftHalf, shifted(frame(P::leftHalf), 14), P::leftTwoThirds},
        {"just past the tolerance", P::leftHalf, shifted(frame(P::leftHalf), 14.01), P::leftHalf},
        {"unrelated frame", P::leftHalf, {300, 200, 500, 400}, P::leftHalf},
        {"right side cycles the same way", P::rightHalf, frame(P::rightHalf), P::rightTwoThirds},
        {"right two thirds", P::rightHalf, frame(P::rightTwoThirds), P::rightThird},
        {"right third wraps", P::rightHalf, frame(P::rightThird), P::rightHalf},
        {"left frame does not cycle the right side", P::rightHalf, frame(P::leftHalf), P::rightHalf},
        {"center focus grows", P::centerLarge, frame(P::centerLarge), P::almostMaximize},
        {"almost maximized grows", P::centerLarge, frame(P::almostMaximize), P::maximize},
        {"maximized wraps to center focus", P::centerLarge, frame(P::maximize), P::centerLarge},
        {"presets without a cycle stay", P::topHalf, frame(P::topHalf), P::topHalf},
        {"maximize pressed alone stays", P::maximize, frame(P::maximize), P::maximize},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::resolvedCyclicPreset(c.pressed, c.current, kLaptop, 8, 8, 14), c.expected) << c.edge;
}

// kPlain with padding 0 and gap 10 gives round numbers: two columns are (1000 − 10) / 2 = 495 wide
// and two rows are (800 − 10) / 2 = 395 high. Three columns are (1000 − 20) / 3 ≈ 326.67, which
// integral turns into 327, 328 and 327. The master is 58 % of (1000 − 10) = 574.2, grown to 575,
// and the stack starts one gap later at 584.2, floored to 584.
TEST(WindowLayoutCalculator, SmartTileFrames) {
    using L = SmartTileLayout;
    struct Case {
        const char* edge;
        int count;
        L layout;
        std::vector<Rect> frames;
    };
    // A count of zero or below yields no frames. Five bento tiles fill three cells above and two
    // below, leaving the last cell empty.
    const Case cases[] = {
        {"no windows", 0, L::bentoGrid, {}},
        {"negative count", -2, L::masterStack, {}},
        {"one window fills the area", 1, L::focusCascade, {{0, 0, 1000, 800}}},
        {"bento of three: two on top, one full width below",
         3,
         L::bentoGrid,
         {{0, 0, 495, 395}, {505, 0, 495, 395}, {0, 405, 1000, 395}}},
        {"bento of four has no full-width tile",
         4,
         L::bentoGrid,
         {{0, 0, 495, 395}, {505, 0, 495, 395}, {0, 405, 495, 395}, {505, 405, 495, 395}}},
        {"bento of five: three above, two below, a hole",
         5,
         L::bentoGrid,
         {{0, 0, 327, 395},
          {336, 0, 328, 395},
          {673, 0, 327, 395},
          {0, 405, 327, 395},
          {336, 405, 328, 395}}},
        {"master takes 58% less a gap",
         3,
         L::masterStack,
         {{0, 0, 575, 800}, {584, 0, 416, 395}, {584, 405, 416, 395}}},
        {"equal columns", 3, L::equalColumns, {{0, 0, 327, 800}, {336, 0, 328, 800}, {673, 0, 327, 800}}},
        {"cascade steps clamp to the upper bounds",
         3,
         L::focusCascade,
         {{0, 0, 908, 724}, {46, 38, 908, 724}, {92, 76, 908, 724}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::smartTileFrames(c.count, c.layout, kPlain, 0, 10), c.frames) << c.edge;

    // A single window fills the padded area whatever the layout.
    for (L layout : L::allCases())
        EXPECT_EQ(calc::smartTileFrames(1, layout, kLaptop, 8, 8), (std::vector<Rect>{{8, 33, 1424, 859}}))
            << layout.rawValue();

    // Small display, many windows: steps take their lower bounds and tiles their minimum size.
    const DisplayGeometry small = display(8, {0, 0, 400, 300}, {0, 0, 400, 300});
    // The cascade tiles stay 480 × 360 even though the display is smaller. Each window steps 24
    // right and 22 down, so the sixth sits at 5 × 24 = 120 and 5 × 22 = 110.
    const auto cascade = calc::smartTileFrames(6, L::focusCascade, small, 0, 10);
    ASSERT_EQ(cascade.size(), 6u);
    EXPECT_EQ(cascade[1], (Rect{24, 22, 480, 360}));
    EXPECT_EQ(cascade[5], (Rect{120, 110, 480, 360}));
}

// frameForZone scales the fractions to the padded area and insets only edges that face a
// neighbour, by half the gap. The right half therefore starts at 500 + 5 = 505 and is 495 wide.
// Fractions very close to 0 or 1 count as outer edges. An undersized zone grows to 180 × 140 from
// its inset origin, here 0.2 × 1000 + 5 = 205.
TEST(WindowLayoutCalculator, ZoneFrames) {
    struct Case {
        const char* edge;
        SnapZoneRect zone;
        Rect frame;
    };
    const Case cases[] = {
        {"outer edges get no gap", {"50-l", "", "", 0, 0, 0.5, 1}, {0, 0, 495, 800}},
        {"inner left edge gets half a gap", {"50-r", "", "", 0.5, 0, 0.5, 1}, {505, 0, 495, 800}},
        {"inner top and left edges", {"q-br", "", "", 0.5, 0.5, 0.5, 0.5}, {505, 405, 495, 395}},
        {"whole area", {"f-max", "", "", 0, 0, 1, 1}, {0, 0, 1000, 800}},
        {"tiny zone takes the minimum size", {"t", "", "", 0.2, 0.2, 0.05, 0.05}, {205, 165, 180, 140}},
        {"near-edge fractions count as outer", {"n", "", "", 0.0005, 0, 0.9995, 1}, {0, 0, 1000, 800}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::frameForZone(c.zone, kPlain, 0, 10), c.frame) << c.edge;

    // The built-in three columns tile the padded area with one gap between neighbours.
    const auto& columns = SnapZoneTemplate::builtInTemplates()[2].zones;
    const Rect l = calc::frameForZone(columns[0], kLaptop, 8, 8);
    const Rect r = calc::frameForZone(columns[2], kLaptop, 8, 8);
    EXPECT_EQ(l.minX(), 8);
    EXPECT_EQ(r.maxX(), 1432);
}

TEST(WindowLayoutCalculator, CustomGridFrames) {
    // 4 × 3 grid over (0, 0, 1000, 800) with gap 10: cells 242.5 × 260.
    struct Case {
        const char* edge;
        int startCol, endCol, startRow, endRow;
        Rect frame;
    };
    // The span runs from the lower to the higher index, with each end clamped into the grid.
    // Columns 1–2 start at 242.5 + 10 = 252.5, floored to 252, and span 2 × 242.5 + 10 = 495,
    // which integral grows to 496.
    const Case cases[] = {
        {"single cell", 0, 0, 0, 0, {0, 0, 243, 260}},
        {"two by two block", 1, 2, 0, 1, {252, 0, 496, 530}},
        {"ends in reverse order", 2, 1, 1, 0, {252, 0, 496, 530}},
        {"whole grid", 0, 3, 0, 2, {0, 0, 1000, 800}},
        {"ends past the grid clamp to it", -3, 9, -1, 5, {0, 0, 1000, 800}},
        {"both ends past the last column", 5, 6, 2, 2, {757, 540, 243, 260}},
        {"both ends before the first row", 0, 0, -4, -2, {0, 0, 243, 260}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::customGridFrame(4, 3, c.startCol, c.endCol, c.startRow, c.endRow, kPlain, 0, 10),
                  c.frame)
            << c.edge;

    // A column count below 2 is treated as one column, so the only cell is the whole area. On a
    // display too small for the grid, cells grow to at least 180 × 140.
    EXPECT_EQ(calc::customGridFrame(0, 1, 0, 0, 0, 0, kPlain, 0, 10), (Rect{0, 0, 1000, 800}))
        << "fewer than 2 is one";
    const DisplayGeometry small = display(8, {0, 0, 300, 200}, {0, 0, 300, 200});
    EXPECT_EQ(calc::customGridFrame(4, 3, 0, 0, 0, 0, small, 0, 10), (Rect{0, 0, 180, 140}))
        << "minimum size";
}

// normalize measures the frame against the visible frame, for example (243.75 − 25) / 875 = 0.25.
// The origin is clamped to [0, 0.95] and the size to [0.1, 1]. A display 1 point wide or 0 high
// gives (0, 0, 1, 1) whatever the frame.
TEST(WindowLayoutCalculator, NormalizeClampsAndFrameForRuleRestores) {
    struct NormCase {
        const char* edge;
        Rect frame;
        DisplayGeometry on;
        NormalizedFrame expected;
    };
    const NormCase norms[] = {
        {"inside", {360, 243.75, 720, 437.5}, kLaptop, {0.25, 0.25, 0.5, 0.5}},
        {"left of the visible area clamps x to 0", {-100, 25, 720, 437.5}, kLaptop, {0, 0, 0.5, 0.5}},
        {"wider than the display clamps w to 1", {0, 25, 2000, 875}, kLaptop, {0, 0, 1, 1}},
        {"far right and below clamp to 0.95", {1440, 1000, 72, 43.75}, kLaptop, {0.95, 0.95, 0.1, 0.1}},
        {"tiny window clamps size to 0.1", {720, 462.5, 10, 10}, kLaptop, {0.5, 0.5, 0.1, 0.1}},
        {"display of width 1", {5, 5, 50, 50}, display(4, {0, 0, 1, 500}, {0, 0, 1, 500}), {0, 0, 1, 1}},
        {"display of height 0", {5, 5, 50, 50}, display(4, {0, 0, 500, 0}, {0, 0, 500, 0}), {0, 0, 1, 1}},
    };
    for (const auto& c : norms)
        EXPECT_EQ(calc::normalize(c.frame, c.on), c.expected) << c.edge;

    struct RuleCase {
        const char* edge;
        double x, y, w, h, padding;
        Rect frame;
    };
    // frameForRule maps the fractions onto the padded area, so (0.5, 0.5) of 1000 × 800 lands at
    // (500, 400). Out-of-range fractions are clamped, and a y of 2 lands on the bottom edge at
    // 800. The size never drops below 220 × 160.
    const RuleCase rules[] = {
        {"quarter in the middle", 0.5, 0.5, 0.5, 0.5, 0, {500, 400, 500, 400}},
        {"padding shrinks the area", 0, 0, 1, 1, 8, {8, 8, 984, 784}},
        {"out-of-range fractions clamp", -1, 2, 5, 0.01, 0, {0, 800, 1000, 160}},
        {"width minimum 220, height minimum 160", 0, 0, 0.1, 0.1, 0, {0, 0, 220, 160}},
    };
    for (const auto& c : rules) {
        WorkspaceWindowRule rule{
            .normalizedX = c.x, .normalizedY = c.y, .normalizedWidth = c.w, .normalizedHeight = c.h};
        EXPECT_EQ(calc::frameForRule(rule, kPlain, c.padding), c.frame) << c.edge;
    }
}

// Parking leaves a 12-point sliver of the window on screen: on the right x = 1440 − 12 = 1428, on
// the left x = 12 − 600 = −588. A fractional width rounds half away from zero, so −588.5 becomes
// −589. Vertically the window is kept 12 inside the visible frame: a bottom edge at 1100 is lifted
// to 900 − 12 = 888, and a window taller than the screen is pinned at 25 + 12 = 37.
TEST(WindowLayoutCalculator, Parking) {
    struct Case {
        const char* edge;
        Rect original;
        StashedWindowEdge side;
        Rect parked;
    };
    const Case cases[] = {
        {"right edge keeps the sliver visible",
         {300, 100, 600, 400.4},
         StashedWindowEdge::right,
         {1428, 100, 600, 400.4}},
        {"left edge pushes the window off",
         {300, 100, 600, 400},
         StashedWindowEdge::left,
         {-588, 100, 600, 400}},
        {"x rounds half away from zero",
         {300, 100, 600.5, 400},
         StashedWindowEdge::left,
         {-589, 100, 600.5, 400}},
        {"lifted off the bottom", {300, 700, 600, 400}, StashedWindowEdge::right, {1428, 488, 600, 400}},
        {"taller than the screen stays below the top",
         {300, 0, 600, 1000},
         StashedWindowEdge::right,
         {1428, 37, 600, 1000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::stashedWindowFrameAX(c.original, c.side, kLaptop, 12), c.parked) << c.edge;

    // Ties go left: a centre of 420 + 300 = 720 is exactly the middle of 1440.
    EXPECT_EQ(calc::nearestStashEdge({420, 100, 600, 400}, kLaptop), StashedWindowEdge::left)
        << "centre on the middle";
    EXPECT_EQ(calc::nearestStashEdge({420.5, 100, 600, 400}, kLaptop), StashedWindowEdge::right);

    struct HandleCase {
        const char* edge;
        StashedWindowEdge side;
        int slot;
        DisplayGeometry on;
        Rect frame;
    };
    // Right-edge handles sit at 1440 − 28 = 1412. Each slot moves the handle down by its height
    // plus the spacing, so slot 2 is 2 × (64 + 8) = 144 below slot 0 (618 → 474). The AppKit y
    // never goes below 20. On a short display the handle's top stays at least 80 below the top:
    // 900 − 756 − 64 = 80.
    const HandleCase handles[] = {
        {"first slot at 22% of the height", StashedWindowEdge::right, 0, kLaptop, {1412, 618, 28, 64}},
        {"slots stack downward", StashedWindowEdge::left, 2, kLaptop, {0, 474, 28, 64}},
        {"negative slot counts as 0", StashedWindowEdge::left, -3, kLaptop, {0, 618, 28, 64}},
        {"never closer than 20 to the bottom", StashedWindowEdge::right, 20, kLaptop, {1412, 20, 28, 64}},
        {"at least 80 below the top",
         StashedWindowEdge::left,
         0,
         display(5, {0, 0, 800, 200}, {0, 0, 800, 200}),
         {0, 756, 28, 64}},
    };
    for (const auto& c : handles)
        EXPECT_EQ(calc::stashHandleFrameAppKit(c.side, c.slot, c.on, {28, 64}, 8, 900), c.frame) << c.edge;
}

TEST(WindowLayoutCalculator, TitlebarPill) {
    using A = WindowBadgeAnchor;
    const Rect window{100, 100, 800, 600};
    const Rect narrow{100, 100, 100, 300};
    const Rect zoom{150, 106, 14, 14};
    struct Case {
        const char* edge;
        Rect frame;
        std::optional<Rect> zoomButton;
        A anchor;
        Rect pill;
    };
    // After the zoom button, the pill starts 6 past its right edge (150 + 14 + 6 = 170) and is
    // centred on it vertically. The button's centre is at 113, so the AX y is 113 − 12 = 101 and
    // the AppKit y is 900 − 125 = 775. The x is kept at least 8 inside both window edges, and the
    // left limit wins when they conflict (100 + 8 = 108). For the 300-wide window the right limit
    // is 400 − 8 − 120 = 272.
    const Case cases[] = {
        {"after the zoom button, centred on it",
         window,
         zoom,
         A::topLeftAfterTrafficLights,
         {170, 775, 120, 24}},
        {"no zoom button: fixed offsets",
         window,
         std::nullopt,
         A::topLeftAfterTrafficLights,
         {184, 764, 120, 24}},
        {"centre", window, std::nullopt, A::topCenter, {440, 764, 120, 24}},
        {"right", window, zoom, A::topRight, {766, 775, 120, 24}},
        {"narrow window: the left limit wins", narrow, std::nullopt, A::topRight, {108, 764, 120, 24}},
        {"narrow window after the zoom button",
         narrow,
         zoom,
         A::topLeftAfterTrafficLights,
         {108, 775, 120, 24}},
        {"right limit",
         {100, 100, 300, 300},
         Rect{330, 106, 14, 14},
         A::topLeftAfterTrafficLights,
         {272, 775, 120, 24}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::titlebarBadgeFrameAppKit(c.frame, c.zoomButton, c.anchor, {120, 24}, 900), c.pill)
            << c.edge;
}

// The frame is grown by the margin 6 on every side, with the far edges exclusive, so x 94 is in
// and 506 is out. Inside that, rows above 100 + 28 and anything within 6 of a window edge count as
// hits; only the content area misses.
TEST(WindowLayoutCalculator, TitlebarOrResizeEdgeHitTest) {
    const Rect window{100, 100, 400, 300};
    struct Case {
        const char* edge;
        Point p;
        Rect frame;
        double titlebar;
        bool hit;
    };
    const Case cases[] = {
        {"outside the grown frame", {93, 200}, window, 28, false},
        {"grown frame's far edge is excluded", {506, 250}, window, 28, false},
        {"left resize margin outside the window", {94, 200}, window, 28, true},
        {"title bar", {300, 110}, window, 28, true},
        {"last row of the title bar", {300, 127.9}, window, 28, true},
        {"below the title bar is content", {300, 128}, window, 28, false},
        {"content", {300, 250}, window, 28, false},
        {"right resize margin inside the window", {499, 250}, window, 28, true},
        {"bottom resize margin", {300, 398}, window, 28, true},
        {"window thinner than two margins", {105, 150}, {100, 100, 10, 100}, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::isPointInTitlebarOrResizeEdge(c.p, c.frame, c.titlebar, 6), c.hit) << c.edge;
}

// Frames differ only when some component differs by more than the tolerance. A difference equal to
// it does not count, and swapping the arguments gives the same answer.
TEST(WindowLayoutCalculator, FramesDiffer) {
    const Rect a{10, 20, 300, 200};
    struct Case {
        const char* edge;
        Rect b;
        double tolerance;
        bool differ;
    };
    const Case cases[] = {
        {"identical", a, 0, false},
        {"difference equal to the tolerance", {12, 22, 302, 198}, 2, false},
        {"x beyond", {12.01, 20, 300, 200}, 2, true},
        {"y beyond", {10, 17.9, 300, 200}, 2, true},
        {"width beyond", {10, 20, 303, 200}, 2, true},
        {"height beyond", {10, 20, 300, 197}, 2, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calc::framesDiffer(a, c.b, c.tolerance), c.differ) << c.edge;
        EXPECT_EQ(calc::framesDiffer(c.b, a, c.tolerance), c.differ) << c.edge << " (swapped)";
    }
}

// The left band is x ≤ 6. The top band runs from the visible top at 25 down to 31 and also takes
// in the menu bar above it. The bottom band reaches 6 up from the full frame's bottom, to 894.
// Within the corner size of a corner the result is a quarter; with corner size 0, only the exact
// corner counts, so y 26 is already the left half. The full frame's right edge at 1440 lies
// outside the display.
TEST(WindowLayoutCalculator, EdgeSnapping) {
    struct Case {
        const char* edge;
        Point cursor;
        double cornerSize;
        std::optional<WindowSnapPreset> preset;
    };
    // Visible (0, 25, 1440, 875) under a menu bar; threshold 6.
    const Case cases[] = {
        {"top-left corner of the visible frame", {0, 25}, 80, P::topLeftQuarter},
        {"corner size 0 still counts the exact corner", {0, 25}, 0, P::topLeftQuarter},
        {"left edge below the corner band", {0, 26}, 0, P::leftHalf},
        {"left edge", {3, 450}, 80, P::leftHalf},
        {"left threshold inclusive", {6, 450}, 80, P::leftHalf},
        {"just inside the left threshold", {6.5, 450}, 80, std::nullopt},
        {"bottom-left corner", {3, 890}, 80, P::bottomLeftQuarter},
        {"top-right corner", {1437, 30}, 80, P::topRightQuarter},
        {"right edge", {1437, 450}, 80, P::rightHalf},
        {"bottom-right corner", {1437, 899}, 80, P::bottomRightQuarter},
        {"middle of the top edge maximizes", {720, 25}, 80, P::maximize},
        {"top threshold inclusive", {720, 31}, 80, P::maximize},
        {"menu bar counts as the top", {720, 5}, 80, P::maximize},
        {"below the top threshold", {720, 31.5}, 80, std::nullopt},
        {"bottom edge", {720, 894}, 80, P::bottomHalf},
        {"above the bottom threshold", {720, 893}, 80, std::nullopt},
        {"middle of the screen", {720, 450}, 80, std::nullopt},
        {"right edge of the full frame is outside", {1440, 450}, 80, std::nullopt},
        {"left of the display", {-1, 450}, 80, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::detectEdgeSnapPreset(c.cursor, kLaptop, 6, c.cornerSize), c.preset) << c.edge;

    const DisplayGeometry sliver = display(6, {0, 0, 10, 500}, {0, 0, 10, 500});
    // On a display 10 wide, both side bands cover x = 5, and the left band is chosen.
    EXPECT_EQ(calc::detectEdgeSnapPreset({5, 250}, sliver, 6, 80), P::leftHalf)
        << "both side bands: left wins";
    EXPECT_EQ(calc::detectEdgeSnapPreset({5, 10}, sliver, 6, 80), P::topLeftQuarter);
}

TEST(WindowLayoutCalculator, TopDockTriggerAndDockRegion) {
    // Trigger: y in [19, 51], x in [0.24, 0.76] of the width.
    struct TriggerCase {
        const char* edge;
        Point p;
        bool in;
    };
    // Horizontally the strip runs from 0.24 × 1440 = 345.6 to 0.76 × 1440 = 1094.4, so 345.5 and
    // 1094.5 fall outside.
    const TriggerCase triggers[] = {
        {"top centre", {720, 30}, true},
        {"6 above the visible top", {720, 19}, true},
        {"7 above", {720, 18.9}, false},
        {"26 below the top", {720, 51}, true},
        {"27 below", {720, 51.1}, false},
        {"left end", {345.7, 30}, true},
        {"left of the strip", {345.5, 30}, false},
        {"right end", {1094.3, 30}, true},
        {"right of the strip", {1094.5, 30}, false},
    };
    for (const auto& c : triggers)
        EXPECT_EQ(calc::isCursorInTopSnapDockTrigger(c.p, kLaptop), c.in) << c.edge;

    // This display reserves 900 − 840 = 60 points at the bottom, and points there count as dock
    // while the menu bar and work area do not. kLaptop reserves nothing, so the band argument 4
    // defines strips along the bottom, left and right instead: y ≥ 896, x ≤ 4 and x ≥ 1436.
    const DisplayGeometry visibleDock = display(1, {0, 0, 1440, 900}, {0, 25, 1440, 815}, true);
    struct DockCase {
        const char* edge;
        DisplayGeometry on;
        Point p;
        bool in;
    };
    const DockCase docks[] = {
        {"outside the display", visibleDock, {720, 900}, false},
        {"menu bar", visibleDock, {720, 10}, false},
        {"reserved dock strip", visibleDock, {720, 850}, true},
        {"work area", visibleDock, {720, 400}, false},
        {"hidden dock: bottom band", kLaptop, {720, 896}, true},
        {"hidden dock: above the band", kLaptop, {720, 895}, false},
        {"hidden dock: left band", kLaptop, {4, 400}, true},
        {"hidden dock: right of the left band", kLaptop, {5, 400}, false},
        {"hidden dock: right band", kLaptop, {1436, 400}, true},
        {"hidden dock: left of the right band", kLaptop, {1435, 400}, false},
    };
    for (const auto& c : docks)
        EXPECT_EQ(calc::isPointInDockRegion(c.p, c.on, 4), c.in) << c.edge;

    // For a normal icon the anchor is centred on it (700 + 28 = 728), just above its top edge,
    // which is 900 − 840 = 60 in AppKit. An icon only 15 wide or 15.9 high uses the cursor
    // instead, with its coordinates rounded; −710.5 goes half away from zero to −711.
    EXPECT_EQ(calc::dockMenuAnchorAppKit({700, 840, 56, 56}, {0, 0}, 900), (Point{728, 66}))
        << "above the icon";
    EXPECT_EQ(calc::dockMenuAnchorAppKit({700, 840, 15, 56}, {710.5, 850.4}, 900), (Point{711, 58}))
        << "narrow icon: at the cursor";
    EXPECT_EQ(calc::dockMenuAnchorAppKit({700, 840, 56, 15.9}, {-710.5, 850.6}, 900), (Point{-711, 57}))
        << "low icon: at the cursor";
}

// The offset (positive dy pointing up) falls into eight 45° sectors centred on the axes and
// diagonals. Boundaries therefore lie at 22.5°, 67.5° and so on, and each case sits 0.1° to one
// side of one.
TEST(WindowLayoutCalculator, RadialSectors) {
    auto at = [](double degrees) {
        const double r = degrees * std::numbers::pi / 180;
        return calc::radialPreset(100 * std::cos(r), 100 * std::sin(r), 34);
    };
    struct Case {
        double degrees;
        WindowSnapPreset preset;
    };
    const Case cases[] = {
        {0, P::rightHalf},
        {22.4, P::rightHalf},
        {22.6, P::topRightQuarter},
        {67.4, P::topRightQuarter},
        {67.6, P::topHalf},
        {112.4, P::topHalf},
        {112.6, P::topLeftQuarter},
        {157.4, P::topLeftQuarter},
        {157.6, P::leftHalf},
        {180, P::leftHalf},
        {202.4, P::leftHalf},
        {202.6, P::bottomLeftQuarter},
        {247.4, P::bottomLeftQuarter},
        {247.6, P::bottomHalf},
        {292.4, P::bottomHalf},
        {292.6, P::bottomRightQuarter},
        {337.4, P::bottomRightQuarter},
        {337.6, P::rightHalf},
        {359.9, P::rightHalf},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at(c.degrees), c.preset) << c.degrees << "°";

    struct OffsetCase {
        const char* edge;
        double dx, dy;
        std::optional<WindowSnapPreset> preset;
    };
    // Offsets shorter than the dead-zone radius 34 give maximize, while a length of exactly 34 is
    // outside the dead zone. NaN or infinite components give nullopt. An angle of −0.0 must still
    // land in the right-half sector.
    const OffsetCase offsets[] = {
        {"straight up", 0, 50, P::topHalf},
        {"inside the dead zone", 10, 10, P::maximize},
        {"down-left", -50, -50, P::bottomLeftQuarter},
        {"on the dead-zone circle is outside it", 34, 0, P::rightHalf},
        {"just inside the circle", 33.9, 0, P::maximize},
        {"negative zero angle", 50, -0.0, P::rightHalf},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 50, std::nullopt},
        {"infinite", 0, std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& c : offsets)
        EXPECT_EQ(calc::radialPreset(c.dx, c.dy, 34), c.preset) << c.edge;
}

// A point belongs to the display whose frame holds it, left edge inclusive and right edge
// exclusive, so x 1440 goes to display 2. A point outside every display falls back to the primary
// wherever it is listed, then to the first display. An empty list gives nullopt.
TEST(WindowLayoutCalculator, DisplayContaining) {
    const std::vector<DisplayGeometry> noPrimary(kThree.begin() + 1, kThree.end());
    const std::vector<DisplayGeometry> primaryLast = {kThree[1], kThree[2], kThree[0]};
    struct Case {
        const char* edge;
        std::vector<DisplayGeometry> list;
        Point p;
        std::optional<std::uint32_t> id;
    };
    const Case cases[] = {
        {"point on the second display", kThree, {2000, 500}, 2},
        {"shared edge belongs to the right-hand display", kThree, {1440, 10}, 2},
        {"outside every display falls back to the primary", kThree, {-50, -50}, 1},
        {"primary not first", primaryLast, {-50, -50}, 1},
        {"no primary falls back to the first", noPrimary, {-50, -50}, 2},
        {"empty list", {}, {0, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = calc::displayContaining(c.p, c.list);
        // Reducing both results to a display id lets one expected column check the display and the
        // index overloads alike.
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.id) << c.edge;
        const auto index = calc::displayIndexContaining(c.p, c.list);
        EXPECT_EQ(index ? std::optional(c.list[*index].id) : std::nullopt, c.id) << c.edge << " (index)";
    }

    const Rect straddling{3000, 100, 1000, 400}; // starts on display 2, centre on display 3
    // The rectangle overload decides by the centre, 3000 + 500 = 3500, which lies on display 3
    // starting at 3360.
    EXPECT_EQ(calc::displayContaining(straddling, kThree)->id, 3u);
    EXPECT_EQ(calc::displayIndexContaining(straddling, kThree), 2u);
}

// The signature is the count, then "d:", then full-frame sizes joined by "+"; with no displays it
// is just "0d". The primary comes first and the rest follow by left edge, with edges within 2
// points ordered by top. So above (left 1513, top −1900) precedes right (left 1512, top −458).
// Sizes round half away from zero: 1511.5 → 1512 and 1440.4 → 1440.
TEST(WindowLayoutCalculator, TopologySignature) {
    const DisplayGeometry laptop = display(1, {0, 0, 1512, 982}, {0, 25, 1512, 957}, true);
    const DisplayGeometry right = display(2, {1512, -458, 2560, 1440}, {1512, -458, 2560, 1440});
    const DisplayGeometry left = display(3, {-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1080});
    const DisplayGeometry above = display(4, {1513, -1900, 1280, 720}, {1513, -1900, 1280, 720});
    const DisplayGeometry fractional = display(5, {5000, 0, 1511.5, 1440.4}, {5000, 0, 1511.5, 1440.4});
    struct Case {
        const char* edge;
        std::vector<DisplayGeometry> list;
        const char* signature;
    };
    const Case cases[] = {
        {"no displays", {}, "0d"},
        {"primary and one external", {laptop, right}, "2d:1512x982+2560x1440"},
        {"primary first, then left to right", {right, left, laptop}, "3d:1512x982+1920x1080+2560x1440"},
        {"left edges within 2 points order by top", {laptop, right, above}, "3d:1512x982+1280x720+2560x1440"},
        {"sizes round half away from zero", {fractional}, "1d:1512x1440"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::displayTopologySignature(c.list), c.signature) << c.edge;

    // Same place: the input order decides (stable).
    DisplayGeometry twinA = display(6, {0, 0, 800, 600}, {0, 0, 800, 600});
    DisplayGeometry twinB = display(7, {1, 1, 1024, 768}, {1, 1, 1024, 768});
    EXPECT_EQ(calc::displayTopologySignature(std::vector{twinA, twinB}), "2d:800x600+1024x768");
    EXPECT_EQ(calc::displayTopologySignature(std::vector{twinB, twinA}), "2d:800x600+1024x768")
        << "top edges differ by 1: ordered by top";
    twinB.fullFrameAX.y = 0;
    EXPECT_EQ(calc::displayTopologySignature(std::vector{twinB, twinA}), "2d:1024x768+800x600");
}
