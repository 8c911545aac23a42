/*
 * Declares a small fruit table and checks that a RawEnum built over it works at compile time, is
 * one byte wide, maps each case to its raw text and back only on an exact match, exposes the
 * table's extra columns through row(), and acts as a plain enum in comparisons, switches and
 * unordered containers.
 */
#include "Platform/RawEnum.h"

#include <gtest/gtest.h>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct FruitTable {
    enum Case : std::uint8_t { apple, pear, bloodOrange };
    struct Row {
        Case value;
        std::string_view raw;
        int calories;
    };
    static constexpr std::array<Row, 3> rows{{
        {apple, "apple", 52},
        {pear, "pear", 57},
        {bloodOrange, "blood_orange", 47},
    }};
};

class Fruit : public platform::RawEnum<Fruit, FruitTable> {
public:
    using RawEnum::RawEnum;
    // row() gives this case's entry in FruitTable::rows, so pear reads 57.
    constexpr int calories() const { return row().calories; }
};

// Everything is usable at compile time, so tables can be checked where they are declared.
static_assert(Fruit::caseCount == 3);
static_assert(Fruit(Fruit::bloodOrange).rawValue() == "blood_orange");
static_assert(Fruit::fromRaw("pear") == Fruit::pear);
static_assert(!Fruit::fromRaw("Pear"));
static_assert(Fruit::allCases()[2] == Fruit::bloodOrange);
// One byte: the wrapper holds nothing beyond the uint8_t case.
static_assert(sizeof(Fruit) == 1);

TEST(RawEnum, EveryCaseRoundTripsThroughItsRawValueInDeclarationOrder) {
    std::vector<std::string> raws;
    for (Fruit f : Fruit::allCases()) {
        raws.emplace_back(f.rawValue());
        EXPECT_EQ(f.id(), f.rawValue());
        EXPECT_EQ(Fruit::fromRaw(f.rawValue()), f);
    }
    EXPECT_EQ(raws, (std::vector<std::string>{"apple", "pear", "blood_orange"}));
    EXPECT_EQ(Fruit(Fruit::pear).calories(), 57) << "extra columns belong to their own row";
}

TEST(RawEnum, FromRawTakesOnlyTheExactText) {
    for (std::string_view raw : {"", "Apple", "APPLE", "apple ", " apple", "bloodOrange", "blood", "kiwi"})
        EXPECT_EQ(Fruit::fromRaw(raw), std::nullopt) << '"' << raw << '"';
    // The trailing NUL makes six characters that begin with "apple"; a match has to compare the
    // full length, not stop at the terminator.
    const std::string withNul("apple\0", 6);
    EXPECT_EQ(Fruit::fromRaw(withNul), std::nullopt);
}

TEST(RawEnum, ComparesWithCasesSwitchesAndHashes) {
    const Fruit f = Fruit::pear;
    EXPECT_TRUE(f == Fruit::pear);
    EXPECT_TRUE(Fruit::pear == f);
    EXPECT_FALSE(f == Fruit(Fruit::apple));
    EXPECT_NE(f, Fruit::bloodOrange);

    auto label = [](Fruit fruit) {
        switch (fruit) {
        case Fruit::apple:
            return "a";
        case Fruit::pear:
            return "p";
        case Fruit::bloodOrange:
            return "b";
        }
        return "?";
    };
    EXPECT_STREQ(label(f), "p");

    // Inserting apple again leaves three entries, so hashing and equality agree on equal cases.
    std::unordered_set<Fruit> set(Fruit::allCases().begin(), Fruit::allCases().end());
    set.insert(Fruit::apple);
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.contains(Fruit::bloodOrange));
}

} // namespace
