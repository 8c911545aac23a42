#pragma once
// Small UTF-8 helpers for the localization code. "Characters" here are Unicode code points: a
// catalog's template weights and index keys count code points, which needs no Unicode tables and
// gives the same answer for every precomposed text the catalogs hold.

#include <cstddef>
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

} // namespace kel::codepoints
