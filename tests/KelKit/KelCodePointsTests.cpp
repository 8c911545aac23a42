/*
 * Tests the UTF-8 and code point helpers: encoding and decoding at every length, how damaged input
 * is replaced, the letter, decimal digit and mark categories, and the language-neutral lowercase
 * mapping. Two small helpers turn the append-style functions into returned strings, so each case
 * compares whole strings.
 */
#include "KelKit/Localization/KelCodePoints.h"

#include <gtest/gtest.h>
#include <string>

namespace kel::codepoints {
namespace {

// Invisible or look-alike characters are spelled out.
constexpr std::string_view kCombiningDotAbove = "\u0307";
// Lowercases to ASCII "k", one of the cases the table below checks.
constexpr char32_t kKelvinSign = 0x212A;

std::string lowered(char32_t cp) {
    std::string out;
    appendLowercased(out, cp);
    return out;
}

std::string encoded(char32_t cp) {
    std::string out;
    appendUtf8(out, cp);
    return out;
}

// The values sit on both sides of each boundary between 1-, 2-, 3- and 4-byte encodings. The added
// "z" checks that decoding stops after one character. A surrogate and any value above U+10FFFF are
// encoded as U+FFFD's three bytes.
TEST(KelCodePoints, DecodeAndEncodeRoundTripAtEveryLength) {
    for (char32_t cp : {U'\0', U'A', U'\x7F', U'\x80', U'ç', U'\x7FF', U'\x800', U'€', U'\xFFFF', U'\x10000',
                        U'😀', U'\x10FFFF'}) {
        const std::string bytes = encoded(cp);
        const auto decoded = decodeFirst(bytes + "z");
        EXPECT_EQ(decoded.codePoint, cp) << bytes;
        EXPECT_EQ(decoded.length, bytes.size()) << bytes;
    }
    EXPECT_EQ(encoded(0xD800), "\xEF\xBF\xBD") << "a surrogate is not a character";
    EXPECT_EQ(encoded(0x110000), "\xEF\xBF\xBD");
}

// Each damaged sequence decodes as U+FFFD and uses up exactly one byte, so a scanning loop resumes
// at the next byte. Empty input gives length zero, which a loop can use to stop.
TEST(KelCodePoints, DamagedInputDecodesAsOneReplacementByteAtATime) {
    for (std::string_view bad :
         {"\x80", "\xC3", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
        const auto decoded = decodeFirst(bad);
        EXPECT_EQ(decoded.codePoint, U'\xFFFD');
        EXPECT_EQ(decoded.length, 1u);
    }
    EXPECT_EQ(decodeFirst("").length, 0u);
}

// Superscript two is neither a digit nor a letter; underscore, space, emoji, U+FFFD and U+10FFFF
// fall in none of the three categories.
TEST(KelCodePoints, CategoriesFromTheUnicodeTables) {
    const struct {
        char32_t cp;
        bool letter, digit, mark;
    } cases[] = {
        {U'a', true, false, false},       {U'Z', true, false, false},         {U'ı', true, false, false},
        {U'ß', true, false, false},       {U'ª', true, false, false},         {U'語', true, false, false},
        {U'ـ', true, false, false},       {U'7', false, true, false},         {U'٣', false, true, false},
        {U'\x0301', false, false, true},  {U'\x093F', false, false, true},    {U'²', false, false, false},
        {U' ', false, false, false},      {U'_', false, false, false},        {U'🚀', false, false, false},
        {U'\xFFFD', false, false, false}, {U'\x10FFFF', false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isLetter(c.cp), c.letter) << std::hex << static_cast<std::uint32_t>(c.cp);
        EXPECT_EQ(isDecimalDigit(c.cp), c.digit) << std::hex << static_cast<std::uint32_t>(c.cp);
        EXPECT_EQ(isMark(c.cp), c.mark) << std::hex << static_cast<std::uint32_t>(c.cp);
    }
}

// The mapping ignores language: "I" gives plain "i", dotless ı stays as it is, titlecase ǅ maps to
// ǆ, and capital sharp s gives ß. İ is the only case that grows to two code points.
TEST(KelCodePoints, LowerCaseIsTheLanguageNeutralMapping) {
    const struct {
        char32_t cp;
        std::string lower;
    } cases[] = {
        {U'A', "a"}, {U'z', "z"},   {U'Ç', "ç"},
        {U'I', "i"}, {U'ı', "ı"},   {U'Ş', "ş"},
        {U'Ā', "ā"}, {U'ā', "ā"},   {U'Ǆ', "ǆ"},
        {U'ǅ', "ǆ"}, {U'Σ', "σ"},   {U'Ж', "ж"},
        {U'Ա', "ա"}, {U'Ⴀ', "ⴀ"},   {U'Ａ', "ａ"},
        {U'𐐀', "𐐨"}, {U'ẞ', "ß"},   {kKelvinSign, "k"},
        {U'7', "7"}, {U'語', "語"}, {U'İ', "i" + std::string(kCombiningDotAbove)}, // the one full mapping
    };
    for (const auto& c : cases)
        EXPECT_EQ(lowered(c.cp), c.lower) << encoded(c.cp);
}

} // namespace
} // namespace kel::codepoints
