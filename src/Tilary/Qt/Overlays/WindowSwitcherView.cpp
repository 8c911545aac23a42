/*
 * Builds the window switcher panel: a header with a search field, a match count and a close
 * button; a scrolling list with one row per filtered window; and a footer of key hints. The
 * controller's state reaches apply, which rebuilds the rows only when the filtered windows,
 * display count or language differ from those last built. apply then marks the clamped selection,
 * updates the texts, and presents the panel when it first shows. Rows, buttons, the search field,
 * keys and deactivation all call the controller directly.
 */
#include "Tilary/Qt/Overlays/WindowSwitcherView.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/KelLanguage.h"
#include "KelKit/Qt/KelGlassPainter.h"
#include "KelKit/Qt/KelQtConversions.h"
#include "Tilary/Qt/Overlays/PanelKeyboardHold.h"
#include "Tilary/Qt/Overlays/SymbolButton.h"
#include "Tilary/Qt/Overlays/TilaSymbolIcons.h"
#include "Tilary/Qt/Overlays/WindowSwitcherPainter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tilary::qt {

namespace {

// One palette is shared by the row pill, the selection border and the panel ground.
constexpr kel::KelProductPalette kPalette{kel::KelProductPalette::deepAbyss};

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Channels are written as the KelColor holds them, into a stylesheet rgba() value.
QString colorCss(const kel::KelColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red).arg(c.green).arg(c.blue).arg(c.alpha);
}

// A symbol drawn as a fixed-size label.
QLabel* symbolLabel(std::string_view symbol, int size, const QColor& color, QWidget* parent) {
    // The label is owned by parent.
    auto* label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setPixmap(tilaSymbolIcon(symbol, color, size).pixmap(size, size));
    return label;
}

} // namespace

// ===== Row =====

std::string WindowSwitcherRow::displayPillText(const WindowSwitcherUIState& state,
                                               const ManagedWindowInfo& window) {
    // The pill numbers the window's display by its 1-based position in state.displays: a display
    // id found at index 1 gives "Display 2" or its Turkish form. With no match, a fixed label
    // without a number is returned.
    for (std::size_t i = 0; i < state.displays.size(); ++i)
        if (state.displays[i].id == window.displayID)
            return kel::kelText("Display ", "Ekran ", state.language) + std::to_string(i + 1);
    return "Ekran";
}

WindowSwitcherRow::WindowSwitcherRow(WindowSwitcherController& controller, const WindowSwitcherUIState& state,
                                     const ManagedWindowInfo& window, int index, QWidget* parent)
    : QWidget(parent), controller_(controller), window_(window), index_(index) {
    setObjectName(QStringLiteral("switcherRow%1").arg(index));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    const auto lang = state.language;
    // Texts are fixed to the language at build time; apply rebuilds the rows when the language
    // changes.
    auto tr = [lang](const char* en, const char* turkish) { return qs(kel::kelText(en, turkish, lang)); };

    using M = WindowSwitcherMetrics;
    setFixedHeight(int(M::rowHeight));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(int(M::rowPaddingH), 0, int(M::rowPaddingH), 0);
    layout->setSpacing(10);

    auto* icon = new QLabel(this);
    icon->setObjectName("appIcon");
    icon->setFixedSize(24, 24);
    QIcon appIcon;
    // The icon is chosen in order: the named application icon, then the raw ARGB image, then the
    // generic window symbol.
    if (auto it = state.appIcons.find(window.pid); it != state.appIcons.end())
        appIcon = applicationIcon(it->second);
    if (auto it = state.appIconImages.find(window.pid); appIcon.isNull() && it != state.appIconImages.end()) {
        const auto& image = it->second;
        // QImage only wraps the buffer, so copy() makes an owned image and the pixmap does not
        // refer to the state's data. The buffer must hold width × height 32-bit pixels.
        appIcon = QIcon(QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(image.argb.data()),
                                                  image.width, image.height, QImage::Format_ARGB32)
                                               .copy()));
    }
    icon->setPixmap(appIcon.isNull()
                        ? tilaSymbolIcon("macwindow", QColor(255, 255, 255, 200), 24).pixmap(24, 24)
                        : appIcon.pixmap(24, 24));
    layout->addWidget(icon);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto* firstLine = new QHBoxLayout;
    firstLine->setSpacing(6);
    auto* name = new QLabel(qs(window.appName), this);
    name->setObjectName("appName");
    name->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; font-size: 13px;")
                            .arg(colorCss(kel::KelGlassTokens::textPrimary)));
    firstLine->addWidget(name);
    auto* pill = new QLabel(qs(displayPillText(state, window)), this);
    pill->setObjectName("displayPill");
    const auto accent = kPalette.accentColor();
    pill->setStyleSheet(
        QStringLiteral("color: rgb(8, 24, 32); background: %1; border-radius: 6px; padding: 0px 5px;"
                       "font-family: monospace; font-weight: 600; font-size: 9.5px;")
            .arg(colorCss(accent)));
    firstLine->addWidget(pill);
    firstLine->addStretch(1);
    middle->addLayout(firstLine);
    auto* title = new QLabel(this);
    title->setObjectName("windowTitle");
    title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 11px;").arg(colorCss(kel::KelGlassTokens::textSecondary)));
    // The title is elided to 300 pixels, and the full title is kept in the tooltip.
    title->setText(title->fontMetrics().elidedText(qs(window.title), Qt::ElideRight, 300));
    title->setToolTip(qs(window.title));
    middle->addWidget(title);
    // The middle column takes the stretch, which pushes the buttons to the right edge.
    layout->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(int(M::buttonSpacing));
    layout->addLayout(buttons);
    // Each button is a child of the row, and its click runs the given action.
    auto add = [&](const char* objectName, std::string_view symbol, QString tip, std::function<void()> run) {
        auto* b = new SymbolButton(std::string(symbol), tip, this);
        b->setObjectName(objectName);
        QObject::connect(b, &QAbstractButton::clicked, this, [run = std::move(run)] { run(); });
        buttons->addWidget(b);
    };
    auto& c = controller_;
    // The actions capture the controller by reference and this window by value, so they act on the
    // window the row was built for.
    const ManagedWindowInfo w = window_;
    add("leftHalf", "rectangle.lefthalf.filled", tr("Left Half", "Sol Yarım"),
        [&c, w] { c.snap(w, WindowSnapPreset::leftHalf, std::nullopt); });
    add("rightHalf", "rectangle.righthalf.filled", tr("Right Half", "Sağ Yarım"),
        [&c, w] { c.snap(w, WindowSnapPreset::rightHalf, std::nullopt); });
    add("maximize", "arrow.up.left.and.arrow.down.right", tr("Maximize", "Tam Ekran"),
        [&c, w] { c.snap(w, WindowSnapPreset::maximize, std::nullopt); });
    // The next-display button appears only with two or more displays; apply rebuilds the rows when
    // the display count changes.
    if (state.displays.size() >= 2)
        add("nextDisplay", "display.2", tr("Move to Next Display", "Diğer Ekrana Taşı"),
            [&c, w] { c.snap(w, WindowSnapPreset::nextDisplay, std::nullopt); });
    add("swap", "arrow.left.arrow.right", tr("Swap with Front Window", "Öndekiyle Takas Et"),
        [&c, w] { c.swapWithFrontmost(w); });
    add("park", "sidebar.right", tr("Park to Screen Edge", "Kenara Park Et"), [&c, w] { c.stash(w); });
    add("close", "xmark", tr("Close Window", "Pencereyi Kapat"), [&c, w] { c.close(w); });
}

void WindowSwitcherRow::setSelected(bool selected) {
    // Skips the repaint when selection is unchanged, since apply sets selection on every row each
    // time.
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void WindowSwitcherRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintWindowSwitcherRow(painter, QRectF(rect()), selected_, kPalette);
}

void WindowSwitcherRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    event->accept();
    // A left press on the row focuses its window through the controller.
    controller_.focus(window_);
}

void WindowSwitcherRow::enterEvent(QEnterEvent*) {
    // Entering a row reports that row's index to the controller as hovered.
    controller_.hoverRow(index_);
}

// ===== Panel =====

WindowSwitcherView::WindowSwitcherView(WindowSwitcherController& controller) : controller_(controller) {
    setObjectName("windowSwitcher");
    setFixedSize(int(WindowSwitcherController::hudWidth), int(WindowSwitcherController::hudHeight));
    new PanelKeyboardHold(this);
    // The widgets are built before the handlers and the first apply, which use search_, count_,
    // the list and the footer labels.
    build();
    setKeyHandler([this](kel::KelPanelKey key) { return controller_.handleKey(key); });
    // Losing activation hides the panel through the controller.
    setDeactivationHandler([this] { controller_.hide(); });
    changes_ = controller_.onChange([this](const WindowSwitcherUIState& s) { apply(s); });
    apply(controller_.state());
}

// Translates using the language of the last applied state.
std::string WindowSwitcherView::t(const char* en, const char* tr) const {
    return kel::kelText(en, tr, state_.language);
}

void WindowSwitcherView::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* headerBox = new QWidget(this);
    headerBox->setFixedHeight(int(WindowSwitcherMetrics::headerHeight));
    auto* header = new QHBoxLayout(headerBox);
    header->setContentsMargins(14, 0, 14, 0);
    header->setSpacing(10);
    header->addWidget(symbolLabel("magnifyingglass", 16, QColor(255, 255, 255, 200), this));
    search_ = new QLineEdit(this);
    search_->setObjectName("switcherSearch");
    search_->setFrame(false);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; font-size: 14px;"
                                          " font-weight: 500; selection-background-color: %2; }")
                               .arg(colorCss(kel::KelGlassTokens::textPrimary),
                                    colorCss(kPalette.accentColor().withAlpha(0.5))));
    // textEdited fires only for user edits, not for setText in apply, so writing the query back
    // does not send it to the controller again.
    QObject::connect(search_, &QLineEdit::textEdited, this,
                     [this](const QString& text) { controller_.setQuery(text.toStdString()); });
    header->addWidget(search_, 1);
    count_ = new QLabel(this);
    count_->setObjectName("switcherCount");
    count_->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 3px 7px;"
                       " font-family: monospace; font-weight: bold; font-size: 11px;")
            .arg(colorCss(kel::KelGlassTokens::textPrimary), colorCss(kel::KelGlassTokens::surface2)));
    header->addWidget(count_);
    auto* close = new SymbolButton("xmark", QString(), this);
    close->setObjectName("switcherClose");
    QObject::connect(close, &QAbstractButton::clicked, this, [this] { controller_.hide(); });
    header->addWidget(close);
    root->addWidget(headerBox);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("switcherList");
    scroll_->setFrameShape(QFrame::NoFrame);
    // The list body takes the viewport's width, and the horizontal scroll bar stays off.
    scroll_->setWidgetResizable(true);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget;
    list_->setObjectName("switcherListBody");
    // The panel's ground shows through the list.
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget, #switcherListBody { background: transparent; }"));
    listLayout_ = new QVBoxLayout(list_);
    const int pad = int(WindowSwitcherMetrics::listPadding);
    listLayout_->setContentsMargins(pad, pad, pad, pad);
    listLayout_->setSpacing(int(WindowSwitcherMetrics::rowSpacing));
    // The empty-list label and a stretch sit after the rows, which are inserted ahead of them.
    empty_ = new QLabel(list_);
    empty_->setObjectName("switcherEmpty");
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(36, 36, 36, 36);
    empty_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px;").arg(colorCss(kel::KelGlassTokens::textSecondary)));
    listLayout_->addWidget(empty_);
    listLayout_->addStretch(1);
    scroll_->setWidget(list_);
    root->addWidget(scroll_, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(14, 8, 14, 12);
    footer->setSpacing(6);
    const QColor hint(255, 255, 255, 150);
    // Each hint is a symbol plus a text label named hint-<symbol>; apply finds those labels by
    // name to set their text.
    for (auto symbol : {"arrow.up.arrow.down", "return", "escape"}) {
        footer->addWidget(symbolLabel(symbol, 12, hint, this));
        auto* text = new QLabel(this);
        text->setObjectName(QStringLiteral("hint-%1").arg(symbol));
        text->setStyleSheet(
            QStringLiteral("color: %1; font-size: 11px;").arg(colorCss(kel::KelGlassTokens::textMuted)));
        footer->addWidget(text);
        footer->addSpacing(8);
    }
    footer->addStretch(1);
    footer_ = new QLabel(QStringLiteral("Tilary · Super+Alt+W"), this);
    footer_->setObjectName("switcherFooter");
    footer_->setStyleSheet(QStringLiteral("color: %1; font-family: monospace; font-size: 11px;")
                               .arg(colorCss(kel::KelGlassTokens::textMuted)));
    footer->addWidget(footer_);
    root->addLayout(footer);
}

std::vector<WindowSwitcherRow*> WindowSwitcherView::rows() const {
    // Returns a copy of the current row pointers.
    return rows_;
}

void WindowSwitcherView::rebuildRows(const std::vector<ManagedWindowInfo>& filtered) {
    for (auto* row : rows_) {
        row->hide();
        // Old rows are hidden at once and deleted later, so a row whose own button handler led
        // here is not destroyed while that handler runs.
        row->deleteLater();
    }
    rows_.clear();
    for (std::size_t i = 0; i < filtered.size(); ++i) {
        auto* row = new WindowSwitcherRow(controller_, state_, filtered[i], int(i), list_);
        // Row i is inserted at layout position i, ahead of the empty label and the stretch.
        listLayout_->insertWidget(int(i), row);
        rows_.push_back(row);
    }
    // What was built is remembered for the comparison in apply.
    shownWindows_ = filtered;
    shownDisplayCount_ = state_.displays.size();
    shownLanguage_ = state_.language;
    rowsBuilt_ = true;
}

void WindowSwitcherView::apply(const WindowSwitcherUIState& state) {
    const bool wasVisible = isVisible();
    state_ = state;
    if (!state_.visible) {
        // While hidden, nothing else is updated; the next visible state refreshes everything.
        hide();
        return;
    }
    const auto filtered = state_.filteredWindows();
    // Rows are rebuilt on first show, when the filtered windows differ, or when the display count
    // or language has changed, since both appear in the rows' contents.
    if (!rowsBuilt_ || filtered != shownWindows_ || state_.displays.size() != shownDisplayCount_ ||
        state_.language != shownLanguage_)
        rebuildRows(filtered);
    // Selection is clamped to the rows: with 5 rows, an index of 7 selects row 4 and a negative
    // index selects row 0. No rows gives -1, which selects none.
    const int selected =
        filtered.empty() ? -1 : std::clamp(state_.selectedIndex, 0, int(filtered.size()) - 1);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->setSelected(int(i) == selected);
    // Keeps the selected row in view with a 6-pixel vertical margin.
    if (selected >= 0) scroll_->ensureWidgetVisible(rows_[std::size_t(selected)], 0, 6);

    search_->setPlaceholderText(qs(t("Search windows across all monitors (↑↓ Enter)...",
                                     "Tüm ekranlardaki pencerelerde ara (↑↓ Enter)...")));
    // The field is written only when its text differs, so typing does not have its cursor moved by
    // an identical setText.
    if (search_->text().toStdString() != state_.query) search_->setText(qs(state_.query));
    count_->setText(QString::number(filtered.size()));
    empty_->setText(qs(t("No matching open windows.", "Eşleşen açık pencere bulunamadı.")));
    // The empty message shows only when no window matches.
    empty_->setVisible(filtered.empty());
    findChild<QLabel*>("hint-arrow.up.arrow.down")->setText(qs(t("↑↓ Navigate", "↑↓ Gez")));
    findChild<QLabel*>("hint-return")->setText(qs(t("↩ Focus", "↩ Odakla")));
    findChild<QLabel*>("hint-escape")->setText(qs(t("Esc Close", "Esc Kapat")));

    // Placing and focusing happen only when the panel becomes visible, and the frame's root
    // coordinates are converted with the device pixel ratio. Focus is set on the search field both
    // before and after present.
    if (!wasVisible) {
        const QRectF frame = kel::qt::rootRectToLogical(state_.frame, devicePixelRatioF());
        move(frame.topLeft().toPoint());
        search_->setFocus(Qt::OtherFocusReason);
        present();
        search_->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void WindowSwitcherView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode replaces the pixels with transparency instead of blending, so the corners
    // outside the rounded ground do not keep earlier pixels; normal blending then draws the
    // ground.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintWindowSwitcherBackground(painter, QRectF(rect()), kPalette);
}

} // namespace tilary::qt
