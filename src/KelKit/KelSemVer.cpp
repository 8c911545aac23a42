/*
 * Parses, prints, bumps and checks semantic versions, and builds the error texts. parse splits the
 * trimmed text on dots and needs three plain decimal pieces. validateTransition accepts only
 * from.bumped(kind) and otherwise picks which error to report. toJson and fromJson carry the three
 * numbers as a JSON object.
 */
#include "KelKit/KelSemVer.h"

#include "KelKit/KelTextUtil.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

namespace kel {

using namespace textutil;
namespace {

// Rejects empty pieces and any non-digit, so signs, spaces and "1a" fail; leading zeros pass, so
// "007" reads as 7.
std::optional<std::uint64_t> parseNumber(std::string_view piece) {
    if (piece.empty()) return std::nullopt;
    for (char c : piece)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // A value above the uint64 maximum makes from_chars report out of range, which also fails.
    if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

std::uint64_t distance(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : b - a;
}

} // namespace

KelSemVerError KelSemVerError::invalidFormat(std::string text) {
    return {Kind::invalidFormat, "Invalid SemVer 2.0.0 string: '" + text + "' (expected MAJOR.MINOR.PATCH)."};
}

KelSemVerError KelSemVerError::downgradeNotAllowed(const KelSemVer& from, const KelSemVer& to) {
    return {Kind::downgradeNotAllowed,
            "Version downgrade blocked: " + from.description() + " -> " + to.description() + "."};
}

KelSemVerError KelSemVerError::multiStepJumpBlocked(const KelSemVer& from, const KelSemVer& to) {
    return {Kind::multiStepJumpBlocked,
            "Multi-step version jump blocked by Kelvanor policy: " + from.description() + " -> " +
                to.description() + ". Only +1 increments are permitted."};
}

KelSemVerError KelSemVerError::unexpectedBumpKind(KelVersionBumpKind expected, const KelSemVer& from,
                                                  const KelSemVer& to) {
    return {Kind::unexpectedBumpKind, "Transition " + from.description() + " -> " + to.description() +
                                          " does not match requested '" + std::string(expected.rawValue()) +
                                          "' bump."};
}

std::string KelSemVer::description() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

KelResult<KelSemVer, KelSemVerError> KelSemVer::parse(std::string_view text) {
    std::string_view rest = trimWhitespace(text);
    // Only one prefix letter is removed, so "vv1.2.3" leaves a "v" in the first piece and fails.
    if (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V')) rest.remove_prefix(1);
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto dot = rest.find('.');
        pieces.push_back(rest.substr(0, dot));
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    // The error quotes the text as given, before trimming.
    if (pieces.size() != 3) return KelSemVerError::invalidFormat(std::string(text));
    const auto major = parseNumber(pieces[0]);
    const auto minor = parseNumber(pieces[1]);
    const auto patch = parseNumber(pieces[2]);
    if (!major || !minor || !patch) return KelSemVerError::invalidFormat(std::string(text));
    return KelSemVer{*major, *minor, *patch};
}

// A build bump keeps the version; minor and major reset the lower fields, so 1.2.3 becomes 1.2.4,
// 1.3.0 or 2.0.0.
KelSemVer KelSemVer::bumped(KelVersionBumpKind kind) const {
    switch (kind) {
    case KelVersionBumpKind::build:
        return *this;
    case KelVersionBumpKind::patch:
        return {major, minor, patch + 1};
    case KelVersionBumpKind::minor:
        return {major, minor + 1, 0};
    case KelVersionBumpKind::major:
        return {major + 1, 0, 0};
    }
    return *this;
}

KelResult<void, KelSemVerError> KelSemVer::validateTransition(const KelSemVer& from, const KelSemVer& to,
                                                              KelVersionBumpKind kind) {
    if (to < from) return KelSemVerError::downgradeNotAllowed(from, to);
    if (to == from.bumped(kind)) return {};
    // Only the highest differing field is judged: 1.2.3 to 1.2.5 under patch is multi-step, but
    // 1.2.3 to 2.5.0 under major is not, since the majors differ by one; that case falls through
    // to unexpectedBumpKind, as does 1.2.3 to 1.3.0 under patch.
    const bool multiStep =
        distance(to.major, from.major) >= 2 ||
        (to.major == from.major && distance(to.minor, from.minor) >= 2) ||
        (to.major == from.major && to.minor == from.minor && distance(to.patch, from.patch) >= 2);
    if (multiStep) return KelSemVerError::multiStepJumpBlocked(from, to);
    return KelSemVerError::unexpectedBumpKind(kind, from, to);
}

std::string KelSemVer::toJson() const {
    return nlohmann::json{{"major", major}, {"minor", minor}, {"patch", patch}}.dump();
}

// Each key must be present and hold a non-negative JSON integer; a negative, fractional or string
// value fails, and other keys are ignored.
std::optional<KelSemVer> KelSemVer::fromJson(std::string_view json) {
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    KelSemVer v;
    for (auto [key, field] : {std::pair{"major", &v.major}, {"minor", &v.minor}, {"patch", &v.patch}}) {
        const auto it = doc.find(key);
        if (it == doc.end() || !it->is_number_unsigned()) return std::nullopt;
        *field = it->get<std::uint64_t>();
    }
    return v;
}

} // namespace kel
