#include "Platform/X11/X11KeyMap.h"

#include "Platform/HotKeyPort.h"
#include "Platform/InputPort.h"

#include <array>
#include <utility>

namespace platform::x11 {

namespace {

// (virtual key code, keysym). Letters map to their lower-case keysym, the one a keyboard map lists
// first for the key.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 74> kKeys{{
    {0, 'a'},      {11, 'b'},     {8, 'c'},      {2, 'd'},      {14, 'e'},     {3, 'f'},      {5, 'g'},
    {4, 'h'},      {34, 'i'},     {38, 'j'},     {40, 'k'},     {37, 'l'},     {46, 'm'},     {45, 'n'},
    {31, 'o'},     {35, 'p'},     {12, 'q'},     {15, 'r'},     {1, 's'},      {17, 't'},     {32, 'u'},
    {9, 'v'},      {13, 'w'},     {7, 'x'},      {16, 'y'},     {6, 'z'},      {29, '0'},     {18, '1'},
    {19, '2'},     {20, '3'},     {21, '4'},     {23, '5'},     {22, '6'},     {26, '7'},     {28, '8'},
    {25, '9'},     {49, ' '},     {36, 0xff0d},  {76, 0xff8d},  {53, 0xff1b},  {48, 0xff09},  {51, 0xff08},
    {117, 0xffff}, {123, 0xff51}, {126, 0xff52}, {124, 0xff53}, {125, 0xff54}, {115, 0xff50}, {119, 0xff57},
    {116, 0xff55}, {121, 0xff56}, {24, '='},     {27, '-'},     {33, '['},     {30, ']'},     {39, '\''},
    {41, ';'},     {42, '\\'},    {43, ','},     {47, '.'},     {44, '/'},     {50, '`'},     {122, 0xffbe},
    {120, 0xffbf}, {99, 0xffc0},  {118, 0xffc1}, {96, 0xffc2},  {97, 0xffc3},  {98, 0xffc4},  {100, 0xffc5},
    {101, 0xffc6}, {109, 0xffc7}, {103, 0xffc8}, {111, 0xffc9},
}};

} // namespace

std::optional<std::uint32_t> keysymForKeyCode(std::uint32_t macKeyCode) {
    for (const auto& [code, sym] : kKeys)
        if (code == macKeyCode) return sym;
    return std::nullopt;
}

std::uint16_t xModifiersForCarbon(std::uint32_t m) {
    std::uint16_t x = 0;
    if (m & carbonModifier::command) x |= xModifier::mod4;
    if (m & carbonModifier::option) x |= xModifier::mod1;
    if (m & carbonModifier::control) x |= xModifier::control;
    if (m & carbonModifier::shift) x |= xModifier::shift;
    return x;
}

std::uint64_t eventFlagsForXState(std::uint16_t state) {
    std::uint64_t f = 0;
    if (state & xModifier::shift) f |= modifierFlag::shift;
    if (state & xModifier::control) f |= modifierFlag::control;
    if (state & xModifier::mod1) f |= modifierFlag::option;
    if (state & xModifier::mod4) f |= modifierFlag::command;
    return f;
}

} // namespace platform::x11
