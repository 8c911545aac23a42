/*
 * Builds the settings tab's four cards and keeps them matched to the view model's settings.
 * Switches and sliders described by SettingsFormState members are made through addSwitch and
 * addSlider, which record each descriptor beside its widget in switches_ and sliders_.
 * refreshTexts and refreshValues then loop over those lists instead of naming each control. Every
 * control writes through SettingsFormState or a view-model call, and onChange reads the values
 * back when settings, login state or menu-bar state are published. The excluded-apps rows are
 * rebuilt only when the excluded list differs from the last one drawn.
 */
#include "Tilary/Qt/Studio/SettingsTabView.h"

#include "KelKit/Qt/KelGlassButton.h"
#include "Tilary/Qt/Studio/TabCardFrame.h"
#include "Tilary/Qt/Studio/TabIconView.h"
#include "Tilary/Qt/Studio/TabStyle.h"
#include "Tilary/Qt/Studio/TabSwitch.h"
#include "Tilary/Studio/StudioKeyNotation.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace tilary::qt {

namespace {
using kel::qt::KelGlassButton;
using Role = TabStyle::Role;
// Fixed width for the label beside each slider, so sliders in different rows start at the same x.
constexpr int sliderLabelWidth = 210;
} // namespace

SettingsTabView::SettingsTabView(TilaViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("menuBarSettingsTab");
    setStyleSheet(TabStyle::styleSheet());
    // Widgets first, then texts. refreshTexts itself ends in refreshValues, so values are read
    // twice during construction.
    build();
    refreshTexts();
    refreshValues();
    rebuildExcluded();
    // Registered after the first fill, so onChange always meets a complete tab.
    observer_ = viewModel_.addChangeObserver([this](TilaPublishedField field) { onChange(field); });
}

SettingsTabView::~SettingsTabView() {
    // Unregisters so the view model stops calling this tab once it is gone.
    viewModel_.removeChangeObserver(observer_);
}

// Keeps a pointer to control, not a copy, so control must outlive the tab; each call here passes a
// SettingsFormState member. The widget starts with no text, and refreshTexts labels it through
// switches_.
TabSwitch* SettingsTabView::addSwitch(const SettingsSwitch& control, QVBoxLayout* column, QWidget* card) {
    auto* widget = new TabSwitch({}, card);
    widget->setObjectName(TabStyle::text(control.id));
    const SettingsSwitch* c = &control;
    connect(widget, &QAbstractButton::clicked, this,
            [this, c](bool on) { SettingsFormState::set(viewModel_, *c, on); });
    column->addWidget(widget);
    switches_.push_back({c, widget});
    return widget;
}

// Like addSwitch, this records the descriptor together with its label and slider, so refreshValues
// can relabel and reposition them.
void SettingsTabView::addSlider(const SettingsSlider& control, QVBoxLayout* column, QWidget* card) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* label = TabStyle::label({}, Role::body, card);
    label->setObjectName(TabStyle::text(control.id) + "Label");
    label->setFixedWidth(sliderLabelWidth);
    auto* slider = new QSlider(Qt::Horizontal, card);
    slider->setObjectName(TabStyle::text(control.id));
    // In the setting's own units, so that the slider reads what it writes; odd values are
    // stepped back to the even one below as soon as they appear.
    slider->setRange(0, control.maximum);
    slider->setSingleStep(SettingsSlider::step);
    slider->setPageStep(SettingsSlider::step);
    slider->setTickInterval(SettingsSlider::step);
    const SettingsSlider* c = &control;
    // valueChanged fires for drags, keys and programmatic moves. With a step of 2, a value of 7
    // gives position 3; since 7 differs from 6, the slider is snapped to 6 and the view model
    // receives position 3.
    connect(slider, &QSlider::valueChanged, this, [this, c, slider](int value) {
        const int position = value / SettingsSlider::step;
        if (value != position * SettingsSlider::step) {
            // Blocked so the snapping setValue does not re-enter this handler.
            const QSignalBlocker block(slider);
            slider->setValue(position * SettingsSlider::step);
        }
        // moveTo takes the position in steps, not the slider's raw value; refreshValues multiplies
        // it back by the step.
        SettingsFormState::moveTo(viewModel_, *c, position);
    });
    row->addWidget(label);
    row->addWidget(slider, 1);
    column->addLayout(row);
    sliders_.push_back({c, label, slider});
}

void SettingsTabView::build() {
    auto* content = new QWidget;
    TabStyle::scrollArea(content, this);
    auto* page = TabStyle::pageColumn(content);

    // Card 1: the title-bar badge and the Dock menu.
    auto* badge = new TabCardFrame(content);
    badge->setObjectName("badgeCard");
    auto* headlineRow = new QHBoxLayout;
    headlineRow->setSpacing(8);
    headlineRow->addWidget(new TabIconView("rectangle.split.2x2.fill", TabStyle::accent(), 20, badge));
    badgeHeadline_ = TabStyle::label({}, Role::headline, badge);
    headlineRow->addWidget(badgeHeadline_, 1);
    badge->column()->addLayout(headlineRow);
    badgeCaption_ = TabStyle::label({}, Role::caption, badge);
    badge->column()->addWidget(badgeCaption_);
    // The badge switch; refreshValues enables the anchor picker only while this setting is on.
    addSwitch(SettingsFormState::titlebarBadge, badge->column(), badge);
    auto* anchorRow = new QHBoxLayout;
    anchorLabel_ = TabStyle::label({}, Role::body, badge);
    anchorPicker_ = new QComboBox(badge);
    anchorPicker_->setObjectName("badgeAnchorPicker");
    for (const WindowBadgeAnchor anchor : WindowBadgeAnchor::allCases())
        anchorPicker_->addItem({}, static_cast<int>(WindowBadgeAnchor::Case(anchor)));
    connect(anchorPicker_, &QComboBox::activated, this, [this](int index) {
        // Guards -1 and rows beyond the anchor cases before indexing allCases().
        if (index >= 0 && index < static_cast<int>(WindowBadgeAnchor::caseCount))
            SettingsFormState::setBadgeAnchor(viewModel_,
                                              WindowBadgeAnchor::allCases()[static_cast<std::size_t>(index)]);
    });
    anchorRow->addWidget(anchorLabel_);
    anchorRow->addWidget(anchorPicker_);
    anchorRow->addStretch();
    badge->column()->addLayout(anchorRow);
    badge->column()->addWidget(TabStyle::divider(badge));
    addSwitch(SettingsFormState::dockMenu, badge->column(), badge);
    dockCaption_ = TabStyle::label({}, Role::caption, badge);
    badge->column()->addWidget(dockCaption_);
    page->addWidget(badge);

    // Card 2: dragging and geometry.
    auto* drag = new TabCardFrame(content);
    drag->setObjectName("dragGeometryCard");
    dragHeadline_ = TabStyle::label({}, Role::headline, drag);
    drag->column()->addWidget(dragHeadline_);
    // Four switches share one path, shown in this order.
    for (const SettingsSwitch* control :
         {&SettingsFormState::topSnapZones, &SettingsFormState::dragToSnap, &SettingsFormState::sizeCycling,
          &SettingsFormState::autoDisplayProfiles})
        addSwitch(*control, drag->column(), drag);
    // Each slider's maximum comes from its descriptor, and addSlider sets the range from it.
    addSlider(SettingsFormState::outerMargin, drag->column(), drag);
    addSlider(SettingsFormState::innerGap, drag->column(), drag);
    page->addWidget(drag);

    // Card 3: the menu bar.
    auto* menuBar = new TabCardFrame(content);
    menuBar->setObjectName("menuBarCard");
    menuBarHeadline_ = TabStyle::label({}, Role::headline, menuBar);
    menuBar->column()->addWidget(menuBarHeadline_);
    menuBarNote_ = TabStyle::label({}, Role::note, menuBar);
    menuBarNote_->setObjectName("menuBarDividerNote");
    menuBar->column()->addWidget(menuBarNote_);
    // Enabled only when SettingsFormState::menuBarDividerAvailable holds; this is set once here
    // and not revisited in refreshValues.
    dividerSwitch_ = addSwitch(SettingsFormState::menuBarDivider, menuBar->column(), menuBar);
    dividerSwitch_->setEnabled(SettingsFormState::menuBarDividerAvailable);
    // Login is not a SettingsFormState switch, so it stays outside switches_, and refreshValues
    // sets it from launchAtLogin().
    loginSwitch_ = new TabSwitch({}, menuBar);
    loginSwitch_->setObjectName("launchAtLoginSwitch");
    connect(loginSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
        viewModel_.setLaunchAtLogin(on);
        // A refused change leaves the published value as it was: show the real state again.
        loginSwitch_->setChecked(viewModel_.launchAtLogin());
    });
    menuBar->column()->addWidget(loginSwitch_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    collapseButton_ = new KelGlassButton({}, KelGlassButton::Style::glass, menuBar);
    collapseButton_->setObjectName("collapseMenuBarButton");
    // Shares the divider switch's availability flag.
    collapseButton_->setEnabled(SettingsFormState::menuBarDividerAvailable);
    connect(collapseButton_, &QAbstractButton::clicked, this,
            [this] { viewModel_.toggleMenuBarCollapsed(); });
    glassBarButton_ = new KelGlassButton({}, KelGlassButton::Style::glass, menuBar);
    glassBarButton_->setObjectName("secondaryGlassBarButton");
    connect(glassBarButton_, &QAbstractButton::clicked, this,
            [this] { viewModel_.toggleSecondaryGlassBar(); });
    buttons->addWidget(collapseButton_);
    buttons->addWidget(glassBarButton_);
    buttons->addStretch();
    menuBar->column()->addLayout(buttons);
    page->addWidget(menuBar);

    // Card 4: excluded applications, present only while there are any.
    excludedCard_ = new TabCardFrame(content);
    excludedCard_->setObjectName("excludedAppsCard");
    excludedHeadline_ = TabStyle::label({}, Role::headline, excludedCard_);
    excludedCard_->column()->addWidget(excludedHeadline_);
    // Each new row gets this widget as its parent, which rebuildExcluded reaches through the
    // layout's parentWidget().
    auto* rows = new QWidget(excludedCard_);
    excludedRows_ = new QVBoxLayout(rows);
    excludedRows_->setContentsMargins(0, 0, 0, 0);
    excludedRows_->setSpacing(6);
    excludedCard_->column()->addWidget(rows);
    page->addWidget(excludedCard_);
    page->addStretch();
}

void SettingsTabView::onChange(TilaPublishedField field) {
    switch (field) {
    // The Restore buttons carry localized text, so a language change rebuilds the excluded rows as
    // well as the texts.
    case TilaPublishedField::language:
        refreshTexts();
        rebuildExcluded();
        break;
    case TilaPublishedField::settings:
    case TilaPublishedField::launchAtLogin:
    case TilaPublishedField::isMenuBarCollapsed:
        refreshValues();
        // Rows are rebuilt only when the list differs from the copy in shownExcluded_, so
        // unrelated setting changes keep the existing rows.
        if (viewModel_.settings().excludedBundleIDs != shownExcluded_) rebuildExcluded();
        break;
    default:
        break;
    }
}

// Sets texts that depend only on the language. Slider labels and the collapse title are set in
// refreshValues, which runs at the end so they change language too.
void SettingsTabView::refreshTexts() {
    const auto& vm = viewModel_;
    badgeHeadline_->setText(TabStyle::text(vm.t("On-Window Floating Layout Icon (Click-to-Tile)",
                                                "Pencere Üzeri Yerleşim İkonu (Tıkla & Yerleştir)")));
    badgeCaption_->setText(TabStyle::text(vm.t(
        "Shows a subtle glass layout pill directly on the active window's titlebar. Click it to pick visual "
        "splits, "
        "paint a 4×3 custom grid, move screens, or pin an auto-rule — with live desktop preview on hover.",
        "Aktif pencerenin başlık çubuğunda cam bir yerleşim ikonu gösterir. Tıklayıp görsel yerleşim "
        "seçebilir, 4×3 "
        "özel ızgara boyayabilir, diğer ekrana atabilir veya canlı önizleme görebilirsiniz.")));
    anchorLabel_->setText(TabStyle::text(vm.t("Icon Position on Titlebar", "Pencere Başlığındaki Konum")));
    for (std::size_t i = 0; i < WindowBadgeAnchor::caseCount; ++i)
        anchorPicker_->setItemText(static_cast<int>(i),
                                   TabStyle::text(WindowBadgeAnchor::allCases()[i].title(vm.language())));
    // The panel's own menu stands where the other desktop's original Dock menu was named.
    dockCaption_->setText(TabStyle::text(StudioKeyNotation::shown(
        vm.t("Right-click any running app's Dock icon to place it onto any connected display (Display 1, "
             "Display 2...) "
             "with live hover preview. Hold \u2325 + Right-Click anytime for the panel's original menu.",
             "Alt bardaki açık bir uygulama ikonuna sağ tıklayıp bağlı ekranlar (Ekran 1, Ekran 2...) "
             "altında canlı "
             "önizlemeyle yerleştirin. Panelin orijinal menüsü için \u2325 + Sağ Tık yapabilirsiniz."))));
    dragHeadline_->setText(TabStyle::text(vm.t("Drag-to-Snap, Top Snap Zones Dock & Geometry",
                                               "Kenar Sürükleme, Üst Yerleşim Çubuğu ve Boşluklar")));
    menuBarHeadline_->setText(
        TabStyle::text(vm.t("Notch-Safe Menu Bar Organizer", "Çentik Dostu Menu Bar Düzenleyici")));
    menuBarNote_->setText(TabStyle::text(SettingsFormState::menuBarDividerNote(vm)));
    loginSwitch_->setText(
        TabStyle::text(vm.t("Launch Tilary at Login", "Oturum açılışında Tilary'i başlat")));
    glassBarButton_->setText(TabStyle::text(vm.t("Open Secondary Glass Bar", "İkinci Cam Çubuğu Aç")));
    excludedHeadline_->setText(
        TabStyle::text(vm.t("Excluded Apps (Hidden Layout Icon)", "Hariç Tutulan Uygulamalar (İkon Gizli)")));
    // Switch labels come from their descriptors; updateGeometry lets the layout resize each switch
    // to its new text.
    for (const auto& s : switches_) {
        s.widget->setText(TabStyle::text(SettingsFormState::label(vm, *s.control)));
        s.widget->updateGeometry();
    }
    refreshValues();
}

// Reads every value from one settings snapshot and puts it into the controls without writing
// anything back.
void SettingsTabView::refreshValues() {
    const auto& vm = viewModel_;
    const TilaSettings& settings = vm.settings();
    for (const auto& s : switches_)
        s.widget->setChecked(SettingsFormState::value(settings, *s.control));
    for (const auto& s : sliders_) {
        s.label->setText(TabStyle::text(SettingsFormState::label(vm, *s.control)));
        // Blocked so setting the slider does not run its valueChanged handler and send moveTo back
        // to the view model.
        const QSignalBlocker block(s.widget);
        // The stored position is in steps; multiplying by the step gives the slider's own units,
        // so position 3 with a step of 2 reads 6.
        s.widget->setValue(SettingsFormState::position(settings, *s.control) * SettingsSlider::step);
    }
    {
        // Blocked while the stored anchor is selected, for the same reason as the sliders.
        const QSignalBlocker block(anchorPicker_);
        anchorPicker_->setCurrentIndex(static_cast<int>(WindowBadgeAnchor::Case(settings.windowBadgeAnchor)));
    }
    // The anchor can be chosen only while the titlebar badge is enabled.
    anchorPicker_->setEnabled(settings.enableWindowTitlebarBadge);
    loginSwitch_->setChecked(vm.launchAtLogin());
    // The collapse title is set here rather than in refreshTexts, because this function also runs
    // whenever the menu-bar state is published.
    collapseButton_->setText(TabStyle::text(SettingsFormState::collapseButtonTitle(vm)));
    collapseButton_->updateGeometry();
    glassBarButton_->updateGeometry();
}

void SettingsTabView::rebuildExcluded() {
    // Empties the rows layout item by item; each item is a row widget added below.
    while (QLayoutItem* item = excludedRows_->takeAt(0)) {
        TabStyle::discard(item->widget());
        delete item;
    }
    // Keeps a copy of the list drawn now, which onChange compares against later.
    shownExcluded_ = viewModel_.settings().excludedBundleIDs;
    // An empty list hides the whole card, headline included.
    excludedCard_->setVisible(!shownExcluded_.empty());
    for (const auto& bundleID : shownExcluded_) {
        auto* row = new QWidget(excludedRows_->parentWidget());
        row->setObjectName("excludedRow_" + TabStyle::text(bundleID));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(TabStyle::label(bundleID, Role::mono, row));
        h->addStretch();
        auto* restore = new KelGlassButton(TabStyle::text(viewModel_.t("Restore", "Geri Aç")),
                                           KelGlassButton::Style::glass, row);
        restore->setObjectName("restoreExcludedButton_" + TabStyle::text(bundleID));
        // bundleID is captured by value, so the button keeps its id after shownExcluded_ is
        // replaced.
        connect(restore, &QAbstractButton::clicked, this,
                [this, bundleID] { viewModel_.removeExcludedBundleID(bundleID); });
        h->addWidget(restore);
        excludedRows_->addWidget(row);
    }
}

} // namespace tilary::qt
