/*
 * Shows the version and logs tab. It has a heading, a card with version and build chips, a release
 * history card, and a runtime log card with level filters and refresh, copy, folder and clear
 * buttons above the filtered entries. A VersionLogsController holds the data. Its change callback
 * and view-model language changes both only call deferred_.schedule(). refresh clears the content
 * column and rebuilds every card from the controller's current state. The controller reloads at
 * construction and each time the tab is shown.
 */
#include "Tilary/Qt/Studio/VersionLogsTabView.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Glass/KelProductPalette.h"
#include "KelKit/Qt/KelQtConversions.h"
#include "Tilary/Qt/Studio/StudioWidgets.h"
#include "Tilary/Studio/StudioMetrics.h"
#include "Tilary/TilaViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tilary::qt {
namespace {

using kel::KelGlassTokens;
using kel::KelLogLevel;

kel::KelColor accent() {
    return kel::KelProductPalette(kel::KelProductPalette::deepAbyss).accentColor();
}

// Maps each log level to its colour. Values outside the switch fall back to the muted text colour.
kel::KelColor levelColor(KelLogLevel level) {
    switch (level) {
    case KelLogLevel::debug:
        return KelGlassTokens::textMuted;
    case KelLogLevel::info:
        return KelGlassTokens::success;
    case KelLogLevel::warn:
        return KelGlassTokens::warning;
    case KelLogLevel::error:
        return KelGlassTokens::danger;
    }
    return KelGlassTokens::textMuted;
}

// Takes items from the front until the layout is empty. Widgets are deleted immediately, and
// nested layouts such as chip rows, button rows and log lines are emptied recursively before their
// item is freed. Stretch items have neither a widget nor a layout and are simply deleted.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

// Only the family changes; the size and weight set by studioLabel are kept.
QFont mono(QFont font) {
    font.setFamily("DejaVu Sans Mono");
    return font;
}

// Returns the card and hands back its new column through the reference parameter, with 16/12
// margins and 8-pixel spacing.
StudioGlassCard* card(QWidget* parent, const char* name, QVBoxLayout*& column) {
    auto* c = new StudioGlassCard(parent);
    c->setObjectName(name);
    column = new QVBoxLayout(c);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    return c;
}

QLabel* cardLabel(std::string_view symbol, const std::string& text, QWidget* parent) {
    // Puts the symbol's glyph, two spaces, then the title in 14-point bold.
    return studioLabel(std::string(studioIconGlyph(symbol)) + "  " + text, 14, QFont::Bold,
                       KelGlassTokens::textPrimary, parent);
}

} // namespace

VersionLogsTabView::VersionLogsTabView(TilaViewModel& viewModel, const kel::KelBundle& bundle,
                                       QWidget* parent)
    : QWidget(parent), viewModel_(viewModel),
      controller_(std::string(TilaViewModel::appName), viewModel.logger(), bundle) {
    setObjectName("versionLogsTab");
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(studio::contentPadding, studio::contentPadding, studio::contentPadding,
                                studio::contentPadding);
    column_->setSpacing(14);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(studioScrollArea(content_, this));
    changes_ = controller_.onChange([this] { deferred_.schedule(); });
    observer_ = viewModel_.addChangeObserver([this](TilaPublishedField field) {
        // Only language changes matter here, because every string this tab builds is chosen by
        // language through t().
        if (field == TilaPublishedField::language) deferred_.schedule();
    });
    // Loads the data once at construction so the tab has content.
    controller_.reload();
}

VersionLogsTabView::~VersionLogsTabView() {
    // The observer's lambda captures this, so it has to be unregistered before the view goes away.
    viewModel_.removeChangeObserver(observer_);
}

void VersionLogsTabView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reloads on every show so the log entries are current when the tab appears.
    controller_.reload();
}

void VersionLogsTabView::refresh() {
    const auto& state = controller_.state();
    const kel::KelLanguage language = viewModel_.language();
    // Picks the English or Turkish text through the view model.
    auto t = [&](std::string_view en, std::string_view tr) { return viewModel_.t(en, tr); };
    // Painting is paused while the column is torn down and rebuilt, so half-built states are not
    // drawn. It is turned back on at the end.
    content_->setUpdatesEnabled(false);
    // Everything goes, including the bottom stretch, so stretches do not pile up across refreshes.
    clearLayout(column_);

    column_->addWidget(
        studioLabel(std::string(TilaViewModel::appName) + " · " + t("Version & Logs", "Sürüm & Loglar"), 18,
                    QFont::Bold, KelGlassTokens::textPrimary, content_));

    // Version card.
    QVBoxLayout* versionColumn = nullptr;
    auto* versionCard = card(content_, "versionCard", versionColumn);
    versionColumn->addWidget(
        cardLabel("tag.fill", t("Version & Release Info", "Sürüm Bilgileri"), versionCard));
    auto* description =
        studioLabel(t("Application version details, full release changelog from initial release to "
                      "latest, and runtime logs.",
                      "Uygulama sürüm bilgileri, ilk sürümden son sürüme kadar tüm değişiklik "
                      "geçmişi ve çalışma logları."),
                    12, QFont::Normal, KelGlassTokens::textSecondary, versionCard);
    description->setWordWrap(true);
    versionColumn->addWidget(description);
    auto* chips = new QHBoxLayout;
    const auto& version = viewModel_.appVersion();
    for (const auto& [name, value] : {std::pair{t("Version", "Sürüm"), "v" + version.shortVersion},
                                      std::pair{std::string("Build"), "#" + version.buildNumber}}) {
        auto* chip = new StudioGlassCard(versionCard, 8);
        auto* chipColumn = new QVBoxLayout(chip);
        chipColumn->setContentsMargins(12, 6, 12, 6);
        chipColumn->addWidget(studioLabel(name, 10, QFont::DemiBold, KelGlassTokens::textMuted, chip));
        auto* v = studioLabel(value, 14, QFont::Bold, KelGlassTokens::textPrimary, chip);
        // The "Build" name is not translated, so this comparison tells the two chips apart in
        // either language.
        v->setObjectName(name == "Build" ? "buildChip" : "versionChip");
        chipColumn->addWidget(v);
        chips->addWidget(chip);
    }
    chips->addStretch();
    versionColumn->addLayout(chips);
    column_->addWidget(versionCard);

    // Release history.
    QVBoxLayout* releaseColumn = nullptr;
    auto* releaseCard = card(content_, "releaseHistoryCard", releaseColumn);
    releaseColumn->addWidget(cardLabel("clock.arrow.circlepath",
                                       t("Release History (CHANGELOG)", "Sürüm Geçmişi (Değişiklik Logu)"),
                                       releaseCard));
    // Shows a placeholder sentence when the controller has no releases.
    if (state.releases.empty()) {
        releaseColumn->addWidget(studioLabel(t("No release log records found for this build.",
                                               "Bu derleme için sürüm geçmişi kaydı bulunamadı."),
                                             12, QFont::Normal, KelGlassTokens::textSecondary, releaseCard));
    } else {
        // For each release, the version is shown in accent mono, the meta line in mono, then an
        // optional summary and every detail line, all wrapping.
        for (const auto& row : VersionLogsController::releaseRows(state.releases, language)) {
            auto* v = studioLabel(row.version, 14, QFont::Bold, accent(), releaseCard);
            v->setFont(mono(v->font()));
            releaseColumn->addWidget(v);
            auto* meta = studioLabel(row.meta, 11, QFont::Normal, KelGlassTokens::textSecondary, releaseCard);
            meta->setFont(mono(meta->font()));
            releaseColumn->addWidget(meta);
            if (!row.summary.empty()) {
                auto* s =
                    studioLabel(row.summary, 12, QFont::Medium, KelGlassTokens::textPrimary, releaseCard);
                s->setWordWrap(true);
                releaseColumn->addWidget(s);
            }
            for (const auto& d : row.details) {
                auto* l = studioLabel(d, 12, QFont::Normal, KelGlassTokens::textSecondary, releaseCard);
                l->setWordWrap(true);
                releaseColumn->addWidget(l);
            }
        }
    }
    column_->addWidget(releaseCard);

    // Runtime log.
    QVBoxLayout* logColumn = nullptr;
    auto* logCard = card(content_, "runtimeLogCard", logColumn);
    logColumn->addWidget(cardLabel("doc.text.magnifyingglass",
                                   t("Rotating Runtime Logs", "Uygulama Çalışma Logları"), logCard));
    auto* controls = new QHBoxLayout;
    controls->setSpacing(6);
    // One button per level filter. The id combines "logLevel_" with the level's raw value.
    for (const auto& [level, title] : VersionLogsController::levelFilters(language)) {
        StudioControl c;
        c.id = "logLevel_" + std::string(level.rawValue());
        c.label = title;
        // The init-capture copies the level, because a structured binding cannot be captured
        // directly in C++17.
        c.action = [this, level = level] { controller_.setMinimumLevel(level); };
        auto* b = studioButton(c, logCard);
        // Only the filter equal to the controller's selected minimum level is shown active.
        b->setActive(level == state.selectedMinLevel);
        controls->addWidget(b);
    }
    controls->addStretch();
    // Built positionally. Unlike the copy, folder and clear controls, this control leaves the
    // field holding their short labels empty.
    StudioControl refreshControl{"logsRefresh",
                                 "",
                                 std::string(studioIconGlyph("arrow.clockwise")),
                                 t("Refresh logs", "Logları yenile"),
                                 true,
                                 "",
                                 [this] { controller_.reload(); }};
    controls->addWidget(studioButton(refreshControl, logCard));
    StudioControl copyControl{"logsCopy",
                              state.copiedToast ? t("Copied", "Kopyalandı") : t("Copy", "Kopyala"),
                              std::string(studioIconGlyph("doc.on.doc")),
                              "",
                              true,
                              "",
                              [this] {
                                  const std::string text = controller_.copyText();
                                  // The clipboard is guarded, so nothing is copied when none is
                                  // available.
                                  if (auto* clipboard = QGuiApplication::clipboard())
                                      clipboard->setText(qs(text));
                              }};
    controls->addWidget(studioButton(copyControl, logCard));
    StudioControl folderControl{
        "logsFolder", t("Folder", "Klasör"), std::string(studioIconGlyph("folder")), "", true, "", [this] {
            controller_.revealFolder();
        }};
    controls->addWidget(studioButton(folderControl, logCard));
    StudioControl clearControl{
        "logsClear", t("Clear", "Temizle"),          std::string(studioIconGlyph("trash")), "", true,
        "",          [this] { controller_.clear(); }};
    controls->addWidget(studioButton(clearControl, logCard));
    logColumn->addLayout(controls);

    const auto rows = VersionLogsController::entryRows(state.entries);
    // A named placeholder line appears when no entries pass the filter; the buttons stay in place.
    if (rows.empty()) {
        auto* empty = studioLabel(
            t("No runtime log entries match the filter yet.", "Filtreye uyan çalışma logu henüz yok."), 12,
            QFont::Normal, KelGlassTokens::textSecondary, logCard);
        empty->setObjectName("logsEmpty");
        logColumn->addWidget(empty);
    }
    // Each entry becomes one row: time (66 pixels, mono), level (42 pixels, level colour) and
    // category (82 pixels). The message takes the rest through stretch factor 1 and is selectable
    // and wrapping.
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* time = studioLabel(row.time, 10, QFont::Normal, KelGlassTokens::textMuted, logCard);
        time->setFont(mono(time->font()));
        time->setFixedWidth(66);
        auto* level = studioLabel(row.level, 9.5, QFont::Bold, levelColor(row.levelValue), logCard);
        level->setFixedWidth(42);
        auto* category = studioLabel(row.category, 11, QFont::Medium, accent().withAlpha(0.9), logCard);
        category->setFixedWidth(82);
        auto* message = studioLabel(row.message, 11, QFont::Normal, KelGlassTokens::textPrimary, logCard);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        message->setWordWrap(true);
        line->addWidget(time);
        line->addWidget(level);
        line->addWidget(category);
        line->addWidget(message, 1);
        logColumn->addLayout(line);
    }
    column_->addWidget(logCard);
    // A trailing stretch keeps the cards packed at the top when the content is shorter than the
    // view.
    column_->addStretch();
    // Turning updates back on lets the rebuilt column paint.
    content_->setUpdatesEnabled(true);
}

} // namespace tilary::qt
