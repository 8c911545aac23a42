/*
 * Implements the percent-encoding and UTF-8 helpers declared in the header. Every UTF-8 routine
 * here builds on the lead byte's expected length and the second byte's allowed range, so
 * validating, repairing and finding a cut tail agree on which bytes form a character.
 */
#include "KelKit/KelTextUtil.h"

namespace kel::textutil {
namespace {

unsigned char byteAt(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Expected length from the lead byte, 0 for a byte that cannot start a sequence.
std::size_t expectedLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and up would exceed U+10FFFF, so
    // they and lone continuation bytes give 0.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The allowed range of the second byte, which rules out overlong forms, surrogates and values
// above U+10FFFF.
bool secondByteAllowed(unsigned char lead, unsigned char second) {
    if (lead == 0xE0) return second >= 0xA0 && second <= 0xBF;
    if (lead == 0xED) return second >= 0x80 && second <= 0x9F;
    if (lead == 0xF0) return second >= 0x90 && second <= 0xBF;
    if (lead == 0xF4) return second >= 0x80 && second <= 0x8F;
    return isContinuation(second);
}

} // namespace

std::string percentEncoded(std::string_view s, std::string_view keep) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '.' || b == '_' || b == '~';
        // keep applies only to ASCII bytes, so every byte of a multi-byte character is escaped;
        // with keep "/", "a b/é" becomes "a%20b/%C3%A9".
        if (unreserved || (b < 0x80 && keep.find(c) != std::string_view::npos)) {
            out += c;
        } else {
            out += '%';
            out += digits[b >> 4];
            out += digits[b & 0x0F];
        }
    }
    return out;
}

std::string percentDecoded(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Two characters must follow the "%", so a trailing "%" or "%4" is copied literally;
        // "%%41" gives "%A" because the first "%" fails and the second decodes.
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hexDigitValue(s[i + 1]);
            const int lo = hexDigitValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // Decoded bytes are not checked, so the result may not be valid UTF-8.
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::size_t utf8SequenceLength(std::string_view s) {
    if (s.empty()) return 0;
    const unsigned char lead = byteAt(s, 0);
    const std::size_t n = expectedLength(lead);
    // A sequence cut short by the end of s counts as invalid, for example a three-byte lead
    // followed by one byte.
    if (n == 0 || s.size() < n) return 0;
    // Example: 0xE0 0x80 0x80 has the right length but is rejected here as an overlong form.
    if (n >= 2 && !secondByteAllowed(lead, byteAt(s, 1))) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (!isContinuation(byteAt(s, i))) return 0;
    return n;
}

bool isValidUtf8(std::string_view s) {
    while (!s.empty()) {
        const std::size_t n = utf8SequenceLength(s);
        if (n == 0) return false;
        s.remove_prefix(n);
    }
    return true;
}

std::string utf8Repaired(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        const std::size_t n = utf8SequenceLength(s);
        if (n > 0) {
            out.append(s.substr(0, n));
            s.remove_prefix(n);
            continue;
        }
        out += "\xEF\xBF\xBD";
        // Skip the lead and the continuation bytes that still fit it, so one broken character
        // gives one replacement.
        std::size_t skip = 1;
        const unsigned char lead = byteAt(s, 0);
        const std::size_t expected = expectedLength(lead);
        // Example: a three-byte lead, a valid second byte, then "A" gives one U+FFFD then "A";
        // 0xC0 0xAF gives two, since 0xC0 cannot start a sequence and 0xAF then stands alone.
        if (expected >= 2 && s.size() > 1 && secondByteAllowed(lead, byteAt(s, 1))) {
            skip = 2;
            while (skip < expected && skip < s.size() && isContinuation(byteAt(s, skip)))
                ++skip;
        }
        s.remove_prefix(skip);
    }
    return out;
}

std::size_t utf8IncompleteTailLength(std::string_view s) {
    // A cut sequence is at most 3 bytes: walk back over continuation bytes to a lead byte.
    for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
        const unsigned char b = byteAt(s, s.size() - back);
        if (isContinuation(b)) continue;
        const std::size_t expected = expectedLength(b);
        if (expected > back) {
            const std::string_view tail = s.substr(s.size() - back);
            // A tail whose second byte could never be valid is broken rather than incomplete, so
            // it reports 0.
            if (back >= 2 && !secondByteAllowed(b, byteAt(tail, 1))) return 0;
            return back;
        }
        return 0;
    }
    return 0;
}

} // namespace kel::textutil
