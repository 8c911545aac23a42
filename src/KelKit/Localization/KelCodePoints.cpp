/*
 * UTF-8 walking, trimming, decoding and encoding, plus character properties and lower-casing
 * looked up by binary search in generated range tables. Counting, prefix and suffix never decode:
 * they only step over continuation bytes, so they give an answer on damaged text too. decodeFirst
 * and appendUtf8 are the pair a caller uses to walk a string and rebuild it, for instance through
 * appendLowercased.
 */
#include "KelKit/Localization/KelCodePoints.h"

#include "KelKit/KelTextUtil.h"
#include "KelKit/Localization/KelCodePointTables.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace kel::codepoints {
namespace {

// The top two bits 10 mark a continuation byte, so 0x80 through 0xBF never start a code point.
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
    // A byte below 0x80 never occurs inside a multi-byte sequence, so one trailing ASCII space
    // byte is always a whole character.
    if (isAsciiSpace(s.back())) return 1;
    for (auto w : kWideSpaces)
        if (s.ends_with(w)) return w.size();
    return 0;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kCapitalIWithDotAbove = 0x130;
constexpr char32_t kCombiningDotAbove = 0x307;

const ucd::KindRange* kindRangeOf(char32_t cp) {
    const auto* end = std::end(ucd::kindRanges);
    // upper_bound finds the first range starting after cp, which requires the table sorted by
    // first. Only the range before it can hold cp, and cp must also not pass its last. Example:
    // with ranges 10..20 and 30..40, cp 25 lands on 10..20, but 25 > 20 gives nullptr.
    const auto* it = std::upper_bound(std::begin(ucd::kindRanges), end, cp,
                                      [](char32_t c, const ucd::KindRange& r) { return c < r.first; });
    if (it == std::begin(ucd::kindRanges)) return nullptr;
    --it;
    return cp <= it->last ? it : nullptr;
}

bool hasKind(char32_t cp, ucd::Kind kind) {
    const ucd::KindRange* r = kindRangeOf(cp);
    return r && r->kind == kind;
}

char32_t simpleLowercase(char32_t cp) {
    const auto* end = std::end(ucd::lowercaseRuns);
    const auto* it = std::upper_bound(std::begin(ucd::lowercaseRuns), end, cp,
                                      [](char32_t c, const ucd::LowercaseRun& r) { return c < r.first; });
    if (it == std::begin(ucd::lowercaseRuns)) return cp;
    --it;
    // A run maps every stride-th code point from first to last by adding delta; the others stay as
    // they are. Example: run 100..110, stride 2, delta 1 maps 104 to 105 and leaves 105 unchanged.
    if (cp > it->last || (cp - it->first) % it->stride != 0) return cp;
    // Signed arithmetic lets a negative delta subtract.
    return static_cast<char32_t>(static_cast<std::int32_t>(cp) + it->delta);
}

} // namespace

std::size_t count(std::string_view s) {
    std::size_t n = 0;
    // Each non-continuation byte begins a code point, so a two-byte "é" counts 1 and a lone
    // continuation byte counts 0.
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
        // Cuts just before the lead byte of code point n+1, so the continuation bytes of the n-th
        // stay with it. Example: "aéb" with n=2 has lead bytes at 0, 1 and 3; at i=3 seen is 2,
        // giving "aé".
        if (seen == n) return s.substr(0, i);
        ++seen;
    }
    return s;
}

std::string_view suffix(std::string_view s, std::size_t n) {
    // Needed: with n == 0 the loop below never reaches seen == n and would return all of s.
    if (n == 0) return s.substr(s.size());
    std::size_t seen = 0;
    // Walks backwards and stops on the n-th lead byte from the end, so the suffix begins on a
    // whole code point.
    for (std::size_t i = s.size(); i-- > 0;) {
        if (isContinuation(s[i])) continue;
        if (++seen == n) return s.substr(i);
    }
    return s;
}

std::string_view trimmed(std::string_view s) {
    // Repeats because each pass strips one space; ASCII and wide spaces may be mixed in any order.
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

Decoded decodeFirst(std::string_view s) {
    // A length of 0 tells a walking caller it has reached the end.
    if (s.empty()) return {0, 0};
    const std::size_t n = textutil::utf8SequenceLength(s);
    // Consuming exactly one byte lets the next call start again at the following byte.
    if (n == 0) return {kReplacement, 1};
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    switch (n) {
    case 1:
        return {byte(0), 1};
    case 2:
        // The lead byte keeps 5, 4 or 3 payload bits by length, each continuation byte 6. Example:
        // "é" is C3 A9, giving (0x03 << 6) | 0x29 = 0xE9.
        return {(byte(0) & 0x1F) << 6 | (byte(1) & 0x3F), 2};
    case 3:
        return {(byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F), 3};
    default:
        return {(byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F),
                4};
    }
}

void appendUtf8(std::string& out, char32_t cp) {
    // Surrogates and values above U+10FFFF have no UTF-8 form.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    const auto put = [&](char32_t b) { out.push_back(static_cast<char>(b)); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        // Example: 0xE9 gives 0xC0 | 0x03 = C3, then 0x80 | 0x29 = A9.
        put(0xC0 | cp >> 6);
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | cp >> 12);
        put(0x80 | (cp >> 6 & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | cp >> 18);
        put(0x80 | (cp >> 12 & 0x3F));
        put(0x80 | (cp >> 6 & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
}

bool isLetter(char32_t cp) {
    return hasKind(cp, ucd::Kind::letter);
}

bool isDecimalDigit(char32_t cp) {
    return hasKind(cp, ucd::Kind::digit);
}

bool isMark(char32_t cp) {
    return hasKind(cp, ucd::Kind::mark);
}

void appendLowercased(std::string& out, char32_t cp) {
    // Handled before the table because the result is two code points, while simpleLowercase yields
    // only one.
    if (cp == kCapitalIWithDotAbove) {
        out.push_back('i');
        appendUtf8(out, kCombiningDotAbove);
        return;
    }
    appendUtf8(out, simpleLowercase(cp));
}

} // namespace kel::codepoints
