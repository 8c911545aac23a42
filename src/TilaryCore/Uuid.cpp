/*
 * Converts identities between 16 raw bytes and the 36-character text form. generate copies
 * libuuid's random bytes. fromString reads the text two hex digits per byte and checks for hyphens
 * at fixed offsets. uuidString writes upper-case digits with a hyphen before bytes 4, 6, 8 and 10.
 */
#include "TilaryCore/Uuid.h"

#include "KelKit/KelTextUtil.h"

#include <uuid/uuid.h>

namespace tilary {
namespace {

// Offsets of the hyphens in the 8-4-4-4-12 text; every other offset starts or ends a hex pair.
bool isHyphenPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

} // namespace

Uuid Uuid::generate() {
    uuid_t raw;
    uuid_generate_random(raw);
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = raw[i];
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t byte = 0;
    // Hex pairs never straddle a hyphen, so text[i + 1] stays inside the 36 characters and exactly
    // 16 bytes are filled; a negative digit value rejects the whole string.
    for (std::size_t i = 0; i < text.size();) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int hi = kel::textutil::hexDigitValue(text[i]);
        const int lo = kel::textutil::hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return Uuid(bytes);
}

std::string Uuid::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes_[i] >> 4];
        out += digits[bytes_[i] & 0x0F];
    }
    return out;
}

bool Uuid::isNil() const {
    for (std::uint8_t b : bytes_)
        if (b != 0) return false;
    return true;
}

} // namespace tilary
