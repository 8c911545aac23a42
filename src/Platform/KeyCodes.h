#pragma once
// The key codes of the hot-key vocabulary (macOS virtual key codes, see HotKeyPort.h) in one
// table: for each, the X11 keysym a backend grabs and the name shown to users in shortcut texts.
// Keysyms are plain numbers so this stays free of X headers.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

// The keys the product's shortcuts use.
namespace keyCode {
constexpr std::uint32_t a = 0;
constexpr std::uint32_t s = 1;
constexpr std::uint32_t d = 2;
constexpr std::uint32_t f = 3;
constexpr std::uint32_t h = 4;
constexpr std::uint32_t g = 5;
constexpr std::uint32_t z = 6;
constexpr std::uint32_t c = 8;
constexpr std::uint32_t w = 13;
constexpr std::uint32_t e = 14;
constexpr std::uint32_t t = 17;
constexpr std::uint32_t u = 32;
constexpr std::uint32_t i = 34;
constexpr std::uint32_t p = 35;
constexpr std::uint32_t returnKey = 36;
constexpr std::uint32_t j = 38;
constexpr std::uint32_t k = 40;
constexpr std::uint32_t n = 45;
constexpr std::uint32_t m = 46;
constexpr std::uint32_t space = 49;
constexpr std::uint32_t leftArrow = 123;
constexpr std::uint32_t rightArrow = 124;
constexpr std::uint32_t downArrow = 125;
constexpr std::uint32_t upArrow = 126;
} // namespace keyCode

struct KeyCodeInfo {
    std::uint32_t code;    // virtual key code
    std::uint32_t keysym;  // X11 keysym; letters have the lower-case one, the first a keyboard map lists
    std::string_view name; // "A", "7", "Left", "Return", "F5"
};

// Every key the vocabulary maps: letters, digits, arrows, space, return, escape, tab, the delete
// keys, navigation, F1 to F12 and the ANSI punctuation keys.
std::span<const KeyCodeInfo> keyCodeTable();
// Empty for codes without a key here.
std::optional<KeyCodeInfo> keyCodeInfo(std::uint32_t code);

} // namespace platform
