#pragma once
// Output window shared by the LZFSE block decoders. It grows on demand (a damaged header may claim
// far more output than the payload can produce, so nothing is allocated up front on its word alone),
// holds each block to the size its header declares and keeps a little slack past the logical end so
// that literal and match copies can move 16 bytes at a time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kel {

class LzfseOutput {
public:
    // Bytes past the logical end that wide copies may write; never part of the result.
    static constexpr std::size_t kSlack = 32;

    explicit LzfseOutput(std::size_t limit) : limit_(limit) {}

    std::size_t produced() const { return pos_; }
    std::size_t blockRemaining() const { return blockEnd_ - pos_; }

    // Opens a block that must produce exactly rawBytes; false when that would pass the limit.
    // expectedBytes sizes the first allocation (the rest grows as output actually appears).
    bool beginBlock(std::size_t rawBytes, std::size_t expectedBytes) {
        if (rawBytes > limit_ - pos_) return false;
        blockEnd_ = pos_ + rawBytes;
        const std::size_t want = pos_ + std::min(rawBytes, expectedBytes) + kSlack;
        if (want > buf_.size()) buf_.resize(want);
        return true;
    }

    std::string limitError() const {
        return "decoded data exceeds the limit of " + std::to_string(limit_) + " bytes";
    }

    // Room for n bytes plus kSlack at the current position; nullptr when the block has no room for n.
    std::uint8_t* prepare(std::size_t n) {
        if (n > blockEnd_ - pos_) return nullptr;
        if (n + kSlack > buf_.size() - pos_) grow(pos_ + n + kSlack);
        return buf_.data() + pos_;
    }
    void commit(std::size_t n) { pos_ += n; }

    std::vector<std::uint8_t> take() {
        buf_.resize(pos_);
        return std::move(buf_);
    }

private:
    void grow(std::size_t need) {
        const std::size_t doubled = std::max<std::size_t>(buf_.size() * 2, 64 * 1024);
        buf_.resize(std::max(need, std::min(doubled, blockEnd_ + kSlack)));
    }

    std::vector<std::uint8_t> buf_;
    std::size_t limit_;
    std::size_t pos_ = 0;
    std::size_t blockEnd_ = 0;
};

// Copies n bytes in 16-byte steps: may read and write up to 15 bytes past n, so both sides need
// that much room. Only for non-overlapping ranges.
inline void lzfseCopyWide(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 16)
        std::memcpy(dst + i, src + i, 16);
}

// Writes an LZ match of `length` bytes at dst from `distance` bytes back (1 <= distance, and the
// source lies inside the output). Overlap repeats the last `distance` bytes, as the format wants.
// May write up to 15 bytes past length.
inline void lzfseCopyMatch(std::uint8_t* dst, std::size_t distance, std::size_t length) {
    const std::uint8_t* src = dst - distance;
    if (distance >= 16) {
        lzfseCopyWide(dst, src, length);
    } else if (distance >= 8) {
        for (std::size_t i = 0; i < length; i += 8)
            std::memcpy(dst + i, src + i, 8);
    } else if (length <= 16) {
        for (std::size_t i = 0; i < length; ++i)
            dst[i] = src[i];
    } else {
        // Short period: copy what already repeats, doubling each round, so a long run of a tiny
        // pattern costs a handful of memcpy calls. The copied span stays a multiple of distance.
        std::size_t done = 0;
        while (done < length) {
            const std::size_t n = std::min(length - done, distance + done);
            std::memcpy(dst + done, src, n);
            done += n;
        }
    }
}

} // namespace kel
