#pragma once
// The look the rules, workspaces and settings tabs share: one style sheet for the plain Qt
// controls (labels, pickers, text field, sliders, scroll bars) in the kit's glass tokens, and
// small builders for the labels and pieces every card uses.

#include "KelKit/Glass/KelColor.h"

#include <QColor>
#include <QString>
#include <string>
#include <string_view>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace tilary::qt {

class TabStyle {
public:
    // What a label is, for the style sheet.
    enum class Role { body, strong, headline, caption, muted, mono, capsule, note };

    static QString text(std::string_view s) {
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    }
    static QColor color(const kel::KelColor& c);
    static QColor accent();

    // Applied once on a tab's root widget.
    static QString styleSheet();
    static QLabel* label(const std::string& s, Role role, QWidget* parent);
    // A transparent scroll area around `content` that fills `host`.
    static QScrollArea* scrollArea(QWidget* content, QWidget* host);
    // A column with the tabs' padding (18) and spacing (16).
    static QVBoxLayout* pageColumn(QWidget* content);
    // A 1-pixel line in the subtle border colour.
    static QWidget* divider(QWidget* parent);
    // Takes a widget out of its tab now and frees it once control is back in the event loop: a
    // row's own button may be the one whose click led here.
    static void discard(QWidget* widget);
};

} // namespace tilary::qt
