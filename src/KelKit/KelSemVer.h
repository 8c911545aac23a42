/*
 * Declares the version triple, the four bump kinds and the error type that parse and
 * validateTransition return through KelResult.
 */
#pragma once
// Semantic versions and the release policy: every release moves exactly one step.

#include "KelKit/KelResult.h"
#include "Platform/RawEnum.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kel {

// Rows pair each case with the raw text that unexpectedBumpKind's message quotes.
struct KelVersionBumpKindTable {
    enum Case : std::uint8_t { build, patch, minor, major };
    struct Row {
        Case value;
        std::string_view raw;
    };
    static constexpr std::array<Row, 4> rows{
        {{build, "build"}, {patch, "patch"}, {minor, "minor"}, {major, "major"}}};
};

class KelVersionBumpKind : public platform::RawEnum<KelVersionBumpKind, KelVersionBumpKindTable> {
public:
    using RawEnum::RawEnum;
};

struct KelSemVer;

// The constructor is private, so an error is made only by the four factories, each of which writes
// its own description.
class KelSemVerError {
public:
    // One kind per factory below, so callers can branch on kind() without reading the text.
    enum class Kind { invalidFormat, downgradeNotAllowed, multiStepJumpBlocked, unexpectedBumpKind };

    static KelSemVerError invalidFormat(std::string text);
    static KelSemVerError downgradeNotAllowed(const KelSemVer& from, const KelSemVer& to);
    static KelSemVerError multiStepJumpBlocked(const KelSemVer& from, const KelSemVer& to);
    static KelSemVerError unexpectedBumpKind(KelVersionBumpKind expected, const KelSemVer& from,
                                             const KelSemVer& to);

    Kind kind() const { return kind_; }
    const std::string& errorDescription() const { return description_; }

private:
    KelSemVerError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}
    Kind kind_;
    std::string description_;
};

// Field order matters: the defaulted <=> compares major, then minor, then patch, so 1.10.0 ranks
// above 1.9.9.
struct KelSemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;

    // "1.2.3".
    std::string description() const;

    // Accepts surrounding white space and one leading "v" or "V"; exactly three base-10 numbers.
    static KelResult<KelSemVer, KelSemVerError> parse(std::string_view text);
    KelSemVer bumped(KelVersionBumpKind kind) const;
    // Accepts exactly from.bumped(kind); explains any other move.
    static KelResult<void, KelSemVerError> validateTransition(const KelSemVer& from, const KelSemVer& to,
                                                              KelVersionBumpKind kind);

    // {"major":1,"minor":2,"patch":3}; every key required.
    std::string toJson() const;
    // Reports failure as nullopt, with no error object, unlike parse.
    static std::optional<KelSemVer> fromJson(std::string_view json);

    friend bool operator==(const KelSemVer&, const KelSemVer&) = default;
    friend auto operator<=>(const KelSemVer&, const KelSemVer&) = default;
};

} // namespace kel
