/*
 * Rewrites modifier-symbol shortcut hints as plus-joined key names. shown scans the text and
 * copies ordinary bytes as they are. At each run of modifier symbols it records which ones are
 * held and writes their names in a fixed order. It then appends the key, whose extent comes from
 * keyLength and whose name comes from keyName.
 */
#include "Tilary/Studio/StudioKeyNotation.h"

#include <array>
#include <cstddef>
#include <optional>

namespace tilary {

namespace {

// In the order the names are written.
enum Modifier : std::size_t { ctrl, super, alt, shift, modifierCount };

// These are parallel tables indexed by Modifier, so each symbol's name sits at the same index, and
// that index order is the order the names are written in.
constexpr std::array<std::string_view, modifierCount> modifierSymbols{"\u2303", "\u2318", "\u2325", "\u21E7"};
constexpr std::array<std::string_view, modifierCount> modifierNames{"Ctrl", "Super", "Alt", "Shift"};

std::optional<Modifier> modifierAt(std::string_view text) {
    for (std::size_t m = 0; m < modifierCount; ++m)
        if (text.starts_with(modifierSymbols[m])) return static_cast<Modifier>(m);
    return std::nullopt;
}

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The key written right after the modifiers: a word ("Space"), one character or one symbol.
std::size_t keyLength(std::string_view text) {
    if (text.empty() || text.front() == ' ' || text.front() == '(' || text.front() == ')') return 0;
    if (isAsciiAlnum(text.front())) {
        std::size_t n = 0;
        while (n < text.size() && isAsciiAlnum(text[n]))
            ++n;
        return n;
    }
    std::size_t n = 1;
    // A symbol key is one UTF-8 character: the lead byte plus every following continuation byte,
    // whose top two bits are 10.
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

std::string keyName(std::string_view key) {
    // A lone lowercase letter is uppercased, so m reads "M"; the return symbol becomes "Enter",
    // and any other key is kept as written.
    if (key == "\u21A9") return "Enter";
    if (key.size() == 1 && key.front() >= 'a' && key.front() <= 'z')
        return std::string(1, static_cast<char>(key.front() - 'a' + 'A'));
    return std::string(key);
}

} // namespace

std::string StudioKeyNotation::shown(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    while (!text.empty()) {
        if (!modifierAt(text)) {
            out.push_back(text.front());
            text.remove_prefix(1);
            continue;
        }
        // The order of the symbols in the text doesn't matter, and a repeated symbol counts once:
        // an Alt symbol then a Ctrl symbol then M gives "Ctrl+Alt+M".
        std::array<bool, modifierCount> held{};
        while (const auto m = modifierAt(text)) {
            held[*m] = true;
            text.remove_prefix(modifierSymbols[*m].size());
        }
        std::string names;
        for (std::size_t m = 0; m < modifierCount; ++m)
            if (held[m]) names += (names.empty() ? "" : "+") + std::string(modifierNames[m]);
        const std::size_t n = keyLength(text);
        // When a space, a parenthesis or the end of the text follows the modifiers, only their
        // names are written, with no trailing plus.
        if (n > 0) {
            names += "+" + keyName(text.substr(0, n));
            text.remove_prefix(n);
        }
        out += names;
    }
    return out;
}

} // namespace tilary
