#pragma once
// The kinds of feedback the web form takes.

#include "KelKit/KelTitledEnum.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kel {

struct KelFeedbackKindTable {
    enum Case : std::uint8_t { bug, feature, newApp, general };
    struct Row {
        Case value;
        std::string_view raw; // the identifier sent to the form
        std::string_view titleEn;
        std::string_view titleTr;
        std::string_view symbol;
    };
    static constexpr std::array<Row, 4> rows{{
        {bug, "bug", "Bug Report", "Hata Bildirimi", "ladybug.fill"},
        {feature, "feature", "Feature & Improvement", "Özellik & İyileştirme", "sparkles"},
        {newApp, "new_app", "New App Idea", "Yeni Program Fikri", "lightbulb.fill"},
        {general, "general", "General Feedback", "Genel Görüş", "bubble.left.and.bubble.right.fill"},
    }};
};

// id() is the identifier sent to the form ("bug", "feature", "new_app", "general").
class KelFeedbackKind : public KelTitledEnum<KelFeedbackKind, KelFeedbackKindTable> {
public:
    using KelTitledEnum::KelTitledEnum;

    constexpr std::string_view symbolName() const { return row().symbol; }
};

} // namespace kel
