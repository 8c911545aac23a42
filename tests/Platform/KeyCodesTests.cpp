/*
 * Checks the table that pairs each key code with a keysym and a display name. The first test walks
 * the whole table looking for repeats and for one-character names whose keysym differs from that
 * character; the second looks up chosen codes and expects no result for codes outside the table.
 */
#include "Platform/KeyCodes.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

using platform::keyCodeInfo;
using platform::keyCodeTable;

// The three columns are written side by side; a row whose keysym and name disagree would grab one
// key and show another.
TEST(KeyCodes, ColumnsAgreeAndNothingRepeats) {
    std::set<std::uint32_t> codes, keysyms;
    std::set<std::string> names;
    for (const auto& key : keyCodeTable()) {
        codes.insert(key.code);
        keysyms.insert(key.keysym);
        names.emplace(key.name);
        // A single upper-case letter name such as "W" must carry the lower-case keysym 'w'; any
        // other one-character name must carry its own character.
        if (key.name.size() == 1) {
            const char c = key.name[0];
            const char expected = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            EXPECT_EQ(key.keysym, static_cast<std::uint32_t>(expected)) << key.name;
        }
    }
    // A repeated code, keysym or name makes its set smaller than the table, so all three sizes
    // must equal the row count.
    EXPECT_EQ(codes.size(), keyCodeTable().size());
    EXPECT_EQ(keysyms.size(), keyCodeTable().size());
    EXPECT_EQ(names.size(), keyCodeTable().size());
}

TEST(KeyCodes, LooksUpNamedKeysAndRefusesUnknownCodes) {
    namespace key = platform::keyCode;
    const struct {
        std::uint32_t code;
        std::uint32_t keysym;
        std::string_view name;
    } cases[] = {
        {key::leftArrow, 0xff51, "Left"}, {key::upArrow, 0xff52, "Up"}, {key::returnKey, 0xff0d, "Return"},
        {key::space, ' ', "Space"},       {key::a, 'a', "A"},           {key::w, 'w', "W"},
        {51, 0xff08, "Backspace"},        {117, 0xffff, "Delete"},      {122, 0xffbe, "F1"},
    };
    for (const auto& c : cases) {
        const auto info = keyCodeInfo(c.code);
        ASSERT_TRUE(info) << c.name;
        EXPECT_EQ(info->keysym, c.keysym) << c.name;
        EXPECT_EQ(info->name, c.name);
    }
    for (std::uint32_t unknown : {10u, 52u, 127u, 200u, 0xffffffffu})
        EXPECT_FALSE(keyCodeInfo(unknown)) << unknown;
}

} // namespace
