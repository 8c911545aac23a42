/*
 * Tests kelLzfseDecode against compressed fixture files and against streams assembled byte by
 * byte. Helpers write every field least significant byte first: rawBlock, lzvnBlock, plainBlock
 * and packedBlock each emit one block with its magic and header, and streamOf joins blocks and
 * appends the end marker, so a hand-built stream is complete unless a test cuts it. EntropySpec
 * holds one LZFSE block whose output is known; the damage cases alter one field of a fresh copy
 * and expect both header forms to fail. expectFailure holds the rule every failure case shares:
 * not ok, no bytes, and an error naming the cause.
 */
#include "KelKit/Localization/KelLzfseDecoder.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <span>
#include <string>
#include <vector>

using kel::kelLzfseDecode;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixtures are read from the "lzfse" folder under TILARY_TEST_FIXTURES. A file that cannot be
// opened is reported as a failure but still yields an empty vector, so the caller's own checks
// fail as well.
Bytes readFixture(const std::string& name) {
    std::ifstream file(std::string(TILARY_TEST_FIXTURES) + "/lzfse/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each vector is the compressed form of the file named without the suffix.
const char* const kVectors[] = {"tiny.txt",         "fr-flat.json", "de-small.json",
                                "pt-PT-large.json", "repeat.txt",   "random.bin"};
const char* const kSmallVectors[] = {"tiny.txt", "fr-flat.json", "de-small.json"};

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

void put(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}
// Writes the low 16 bits, low byte first, e.g. 0x0304 gives 04 03; any higher bits of v are
// dropped. put32 and put64 follow the same order with 4 and 8 bytes.
void put16(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 2; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put64(Bytes& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The four-byte magic that ends a stream; BytesAfterTheEndMarkerAreIgnored checks that nothing
// after it is read.
Bytes endMarker() {
    return text("bvx$");
}

// An uncompressed block is magic, a 32-bit length and the bytes unchanged, e.g. "abc" makes 4 + 4
// + 3 = 11 bytes.
Bytes rawBlock(const std::string& data) {
    Bytes b = text("bvx-");
    put32(b, static_cast<std::uint32_t>(data.size()));
    put(b, text(data));
    return b;
}

// An LZVN block around the given instructions, closed by the end-of-stream instruction unless told.
Bytes lzvnBlock(std::uint32_t rawBytes, const Bytes& ops, bool closed = true) {
    Bytes payload = ops;
    // The appended instruction is 0x06 and seven zeros, eight bytes in all; leaving it off lets a
    // case supply a payload that ends early, ends badly or runs on.
    if (closed) put(payload, {0x06, 0, 0, 0, 0, 0, 0, 0});
    Bytes b = text("bvxn");
    put32(b, rawBytes);
    // The payload size counts the appended end instruction, so it always matches the bytes that
    // follow.
    put32(b, static_cast<std::uint32_t>(payload.size()));
    put(b, payload);
    return b;
}

Bytes streamOf(std::initializer_list<Bytes> blocks) {
    Bytes s;
    for (const Bytes& b : blocks)
        put(s, b);
    // The marker goes after every block, so a stream built here never lacks it.
    put(s, endMarker());
    return s;
}

// An LZFSE block whose entropy streams are all zero bits, so its output follows from the tables and
// initial states alone. Literals: two symbols with 512 states each read one bit per step, so each
// state picks its first two literals ('e' below state 512, else 'l'; the next state is twice the
// state modulo 512). Literal length 4, match length 5 and distance 1 each own every state and read
// nothing. Output: "elel" "lllll" "llee" "eeeee".
struct EntropySpec {
    // 18 = two sequences of 4 literals followed by a 5-byte match, and the 8 literals are 2 × 4.
    std::uint32_t rawBytes = 18;
    std::uint32_t literals = 8;
    std::uint32_t matches = 2;
    std::int32_t literalBits = 0;
    std::int32_t lmdBits = 0;
    std::array<std::uint16_t, 4> literalStates = {256, 768, 0, 512};
    std::uint16_t lState = 0, mState = 0, dState = 0;
    std::array<std::uint16_t, 20> l{};
    std::array<std::uint16_t, 20> m{};
    std::array<std::uint16_t, 64> d{};
    std::array<std::uint16_t, 256> literal{};
    Bytes literalPayload = Bytes(8, 0);
    Bytes lmdPayload = Bytes(8, 0);
    std::uint32_t literalPayloadBytes = 8; // as declared; the payload above is what follows

    // Each table puts its whole total on one symbol: l and m sum to 64, d to 256 and literal to
    // 512 + 512 = 1024, the totals the damage cases break.
    EntropySpec() {
        l[4] = 64;
        m[5] = 64;
        d[1] = 256;
        literal['e'] = 512;
        literal['l'] = 512;
    }
    // 20 + 20 + 64 + 256 = 360 entries in the order l, m, d, literal, the order both header forms
    // write them.
    std::vector<std::uint16_t> frequencies() const {
        std::vector<std::uint16_t> f(l.begin(), l.end());
        f.insert(f.end(), m.begin(), m.end());
        f.insert(f.end(), d.begin(), d.end());
        f.insert(f.end(), literal.begin(), literal.end());
        return f;
    }
};
const std::string kSpecOutput = std::string("elel") + "lllll" + "llee" + "eeeee";

// The plain header is magic plus seven 32-bit fields (32 bytes), four 16-bit literal states,
// lmdBits, three 16-bit states and 360 16-bit frequencies, 770 bytes before the padding.
Bytes plainBlock(const EntropySpec& s) {
    Bytes b = text("bvx1");
    put32(b, s.rawBytes);
    // The total uses the declared literal size rather than the literal payload's real length, so
    // damaging literalPayloadBytes makes the header claim more input than exists.
    put32(b, s.literalPayloadBytes + static_cast<std::uint32_t>(s.lmdPayload.size()));
    put32(b, s.literals);
    put32(b, s.matches);
    put32(b, s.literalPayloadBytes);
    put32(b, static_cast<std::uint32_t>(s.lmdPayload.size()));
    // A negative bit count is written as its 32-bit two's complement, e.g. -3 becomes 0xFFFFFFFD.
    put32(b, static_cast<std::uint32_t>(s.literalBits));
    for (std::uint16_t state : s.literalStates)
        put16(b, state);
    put32(b, static_cast<std::uint32_t>(s.lmdBits));
    put16(b, s.lState);
    put16(b, s.mState);
    put16(b, s.dState);
    for (std::uint16_t f : s.frequencies())
        put16(b, f);
    put16(b, 0); // the header is padded to 772 bytes
    put(b, s.literalPayload);
    put(b, s.lmdPayload);
    return b;
}

// The same block with a packed header; headerSizeSkew misstates the header size by that many bytes
// (adding zero bytes or dropping the last ones to match).
Bytes packedBlock(const EntropySpec& s, int headerSizeSkew = 0) {
    Bytes tables;
    std::uint64_t acc = 0;
    int accBits = 0;
    for (std::uint32_t f : s.frequencies()) {
        std::uint32_t code = 0;
        int width = 0;
        // Each frequency gets a code whose width depends on its range, e.g. 5 becomes ((5 - 4) <<
        // 3) | 3 = 11 in 5 bits, 64 becomes ((64 - 24) << 4) | 15 = 655 in 14 bits, and 0 becomes
        // two zero bits.
        if (f == 0)
            code = 0, width = 2;
        else if (f == 1)
            code = 2, width = 2;
        else if (f == 2)
            code = 1, width = 3;
        else if (f == 3)
            code = 5, width = 3;
        else if (f < 8)
            code = ((f - 4) << 3) | 3, width = 5;
        else if (f < 24)
            code = ((f - 8) << 4) | 7, width = 8;
        else
            code = ((f - 24) << 4) | 15, width = 14;
        // Each new code goes above the bits already held and full bytes leave from the bottom, so
        // the first code sits in the lowest bits of the first table byte.
        acc |= std::uint64_t(code) << accBits;
        accBits += width;
        for (; accBits >= 8; accBits -= 8, acc >>= 8)
            tables.push_back(static_cast<std::uint8_t>(acc));
    }
    // The final partial byte is kept with its unused upper bits zero.
    if (accBits > 0) tables.push_back(static_cast<std::uint8_t>(acc));
    // A positive skew appends zero bytes and a negative one drops trailing bytes; the header size
    // written below follows the altered length.
    tables.resize(static_cast<std::size_t>(static_cast<int>(tables.size()) + headerSizeSkew));

    const auto lmdBytes = static_cast<std::uint64_t>(s.lmdPayload.size());
    Bytes b = text("bvx2");
    put32(b, s.rawBytes);
    // First word: literal count in bits 0–19, literal payload size in 20–39, match count in 40–59
    // and literalBits + 7 in 60–63, so bit counts from -7 to 0 are stored as 0 to 7.
    put64(b, s.literals | (std::uint64_t(s.literalPayloadBytes) << 20) | (std::uint64_t(s.matches) << 40) |
                 (std::uint64_t(s.literalBits + 7) << 60));
    // Second word: the four literal states at bits 0, 10, 20 and 30, ten bits each, the L/M/D
    // payload size at bit 40 and lmdBits + 7 at bit 60. A value wider than its field spills into
    // the next one.
    put64(b, s.literalStates[0] | (std::uint64_t(s.literalStates[1]) << 10) |
                 (std::uint64_t(s.literalStates[2]) << 20) | (std::uint64_t(s.literalStates[3]) << 30) |
                 (lmdBytes << 40) | (std::uint64_t(s.lmdBits + 7) << 60));
    // Third word: the header size, 32 fixed bytes plus the tables, in the low 32 bits, which land
    // at block offsets 24–27; then the three match states at bits 32, 42 and 52.
    put64(b, (32 + tables.size()) | (std::uint64_t(s.lState) << 32) | (std::uint64_t(s.mState) << 42) |
                 (std::uint64_t(s.dState) << 52));
    put(b, tables);
    put(b, s.literalPayload);
    put(b, s.lmdPayload);
    return b;
}

std::string asText(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// A failed decode must say why and hand back nothing.
void expectFailure(const kel::KelLzfseDecodeResult& r, const std::string& errorPart,
                   const std::string& context) {
    EXPECT_FALSE(r.ok()) << context;
    EXPECT_TRUE(r.bytes.empty()) << context;
    // Only a substring has to match, so cases pass a distinctive phrase of the message rather than
    // all of it.
    EXPECT_NE(r.error.find(errorPart), std::string::npos) << context << ": " << r.error;
}

} // namespace

TEST(KelLzfseDecoder, EveryVectorDecodesByteForByte) {
    for (const char* name : kVectors) {
        const Bytes compressed = readFixture(std::string(name) + ".lzfse");
        const Bytes expected = readFixture(name);
        const auto r = kelLzfseDecode(compressed);
        ASSERT_TRUE(r.ok()) << name << ": " << r.error;
        EXPECT_EQ(r.bytes, expected) << name;
    }
}

TEST(KelLzfseDecoder, EveryTruncationFails) {
    for (const char* name : kVectors) {
        const Bytes full = readFixture(std::string(name) + ".lzfse");
        // Small streams: every prefix. Large ones: every prefix through the headers, then a spread.
        const bool small = full.size() < 1024;
        for (std::size_t n = 0; n < full.size(); n += (small || n < 1024 || n + 16 > full.size()) ? 1 : 97) {
            const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
            const auto r = kelLzfseDecode(prefix);
            EXPECT_FALSE(r.ok()) << name << " cut to " << n;
            EXPECT_TRUE(r.bytes.empty());
            EXPECT_FALSE(r.error.empty());
        }
    }
}

TEST(KelLzfseDecoder, FlippedBitsFailOrDecodeWithinTheCap) {
    // A flipped bit may still leave a valid stream; the decode then has to stay within the 1 MiB
    // cap, and otherwise fail with no bytes and a message.
    constexpr std::size_t cap = 1 << 20;
    for (const char* name : kVectors) {
        const Bytes original = readFixture(std::string(name) + ".lzfse");
        for (std::size_t i = 0; i < original.size(); ++i) {
            // Every bit of small streams and of the first block header; a spread over large payloads.
            const bool everyBit = original.size() < 1024 || i < 256 || i + 8 > original.size();
            for (int bit = 0; bit < 8; ++bit) {
                // Past the first 256 bytes of a large stream, only every 41st byte is damaged, and
                // only at bit i % 8, e.g. byte 410 at bit 2.
                if (!everyBit && (i % 41 != 0 || bit != static_cast<int>(i % 8))) continue;
                Bytes damaged = original;
                damaged[i] ^= static_cast<std::uint8_t>(1u << bit);
                const auto r = kelLzfseDecode(damaged, cap);
                if (r.ok()) {
                    EXPECT_LE(r.bytes.size(), cap);
                } else {
                    EXPECT_TRUE(r.bytes.empty());
                    EXPECT_FALSE(r.error.empty());
                }
            }
        }
    }
}

TEST(KelLzfseDecoder, StreamWithoutEndMarkerFails) {
    for (const char* name : kVectors) {
        const Bytes s = readFixture(std::string(name) + ".lzfse");
        ASSERT_GT(s.size(), 4u);
        // Cutting the last four bytes removes the end marker, since each fixture ends with it.
        expectFailure(kelLzfseDecode(std::span(s).first(s.size() - 4)), "without its end-of-stream marker",
                      name);
    }
    // Empty input has no marker at all, a wrong fourth byte is an unknown magic, and three bytes
    // are too few to hold a magic.
    expectFailure(kelLzfseDecode(Bytes{}), "without its end-of-stream marker", "empty input");
    expectFailure(kelLzfseDecode(text("bvx#")), "unknown block magic", "damaged marker");
    expectFailure(kelLzfseDecode(text("bvx")), "truncated block magic", "short marker");
}

TEST(KelLzfseDecoder, BytesAfterTheEndMarkerAreIgnored) {
    Bytes s = streamOf({rawBlock("abc")});
    // The trailing bytes come after the end marker and must reach neither the output nor the
    // error.
    put(s, text("trailing"));
    const auto r = kelLzfseDecode(s);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(asText(r.bytes), "abc");
}

TEST(KelLzfseDecoder, OutputCapIsEnforcedPerStream) {
    struct Case {
        const char* name;
        Bytes stream;
        std::size_t cap;
        bool ok;
    };
    const Bytes repeat = readFixture("repeat.txt.lzfse");
    const Bytes random = readFixture("random.bin.lzfse"); // two blocks: the second one passes the cap
    const Bytes catalog = readFixture("de-small.json.lzfse");
    // Each cap sits at or one byte below a stream's decoded size, e.g. 350000 for repeat, and the
    // message names the cap. A zero cap still admits a stream with no blocks, because it produces
    // nothing.
    const Case cases[] = {
        {"repeat at its size", repeat, 350000, true},
        {"repeat one byte short", repeat, 349999, false},
        {"random one byte short", random, 69999, false},
        {"LZVN catalog one byte short", catalog, 438, false},
        {"uncompressed at its size", streamOf({rawBlock("abc")}), 3, true},
        {"uncompressed one byte short", streamOf({rawBlock("abc")}), 2, false},
        {"empty stream under a zero cap", endMarker(), 0, true},
        // A huge claim fails on the cap before anything is allocated for it.
        {"LZVN block claiming 3 GiB", streamOf({lzvnBlock(0xC0000000u, {0xE1, 'a'})}),
         kel::kelLzfseDefaultMaxOutput, false},
    };
    for (const Case& c : cases) {
        const auto r = kelLzfseDecode(c.stream, c.cap);
        if (c.ok) {
            EXPECT_TRUE(r.ok()) << c.name << ": " << r.error;
            EXPECT_LE(r.bytes.size(), c.cap) << c.name;
        } else {
            expectFailure(r, "exceeds the limit of " + std::to_string(c.cap) + " bytes", c.name);
        }
    }
}

TEST(KelLzfseDecoder, HandBuiltLzvnBlocks) {
    struct Case {
        const char* name;
        Bytes ops;
        std::string expected; // output, or a part of the error when error is set
        bool error = false;
        bool closed = true;
        int rawSkew = 0; // declared size minus the size the instructions produce
    };
    const Bytes q16(16, 'q');
    // 16 literal bytes, then a 4-byte match and a 16-byte match of the same byte, give 16 + 4 + 16
    // = 36 'q' bytes.
    Bytes largeLiteral = {0xE0, 0x00};
    put(largeLiteral, q16);
    put(largeLiteral, {0x08, 0x01, 0xF0, 0x00}); // match 4 at distance 1, then a large match of 16

    const Case cases[] = {
        {"literal then overlapping match", {0xE3, 'a', 'b', 'c', 0x20, 0x03}, "abcabcabca"},
        {"literals carried by a distance instruction", {0x80, 0x02, 'x', 'y'}, "xyxyx"},
        {"previous distance and match-only instructions",
         {0xE2, 'a', 'b', 0x07, 0x02, 0x00, 0x46, 'c', 0xF1},
         "ababa"
         "cacac"},
        {"medium distance", {0xE4, '1', '2', '3', '4', 0xA0, 0x0C, 0x00}, "1234234"},
        {"large literal and large match", largeLiteral, std::string(36, 'q')},
        {"nops are skipped", {0x0E, 0xE1, 'n', 0x16}, "n"},
        {"empty block", {}, ""},
        {"match before the start of the output", {0xE1, 'a', 0x08, 0x02}, "before the start", true},
        {"distance zero", {0xE1, 'a', 0x08, 0x00}, "before the start", true},
        {"match-only without a previous distance", {0xE1, 'a', 0xF1}, "before the start", true},
        {"previous distance without one", {0x46, 'a'}, "before the start", true},
        {"undefined instruction 0x1E", {0x1E}, "undefined instruction", true},
        {"undefined instruction 0x70", {0xE1, 'a', 0x70}, "undefined instruction", true},
        {"undefined instruction 0xD5", {0xD5}, "undefined instruction", true},
        {"literal past the payload", {0xE5, 'a', 'b'}, "literal runs past", true, false},
        {"truncated instruction", {0xE1, 'a', 0xA0, 0x04}, "instruction is truncated", true, false},
        {"no end-of-stream instruction", {0xE1, 'a'}, "without its end-of-stream instruction", true, false},
        {"truncated end-of-stream",
         {0xE1, 'a', 0x06, 0, 0},
         "end-of-stream instruction is truncated",
         true,
         false},
        {"bytes after end-of-stream",
         {0xE1, 'a', 0x06, 0, 0, 0, 0, 0, 0, 0, 0},
         "continues after",
         true,
         false},
        {"more output than declared",
         {0xE3, 'a', 'b', 'c'},
         "more bytes than its header declares",
         true,
         true,
         -1},
        {"less output than declared",
         {0xE3, 'a', 'b', 'c'},
         "fewer bytes than its header declares",
         true,
         true,
         1},
    };
    for (const Case& c : cases) {
        // Error cases declare 3 bytes plus rawSkew, e.g. the "abc" instructions against a declared
        // 2 for too much output and 4 for too little; the others declare exactly their expected
        // output.
        const std::size_t produced = c.error ? 3 : c.expected.size();
        const auto raw = static_cast<std::uint32_t>(static_cast<int>(produced) + c.rawSkew);
        // Cases with closed false carry their own ending, or none, inside ops.
        const auto r = kelLzfseDecode(streamOf({lzvnBlock(raw, c.ops, c.closed)}));
        if (c.error) {
            expectFailure(r, c.expected, c.name);
        } else {
            ASSERT_TRUE(r.ok()) << c.name << ": " << r.error;
            EXPECT_EQ(asText(r.bytes), c.expected) << c.name;
        }
    }
}

TEST(KelLzfseDecoder, MatchesReachIntoEarlierBlocksButNotBeforeTheStream) {
    // The LZVN block copies from the raw block before it, so 3 + 4 bytes give "abcabca"; the
    // second call reaches one byte farther back, before the first byte of the stream, and has to
    // fail.
    const auto r = kelLzfseDecode(streamOf({rawBlock("abc"), lzvnBlock(4, {0x08, 0x03})}));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(asText(r.bytes), "abcabca");
    expectFailure(kelLzfseDecode(streamOf({rawBlock("abc"), lzvnBlock(4, {0x08, 0x04})})), "before the start",
                  "distance 4 after 3 bytes");
}

TEST(KelLzfseDecoder, HandBuiltLzfseBlocksWithPlainAndPackedHeaders) {
    const EntropySpec spec;
    // Both header forms encode the same spec and must give the same 18 bytes; the raw "!" block
    // after them shows that decoding resumes exactly where the LZFSE payload ends.
    for (const Bytes& block : {plainBlock(spec), packedBlock(spec)}) {
        const auto r = kelLzfseDecode(streamOf({block, rawBlock("!")}));
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(asText(r.bytes), kSpecOutput + "!");
    }
}

TEST(KelLzfseDecoder, DamagedLzfseBlocksFail) {
    struct Case {
        const char* name;
        void (*damage)(EntropySpec&);
        const char* error;
    };
    // Traced against the spec: distance 5 reaches past the 4 literals written before the first
    // match, literal length 5 needs 10 literals where only 8 are carried, lState 64 is one past
    // the 64 states of the literal-length table, and 40004 is a multiple of 4, so only its size
    // can fail.
    const Case cases[] = {
        {"literal frequencies short of 1024", [](EntropySpec& s) { s.literal['l'] = 511; },
         "does not add up to 1024"},
        {"literal frequencies past 1024", [](EntropySpec& s) { s.literal['x'] = 1; },
         "does not add up to 1024"},
        {"literal length frequencies short", [](EntropySpec& s) { s.l[4] = 63; }, "does not add up to 64"},
        {"match length frequencies past", [](EntropySpec& s) { s.m[0] = 1; }, "does not add up to 64"},
        {"no distance frequencies", [](EntropySpec& s) { s.d[1] = 0; }, "does not add up to 256"},
        {"first distance before the output", [](EntropySpec& s) { s.d = {}, s.d[5] = 256; },
         "before the start"},
        {"more literals used than carried", [](EntropySpec& s) { s.l = {}, s.l[5] = 64; }, "more literals"},
        {"literal count not a multiple of 4", [](EntropySpec& s) { s.literals = 6; }, "number of literals"},
        {"too many literals", [](EntropySpec& s) { s.literals = 40004; }, "number of literals"},
        {"too many matches", [](EntropySpec& s) { s.matches = 10001; }, "number of matches"},
        {"literal state out of range", [](EntropySpec& s) { s.literalStates[2] = 1024; }, "literal state"},
        {"match state out of range", [](EntropySpec& s) { s.lState = 64; }, "match state"},
        {"positive bit count", [](EntropySpec& s) { s.literalBits = 1; }, "bit count"},
        {"unused bits not zero", [](EntropySpec& s) { s.literalBits = -3, s.literalPayload.back() = 0xFF; },
         "literal stream"},
        {"declares more than it decodes", [](EntropySpec& s) { s.rawBytes = 19; }, "fewer bytes"},
        {"decodes more than it declares", [](EntropySpec& s) { s.rawBytes = 17; }, "more bytes"},
        {"more output than matches can give", [](EntropySpec& s) { s.rawBytes = 8 + 2 * 2359 + 1; },
         "more output"},
        {"payload past the input", [](EntropySpec& s) { s.literalPayloadBytes = 1000; },
         "past the end of the input"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh spec, so one case's damage never leaks into the next.
        EntropySpec spec;
        c.damage(spec);
        expectFailure(kelLzfseDecode(streamOf({plainBlock(spec)})), c.error, std::string("plain: ") + c.name);
        // Fields the packed header cannot express (wider than their bit fields) are not retried.
        if (spec.literals < (1u << 20) && spec.literalStates[2] < 1024 && spec.literalBits <= 0 &&
            spec.lState < 1024)
            expectFailure(kelLzfseDecode(streamOf({packedBlock(spec)})), c.error,
                          std::string("packed: ") + c.name);
    }
}

TEST(KelLzfseDecoder, PackedHeaderSizeMustMatchItsTables) {
    const EntropySpec spec;
    expectFailure(kelLzfseDecode(streamOf({packedBlock(spec, 1)})), "do not end where the header does",
                  "one too long");
    expectFailure(kelLzfseDecode(streamOf({packedBlock(spec, -1)})), "frequency tables", "one too short");
    // A size below the fixed part (the tables shrink to nothing, so only the size field lies).
    Bytes block = packedBlock(spec);
    // Offsets 24–27 hold the header-size field; 31 is one byte short of the 32-byte fixed part.
    block[24] = 31, block[25] = 0, block[26] = 0, block[27] = 0;
    expectFailure(kelLzfseDecode(streamOf({block})), "impossible size", "below the fixed part");
    // With the upper bytes still zero, the field now claims a 65535-byte header, longer than the
    // whole stream.
    block[24] = 0xFF, block[25] = 0xFF;
    expectFailure(kelLzfseDecode(streamOf({block})), "truncated", "past the input");
}
