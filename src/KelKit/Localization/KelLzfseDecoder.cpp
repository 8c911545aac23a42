/*
 * Decodes an LZFSE stream block by block. Each 4-byte magic selects a raw copy, the LZVN decoder
 * or the entropy decoder, and all of them write into one LzfseOutput limited by maxOutputBytes.
 * Decoding stops at the end marker and returns what was written, and every error names the offset
 * of the failing block. The public entry turns thrown exceptions into error results.
 */
#include "KelKit/Localization/KelLzfseDecoder.h"

#include "KelKit/Localization/LzfseEntropyBlock.h"
#include "KelKit/Localization/LzfseLzvnBlock.h"
#include "KelKit/Localization/LzfseOutput.h"

#include <cstring>
#include <exception>
#include <new>

namespace kel {
namespace {

constexpr std::size_t kMagicBytes = 4;

bool isMagic(const std::uint8_t* p, const char (&magic)[5]) {
    return std::memcmp(p, magic, kMagicBytes) == 0;
}

std::uint32_t load32(const std::uint8_t* p) {
    // The value is little-endian: bytes 01 02 00 00 give 0x201, that is 513.
    return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

KelLzfseDecodeResult failure(std::size_t offset, const std::string& what) {
    return {{}, "block at byte " + std::to_string(offset) + ": " + what};
}

KelLzfseDecodeResult decodeStream(std::span<const std::uint8_t> input, std::size_t maxOutputBytes) {
    LzfseOutput out(maxOutputBytes);
    std::size_t pos = 0;
    while (true) {
        const std::size_t left = input.size() - pos;
        const std::uint8_t* p = input.data() + pos;
        if (left == 0)
            return {{}, "stream ends at byte " + std::to_string(pos) + " without its end-of-stream marker"};
        if (left < kMagicBytes) return failure(pos, "truncated block magic");

        // The end marker carries no payload; any bytes after it are ignored.
        if (isMagic(p, "bvx$")) return {out.take(), {}};

        if (isMagic(p, "bvx-")) {
            constexpr std::size_t headerBytes = 8;
            if (left < headerBytes) return failure(pos, "uncompressed block header is truncated");
            const std::size_t raw = load32(p + 4);
            // The size is compared against left minus the header, which cannot underflow after the
            // length check, so a huge size field cannot overflow an addition.
            if (raw > left - headerBytes)
                return failure(pos, "uncompressed block runs past the end of the input");
            if (!out.beginBlock(raw, raw)) return failure(pos, out.limitError());
            std::uint8_t* dst = out.prepare(raw);
            // A zero-length block copies nothing and advances past its 8-byte header alone.
            if (raw != 0) std::memcpy(dst, p + headerBytes, raw);
            out.commit(raw);
            pos += headerBytes + raw;
        } else if (isMagic(p, "bvxn")) {
            constexpr std::size_t headerBytes = 12;
            if (left < headerBytes) return failure(pos, "LZVN block header is truncated");
            const std::size_t raw = load32(p + 4);
            const std::size_t payload = load32(p + 8);
            if (payload > left - headerBytes)
                return failure(pos, "LZVN block runs past the end of the input");
            // An LZVN instruction byte yields at most a few hundred bytes; start near a typical
            // ratio and let the window grow rather than trust a damaged size field.
            if (!out.beginBlock(raw, payload * 8)) return failure(pos, out.limitError());
            const std::string error = lzfseDecodeLzvnBlock({p + headerBytes, payload}, out);
            if (!error.empty()) return failure(pos, error);
            pos += headerBytes + payload;
        } else if (isMagic(p, "bvx1") || isMagic(p, "bvx2")) {
            // The fourth magic byte tells the two header forms apart: '2' means packed and '1'
            // means plain.
            const auto form = p[3] == '2' ? LzfseHeaderForm::packed : LzfseHeaderForm::plain;
            std::size_t blockBytes = 0;
            // The entropy decoder receives all the remaining input, starting at the magic, and
            // reports through blockBytes how many bytes the block used, so pos can advance past
            // it.
            const std::string error = lzfseDecodeEntropyBlock({p, left}, form, out, blockBytes);
            if (!error.empty()) return failure(pos, error);
            pos += blockBytes;
        } else {
            return failure(pos, "unknown block magic");
        }
    }
}

} // namespace

KelLzfseDecodeResult kelLzfseDecode(std::span<const std::uint8_t> input, std::size_t maxOutputBytes) {
    // Both handlers return no bytes, so a failure never hands back a partial stream.
    try {
        return decodeStream(input, maxOutputBytes);
    } catch (const std::bad_alloc&) {
        return {{}, "not enough memory to decode the stream"};
    } catch (const std::exception& e) {
        return {{}, std::string("decoding failed: ") + e.what()};
    }
}

} // namespace kel
