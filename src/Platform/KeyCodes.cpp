/*
 * Holds the key table as one compile-time array and answers every lookup with the same linear
 * scan. Because find is constexpr, the static_asserts below run it at build time. A table edit
 * that repeats a code, or that moves a named keyCode constant onto another key or out of the
 * table, therefore fails the build instead of a lookup. keyCodeTable hands out the rows in their
 * written order.
 */
#include "Platform/KeyCodes.h"

#include <array>

namespace platform {
namespace {

// The size must match the rows. With one row too few, the last element is value-initialised to
// code 0, which repeats the row for 'a', so codesAreDistinct rejects it. One row too many does not
// compile.
constexpr std::array<KeyCodeInfo, 74> kKeys{{
    {0, 'a', "A"},
    {11, 'b', "B"},
    {8, 'c', "C"},
    {2, 'd', "D"},
    {14, 'e', "E"},
    {3, 'f', "F"},
    {5, 'g', "G"},
    {4, 'h', "H"},
    {34, 'i', "I"},
    {38, 'j', "J"},
    {40, 'k', "K"},
    {37, 'l', "L"},
    {46, 'm', "M"},
    {45, 'n', "N"},
    {31, 'o', "O"},
    {35, 'p', "P"},
    {12, 'q', "Q"},
    {15, 'r', "R"},
    {1, 's', "S"},
    {17, 't', "T"},
    {32, 'u', "U"},
    {9, 'v', "V"},
    {13, 'w', "W"},
    {7, 'x', "X"},
    {16, 'y', "Y"},
    {6, 'z', "Z"},
    {29, '0', "0"},
    {18, '1', "1"},
    {19, '2', "2"},
    {20, '3', "3"},
    {21, '4', "4"},
    {23, '5', "5"},
    {22, '6', "6"},
    {26, '7', "7"},
    {28, '8', "8"},
    {25, '9', "9"},
    {49, ' ', "Space"},
    {36, 0xff0d, "Return"},
    {76, 0xff8d, "Enter"}, // keypad
    {53, 0xff1b, "Escape"},
    {48, 0xff09, "Tab"},
    {51, 0xff08, "Backspace"},
    {117, 0xffff, "Delete"},
    {123, 0xff51, "Left"},
    {126, 0xff52, "Up"},
    {124, 0xff53, "Right"},
    {125, 0xff54, "Down"},
    {115, 0xff50, "Home"},
    {119, 0xff57, "End"},
    {116, 0xff55, "Page Up"},
    {121, 0xff56, "Page Down"},
    {24, '=', "="},
    {27, '-', "-"},
    {33, '[', "["},
    {30, ']', "]"},
    {39, '\'', "'"},
    {41, ';', ";"},
    {42, '\\', "\\"},
    {43, ',', ","},
    {47, '.', "."},
    {44, '/', "/"},
    {50, '`', "`"},
    {122, 0xffbe, "F1"},
    {120, 0xffbf, "F2"},
    {99, 0xffc0, "F3"},
    {118, 0xffc1, "F4"},
    {96, 0xffc2, "F5"},
    {97, 0xffc3, "F6"},
    {98, 0xffc4, "F7"},
    {100, 0xffc5, "F8"},
    {101, 0xffc6, "F9"},
    {109, 0xffc7, "F10"},
    {103, 0xffc8, "F11"},
    {111, 0xffc9, "F12"},
}};

// Returns a pointer into the static array, or nullptr when no row has the code. Inside a
// static_assert, following that nullptr is not a constant expression, so a missing key also stops
// compilation.
constexpr const KeyCodeInfo* find(std::uint32_t code) {
    for (const auto& key : kKeys)
        if (key.code == code) return &key;
    return nullptr;
}

// Compares each pair of rows once (j below i). The quadratic cost is paid only by the compiler.
constexpr bool codesAreDistinct() {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (kKeys[i].code == kKeys[j].code) return false;
    return true;
}
static_assert(codesAreDistinct());

// Each named key must be in the table, under the name its constant says.
static_assert(find(keyCode::a)->name == "A" && find(keyCode::s)->name == "S" &&
              find(keyCode::d)->name == "D" && find(keyCode::f)->name == "F" &&
              find(keyCode::h)->name == "H" && find(keyCode::g)->name == "G" &&
              find(keyCode::z)->name == "Z" && find(keyCode::c)->name == "C" &&
              find(keyCode::w)->name == "W" && find(keyCode::e)->name == "E" &&
              find(keyCode::t)->name == "T" && find(keyCode::u)->name == "U" &&
              find(keyCode::i)->name == "I" && find(keyCode::p)->name == "P" &&
              find(keyCode::j)->name == "J" && find(keyCode::k)->name == "K" &&
              find(keyCode::n)->name == "N" && find(keyCode::m)->name == "M" &&
              find(keyCode::returnKey)->name == "Return" && find(keyCode::space)->name == "Space" &&
              find(keyCode::leftArrow)->name == "Left" && find(keyCode::rightArrow)->name == "Right" &&
              find(keyCode::downArrow)->name == "Down" && find(keyCode::upArrow)->name == "Up");

} // namespace

// The span views static storage, so it stays valid for the whole program.
std::span<const KeyCodeInfo> keyCodeTable() {
    return kKeys;
}

// Returns a copy of the row. Its name still refers to the string literal, which lives as long as
// the program.
std::optional<KeyCodeInfo> keyCodeInfo(std::uint32_t code) {
    if (const KeyCodeInfo* key = find(code)) return *key;
    return std::nullopt;
}

} // namespace platform
