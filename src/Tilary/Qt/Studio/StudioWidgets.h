#pragma once
// The studio's small building blocks, drawn with the kit's glass look: text labels in the look's
// colours, glass cards, buttons bound to a StudioControl, the sidebar's tab buttons, the preset
// cards of the Snap Layouts tab, and a scroll area that lets the ground show through.

#include "KelKit/Glass/KelColor.h"
#include "KelKit/Qt/KelGlassButton.h"
#include "Tilary/Studio/StudioMetrics.h"
#include "Tilary/Studio/StudioRows.h"

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>

namespace tilary::qt {

QString qs(const std::string& text);

// A label in the kit's system font at `size` logical pixels, in `color`.
QLabel* studioLabel(const std::string& text, double size, QFont::Weight weight, const kel::KelColor& color,
                    QWidget* parent);

// A glass button (or primary button) showing the control's icon and label, named after the control,
// with its tooltip; a click runs the control's action. Disabled controls are faded and say why in
// their tooltip.
kel::qt::KelGlassButton*
studioButton(const StudioControl& control, QWidget* parent,
             kel::qt::KelGlassButton::Style style = kel::qt::KelGlassButton::Style::glass);

// A glass plate; children are laid out on top.
class StudioGlassCard : public QWidget {
public:
    explicit StudioGlassCard(QWidget* parent = nullptr, double cornerRadius = 14);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double cornerRadius_;
};

// A plate with a tint (the permission banner's warning colour).
class StudioTintedBar : public QWidget {
public:
    StudioTintedBar(const kel::KelColor& tint, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kel::KelColor tint_;
};

// One navigation entry of the sidebar: icon column, title, rounded highlight when selected.
class StudioTabButton : public QAbstractButton {
public:
    StudioTabButton(const StudioTabRow& row, QWidget* parent = nullptr);
    TilaTab tab() const { return tab_; }
    bool isSelectedTab() const { return selected_; }
    void setSelectedTab(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    TilaTab tab_;
    bool selected_;
};

// One preset of the Snap Layouts tab: icon, shortcut tag and title on a rounded surface.
class StudioPresetCardButton : public QAbstractButton {
public:
    static constexpr int cardHeight = studio::presetCardHeight;

    StudioPresetCardButton(const StudioPresetCard& card, QWidget* parent = nullptr);
    const QString& shortcutBadge() const { return badge_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QString badge_;
};

// A vertical scroll area with a transparent viewport over `content`, named after its parent
// ("liveWindowsTabScroll").
QScrollArea* studioScrollArea(QWidget* content, QWidget* parent);

// Runs `refresh` once on the next turn of the event loop, however often it is asked before then:
// a rebuild may delete the button whose click asked for it.
class StudioDeferredRefresh {
public:
    StudioDeferredRefresh(QObject* owner, std::function<void()> refresh)
        : owner_(owner), refresh_(std::move(refresh)) {}
    void schedule();

private:
    QObject* owner_;
    std::function<void()> refresh_;
    bool pending_ = false;
};

// A horizontal or vertical hairline in the subtle border colour.
QWidget* studioDivider(Qt::Orientation orientation, QWidget* parent);

} // namespace tilary::qt
