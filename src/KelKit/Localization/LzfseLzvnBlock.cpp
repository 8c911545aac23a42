/*
 * Decodes one LZVN payload into an LzfseOutput, one instruction at a time. Each opcode byte is
 * looked up in a table built at compile time from classify. The opcode tells how many literal
 * bytes follow it and how long a match to copy from earlier output is. The distance named by the
 * last instruction that had one carries over to instructions without one. Each instruction is
 * checked against the payload and the output before anything is written. Decoding succeeds only on
 * an end-of-stream instruction that closes the payload exactly when the output is complete.
 */
#include "KelKit/Localization/LzfseLzvnBlock.h"

#include <array>
#include <cstring>

namespace kel {
namespace {

// What the first byte of an LZVN instruction announces. Instructions with a "Distance" kind carry a
// literal of 0-3 bytes and then a match; the match-only and literal-only kinds carry one of the two.
enum class LzvnOp : std::uint8_t {
    smallDistance,    // LLMMMDDD DDDDDDDD
    mediumDistance,   // 101LLMMM DDDDDDMM DDDDDDDD
    largeDistance,    // LLMMM111 DDDDDDDD DDDDDDDD
    previousDistance, // LLMMM110, L > 0
    smallMatch,       // 1111MMMM
    largeMatch,       // 11110000 MMMMMMMM
    smallLiteral,     // 1110LLLL
    largeLiteral,     // 11100000 LLLLLLLL
    nop,
    endOfStream,
    undefined,
};

// The order of the tests matters: the F0-FF and E0-EF ranges and the undefined 70-7F and D0-DF
// rows are removed first, then the low three bits pick the large, small or previous-distance form.
// Low bits 6 below 0x40 mean end of stream, nop or undefined.
constexpr LzvnOp classify(unsigned op) {
    if (op >= 0xF0) return op == 0xF0 ? LzvnOp::largeMatch : LzvnOp::smallMatch;
    if (op >= 0xE0) return op == 0xE0 ? LzvnOp::largeLiteral : LzvnOp::smallLiteral;
    if ((op & 0xF0) == 0x70 || (op & 0xF0) == 0xD0) return LzvnOp::undefined;
    if ((op & 0xE0) == 0xA0) return LzvnOp::mediumDistance;
    if ((op & 7) == 7) return LzvnOp::largeDistance;
    if ((op & 7) != 6) return LzvnOp::smallDistance;
    if (op >= 0x40) return LzvnOp::previousDistance;
    if (op == 0x06) return LzvnOp::endOfStream;
    if (op == 0x0E || op == 0x16) return LzvnOp::nop;
    return LzvnOp::undefined;
}

constexpr std::array<LzvnOp, 256> kOps = [] {
    std::array<LzvnOp, 256> ops{};
    for (unsigned i = 0; i < 256; ++i)
        ops[i] = classify(i);
    return ops;
}();

// The end-of-stream instruction is its opcode followed by seven padding bytes.
constexpr std::size_t kEndOfStreamBytes = 8;

} // namespace

std::string lzfseDecodeLzvnBlock(std::span<const std::uint8_t> payload, LzfseOutput& out) {
    const std::uint8_t* p = payload.data();
    const std::size_t size = payload.size();
    std::size_t i = 0;
    std::size_t distance = 0; // 0 until an instruction names one: a match needs a real distance

    while (true) {
        if (i >= size) return "LZVN payload ends without its end-of-stream instruction";
        const unsigned op = p[i];
        const std::size_t left = size - i;
        std::size_t opBytes = 1;
        std::size_t literal = 0;
        std::size_t match = 0;

        switch (kOps[op]) {
        case LzvnOp::smallDistance:
            opBytes = 2;
            if (left < opBytes) return "LZVN instruction is truncated";
            // For op 0x4A followed by 0x10: literal 1, match 1 + 3 = 4, distance (2 << 8) | 0x10 =
            // 528.
            literal = op >> 6;
            match = ((op >> 3) & 7) + 3;
            distance = ((op & 7u) << 8) | p[i + 1];
            break;
        case LzvnOp::mediumDistance: {
            opBytes = 3;
            if (left < opBytes) return "LZVN instruction is truncated";
            const unsigned operand = p[i + 1] | (unsigned(p[i + 2]) << 8);
            literal = (op >> 3) & 3;
            // Five match bits, three from the opcode and two from the operand's low bits, give
            // lengths 3 to 34; the other 14 operand bits are the distance.
            match = (((op & 7u) << 2) | (operand & 3)) + 3;
            distance = operand >> 2;
            break;
        }
        case LzvnOp::largeDistance:
            opBytes = 3;
            if (left < opBytes) return "LZVN instruction is truncated";
            literal = op >> 6;
            match = ((op >> 3) & 7) + 3;
            distance = p[i + 1] | (std::size_t(p[i + 2]) << 8);
            break;
        case LzvnOp::previousDistance:
            literal = op >> 6;
            match = ((op >> 3) & 7) + 3;
            // No operand bytes: the distance of an earlier instruction is reused.
            break;
        case LzvnOp::smallMatch:
            // Match-only forms also reuse the current distance; this form gives lengths 1 to 15.
            match = op & 15;
            break;
        case LzvnOp::largeMatch:
            opBytes = 2;
            if (left < opBytes) return "LZVN instruction is truncated";
            match = std::size_t(p[i + 1]) + 16;
            break;
        case LzvnOp::smallLiteral:
            literal = op & 15;
            break;
        case LzvnOp::largeLiteral:
            opBytes = 2;
            if (left < opBytes) return "LZVN instruction is truncated";
            literal = std::size_t(p[i + 1]) + 16;
            break;
        // Moves one byte on without touching the output or the distance.
        case LzvnOp::nop:
            ++i;
            continue;
        case LzvnOp::endOfStream:
            if (left < kEndOfStreamBytes) return "LZVN end-of-stream instruction is truncated";
            // The end instruction must be exactly the payload's last 8 bytes, and the output must
            // already hold every byte the block declared.
            if (left > kEndOfStreamBytes) return "LZVN payload continues after its end-of-stream instruction";
            if (out.blockRemaining() != 0)
                return "LZVN block decodes to fewer bytes than its header declares";
            return {};
        case LzvnOp::undefined:
            return "LZVN payload holds an undefined instruction";
        }

        // left is at least opBytes here, so the subtraction cannot wrap.
        if (literal > left - opBytes) return "LZVN literal runs past the end of the payload";
        // This instruction's literal is written first, so a match may reach into it: with 10 bytes
        // produced and a 2-byte literal, distance 12 points at the first output byte and 13 is
        // rejected.
        if (match != 0 && (distance == 0 || distance > out.produced() + literal))
            return "LZVN match distance reaches before the start of the output";
        std::uint8_t* dst = out.prepare(literal + match);
        if (dst == nullptr) return "LZVN block decodes to more bytes than its header declares";

        const std::uint8_t* src = p + i + opBytes;
        // Wide copies read up to 15 bytes past the literal, so they are used only when 16 or more
        // payload bytes follow it; otherwise memcpy copies exactly.
        if (left - opBytes - literal >= 16) {
            lzfseCopyWide(dst, src, literal);
        } else if (literal != 0) {
            std::memcpy(dst, src, literal);
        }
        if (match != 0) lzfseCopyMatch(dst + literal, distance, match);
        out.commit(literal + match);
        // Matches take no payload bytes; only the opcode bytes and the literal are consumed.
        i += opBytes + literal;
    }
}

} // namespace kel
