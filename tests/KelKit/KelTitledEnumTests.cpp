/*
 * Checks a table-driven enum wrapper: each type derives from KelTitledEnum with a table whose rows
 * pair a case with a raw string and per-language titles, plus optional subtitle columns. title and
 * subtitle pick the column by language, and fromRaw and allCases work on the raw strings and rows.
 */
#include "KelKit/KelTitledEnum.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

struct DoorTable {
    enum Case : std::uint8_t { front, back };
    struct Row {
        Case value;
        std::string_view raw;
        std::string_view titleEn;
        std::string_view titleTr;
        std::string_view subtitleEn;
        std::string_view subtitleTr;
    };
    // The empty Turkish title on back exercises the fallback to the English title.
    static constexpr std::array<Row, 2> rows{{
        {front, "front", "Front Door", "Ön Kapı", "Opens to the street", "Sokağa açılır"},
        {back, "back", "Back Door", "", "Opens to the garden", "Bahçeye açılır"},
    }};
};

class Door : public KelTitledEnum<Door, DoorTable> {
public:
    using KelTitledEnum::KelTitledEnum;
};

struct GateTable {
    enum Case : std::uint8_t { north };
    struct Row {
        Case value;
        std::string_view raw;
        std::string_view titleEn;
        std::string_view titleTr;
    };
    static constexpr std::array<Row, 1> rows{{{north, "north", "North Gate", "Kuzey Kapısı"}}};
};

class Gate : public KelTitledEnum<Gate, GateTable> {
public:
    using KelTitledEnum::KelTitledEnum;
};

// subtitle() exists only where the table has subtitle columns.
template <class E>
concept HasSubtitle = requires(E e) {
    e.subtitle(KelLanguage::en);
};
static_assert(HasSubtitle<Door>);
static_assert(!HasSubtitle<Gate>);

TEST(KelTitledEnum, TitlesAndSubtitlesFollowTheLanguage) {
    const Door front = Door::front;
    EXPECT_EQ(front.title(KelLanguage::en), "Front Door");
    EXPECT_EQ(front.title(KelLanguage::tr), "Ön Kapı");
    EXPECT_EQ(front.subtitle(KelLanguage::en), "Opens to the street");
    EXPECT_EQ(front.subtitle(KelLanguage::tr), "Sokağa açılır");
    EXPECT_EQ(Door(Door::back).title(KelLanguage::tr), "Back Door") << "an empty Turkish title falls back";
    EXPECT_EQ(Gate(Gate::north).title(KelLanguage::tr), "Kuzey Kapısı");
}

TEST(KelTitledEnum, KeepsTheRawValuePart) {
    EXPECT_EQ(Door::fromRaw("back"), Door::back);
    // fromRaw matches raw strings only, so a display title gives nullopt.
    EXPECT_EQ(Door::fromRaw("Back Door"), std::nullopt) << "titles are not raw values";
    EXPECT_EQ(Door::allCases().size(), 2u);
}

} // namespace
} // namespace kel
