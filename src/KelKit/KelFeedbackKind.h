#pragma once
// The kinds of feedback the web form takes.

#include "KelKit/KelLanguage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kel {

class KelFeedbackKind {
public:
    enum Case : std::uint8_t { bug, feature, newApp, general };

    constexpr KelFeedbackKind(Case c) : value_(c) {}
    constexpr operator Case() const { return value_; }

    // The identifier sent to the form ("bug", "feature", "new_app", "general"); also the raw value.
    std::string_view id() const;
    std::string_view rawValue() const { return id(); }
    std::string title(KelLanguage language) const;
    std::string_view symbolName() const;

    static std::span<const KelFeedbackKind> allCases();
    static std::optional<KelFeedbackKind> fromRaw(std::string_view raw);

    friend constexpr bool operator==(KelFeedbackKind a, KelFeedbackKind b) { return a.value_ == b.value_; }
    friend constexpr bool operator==(KelFeedbackKind a, Case b) { return a.value_ == b; }

private:
    Case value_;
};

} // namespace kel
