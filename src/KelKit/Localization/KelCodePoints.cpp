#include "KelKit/Localization/KelCodePoints.h"

#include <array>

namespace kel::codepoints {
namespace {

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Unicode white space and line separators outside ASCII, as UTF-8. Escaped: none of them can be
// told apart on screen.
// clang-format off
constexpr std::array<std::string_view, 19> kWideSpaces{
    "\u0085",                             // next line
    "\u00A0",                             // no-break space
    "\u1680",                             // ogham space mark
    "\u2000", "\u2001", "\u2002", "\u2003", // en quad, em quad, en space, em space
    "\u2004", "\u2005", "\u2006", "\u2007", // three-, four-, six-per-em and figure spaces
    "\u2008", "\u2009", "\u200A",         // punctuation, thin and hair spaces
    "\u2028", "\u2029",                   // line and paragraph separators
    "\u202F",                             // narrow no-break space
    "\u205F",                             // medium mathematical space
    "\u3000",                             // ideographic space
};
// clang-format on

std::size_t leadingSpaceLength(std::string_view s) {
    if (s.empty()) return 0;
    if (isAsciiSpace(s.front())) return 1;
    for (auto w : kWideSpaces)
        if (s.starts_with(w)) return w.size();
    return 0;
}

std::size_t trailingSpaceLength(std::string_view s) {
    if (s.empty()) return 0;
    if (isAsciiSpace(s.back())) return 1;
    for (auto w : kWideSpaces)
        if (s.ends_with(w)) return w.size();
    return 0;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::size_t count(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        n += !isContinuation(c);
    return n;
}

bool atLeast(std::string_view s, std::size_t n) {
    if (n == 0) return true;
    std::size_t seen = 0;
    for (char c : s)
        if (!isContinuation(c) && ++seen == n) return true;
    return false;
}

std::string_view prefix(std::string_view s, std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (isContinuation(s[i])) continue;
        if (seen == n) return s.substr(0, i);
        ++seen;
    }
    return s;
}

std::string_view suffix(std::string_view s, std::size_t n) {
    if (n == 0) return s.substr(s.size());
    std::size_t seen = 0;
    for (std::size_t i = s.size(); i-- > 0;) {
        if (isContinuation(s[i])) continue;
        if (++seen == n) return s.substr(i);
    }
    return s;
}

std::string_view trimmed(std::string_view s) {
    while (std::size_t n = leadingSpaceLength(s))
        s.remove_prefix(n);
    while (std::size_t n = trailingSpaceLength(s))
        s.remove_suffix(n);
    return s;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

} // namespace kel::codepoints
