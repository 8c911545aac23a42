/*
 * Checks the plain value types of the window-management core: string ids built from their parts,
 * string-backed enumerations with their raw names, order and localized text, a version-4 UUID
 * type, member-wise equality on the record structs, and the fixed table of built-in snap-zone
 * templates. No fixture is needed. Each test builds values directly and compares them, pinning the
 * exact strings and numbers that other code stores or shows.
 */
#include "TilaryCore/AppAutoPlacementRule.h"
#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/ManagedWindowInfo.h"
#include "TilaryCore/SmartTileLayout.h"
#include "TilaryCore/SnapZoneTemplate.h"
#include "TilaryCore/StashedWindowEdge.h"
#include "TilaryCore/StashedWindowRecord.h"
#include "TilaryCore/Uuid.h"
#include "TilaryCore/WindowBadgeAnchor.h"
#include "TilaryCore/WindowSnapPreset.h"
#include "TilaryCore/WorkspaceProfile.h"

#include <array>
#include <gtest/gtest.h>
#include <unordered_set>

using namespace tilary;
using kel::KelLanguage;

TEST(ManagedWindowInfo, IdJoinsPidAndWindowNumber) {
    // The id is the pid and the window number joined by a hyphen, with no padding. A negative pid
    // keeps its minus sign, so -1 with the largest 32-bit window number gives two hyphens in a
    // row.
    EXPECT_EQ(ManagedWindowInfo::makeId(412, 7), "412-7");
    EXPECT_EQ(ManagedWindowInfo::makeId(412, 0), "412-0");
    EXPECT_EQ(ManagedWindowInfo::makeId(-1, 4294967295u), "-1-4294967295");
}

TEST(StashedWindowRecord, IdIsPidAndEdgeWhateverTheTitle) {
    const Rect frame{10, 20, 300, 200};
    // Records a, b and c share pid, bundle, frames and slot; they differ only in title, edge and
    // the trailing peeking flag.
    StashedWindowRecord a(412, "com.example.a", "A", "First", StashedWindowEdge::right, frame, frame, 1,
                          false);
    StashedWindowRecord b(412, "com.example.a", "A", "Other title", StashedWindowEdge::right, frame, frame, 1,
                          true);
    StashedWindowRecord c(412, "com.example.a", "A", "First", StashedWindowEdge::left, frame, frame, 1,
                          false);
    // The id is built only from pid and edge. So a and b, which differ in title and peeking, share
    // "412-right", while c on the left edge gets "412-left".
    EXPECT_EQ(a.id(), "412-right");
    EXPECT_EQ(b.id(), a.id());
    EXPECT_EQ(c.id(), "412-left");
    // Equality, unlike id, compares every field. Clearing b's peeking still leaves the titles
    // apart, while the copy a2 differs from a only while its peeking flag is changed.
    EXPECT_NE(a, b);
    b.setPeeking(false);
    EXPECT_NE(a, b) << "titles still differ";
    StashedWindowRecord a2 = a;
    a2.setPeeking(true);
    EXPECT_NE(a, a2);
    a2.setPeeking(false);
    EXPECT_EQ(a, a2);
}

// For each case of all four enumerations, fromRaw must invert rawValue.
TEST(Enumerations, FromRawIsExactAndRoundTrips) {
    for (WindowSnapPreset p : WindowSnapPreset::allCases())
        EXPECT_EQ(WindowSnapPreset::fromRaw(p.rawValue()), p);
    for (SmartTileLayout l : SmartTileLayout::allCases())
        EXPECT_EQ(SmartTileLayout::fromRaw(l.rawValue()), l);
    for (WindowBadgeAnchor a : WindowBadgeAnchor::allCases())
        EXPECT_EQ(WindowBadgeAnchor::fromRaw(a.rawValue()), a);
    for (StashedWindowEdge e : StashedWindowEdge::allCases())
        EXPECT_EQ(StashedWindowEdge::fromRaw(e.rawValue()), e);

    // Parsing is exact. A different capitalisation, a trailing space or an empty string yields
    // nullopt rather than a nearest match.
    EXPECT_EQ(WindowSnapPreset::fromRaw("LeftHalf"), std::nullopt);
    EXPECT_EQ(WindowSnapPreset::fromRaw("lefthalf"), std::nullopt);
    EXPECT_EQ(WindowSnapPreset::fromRaw("leftHalf "), std::nullopt);
    EXPECT_EQ(WindowSnapPreset::fromRaw(""), std::nullopt);
    EXPECT_EQ(SmartTileLayout::fromRaw("BentoGrid"), std::nullopt);
    EXPECT_EQ(WindowBadgeAnchor::fromRaw("topcenter"), std::nullopt);
    EXPECT_EQ(StashedWindowEdge::fromRaw("Left"), std::nullopt);
}

TEST(Enumerations, DeclarationOrderAndDisplayData) {
    auto presets = WindowSnapPreset::allCases();
    // allCases lists the 18 snap presets in declaration order. Converting each one to its Case
    // enumerator gives its index, so indexing by Case and walking allCases agree.
    ASSERT_EQ(presets.size(), 18u);
    EXPECT_EQ(presets.front().rawValue(), "leftHalf");
    EXPECT_EQ(presets[7].rawValue(), "leftTwoThirds");
    EXPECT_EQ(presets[13].rawValue(), "centerLarge");
    EXPECT_EQ(presets.back().rawValue(), "previousDisplay");
    for (std::size_t i = 0; i < presets.size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(WindowSnapPreset::Case(presets[i])), i);

    // Titles and subtitles depend on the KelLanguage passed in. The shortcut badge and the symbol
    // name take no language and are fixed strings.
    EXPECT_EQ(WindowSnapPreset(WindowSnapPreset::topRightQuarter).title(KelLanguage::en), "Top Right");
    EXPECT_EQ(WindowSnapPreset(WindowSnapPreset::maximize).title(KelLanguage::tr), "Tam Sığdır");
    EXPECT_EQ(WindowSnapPreset(WindowSnapPreset::maximize).shortcutBadge(), "⌃⌥↩");
    EXPECT_EQ(WindowSnapPreset(WindowSnapPreset::leftThird).symbolName(),
              "rectangle.leadingthird.inset.filled");

    ASSERT_EQ(SmartTileLayout::allCases().size(), 4u);
    EXPECT_EQ(SmartTileLayout::allCases().back().rawValue(), "focusCascade");
    EXPECT_EQ(SmartTileLayout(SmartTileLayout::masterStack).subtitle(KelLanguage::en),
              "60% primary left + stacked apps right");
    EXPECT_EQ(SmartTileLayout(SmartTileLayout::bentoGrid).title(KelLanguage::tr), "Bento Izgara");

    ASSERT_EQ(WindowBadgeAnchor::allCases().size(), 3u);
    EXPECT_EQ(WindowBadgeAnchor::allCases().front().rawValue(), "topLeftAfterTrafficLights");
    EXPECT_EQ(StashedWindowEdge(StashedWindowEdge::right).title(KelLanguage::tr), "Sağ Kenar");
}

TEST(Uuid, PrintsUpperCaseAndParsesEitherCase) {
    // generate gives a random id. Its text is 36 characters of upper-case hex and hyphens, carries
    // '4' at index 14 as the version digit, and parses back to the same value.
    const Uuid u = Uuid::generate();
    const std::string text = u.uuidString();
    ASSERT_EQ(text.size(), 36u);
    for (char c : text)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-') << text;
    EXPECT_EQ(text[14], '4') << "random uuids carry version 4";
    EXPECT_EQ(Uuid::fromString(text), u);

    // Parsing accepts lower-case hex; printing always upper-cases it.
    const auto parsed = Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

    // The rejected inputs are: empty text, no hyphens, one digit short, one digit long, braces
    // around the text, a non-hex letter, and a plus sign in place of a hyphen.
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5}",
                            "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC+0C247A3E6E5F"})
        EXPECT_EQ(Uuid::fromString(bad), std::nullopt) << bad;

    // Building an unordered_set needs a hash for Uuid. Listing u twice collapses to one entry,
    // which leaves 2. A default-constructed Uuid is the nil id.
    std::unordered_set<Uuid> seen{u, *parsed, u};
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(Uuid().isNil());
}

TEST(Records, EqualityComparesEveryField) {
    // A rule and its copy compare equal because the copy carries the same id. Two separately
    // default-constructed rules differ, since each gets a new id, so equality checks must copy
    // rather than construct twice.
    WorkspaceWindowRule rule;
    WorkspaceWindowRule copy = rule;
    EXPECT_EQ(rule, copy);
    copy.displayIndex = 1;
    EXPECT_NE(rule, copy);
    EXPECT_NE(WorkspaceWindowRule{}.id, WorkspaceWindowRule{}.id) << "each new rule gets its own identity";

    // Changing any single field makes a record unequal: the display index, the auto-apply
    // signature, the preset or the display name.
    WorkspaceProfile profile{.name = "Desk", .rules = {rule}};
    WorkspaceProfile other = profile;
    EXPECT_EQ(profile, other);
    other.autoApplyDisplaySignature = "2d:1512x982+2560x1440";
    EXPECT_NE(profile, other);

    AppAutoPlacementRule placement{.bundleID = "com.example.a", .preset = WindowSnapPreset::rightThird};
    AppAutoPlacementRule placement2 = placement;
    placement2.preset = WindowSnapPreset::leftThird;
    EXPECT_NE(placement, placement2);

    DisplayGeometry d{1, "Built-in", {0, 25, 1440, 875}, {0, 0, 1440, 900}, true};
    DisplayGeometry d2 = d;
    d2.name = "Other";
    EXPECT_NE(d, d2);
}

TEST(SnapZoneTemplate, BuiltInTemplatesAreSixInOrderAndBuiltOnce) {
    // builtInTemplates returns a reference to one shared table. The address comparison below shows
    // a second call returns the same table rather than building a new one.
    const auto& templates = SnapZoneTemplate::builtInTemplates();
    ASSERT_EQ(templates.size(), 6u);
    const char* ids[] = {"split-50-50",  "split-66-33", "ultrawide-3",
                         "master-stack", "quad-2x2",    "focus-full"};
    const std::size_t zoneCounts[] = {2, 2, 3, 3, 4, 2};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(templates[i].id, ids[i]);
        EXPECT_EQ(templates[i].zones.size(), zoneCounts[i]) << ids[i];
    }
    EXPECT_EQ(&SnapZoneTemplate::builtInTemplates(), &templates);
    EXPECT_EQ(templates[4].title(KelLanguage::tr), "2×2 Izgara");
    // The focus template's first zone is the centred 76 % by 84 % zone at (0.12, 0.08). The
    // three-column template's middle column is 0.3334 wide; both are compared exactly as stored.
    const SnapZoneRect& center = templates[5].zones[0];
    EXPECT_EQ(center.label(KelLanguage::en), "Center 76%");
    EXPECT_EQ((std::array{center.x, center.y, center.width, center.height}),
              (std::array{0.12, 0.08, 0.76, 0.84}));
    EXPECT_EQ(templates[2].zones[1].width, 0.3334);
}
