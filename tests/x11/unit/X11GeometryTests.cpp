// Struts against monitors, and the size a window manager grants with size hints.

#include "Platform/HotKeyPort.h"
#include "Platform/InputPort.h"
#include "Platform/X11/X11Geometry.h"
#include "Platform/X11/X11KeyMap.h"

#include <gtest/gtest.h>

using platform::Rect;
using platform::Size;
using namespace platform::x11;

namespace {

// Takes the twelve-value form of _NET_WM_STRUT_PARTIAL: four edge widths, then start and end pairs
// for the left, right, top and bottom edges.
Strut partial(std::vector<std::uint32_t> v) {
    return Strut::fromPartial(v);
}

TEST(X11Geometry, StrutsCutTheMonitorsTheyEndIn) {
    // Two monitors: 1600x900 at the origin and 1280x1024 to its right; the root is 2880x1024.
    const Rect left{0, 0, 1600, 900}, right{1600, 0, 1280, 1024};
    const Size root{2880, 1024};
    // Each strut reaches inward from an edge of the whole root and cuts only a monitor it ends in.
    // For example, the 164-pixel bottom strut over x 0 to 1599 starts at y 1024 - 164 = 860, so
    // the 900-high left monitor keeps 860. The 48-pixel right strut starts at x 2832, leaving the
    // right monitor 2832 - 1600 = 1232 wide.
    struct Case {
        const char* name;
        std::vector<Strut> struts;
        Rect left, right;
    } cases[] = {
        {"none", {}, left, right},
        {"bottom panel on the shorter monitor",
         {partial({0, 0, 0, 164, 0, 0, 0, 0, 0, 0, 0, 1599})},
         {0, 0, 1600, 860},
         right},
        {"bottom panel on the taller monitor",
         {partial({0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 1600, 2879})},
         left,
         {1600, 0, 1280, 994}},
        {"left panel on the inner edge of the right monitor",
         {partial({1650, 0, 0, 0, 0, 1023, 0, 0, 0, 0, 0, 0})},
         left,
         {1650, 0, 1230, 1024}},
        {"top bar across both",
         {partial({0, 0, 25, 0, 0, 0, 0, 0, 0, 2879, 0, 0})},
         {0, 25, 1600, 875},
         {1600, 25, 1280, 999}},
        {"right dock of the right monitor",
         {partial({0, 48, 0, 0, 0, 0, 0, 1023, 0, 0, 0, 0})},
         left,
         {1600, 0, 1232, 1024}},
        {"old four-value form spans whole edges",
         {Strut::fromFull(std::vector<std::uint32_t>{0, 0, 0, 30}, root)},
         left,
         {1600, 0, 1280, 994}},
        {"a strut covering a whole monitor is not its own",
         {partial({1700, 0, 0, 0, 0, 1023, 0, 0, 0, 0, 0, 0})},
         left,
         {1700, 0, 1180, 1024}},
    };
    // In the last case the 1700-pixel left strut spans the whole left monitor, which stays whole.
    // The right monitor loses 100 pixels: 1700 to 2880 leaves 1180.
    for (const auto& c : cases) {
        EXPECT_EQ(visibleFrame(left, root, c.struts), c.left) << c.name;
        EXPECT_EQ(visibleFrame(right, root, c.struts), c.right) << c.name;
    }
}

TEST(X11Geometry, TheGrantedSizeKeepsToIncrementsAndLimits) {
    // The fields are minimum, maximum, base and increment, so the terminal has minimum 74x67, base
    // 4x2 and steps of 7x13.
    SizeHints terminal{Size{74, 67}, std::nullopt, Size{4, 2}, Size{7, 13}};
    SizeHints fixed{Size{300, 200}, Size{300, 200}, std::nullopt, std::nullopt};
    SizeHints onlyMin{Size{100, 50}, std::nullopt, std::nullopt, Size{10, 10}}; // base defaults to min
    // For the terminal at 498x375, (498 - 4) / 7 rounds down to 70 steps, and 70 * 7 + 4 = 494;
    // (375 - 2) / 13 gives 28, and 28 * 13 + 2 = 366. onlyMin uses 100x50 as base: 155 gives 5
    // steps of 10, so 150, and 58 gives 0 steps, so 50. With no hints, 0x-5 is raised to 1x1.
    struct Case {
        SizeHints hints;
        Size requested, granted;
    } cases[] = {
        {{}, {640, 480}, {640, 480}},       {{}, {0, -5}, {1, 1}},
        {terminal, {498, 375}, {494, 366}}, {terminal, {501, 405}, {501, 405}},
        {terminal, {10, 10}, {74, 67}},     {fixed, {800, 600}, {300, 200}},
        {onlyMin, {155, 58}, {150, 50}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grantedClientSize(c.requested, c.hints), c.granted)
            << c.requested.width << "x" << c.requested.height;
}

TEST(X11Geometry, SizeHintsAreReadFromTheirFlags) {
    // flags: min (16) | inc (64) | base (256)
    std::vector<std::uint32_t> v{16 | 64 | 256, 0, 0, 0, 0, 74, 67, 999, 999, 7, 13, 0, 0, 0, 0, 4, 2, 1};
    // The minimum sits at indices 5 and 6 and a 999x999 maximum at 7 and 8, which is ignored
    // because its flag is clear. Increments sit at 9 and 10, and the base at 15 and 16.
    auto h = parseSizeHints(v);
    EXPECT_EQ(h.minimum, (Size{74, 67}));
    EXPECT_EQ(h.maximum, std::nullopt) << "not flagged";
    EXPECT_EQ(h.increment, (Size{7, 13}));
    EXPECT_EQ(h.base, (Size{4, 2}));
    // A two-value vector is too short to hold the hints, so none is read even though their flags
    // are set.
    EXPECT_EQ(parseSizeHints(std::vector<std::uint32_t>{16 | 64}), SizeHints{}) << "too short to hold them";
}

TEST(X11KeyMap, EveryShortcutKeyHasAKeysym) {
    // The keys of the default shortcuts: arrows, return, letters and space.
    for (std::uint32_t code : {123u, 124u, 126u, 125u, 36u, 8u,  2u, 3u,  5u,  14u, 17u, 32u,
                               34u,  38u,  40u,  0u,   45u, 35u, 6u, 49u, 46u, 1u,  4u,  13u})
        EXPECT_TRUE(keysymForKeyCode(code)) << code;
    EXPECT_EQ(keysymForKeyCode(123), 0xff51u); // Left
    EXPECT_EQ(keysymForKeyCode(0), std::uint32_t('a'));
    EXPECT_EQ(keysymForKeyCode(29), std::uint32_t('0'));
    EXPECT_EQ(keysymForKeyCode(53), 0xff1bu); // Escape
    EXPECT_EQ(keysymForKeyCode(49), std::uint32_t(' '));
    EXPECT_EQ(keysymForKeyCode(200), std::nullopt);
}

TEST(X11KeyMap, ModifiersMapBothWays) {
    using namespace platform::carbonModifier;
    EXPECT_EQ(xModifiersForCarbon(control | option), xModifier::control | xModifier::mod1);
    EXPECT_EQ(xModifiersForCarbon(command | option), xModifier::mod4 | xModifier::mod1);
    EXPECT_EQ(xModifiersForCarbon(command | shift), xModifier::mod4 | xModifier::shift);
    // Modifier bits with no X counterpart are dropped, giving 0.
    EXPECT_EQ(xModifiersForCarbon(0x0400), 0) << "bits we do not map";
    EXPECT_EQ(
        eventFlagsForXState(xModifier::control | xModifier::mod1 | xModifier::mod4 | xModifier::lock | 0x10),
        0x1C0000u);
    EXPECT_EQ(eventFlagsForXState(xModifier::shift), platform::modifierFlag::shift);
}

} // namespace
