#pragma once
// Small UTF-8 helpers for the kit. "Characters" here are Unicode code points: a catalog's template
// weights and index keys count code points, which gives the same answer for every precomposed
// text the catalogs hold. The few character properties the kit needs (letter, digit, mark, lower
// case) come from tables generated from the Unicode Character Database (KelCodePointTables.h).

#include <cstddef>
#include <string>
#include <string_view>

namespace kel::codepoints {

// Code points in s. Stray continuation bytes do not start a code point, so damaged text still
// counts once per lead byte.
std::size_t count(std::string_view s);

// count(s) >= n, without walking past the n-th code point.
bool atLeast(std::string_view s, std::size_t n);

// The first / last n code points of s (all of s when it has fewer).
std::string_view prefix(std::string_view s, std::size_t n);
std::string_view suffix(std::string_view s, std::size_t n);

// s without leading and trailing white space and line breaks (ASCII and the Unicode spaces).
std::string_view trimmed(std::string_view s);

// ASCII case folding; enough for language codes and tags.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The first code point of s and the bytes it takes. Invalid or cut-short UTF-8 gives U+FFFD for
// one byte, so a walk over damaged text always moves on; empty s gives {0, 0}.
struct Decoded {
    char32_t codePoint;
    std::size_t length;
};
Decoded decodeFirst(std::string_view s);
// Appends cp as UTF-8; surrogates and values above U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, char32_t cp);

// General categories: letters (L*), decimal digits (Nd), marks (M*: accents, vowel signs).
bool isLetter(char32_t cp);
bool isDecimalDigit(char32_t cp);
bool isMark(char32_t cp);

// Appends the language-neutral lower case of cp: the simple mapping, and for U+0130 (capital I
// with dot above) the full one, "i" followed by U+0307 (combining dot above). No Turkish or
// Lithuanian rules and no final sigma: the result does not depend on a language or on context.
void appendLowercased(std::string& out, char32_t cp);

} // namespace kel::codepoints
