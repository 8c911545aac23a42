#pragma once
// Small text helpers shared by the kit's sources: ASCII white space and letter case (as the stored
// formats use them) and UTF-8 checks for text that arrives as raw bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace kel::textutil {

inline bool isAsciiWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Trims spaces, tabs and line breaks at both ends.
inline std::string_view trimWhitespace(std::string_view s) {
    while (!s.empty() && isAsciiWhitespace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isAsciiWhitespace(s.back()))
        s.remove_suffix(1);
    return s;
}

inline std::string asciiLowercased(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Value of one hexadecimal digit (either case), or -1.
inline int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-encodes every byte except ASCII letters, digits, "-._~" and the bytes in `keep`.
std::string percentEncoded(std::string_view s, std::string_view keep);
// Decodes %XX escapes; a malformed escape stays as written.
std::string percentDecoded(std::string_view s);

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is invalid or cut short.
std::size_t utf8SequenceLength(std::string_view s);
bool isValidUtf8(std::string_view s);
// Invalid sequences become U+FFFD (one per maximal invalid subpart's first byte).
std::string utf8Repaired(std::string_view s);
// How many bytes at the end of `s` are the start of a sequence that needs more bytes (0 to 3).
std::size_t utf8IncompleteTailLength(std::string_view s);

} // namespace kel::textutil
