#pragma once
// The merged, compiled catalog of one language, as the localization store keeps it. Immutable once
// built, so lookups need no lock. Exposed for tests and benchmarks; the store is its only user.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kel {

struct KelStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// One template entry. Character counts are Unicode code points (see KelCodePoints.h).
struct CompiledTemplate {
    // The literal pieces of the English pattern around the placeholders (placeholderCount + 1).
    std::vector<std::string> sourceLiterals;
    int placeholderCount = 0;
    std::string targetTemplate;
    // Total characters of all literal pieces; at least 2.
    std::size_t literalWeight = 0;

    // Nothing when the source has no placeholder {0}, or its literal pieces total under 2
    // characters. Placeholders count only in ascending order; {1} before {0} stays literal text.
    static std::optional<CompiledTemplate> compile(std::string_view source, std::string_view target);
    // The translation of `text`, or nothing when the template does not apply.
    std::optional<std::string> apply(std::string_view text) const;
};

class LoadedLanguageCatalog {
public:
    using StringMap = std::unordered_map<std::string, std::string, KelStringHash, std::equal_to<>>;
    using TemplateIndex =
        std::unordered_map<std::string, std::vector<CompiledTemplate>, KelStringHash, std::equal_to<>>;

    // The shared catalog of a language without files.
    static std::shared_ptr<const LoadedLanguageCatalog> empty();
    // Compiles the templates (entries with an empty target are skipped) and indexes them by the
    // first or last 3 or 2 characters, heaviest first.
    static std::shared_ptr<const LoadedLanguageCatalog>
    build(StringMap strings, const std::map<std::string, std::string>& templates);

    std::optional<std::string> lookup(std::optional<std::string_view> key, std::string_view en) const;

    const StringMap& strings() const { return strings_; }
    const TemplateIndex& byPrefix() const { return byPrefix_; }
    const TemplateIndex& bySuffix() const { return bySuffix_; }
    bool isEmpty() const { return strings_.empty() && byPrefix_.empty() && bySuffix_.empty(); }

private:
    static std::optional<std::string> tryList(const TemplateIndex& index, std::string_view indexKey,
                                              std::string_view en);

    StringMap strings_;
    TemplateIndex byPrefix_;
    TemplateIndex bySuffix_;
};

} // namespace kel
