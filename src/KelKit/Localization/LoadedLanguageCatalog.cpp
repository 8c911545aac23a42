/*
 * Translates English UI text for one language, first through exact entries and then through
 * pattern templates whose numbered placeholders capture the variable parts of the text. build
 * compiles each template source into literal pieces, files it under the first or last characters
 * of those pieces and sorts each bucket heaviest first. The catalog is then handed out as a const
 * shared pointer. lookup tries the explicit key, then the English text, then the prefix buckets
 * and finally the suffix buckets, where CompiledTemplate::apply matches the text piece by piece
 * and fills the captures into the target.
 */
#include "KelKit/Localization/LoadedLanguageCatalog.h"

#include "KelKit/Localization/KelCodePoints.h"

#include <algorithm>
#include <charconv>

namespace kel {
namespace {

std::string placeholder(int n) {
    return "{" + std::to_string(n) + "}";
}

// The index of a placeholder written exactly as "{n}" at the start of s (no sign, no leading
// zero), with its length.
std::optional<std::pair<int, std::size_t>> placeholderAt(std::string_view s) {
    if (s.size() < 3 || s[0] != '{') return std::nullopt;
    std::size_t close = s.find('}', 1);
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    std::string_view digits = s.substr(1, close - 1);
    // Rejects spellings like "{01}", so only the form that placeholder() produces counts in a
    // target; a lone "{0}" still passes.
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A number too large for int, or a character after the digits as in "{1a}", leaves the brace
    // as literal text.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return std::pair{value, close + 1};
}

} // namespace

// Placeholders are searched for in the order {0}, {1}, and so on, each after the previous one, and
// the first number not found ends the scan. For "Delete {0} files from {1}" the pieces are "Delete
// ", " files from " and "", placeholderCount is 2 and literalWeight is 19.
std::optional<CompiledTemplate> CompiledTemplate::compile(std::string_view source, std::string_view target) {
    CompiledTemplate t;
    std::size_t pos = 0;
    for (int n = 0;; ++n) {
        const std::string marker = placeholder(n);
        std::size_t found = source.find(marker, pos);
        if (found == std::string_view::npos) {
            if (n == 0) return std::nullopt;
            t.sourceLiterals.emplace_back(source.substr(pos));
            t.placeholderCount = n;
            break;
        }
        t.sourceLiterals.emplace_back(source.substr(pos, found - pos));
        pos = found + marker.size();
    }
    for (const auto& piece : t.sourceLiterals)
        t.literalWeight += codepoints::count(piece);
    // The 2-character floor drops patterns such as "{0}" or "{0}:", which would match almost any
    // text.
    if (t.literalWeight < 2) return std::nullopt;
    t.targetTemplate = std::string(target);
    return t;
}

// Each middle piece is matched at its leftmost occurrence, and every capture must be non-empty.
// For "Delete 3 files from Trash", " files from " is found at byte 8, which gives the captures "3"
// and "Trash".
std::optional<std::string> CompiledTemplate::apply(std::string_view text) const {
    const std::string& first = sourceLiterals.front();
    const std::string& last = sourceLiterals.back();
    // The cheap byte comparisons reject most candidates of a bucket before the text is walked.
    if (text.size() < literalWeight || !text.starts_with(first) || !text.ends_with(last)) return std::nullopt;
    // Keeps the first and last pieces on separate bytes, so region below is well formed.
    if (first.size() > text.size() - last.size()) return std::nullopt;
    // A byte count can exceed the character count for multi-byte text, so the code-point test is
    // still needed.
    if (!codepoints::atLeast(text, literalWeight)) return std::nullopt;

    const std::size_t regionEnd = text.size() - last.size();
    const std::string_view region = text.substr(0, regionEnd);
    std::vector<std::string_view> captures;
    captures.reserve(static_cast<std::size_t>(placeholderCount));
    std::size_t cursor = first.size();
    for (int i = 1; i < placeholderCount; ++i) {
        const std::string& middle = sourceLiterals[static_cast<std::size_t>(i)];
        // An empty middle piece means two adjacent placeholders whose boundary the text cannot
        // show, so such a template never matches.
        if (middle.empty()) return std::nullopt;
        std::size_t found = region.find(middle, cursor);
        if (found == std::string_view::npos || found == cursor) return std::nullopt;
        captures.push_back(region.substr(cursor, found - cursor));
        cursor = found + middle.size();
    }
    // The last capture, between the final middle piece and the last literal, must also be
    // non-empty.
    if (cursor >= regionEnd) return std::nullopt;
    captures.push_back(region.substr(cursor));

    // One pass over the target: a capture that itself contains "{1}" is inserted as it stands
    // instead of being substituted again.
    std::string out;
    out.reserve(targetTemplate.size() + text.size());
    std::string_view rest = targetTemplate;
    while (!rest.empty()) {
        std::size_t brace = rest.find('{');
        out.append(rest.substr(0, brace));
        if (brace == std::string_view::npos) break;
        rest.remove_prefix(brace);
        auto ph = placeholderAt(rest);
        // A placeholder the source lacks, such as "{5}" in a two-placeholder template, is copied
        // as literal text one brace at a time.
        if (ph && ph->first < placeholderCount) {
            out.append(captures[static_cast<std::size_t>(ph->first)]);
            rest.remove_prefix(ph->second);
        } else {
            out.push_back('{');
            rest.remove_prefix(1);
        }
    }
    return out;
}

// A function-local static created on the first call, so every caller shares one empty catalog.
std::shared_ptr<const LoadedLanguageCatalog> LoadedLanguageCatalog::empty() {
    static const std::shared_ptr<const LoadedLanguageCatalog> instance =
        std::make_shared<const LoadedLanguageCatalog>();
    return instance;
}

std::shared_ptr<const LoadedLanguageCatalog>
LoadedLanguageCatalog::build(StringMap strings, const std::map<std::string, std::string>& templates) {
    auto catalog = std::make_shared<LoadedLanguageCatalog>();
    catalog->strings_ = std::move(strings);
    // std::map walks the sources in sorted order, which the stable sort below keeps among equally
    // heavy templates.
    for (const auto& [source, target] : templates) {
        if (target.empty()) continue;
        auto compiled = CompiledTemplate::compile(source, target);
        if (!compiled) continue;
        const std::string& first = compiled->sourceLiterals.front();
        const std::string& last = compiled->sourceLiterals.back();
        // A template goes into one index only. It is filed under the start of its first piece when
        // that piece has 2 or more characters, otherwise under the end of its last piece. It is
        // dropped when neither end has 2 characters, as with "{0} - {1}".
        if (codepoints::atLeast(first, 2)) {
            catalog->byPrefix_[std::string(codepoints::prefix(first, 3))].push_back(std::move(*compiled));
        } else if (codepoints::atLeast(last, 2)) {
            catalog->bySuffix_[std::string(codepoints::suffix(last, 3))].push_back(std::move(*compiled));
        }
    }
    // Templates with more fixed text are tried first, so the most specific pattern in a bucket
    // wins.
    auto heaviestFirst = [](const CompiledTemplate& a, const CompiledTemplate& b) {
        return a.literalWeight > b.literalWeight;
    };
    for (auto* index : {&catalog->byPrefix_, &catalog->bySuffix_})
        for (auto& [key, list] : *index)
            std::stable_sort(list.begin(), list.end(), heaviestFirst);
    return catalog;
}

std::optional<std::string> LoadedLanguageCatalog::tryList(const TemplateIndex& index,
                                                          std::string_view indexKey, std::string_view en) {
    auto it = index.find(indexKey);
    if (it == index.end()) return std::nullopt;
    for (const auto& t : it->second)
        if (auto hit = t.apply(en)) return hit;
    return std::nullopt;
}

// Exact entries always win over templates. The transparent hash and std::equal_to<> let
// string_view probes run without building a std::string.
std::optional<std::string> LoadedLanguageCatalog::lookup(std::optional<std::string_view> key,
                                                         std::string_view en) const {
    if (key) {
        if (auto it = strings_.find(*key); it != strings_.end()) return it->second;
    }
    if (auto it = strings_.find(en); it != strings_.end()) return it->second;
    // Text under 3 characters skips templates. Both 3- and 2-character keys are probed, one for
    // buckets filed under long pieces and one for buckets filed under 2-character pieces.
    const bool longEnough = codepoints::atLeast(en, 3);
    if (longEnough && !byPrefix_.empty()) {
        if (auto hit = tryList(byPrefix_, codepoints::prefix(en, 3), en)) return hit;
        if (auto hit = tryList(byPrefix_, codepoints::prefix(en, 2), en)) return hit;
    }
    // Suffix buckets are consulted only after every prefix candidate has failed.
    if (longEnough && !bySuffix_.empty()) {
        if (auto hit = tryList(bySuffix_, codepoints::suffix(en, 3), en)) return hit;
        if (auto hit = tryList(bySuffix_, codepoints::suffix(en, 2), en)) return hit;
    }
    return std::nullopt;
}

} // namespace kel
