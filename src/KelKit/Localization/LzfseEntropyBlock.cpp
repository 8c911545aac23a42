#include "KelKit/Localization/LzfseEntropyBlock.h"

#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace kel {
namespace {

constexpr std::uint32_t kLiteralStates = 1024;
constexpr std::uint32_t kLStates = 64;
constexpr std::uint32_t kMStates = 64;
constexpr std::uint32_t kDStates = 256;
constexpr std::size_t kLSymbols = 20;
constexpr std::size_t kMSymbols = 20;
constexpr std::size_t kDSymbols = 64;
constexpr std::size_t kLiteralSymbols = 256;
constexpr std::size_t kFreqCount = kLSymbols + kMSymbols + kDSymbols + kLiteralSymbols;

// Per-block ceilings of the format; they also bound what a damaged header can make us allocate.
constexpr std::uint32_t kMaxLiterals = 40000;
constexpr std::uint32_t kMaxMatches = 10000;

constexpr std::size_t kPlainHeaderBytes = 772; // fields take 770 bytes, padded to a multiple of 4
constexpr std::size_t kPackedFixedBytes = 32;  // magic, raw size, three packed 64-bit words

// Extra bits read after each symbol's state bits; a symbol's base value is the sum of the ranges of
// the symbols before it, so the bases follow from these.
constexpr std::array<std::uint8_t, kLSymbols> kLExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
constexpr std::array<std::uint8_t, kMSymbols> kMExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
constexpr std::array<std::uint8_t, kDSymbols> kDExtraBits = [] {
    std::array<std::uint8_t, kDSymbols> bits{};
    for (std::size_t i = 0; i < kDSymbols; ++i)
        bits[i] = static_cast<std::uint8_t>(i / 4);
    return bits;
}();

template <std::size_t N>
constexpr std::array<std::uint32_t, N> basesFor(const std::array<std::uint8_t, N>& extra) {
    std::array<std::uint32_t, N> base{};
    for (std::size_t i = 1; i < N; ++i)
        base[i] = base[i - 1] + (1u << extra[i - 1]);
    return base;
}

constexpr auto kLBase = basesFor(kLExtraBits);
constexpr auto kMBase = basesFor(kMExtraBits);
constexpr auto kDBase = basesFor(kDExtraBits);
constexpr std::uint32_t kMaxMatchLength = kMBase.back() + (1u << kMExtraBits.back()) - 1;
static_assert(kLBase.back() == 60 && kMBase.back() == 312 && kDBase.back() == 229372);

struct BlockHeader {
    std::uint32_t rawBytes = 0;
    std::uint32_t literalCount = 0;
    std::uint32_t matchCount = 0;
    std::uint32_t literalPayloadBytes = 0;
    std::uint32_t lmdPayloadBytes = 0;
    int literalBits = 0; // bits of the stream's last byte left unused, as 0 or a negative count
    int lmdBits = 0;
    std::array<std::uint32_t, 4> literalStates{};
    std::uint32_t lState = 0;
    std::uint32_t mState = 0;
    std::uint32_t dState = 0;
    std::array<std::uint16_t, kFreqCount> freq{}; // L symbols, then M, D and literal symbols
    std::size_t headerBytes = 0;

    const std::uint16_t* lFreq() const { return freq.data(); }
    const std::uint16_t* mFreq() const { return freq.data() + kLSymbols; }
    const std::uint16_t* dFreq() const { return freq.data() + kLSymbols + kMSymbols; }
    const std::uint16_t* literalFreq() const { return freq.data() + kLSymbols + kMSymbols + kDSymbols; }
};

std::uint16_t load16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t load32(const std::uint8_t* p) {
    return load16(p) | (std::uint32_t(load16(p + 2)) << 16);
}
std::uint64_t load64(const std::uint8_t* p) {
    return load32(p) | (std::uint64_t(load32(p + 4)) << 32);
}

std::uint32_t field(std::uint64_t word, int offset, int bits) {
    return static_cast<std::uint32_t>((word >> offset) & ((std::uint64_t(1) << bits) - 1));
}

std::string parsePlainHeader(std::span<const std::uint8_t> in, BlockHeader& h) {
    if (in.size() < kPlainHeaderBytes) return "LZFSE block header is truncated";
    const std::uint8_t* p = in.data();
    h.rawBytes = load32(p + 4);
    // The payload size at +8 is the sum of the two sizes below and adds nothing.
    h.literalCount = load32(p + 12);
    h.matchCount = load32(p + 16);
    h.literalPayloadBytes = load32(p + 20);
    h.lmdPayloadBytes = load32(p + 24);
    h.literalBits = static_cast<std::int32_t>(load32(p + 28));
    for (std::size_t i = 0; i < 4; ++i)
        h.literalStates[i] = load16(p + 32 + 2 * i);
    h.lmdBits = static_cast<std::int32_t>(load32(p + 40));
    h.lState = load16(p + 44);
    h.mState = load16(p + 46);
    h.dState = load16(p + 48);
    for (std::size_t i = 0; i < kFreqCount; ++i)
        h.freq[i] = load16(p + 50 + 2 * i);
    h.headerBytes = kPlainHeaderBytes;
    return {};
}

// One frequency from the low bits of bits; sets width to the bits it takes. The code is
// prefix-free from the least significant bit: short codes for the small counts most symbols have.
std::uint16_t packedFrequency(std::uint32_t bits, int& width) {
    if ((bits & 3) == 0) return width = 2, 0;
    if ((bits & 3) == 2) return width = 2, 1;
    if ((bits & 7) == 1) return width = 3, 2;
    if ((bits & 7) == 5) return width = 3, 3;
    if ((bits & 7) == 3) return width = 5, static_cast<std::uint16_t>(4 + ((bits >> 3) & 3));
    if ((bits & 15) == 7) return width = 8, static_cast<std::uint16_t>(8 + ((bits >> 4) & 15));
    return width = 14, static_cast<std::uint16_t>(24 + ((bits >> 4) & 0x3FF));
}

std::string parsePackedHeader(std::span<const std::uint8_t> in, BlockHeader& h) {
    if (in.size() < kPackedFixedBytes) return "LZFSE block header is truncated";
    const std::uint8_t* p = in.data();
    h.rawBytes = load32(p + 4);
    const std::uint64_t w0 = load64(p + 8);
    const std::uint64_t w1 = load64(p + 16);
    const std::uint64_t w2 = load64(p + 24);
    h.literalCount = field(w0, 0, 20);
    h.literalPayloadBytes = field(w0, 20, 20);
    h.matchCount = field(w0, 40, 20);
    h.literalBits = static_cast<int>(field(w0, 60, 3)) - 7;
    for (std::size_t i = 0; i < 4; ++i)
        h.literalStates[i] = field(w1, static_cast<int>(10 * i), 10);
    h.lmdPayloadBytes = field(w1, 40, 20);
    h.lmdBits = static_cast<int>(field(w1, 60, 3)) - 7;
    h.headerBytes = field(w2, 0, 32);
    h.lState = field(w2, 32, 10);
    h.mState = field(w2, 42, 10);
    h.dState = field(w2, 52, 10);

    if (h.headerBytes < kPackedFixedBytes) return "LZFSE block header declares an impossible size";
    if (h.headerBytes > in.size()) return "LZFSE block header is truncated";
    if (h.headerBytes == kPackedFixedBytes) return {}; // tables left out: every frequency is zero

    std::size_t pos = kPackedFixedBytes;
    std::uint32_t acc = 0;
    int accBits = 0;
    for (std::size_t i = 0; i < kFreqCount; ++i) {
        while (pos < h.headerBytes && accBits <= 24) {
            acc |= std::uint32_t(p[pos++]) << accBits;
            accBits += 8;
        }
        int width = 0;
        h.freq[i] = packedFrequency(acc, width);
        if (width > accBits) return "frequency tables of the LZFSE block header are truncated";
        acc >>= width;
        accBits -= width;
    }
    if (pos != h.headerBytes || accBits >= 8)
        return "frequency tables of the LZFSE block header do not end where the header does";
    return {};
}

std::string checkHeader(const BlockHeader& h, std::size_t available) {
    if (h.literalCount > kMaxLiterals || h.literalCount % 4 != 0)
        return "LZFSE block declares an impossible number of literals";
    if (h.matchCount > kMaxMatches) return "LZFSE block declares an impossible number of matches";
    for (std::uint32_t s : h.literalStates)
        if (s >= kLiteralStates) return "LZFSE block header holds an impossible literal state";
    if (h.lState >= kLStates || h.mState >= kMStates || h.dState >= kDStates)
        return "LZFSE block header holds an impossible match state";
    if (h.literalBits < -8 || h.literalBits > 0 || h.lmdBits < -8 || h.lmdBits > 0)
        return "LZFSE block header holds an impossible bit count";
    const std::uint64_t blockBytes = std::uint64_t(h.headerBytes) + h.literalPayloadBytes + h.lmdPayloadBytes;
    if (blockBytes > available) return "LZFSE block payload runs past the end of the input";
    if (h.rawBytes > std::uint64_t(h.literalCount) + std::uint64_t(h.matchCount) * kMaxMatchLength)
        return "LZFSE block declares more output than its literals and matches can produce";
    return {};
}

struct LiteralEntry {
    std::uint16_t delta;
    std::uint8_t bits;
    std::uint8_t symbol;
};

struct ValueEntry {
    std::uint32_t base;
    std::uint16_t delta;
    std::uint8_t totalBits; // state bits, then value bits, read in one go
    std::uint8_t valueBits;
};

// Spreads `states` decoder states over the symbols in order, each taking as many as its frequency.
// The j-th state of a symbol with frequency f reads enough bits to reach one of the states the
// encoder could have left from it. False unless the frequencies add up to exactly `states`, which
// is also what keeps every next state inside the table.
template <typename Emit>
bool spreadStates(const std::uint16_t* freq, std::size_t symbols, std::uint32_t states, Emit emit) {
    std::uint32_t sum = 0;
    for (std::size_t s = 0; s < symbols; ++s)
        sum += freq[s];
    if (sum != states) return false;
    const int stateLog = std::countr_zero(states);
    std::uint32_t index = 0;
    for (std::size_t s = 0; s < symbols; ++s) {
        const std::uint32_t f = freq[s];
        if (f == 0) continue;
        const int k = stateLog - (std::bit_width(f) - 1);   // f << k lies in [states, 2 * states)
        const std::uint32_t wide = ((2 * states) >> k) - f; // states below this read k bits, the rest k - 1
        for (std::uint32_t j = 0; j < f; ++j) {
            if (j < wide) {
                emit(index++, s, k, ((f + j) << k) - states);
            } else {
                emit(index++, s, k - 1, (j - wide) << (k - 1));
            }
        }
    }
    return true;
}

template <std::size_t States, std::size_t Symbols>
bool buildValueTable(const std::uint16_t* freq, const std::array<std::uint8_t, Symbols>& extra,
                     const std::array<std::uint32_t, Symbols>& base, std::array<ValueEntry, States>& table) {
    return spreadStates(freq, Symbols, States,
                        [&](std::uint32_t i, std::size_t s, int bits, std::uint32_t delta) {
                            table[i] = {base[s], static_cast<std::uint16_t>(delta),
                                        static_cast<std::uint8_t>(bits + extra[s]), extra[s]};
                        });
}

// Reads a stream backwards from its end, most recent bits first, holding up to 63 bits. Bytes in
// front of the stream read as zeros: a well-formed stream never consumes them, but the reader asks
// for up to 8 of them while it tops up near the start.
class BitReader {
public:
    bool init(std::span<const std::uint8_t> stream, int unusedBits) {
        data_ = stream.data();
        size_ = static_cast<std::ptrdiff_t>(stream.size());
        const int bytes = unusedBits < 0 ? 8 : 7;
        pos_ = size_ - bytes;
        accum_ = load(pos_, bytes);
        bits_ = bytes * 8 + unusedBits;
        return (accum_ >> bits_) == 0; // the unused bits must be zero
    }

    // Tops the buffer up to at least 56 bits; false when the stream has been overrun.
    bool refill() {
        const int bytes = (63 - bits_) >> 3;
        if (pos_ - bytes < -kZeroBytes) return false;
        if (bytes == 0) return true;
        pos_ -= bytes;
        accum_ = (accum_ << (bytes * 8)) | load(pos_, bytes);
        bits_ += bytes * 8;
        return true;
    }

    // n <= bits held; callers refill often enough (at most 54 bits between refills).
    std::uint32_t pull(int n) {
        bits_ -= n;
        const std::uint64_t value = accum_ >> bits_;
        accum_ &= (std::uint64_t(1) << bits_) - 1;
        return static_cast<std::uint32_t>(value);
    }

private:
    static constexpr std::ptrdiff_t kZeroBytes = 8;

    // Little-endian value of the `count` bytes at pos (count <= 8).
    std::uint64_t load(std::ptrdiff_t pos, int count) const {
        std::uint64_t value = 0;
        if (pos >= 0 && pos + 8 <= size_ && std::endian::native == std::endian::little) {
            std::memcpy(&value, data_ + pos, 8);
            return count == 8 ? value : value & ((std::uint64_t(1) << (count * 8)) - 1);
        }
        for (int i = count - 1; i >= 0; --i) {
            const std::ptrdiff_t at = pos + i;
            value = (value << 8) | (at >= 0 && at < size_ ? data_[at] : 0u);
        }
        return value;
    }

    const std::uint8_t* data_ = nullptr;
    std::ptrdiff_t size_ = 0;
    std::ptrdiff_t pos_ = 0;
    std::uint64_t accum_ = 0;
    int bits_ = 0;
};

template <std::size_t States>
std::uint32_t decodeValue(std::uint32_t& state, const std::array<ValueEntry, States>& table, BitReader& in) {
    const ValueEntry e = table[state];
    const std::uint32_t bits = in.pull(e.totalBits);
    state = e.delta + (bits >> e.valueBits);
    return e.base + (bits & ((1u << e.valueBits) - 1));
}

std::string decodeLiterals(const std::uint8_t* payload, const BlockHeader& h, std::uint8_t* literals) {
    std::array<LiteralEntry, kLiteralStates> table;
    const bool tableOk =
        spreadStates(h.literalFreq(), kLiteralSymbols, kLiteralStates,
                     [&](std::uint32_t i, std::size_t s, int bits, std::uint32_t delta) {
                         table[i] = {static_cast<std::uint16_t>(delta), static_cast<std::uint8_t>(bits),
                                     static_cast<std::uint8_t>(s)};
                     });
    if (!tableOk) return "literal frequency table of the LZFSE block does not add up to 1024";

    BitReader in;
    if (!in.init({payload, h.literalPayloadBytes}, h.literalBits))
        return "literal stream of the LZFSE block is corrupt";
    std::array<std::uint32_t, 4> states = h.literalStates;
    for (std::uint32_t i = 0; i < h.literalCount; i += 4) {
        if (!in.refill()) return "literal stream of the LZFSE block is corrupt";
        for (std::size_t k = 0; k < 4; ++k) {
            const LiteralEntry e = table[states[k]];
            states[k] = e.delta + in.pull(e.bits);
            literals[i + k] = e.symbol;
        }
    }
    return {};
}

std::string decodeMatches(const std::uint8_t* payload, const BlockHeader& h, const std::uint8_t* literals,
                          LzfseOutput& out) {
    std::array<ValueEntry, kLStates> lTable;
    std::array<ValueEntry, kMStates> mTable;
    std::array<ValueEntry, kDStates> dTable;
    if (!buildValueTable(h.lFreq(), kLExtraBits, kLBase, lTable))
        return "literal length frequency table of the LZFSE block does not add up to 64";
    if (!buildValueTable(h.mFreq(), kMExtraBits, kMBase, mTable))
        return "match length frequency table of the LZFSE block does not add up to 64";
    if (!buildValueTable(h.dFreq(), kDExtraBits, kDBase, dTable))
        return "match distance frequency table of the LZFSE block does not add up to 256";

    BitReader in;
    if (!in.init({payload, h.lmdPayloadBytes}, h.lmdBits))
        return "match stream of the LZFSE block is corrupt";
    std::uint32_t lState = h.lState;
    std::uint32_t mState = h.mState;
    std::uint32_t dState = h.dState;
    std::size_t literalsLeft = h.literalCount;
    std::size_t distance = 0; // a coded distance of 0 repeats the previous one; none yet
    for (std::uint32_t n = 0; n < h.matchCount; ++n) {
        if (!in.refill()) return "match stream of the LZFSE block is corrupt";
        const std::size_t literal = decodeValue(lState, lTable, in);
        const std::size_t match = decodeValue(mState, mTable, in);
        const std::size_t coded = decodeValue(dState, dTable, in);
        if (coded != 0) distance = coded;

        if (literal > literalsLeft) return "LZFSE block uses more literals than it carries";
        if (match != 0 && (distance == 0 || distance > out.produced() + literal))
            return "LZFSE match distance reaches before the start of the output";
        std::uint8_t* dst = out.prepare(literal + match);
        if (dst == nullptr) return "LZFSE block decodes to more bytes than its header declares";
        lzfseCopyWide(dst, literals, literal);
        literals += literal;
        literalsLeft -= literal;
        if (match != 0) lzfseCopyMatch(dst + literal, distance, match);
        out.commit(literal + match);
    }
    return {};
}

} // namespace

std::string lzfseDecodeEntropyBlock(std::span<const std::uint8_t> input, LzfseHeaderForm form,
                                    LzfseOutput& out, std::size_t& blockBytes) {
    BlockHeader h;
    std::string error =
        form == LzfseHeaderForm::packed ? parsePackedHeader(input, h) : parsePlainHeader(input, h);
    if (error.empty()) error = checkHeader(h, input.size());
    if (!error.empty()) return error;
    if (!out.beginBlock(h.rawBytes, h.rawBytes)) return out.limitError();

    // Wide copies read up to 15 bytes past the last literal.
    std::vector<std::uint8_t> literals(h.literalCount + 16);
    const std::uint8_t* literalPayload = input.data() + h.headerBytes;
    if (h.literalCount != 0) error = decodeLiterals(literalPayload, h, literals.data());
    if (error.empty() && h.matchCount != 0)
        error = decodeMatches(literalPayload + h.literalPayloadBytes, h, literals.data(), out);
    if (error.empty() && out.blockRemaining() != 0)
        error = "LZFSE block decodes to fewer bytes than its header declares";
    if (!error.empty()) return error;
    blockBytes = h.headerBytes + h.literalPayloadBytes + h.lmdPayloadBytes;
    return {};
}

} // namespace kel
