/*
 * Builds the studio's main window: a header, a permission banner, a sidebar of tab buttons and
 * displays, and a stacked content area. The header, banner and sidebar are rebuilt together on
 * language, accessibility or display changes, through the deferred chrome_ schedule. A tab change
 * only switches the stacked page and the buttons' selection, and each tab page is created the
 * first time it is selected. The header's buttons shorten their labels in steps until the row fits
 * the window width. Showing and hiding report studio visibility to the view model and to an
 * optional observer.
 */
#include "Tilary/Qt/Studio/MainTilaView.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Glass/KelProductPalette.h"
#include "KelKit/Qt/KelGlassPainter.h"
#include "Tilary/Qt/Studio/LiveWindowsTabView.h"
#include "Tilary/Qt/Studio/RulesTabView.h"
#include "Tilary/Qt/Studio/SettingsTabView.h"
#include "Tilary/Qt/Studio/SnapLayoutsTabView.h"
#include "Tilary/Qt/Studio/StudioToastView.h"
#include "Tilary/Qt/Studio/VersionLogsTabView.h"
#include "Tilary/Qt/Studio/WorkspacesTabView.h"
#include "Tilary/Studio/StudioMetrics.h"
#include "Tilary/Studio/StudioRows.h"
#include "Tilary/TilaViewModel.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace tilary::qt {
namespace {

using kel::KelGlassTokens;
using Style = kel::qt::KelGlassButton::Style;

// One palette drives the painted background and the accent colour of the brand glyph, the palette
// capsule and the display icons.
constexpr kel::KelProductPalette studioPalette = kel::KelProductPalette::deepAbyss;

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

// The same three channels fill both the background, at 0.20 alpha, and the text colour, so the
// capsule reads as a faint tint of the text's own colour.
QString capsuleCss(const kel::KelColor& accent) {
    return QString("background: rgba(%1, %2, %3, 0.20); color: rgb(%1, %2, %3); border-radius: 9px; "
                   "padding: 3px 8px;")
        .arg(accent.red)
        .arg(accent.green)
        .arg(accent.blue);
}

} // namespace

MainTilaView::MainTilaView(TilaViewModel& viewModel, const kel::KelBundle& bundle)
    : QWidget(nullptr), viewModel_(viewModel), bundle_(bundle) {
    setObjectName("studioWindow");
    setWindowTitle(windowTitleText);
    setMinimumSize(studio::minimumWidth, studio::minimumHeight);
    resize(1440, 780);
    // On a screen, the size is clamped to the available room less 40 px across and 60 px down. For
    // example, a room of 1366x728 gives 1326x668, as long as the minimums are below that. The
    // inner max keeps the upper bound at least the minimum, so clamp's bounds never invert on a
    // very small screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size();
        resize(std::clamp(1440, studio::minimumWidth, std::max(studio::minimumWidth, room.width() - 40)),
               std::clamp(780, studio::minimumHeight, std::max(studio::minimumHeight, room.height() - 60)));
    }

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    header_ = new QWidget(this);
    header_->setObjectName("studioHeader");
    header_->setFixedHeight(studio::headerHeight);
    headerRow_ = new QHBoxLayout(header_);
    headerRow_->setContentsMargins(16, 8, 18, 8);
    headerRow_->setSpacing(8);
    page->addWidget(header_);
    page->addWidget(studioDivider(Qt::Horizontal, this));

    bannerHost_ = new QWidget(this);
    bannerHost_->setObjectName("permissionBannerHost");
    bannerColumn_ = new QVBoxLayout(bannerHost_);
    bannerColumn_->setContentsMargins(0, 0, 0, 0);
    page->addWidget(bannerHost_);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    sidebar_ = new QWidget(this);
    sidebar_->setObjectName("studioSidebar");
    sidebar_->setFixedWidth(studio::sidebarWidth);
    sidebarColumn_ = new QVBoxLayout(sidebar_);
    sidebarColumn_->setContentsMargins(12, studio::sidebarTopPadding, 12, 14);
    sidebarColumn_->setSpacing(studio::tabButtonSpacing);
    body->addWidget(sidebar_);
    body->addWidget(studioDivider(Qt::Vertical, this));
    stack_ = new QStackedWidget(this);
    stack_->setObjectName("studioContent");
    body->addWidget(stack_, 1);
    page->addLayout(body, 1);

    // The toast is an overlay child of the whole window; resizeEvent moves it back into place.
    toast_ = new StudioToastView(this);

    // The first build runs before the observer is registered, so the initial chrome never goes
    // through the deferred schedule.
    rebuildChrome();
    showSelectedTab();
    updateToast();
    // Tab selection is applied at once. Language, accessibility and display changes are coalesced
    // into one chrome rebuild, and toast changes update the overlay directly.
    observer_ = viewModel_.addChangeObserver([this](TilaPublishedField field) {
        switch (field) {
        case TilaPublishedField::selectedTab:
            showSelectedTab();
            for (auto* button : tabButtons_)
                button->setSelectedTab(button->tab() == viewModel_.selectedTab());
            break;
        case TilaPublishedField::language:
        case TilaPublishedField::accessibilityGranted:
        case TilaPublishedField::displays:
            chrome_.schedule();
            break;
        case TilaPublishedField::toast:
            updateToast();
            break;
        default:
            break;
        }
    });
}

MainTilaView::~MainTilaView() {
    viewModel_.removeChangeObserver(observer_);
    // Clears the flag only if it is still set, so the view model is not left reporting a destroyed
    // studio as visible.
    if (viewModel_.isStudioVisible()) viewModel_.setStudioVisible(false);
}

void MainTilaView::present() {
    // A minimized window needs showNormal to come back; show alone would leave it minimized.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainTilaView::rebuildChrome() {
    // All three sections are rebuilt with painting held off, so the old and new chrome are never
    // drawn half-swapped.
    setUpdatesEnabled(false);
    buildHeader();
    buildBanner();
    buildSidebar();
    setUpdatesEnabled(true);
}

void MainTilaView::buildHeader() {
    clearLayout(headerRow_);
    const StudioHeaderState state = buildStudioHeader(viewModel_);
    const kel::KelColor accent = kel::KelProductPalette(studioPalette).accentColor();
    auto* brand =
        studioLabel(std::string(studioIconGlyph("rectangle.split.2x2")), 22, QFont::Bold, accent, header_);
    headerRow_->addWidget(brand);
    headerRow_->addWidget(studioLabel(state.title, 16, QFont::Bold, KelGlassTokens::textPrimary, header_));
    StudioControl badge = state.versionBadge;
    // The badge is a copy, so dropping its icon leaves the header state untouched.
    badge.icon.clear();
    headerRow_->addWidget(studioButton(badge, header_));
    auto* capsule = studioLabel(state.paletteName, 11, QFont::DemiBold, accent, header_);
    capsule->setObjectName("paletteCapsule");
    capsule->setStyleSheet(capsuleCss(accent));
    headerRow_->addWidget(capsule);
    headerRow_->addStretch();
    // Full labels with their shortcuts while they fit; on a narrow window the shortcut moves to the
    // tooltip (fitHeader).
    headerButtons_.clear();
    for (const auto& button : state.buttons) {
        auto* b = studioButton(button, header_);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        const QString full = b->text();
        // The short form cuts the button text at its last " (". For example, "Refresh (R)" becomes
        // "Refresh". Without that pair, or with it at position 0, the short form is the whole
        // text.
        const qsizetype open = full.lastIndexOf(" (");
        // Entries are filled as button, full text, label, text before the shortcut and icon.
        // fitHeader steps through the last four of these.
        headerButtons_.push_back(
            {b, full, qs(button.label), open > 0 ? full.left(open) : full, qs(button.icon)});
        b->setToolTip(qs(button.label));
        headerRow_->addWidget(b);
    }
    auto* language = studioButton(state.languageButton, header_);
    // The menu is filled again on every click, so its checks follow the current language.
    QObject::connect(language, &QAbstractButton::clicked, this, [this, language] {
        languageMenu()->popup(language->mapToGlobal(QPoint(0, language->height())));
    });
    headerRow_->addWidget(language);
    headerRow_->addWidget(studioButton(state.feedbackButton, header_));
    // New children of a visible header would show only on the next turn of the loop, and the layout
    // leaves hidden ones out of its measure.
    if (header_->isVisible())
        for (QWidget* child : header_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->show();
    // Fitting runs after the new buttons are shown, because the layout measures only visible
    // children.
    fitHeader();
}

void MainTilaView::fitHeader() {
    // The first that fits: icon and shortcut, the shortcut without the icon, the icon without the
    // shortcut, the icon alone (the tooltip always has the whole label).
    for (const auto level :
         {&HeaderButton::full, &HeaderButton::withoutIcon, &HeaderButton::compact, &HeaderButton::iconOnly}) {
        // Every button gets this level's text, and the layout is activated so the widths are
        // current before they are measured.
        for (const auto& b : headerButtons_)
            b.button->setText(b.*level);
        headerRow_->activate();
        const bool fits =
            std::all_of(headerButtons_.begin(), headerButtons_.end(), [](const HeaderButton& b) {
                return b.button->width() >= b.button->sizeHint().width();
            });
        // A level is accepted when every button got at least its size hint and the row's minimum
        // width fits the window. If none passes, the icon-only text from the last level stays.
        if (fits && headerRow_->minimumSize().width() <= width()) return;
    }
}

QMenu* MainTilaView::languageMenu() {
    // The menu is created once, parented to the window, and reused. Each call clears it and
    // refills it from the view model.
    if (!languageMenu_) {
        languageMenu_ = new QMenu(this);
        languageMenu_->setObjectName("languageMenu");
    }
    languageMenu_->clear();
    for (const auto& entry : buildStudioLanguageMenu(viewModel_)) {
        // An entry with an empty id stands for a separator, not a choice.
        if (entry.id.empty()) {
            languageMenu_->addSeparator();
            continue;
        }
        QAction* action = languageMenu_->addAction(qs(entry.title));
        action->setObjectName(qs("language_" + entry.id));
        action->setCheckable(true);
        action->setChecked(entry.checked);
        // Queued: the choice rebuilds the header that holds the button this menu hangs from.
        QObject::connect(action, &QAction::triggered, this, [this, run = entry.action] {
            // Running the choice directly could delete the language button, and the menu anchored
            // to it, while the menu's own signal is still being handled.
            QMetaObject::invokeMethod(
                this, [run] { run(); }, Qt::QueuedConnection);
        });
    }
    return languageMenu_;
}

void MainTilaView::buildBanner() {
    clearLayout(bannerColumn_);
    const auto banner = buildPermissionBanner(viewModel_);
    // The whole host is hidden when no banner is needed, so it takes no space below the header.
    bannerHost_->setVisible(banner.has_value());
    if (!banner) return;
    auto* bar = new StudioTintedBar(KelGlassTokens::warning, bannerHost_);
    bar->setObjectName("permissionBanner");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 10, 18, 10);
    row->setSpacing(12);
    row->addWidget(studioLabel(std::string(studioIconGlyph("hand.raised.fill")), 20, QFont::Bold,
                               KelGlassTokens::warning, bar));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* text = studioLabel(banner->text, 13, QFont::Medium, KelGlassTokens::textPrimary, bar);
    text->setWordWrap(true);
    texts->addWidget(text);
    auto* hint = studioLabel(banner->hint, 11, QFont::Normal, KelGlassTokens::textSecondary, bar);
    hint->setWordWrap(true);
    texts->addWidget(hint);
    // This label holds why the reset button is disabled; its object name lets it be found on its
    // own.
    auto* why = studioLabel(banner->resetStaleEntry.disabledReason, 11, QFont::Normal,
                            KelGlassTokens::textMuted, bar);
    why->setObjectName("resetStaleEntryReason");
    texts->addWidget(why);
    row->addLayout(texts, 1);
    row->addWidget(studioButton(banner->resetStaleEntry, bar));
    row->addWidget(studioButton(banner->grant, bar, Style::primary));
    bannerColumn_->addWidget(bar);
}

void MainTilaView::buildSidebar() {
    clearLayout(sidebarColumn_);
    const StudioSidebarState state = buildStudioSidebar(viewModel_);
    // The buttons are kept so a tab change can update their selection without rebuilding the
    // sidebar.
    tabButtons_.clear();
    for (const auto& row : state.tabs) {
        tabButtons_.push_back(new StudioTabButton(row, sidebar_));
        sidebarColumn_->addWidget(tabButtons_.back());
    }
    sidebarColumn_->addSpacing(14);

    auto* card = new StudioGlassCard(sidebar_, 12);
    card->setObjectName("displaysCard");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    column->addWidget(studioLabel(state.displaysTitle, 11, QFont::Bold, KelGlassTokens::textSecondary, card));
    const kel::KelColor accent = kel::KelProductPalette(studioPalette).accentColor();
    int index = 0;
    for (const auto& display : state.displays) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(
            studioLabel(std::string(studioIconGlyph("display")), 12, QFont::Normal, accent, card));
        auto* name = studioLabel(display.name, 11, QFont::DemiBold, KelGlassTokens::textPrimary, card);
        // Display rows are named by position, so index 0 is the first display the sidebar state
        // lists.
        name->setObjectName(QString("displayName_%1").arg(index));
        line->addWidget(name, 1);
        auto* size = studioLabel(display.sizeText, 10, QFont::Normal, KelGlassTokens::textMuted, card);
        size->setObjectName(QString("displaySize_%1").arg(index));
        line->addWidget(size);
        column->addLayout(line);
        ++index;
    }
    sidebarColumn_->addWidget(card);
    sidebarColumn_->addStretch();
}

QWidget* MainTilaView::tabContent(TilaTab tab) {
    // The tab's case indexes the tabs_ cache. A page is created once, added to the stack and
    // reused on every later selection.
    const auto index = static_cast<std::size_t>(TilaTab::Case(tab));
    if (tabs_[index]) return tabs_[index];
    QWidget* page = nullptr;
    switch (TilaTab::Case(tab)) {
    case TilaTab::snapGrid:
        page = new SnapLayoutsTabView(viewModel_, stack_);
        break;
    case TilaTab::smartTileAndRules:
        page = new RulesTabView(viewModel_, stack_);
        break;
    case TilaTab::workspaces:
        page = new WorkspacesTabView(viewModel_, stack_);
        break;
    case TilaTab::windows:
        page = new LiveWindowsTabView(viewModel_, stack_);
        break;
    case TilaTab::menuBarSettings:
        page = new SettingsTabView(viewModel_, stack_);
        break;
    case TilaTab::versionLogs:
        page = new VersionLogsTabView(viewModel_, bundle_, stack_);
        break;
    }
    // Pages that set no object name of their own get the tab's raw value followed by "Tab".
    if (page->objectName().isEmpty()) page->setObjectName(QString::fromUtf8(tab.rawValue().data()) + "Tab");
    stack_->addWidget(page);
    tabs_[index] = page;
    return page;
}

void MainTilaView::showSelectedTab() {
    stack_->setCurrentWidget(tabContent(viewModel_.selectedTab()));
}

void MainTilaView::updateToast() {
    if (const auto& message = viewModel_.toastMessage())
        toast_->setState(kel::KelToastBannerState{*message, viewModel_.toastIsError()});
    else
        toast_->setState(std::nullopt);
}

void MainTilaView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kel::qt::paintGroundBackground(painter, QRectF(rect()), studioPalette);
    // The sidebar and the header sit on a slightly darker plate.
    painter.fillRect(QRect(0, 0, width(), studio::headerHeight), QColor(0, 0, 0, 46));
    painter.fillRect(QRect(0, sidebar_->mapTo(this, QPoint(0, 0)).y(), studio::sidebarWidth, height()),
                     QColor(0, 0, 0, 30));
    if (afterNextPaint_) {
        // After this paint has reached the window system.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // std::exchange clears the callback before running it, so it runs once and may
                // safely set a new one.
                if (auto fn = std::exchange(afterNextPaint_, nullptr)) fn();
            },
            Qt::QueuedConnection);
    }
}

void MainTilaView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Each resize re-fits the header buttons to the new width and moves the toast back into place.
    fitHeader();
    toast_->place();
}

void MainTilaView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Sizes measured before the window had a screen used another resolution's fonts.
    if (!shownOnce_) {
        shownOnce_ = true;
        // On the first show every descendant drops its cached size, so the layouts measure again
        // with the window's screen.
        for (QWidget* child : findChildren<QWidget*>())
            child->updateGeometry();
        fitHeader();
    }
    // Every show reports visibility, not only the first, so the view model follows each hide and
    // show pair.
    viewModel_.setStudioVisible(true);
    if (visibilityObserver_) visibilityObserver_(true);
}

void MainTilaView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    viewModel_.setStudioVisible(false);
    if (visibilityObserver_) visibilityObserver_(false);
}

} // namespace tilary::qt
