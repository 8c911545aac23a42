/*
 * Builds the studio's live-windows tab from the view model. The top area (heading, swap and
 * refresh buttons, and the parked section when there is one) is rebuilt from scratch on every
 * refresh. Each window's card is kept by window id and reused, so only its three texts and its
 * place in the order change. Cards for windows that left the list are deleted, and all cards are
 * dropped when the language changes. View-model changes to windows, stashed windows or language go
 * through a deferred refresh. That refresh only marks the tab stale while it is hidden, and
 * showEvent draws it when the tab shows again.
 */
#include "Tilary/Qt/Studio/LiveWindowsTabView.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "Tilary/Qt/Studio/StudioWidgets.h"
#include "Tilary/Studio/StudioMetrics.h"
#include "Tilary/Studio/StudioRows.h"
#include "Tilary/TilaViewModel.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QVBoxLayout>
#include <map>
#include <utility>

namespace tilary::qt {
namespace {

using kel::KelGlassTokens;
using Style = kel::qt::KelGlassButton::Style;

// Deletes every item's widget, recurses into nested layouts and then deletes the item itself. It
// is used only on the top column, because the window cards in the rows column must survive a
// refresh.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

// The three labels are handed back through labels in app, title, frame order, so a later refresh
// can change their text in place instead of rebuilding the card.
QWidget* windowRow(const StudioWindowRow& row, QWidget* parent, std::array<QLabel*, 3>& labels) {
    auto* card = new StudioGlassCard(parent, 10);
    card->setObjectName(qs("windowRow_" + row.id));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(14, 8, 10, 8);
    line->setSpacing(6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* app = studioLabel(row.appName, 13, QFont::DemiBold, KelGlassTokens::textPrimary, card);
    texts->addWidget(app);
    auto* title = studioLabel(row.title, 11, QFont::Normal, KelGlassTokens::textSecondary, card);
    title->setMaximumWidth(420);
    texts->addWidget(title);
    auto* frame = studioLabel(row.frameText, 10, QFont::Normal, KelGlassTokens::textMuted, card);
    QFont mono = frame->font();
    mono.setFamily("DejaVu Sans Mono");
    frame->setFont(mono);
    texts->addWidget(frame);
    labels = {app, title, frame};
    line->addLayout(texts, 1);
    for (const auto& action : row.actions)
        line->addWidget(studioButton(action, card));
    return card;
}

} // namespace

LiveWindowsTabView::LiveWindowsTabView(TilaViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("liveWindowsTab");
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(studio::contentPadding, studio::contentPadding, studio::contentPadding,
                                studio::contentPadding);
    column_->setSpacing(12);
    topColumn_ = new QVBoxLayout;
    topColumn_->setSpacing(12);
    rowsColumn_ = new QVBoxLayout;
    rowsColumn_->setSpacing(12);
    column_->addLayout(topColumn_);
    column_->addLayout(rowsColumn_);
    column_->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(studioScrollArea(content_, this));
    // The first build happens before the observer is registered, so it never runs through the
    // deferred path.
    refresh();
    observer_ = viewModel_.addChangeObserver([this](TilaPublishedField field) {
        if (field == TilaPublishedField::windows || field == TilaPublishedField::stashedWindows ||
            field == TilaPublishedField::language)
            deferred_.schedule();
    });
}

LiveWindowsTabView::~LiveWindowsTabView() {
    // Detaching here stops the view model from calling the lambda, which captures this, after the
    // tab is gone.
    viewModel_.removeChangeObserver(observer_);
}

void LiveWindowsTabView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // std::exchange both clears the flag and tells whether a change was missed, so a tab with
    // nothing pending shows without rebuilding.
    if (std::exchange(stale_, false)) refresh();
}

void LiveWindowsTabView::refresh() {
    stale_ = false;
    const StudioLiveWindowsState state = buildLiveWindowsTab(viewModel_);
    // Painting is suspended while cards are deleted and re-added so half-built states never reach
    // the screen; it is re-enabled at the end.
    content_->setUpdatesEnabled(false);
    // The rows' tooltips are in the language they were built in.
    if (viewModel_.language() != rowsLanguage_) {
        for (auto& [id, row] : rows_)
            delete row.card;
        rows_.clear();
        rowsLanguage_ = viewModel_.language();
    }
    clearLayout(topColumn_);

    auto* top = new QHBoxLayout;
    auto* heading = studioLabel(state.heading, 15, QFont::Bold, KelGlassTokens::textPrimary, content_);
    heading->setObjectName("liveWindowsHeading");
    top->addWidget(heading);
    top->addStretch();
    top->addWidget(studioButton(state.swap, content_));
    top->addWidget(studioButton(state.refresh, content_));
    topColumn_->addLayout(top);

    if (state.parked) {
        auto* card = new StudioGlassCard(content_);
        card->setObjectName("parkedSection");
        auto* parked = new QVBoxLayout(card);
        parked->setContentsMargins(14, 10, 14, 10);
        parked->setSpacing(8);
        auto* head = new QHBoxLayout;
        head->addWidget(studioLabel(std::string(studioIconGlyph("park")) + "  " + state.parked->heading, 13,
                                    QFont::DemiBold, KelGlassTokens::textPrimary, card));
        head->addStretch();
        head->addWidget(studioButton(state.parked->restoreAll, card, Style::primary));
        parked->addLayout(head);
        for (const auto& row : state.parked->rows) {
            auto* line = new QHBoxLayout;
            line->addWidget(studioLabel(row.text, 12, QFont::Medium, KelGlassTokens::textSecondary, card));
            line->addStretch();
            line->addWidget(studioButton(row.unstash, card));
            parked->addLayout(line);
        }
        topColumn_->addWidget(card);
    }

    // Commands reload the state after every move: windows that stay keep their rows (their actions
    // are bound to the process), and only their texts and their place in the order change.
    while (QLayoutItem* item = rowsColumn_->takeAt(0))
        delete item;
    // kept gathers the cards in the new order. Anything still left in rows_ after the loop belongs
    // to a window that is no longer listed.
    std::map<std::string, RowWidgets> kept;
    for (const auto& row : state.rows) {
        auto found = rows_.find(row.id);
        RowWidgets widgets;
        if (found != rows_.end()) {
            widgets = found->second;
            // Erasing the match from rows_ is what keeps a reused card from being deleted by the
            // cleanup after the loop.
            rows_.erase(found);
            const std::array<std::string, 3> texts{row.appName, row.title, row.frameText};
            // Text is only set when it differs, so unchanged labels cause no relayout.
            for (std::size_t k = 0; k < texts.size(); ++k)
                if (widgets.labels[k]->text() != qs(texts[k])) widgets.labels[k]->setText(qs(texts[k]));
        } else {
            widgets.card = windowRow(row, content_, widgets.labels);
        }
        rowsColumn_->addWidget(widgets.card);
        kept.emplace(row.id, widgets);
    }
    // These cards were not claimed by any current row, so they are deleted.
    for (auto& [id, row] : rows_)
        delete row.card;
    rows_ = std::move(kept);
    content_->setUpdatesEnabled(true);
}

} // namespace tilary::qt
