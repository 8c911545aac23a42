/*
 * Gives a feedback kind's form identifier, localized title and symbol name from a private table
 * indexed by the kind's case value. It also maps an identifier back to its kind by scanning every
 * kind.
 */
#include "KelKit/KelFeedbackKind.h"

#include <array>

namespace kel {
namespace {

struct KindInfo {
    std::string_view id;
    std::string_view titleEn;
    std::string_view titleTr;
    std::string_view symbol;
};

constexpr std::array<KindInfo, 4> kInfo{{
    {"bug", "Bug Report", "Hata Bildirimi", "ladybug.fill"},
    {"feature", "Feature & Improvement", "Özellik & İyileştirme", "sparkles"},
    {"new_app", "New App Idea", "Yeni Program Fikri", "lightbulb.fill"},
    {"general", "General Feedback", "Genel Görüş", "bubble.left.and.bubble.right.fill"},
}};

constexpr std::array<KelFeedbackKind, 4> kAll{KelFeedbackKind::bug, KelFeedbackKind::feature,
                                              KelFeedbackKind::newApp, KelFeedbackKind::general};

// The case value is the array index, so kInfo must list its rows in the same order as the Case
// enumerators.
const KindInfo& info(KelFeedbackKind k) {
    return kInfo[static_cast<std::size_t>(static_cast<KelFeedbackKind::Case>(k))];
}

} // namespace

std::string_view KelFeedbackKind::id() const {
    return info(*this).id;
}
std::string KelFeedbackKind::title(KelLanguage language) const {
    // Passes both titles and the language to kelText.
    return kelText(info(*this).titleEn, info(*this).titleTr, language);
}
std::string_view KelFeedbackKind::symbolName() const {
    return info(*this).symbol;
}

std::span<const KelFeedbackKind> KelFeedbackKind::allCases() {
    return kAll;
}

std::optional<KelFeedbackKind> KelFeedbackKind::fromRaw(std::string_view raw) {
    // A linear, case-sensitive match on id(): an unknown or differently cased identifier such as
    // "Bug" gives nothing.
    for (KelFeedbackKind k : kAll)
        if (k.id() == raw) return k;
    return std::nullopt;
}

} // namespace kel
