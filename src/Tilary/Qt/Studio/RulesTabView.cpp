/*
 * Builds the tab's two cards once and then keeps them in step with the view model. The constructor
 * runs build to create every widget with empty text. It then fills texts, pickers and rule rows,
 * and only after that registers onChange, which sends each published field to the refreshes it
 * touches. Picker choices are written into form_, the rule form, and each refresh selects again
 * from form_; the add button's enabled state follows form_.canAddRule(). Rule rows are never
 * edited in place: rebuildRuleRows throws them all away and recreates them from the view model's
 * rules.
 */
#include "Tilary/Qt/Studio/RulesTabView.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Qt/KelGlassButton.h"
#include "Tilary/Qt/Studio/TabAdaptiveGrid.h"
#include "Tilary/Qt/Studio/TabCardFrame.h"
#include "Tilary/Qt/Studio/TabIconButton.h"
#include "Tilary/Qt/Studio/TabIconView.h"
#include "Tilary/Qt/Studio/TabLayoutCardButton.h"
#include "Tilary/Qt/Studio/TabStyle.h"
#include "Tilary/Qt/Studio/TabSwitch.h"
#include "Tilary/Studio/AutoRuleRow.h"
#include "Tilary/Studio/SettingsFormState.h"
#include "Tilary/Studio/SmartTileLayoutCard.h"
#include "Tilary/Studio/StudioKeyNotation.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>

namespace tilary::qt {

namespace {

using kel::qt::KelGlassButton;
using Role = TabStyle::Role;

// A picker that asks for fresh entries each time its list opens (running applications come and
// go without the view model saying so).
class RefreshingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Optional hook run before the list opens; when empty, the list opens with whatever entries it
    // already has.
    std::function<void()> beforePopup;
    // The hook runs before the base call, so the list that appears already holds the refreshed
    // entries.
    void showPopup() override {
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

} // namespace

RulesTabView::RulesTabView(TilaViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("smartTileAndRulesTab");
    setStyleSheet(TabStyle::styleSheet());
    // build must come first, because every refresh below dereferences the widget pointers it sets.
    build();
    refreshTexts();
    refreshAppPicker();
    refreshDisplayPicker();
    rebuildRuleRows();
    // Registered last, so onChange never runs against a half-built tab; the id is kept for the
    // destructor.
    observer_ = viewModel_.addChangeObserver([this](TilaPublishedField field) { onChange(field); });
}

RulesTabView::~RulesTabView() {
    // Unregisters with the id from the constructor so the view model stops calling into this
    // destroyed tab.
    viewModel_.removeChangeObserver(observer_);
}

void RulesTabView::build() {
    auto* content = new QWidget;
    TabStyle::scrollArea(content, this);
    auto* page = TabStyle::pageColumn(content);

    // Card 1: smart tiling.
    auto* tiling = new TabCardFrame(content);
    tiling->setObjectName("smartTileCard");
    // Created with empty text; refreshTexts sets every visible string, so a language change needs
    // no rebuild of the widgets.
    tileHeadline_ = TabStyle::label({}, Role::headline, tiling);
    tileCaption_ = TabStyle::label({}, Role::caption, tiling);
    radialButton_ = new KelGlassButton({}, KelGlassButton::Style::primary, tiling);
    radialButton_->setObjectName("radialWheelButton");
    connect(radialButton_, &QAbstractButton::clicked, this, [this] { viewModel_.toggleRadialWheel(); });
    auto* radialRow = new QHBoxLayout;
    radialRow->addWidget(radialButton_);
    radialRow->addStretch();
    auto* grid = new TabAdaptiveGrid(200, 12, tiling);
    grid->setObjectName("layoutGrid");
    // One button per card, in the order cards() returns. refreshTexts later pairs layoutCards_
    // with a fresh cards() list by index, so both lists must keep the same order.
    for (const auto& card : SmartTileLayoutCard::cards(viewModel_.language())) {
        auto* button = new TabLayoutCardButton(card);
        button->setObjectName(QStringLiteral("layoutCard_") + TabStyle::text(card.layout.rawValue()));
        // Copied into the lambda by value, so each button asks for its own layout rather than
        // whichever one the loop saw last.
        const SmartTileLayout layout = card.layout;
        connect(button, &QAbstractButton::clicked, this,
                [this, layout] { viewModel_.smartTileDesktop(layout); });
        grid->addItem(button);
        layoutCards_.push_back(button);
    }
    tiling->column()->addWidget(tileHeadline_);
    tiling->column()->addWidget(tileCaption_);
    tiling->column()->addLayout(radialRow);
    tiling->column()->addWidget(grid);
    page->addWidget(tiling);

    // Card 2: per-application rules.
    auto* rules = new TabCardFrame(content);
    rules->setObjectName("autoRulesCard");
    rulesHeadline_ = TabStyle::label({}, Role::headline, rules);
    rulesCaption_ = TabStyle::label({}, Role::caption, rules);
    autoApplySwitch_ = new TabSwitch({}, rules);
    autoApplySwitch_->setObjectName(TabStyle::text(SettingsFormState::autoAppRules.id));
    // The switch only writes the setting; its checked state is set again from the settings when
    // onChange sees the settings field.
    connect(autoApplySwitch_, &QAbstractButton::clicked, this,
            [this](bool on) { SettingsFormState::set(viewModel_, SettingsFormState::autoAppRules, on); });
    runAllButton_ = new KelGlassButton({}, KelGlassButton::Style::glass, rules);
    runAllButton_->setObjectName("runAllRulesButton");
    connect(runAllButton_, &QAbstractButton::clicked, this, [this] { viewModel_.applyAllAutoRulesNow(); });
    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(autoApplySwitch_);
    switchRow->addStretch();
    switchRow->addWidget(runAllButton_);

    auto* formRow = new QHBoxLayout;
    formRow->setSpacing(8);
    appLabel_ = TabStyle::label({}, Role::caption, rules);
    auto* appPicker = new RefreshingComboBox(rules);
    // Opening the list lists the running applications afresh through refreshAppPicker, which keeps
    // the current choice if it is still offered.
    appPicker->beforePopup = [this] { refreshAppPicker(); };
    appPicker_ = appPicker;
    appPicker_->setObjectName("ruleAppPicker");
    appPicker_->setFixedWidth(230);
    // activated fires for a user's choice, not for the setCurrentIndex calls in refreshAppPicker.
    // Item 0 carries an empty string, so picking the placeholder clears the chosen id.
    connect(appPicker_, &QComboBox::activated, this, [this](int index) {
        form_.selectedRunningBundleID = appPicker_->itemData(index).toString().toStdString();
        // addButton_ is created further down in build, but this lambda cannot run before build
        // returns, so the pointer is set by then.
        addButton_->setEnabled(form_.canAddRule());
    });
    presetLabel_ = TabStyle::label({}, Role::caption, rules);
    presetPicker_ = new QComboBox(rules);
    presetPicker_->setObjectName("rulePresetPicker");
    presetPicker_->setFixedWidth(200);
    // Each item's data is its case value. The handler below maps a row back through
    // allCases()[row], and refreshTexts selects the row equal to the case value, so both treat a
    // case value and its position in allCases() as the same number.
    for (const WindowSnapPreset preset : WindowSnapPreset::allCases())
        presetPicker_->addItem({}, static_cast<int>(WindowSnapPreset::Case(preset)));
    connect(presetPicker_, &QComboBox::activated, this, [this](int index) {
        // Rejects -1 and any row beyond the preset cases before indexing allCases().
        if (index >= 0 && index < static_cast<int>(WindowSnapPreset::caseCount))
            form_.selectedPreset = WindowSnapPreset::allCases()[static_cast<std::size_t>(index)];
    });
    displayLabel_ = TabStyle::label({}, Role::caption, rules);
    displayPicker_ = new QComboBox(rules);
    displayPicker_->setObjectName("ruleDisplayPicker");
    displayPicker_->setFixedWidth(160);
    connect(displayPicker_, &QComboBox::activated, this, [this](int index) {
        // Stores the display index carried as item data, which need not equal the row.
        if (index >= 0) form_.selectedDisplayIndex = displayPicker_->itemData(index).toInt();
    });
    addButton_ = new KelGlassButton({}, KelGlassButton::Style::primary, rules);
    addButton_->setObjectName("addRuleButton");
    // form_ holds the app, preset and display chosen in the three pickers; addRule hands them to
    // the view model.
    connect(addButton_, &QAbstractButton::clicked, this, [this] { form_.addRule(viewModel_); });
    for (QWidget* w : std::initializer_list<QWidget*>{appLabel_, appPicker_, presetLabel_, presetPicker_,
                                                      displayLabel_, displayPicker_, addButton_})
        formRow->addWidget(w);
    formRow->addStretch();

    ruleRowsBox_ = new QWidget(rules);
    // Rule rows live in their own box and layout so rebuildRuleRows can clear them without
    // touching the form above.
    ruleRows_ = new QVBoxLayout(ruleRowsBox_);
    ruleRows_->setContentsMargins(0, 4, 0, 0);
    ruleRows_->setSpacing(8);

    rules->column()->addWidget(rulesHeadline_);
    rules->column()->addWidget(rulesCaption_);
    rules->column()->addLayout(switchRow);
    rules->column()->addLayout(formRow);
    rules->column()->addWidget(ruleRowsBox_);
    page->addWidget(rules);
    page->addStretch();
}

// Texts, candidate names and rule rows all depend on the language, so a language change refreshes
// all three; settings and displays each touch a single control.
void RulesTabView::onChange(TilaPublishedField field) {
    switch (field) {
    case TilaPublishedField::language:
        refreshTexts();
        refreshAppPicker();
        rebuildRuleRows();
        break;
    case TilaPublishedField::autoRules:
        rebuildRuleRows();
        refreshAppPicker();
        break;
    case TilaPublishedField::settings:
        autoApplySwitch_->setChecked(
            SettingsFormState::value(viewModel_.settings(), SettingsFormState::autoAppRules));
        break;
    case TilaPublishedField::displays:
        refreshDisplayPicker();
        break;
    case TilaPublishedField::windows:
        // Listing the running applications costs server round trips: a hidden tab waits for its
        // picker to open.
        if (isVisible()) refreshAppPicker();
        break;
    default:
        break;
    }
}

// Sets every string that depends on the language, using the view model's t() with one text per
// language, so it serves both the first fill and each language change.
void RulesTabView::refreshTexts() {
    const auto& vm = viewModel_;
    tileHeadline_->setText(
        TabStyle::text(vm.t("One-Click Smart Auto-Tile Desktop", "Tek Tıkla Tüm Masaüstünü Akıllı Diz")));
    tileCaption_->setText(
        TabStyle::text(StudioKeyNotation::shown(vm.t("Instantly arranges all visible windows on your active "
                                                     "screen into a crisp layout (undoable in 1 click "
                                                     "with \u2303\u2325Z).",
                                                     "Aktif ekrandaki tüm açık pencereleri tek tıkla düzenli "
                                                     "bir yerleşime dizer (\u2303\u2325Z ile tümü geri "
                                                     "alınır)."))));
    radialButton_->setText(TabStyle::text(StudioKeyNotation::shown(
        vm.t("Radial Wheel (\u2325\u2318Space)", "Radyal Çark (\u2325\u2318Space)"))));
    // Cards are built again for the current language and pushed into the existing buttons; the
    // loop stops at the shorter of the two lists.
    const auto cards = SmartTileLayoutCard::cards(vm.language());
    for (std::size_t i = 0; i < cards.size() && i < layoutCards_.size(); ++i)
        layoutCards_[i]->setCard(cards[i]);

    rulesHeadline_->setText(
        TabStyle::text(vm.t("Per-App Auto-Placement Rules", "Uygulama Bazlı Otomatik Yerleşim Kuralları")));
    rulesCaption_->setText(TabStyle::text(
        vm.t("Automatically places chosen apps into their preferred zone when launched or activated.",
             "Seçili uygulamalar açıldığında veya aktif olduğunda otomatik olarak belirlediğiniz konuma "
             "yerleşir.")));
    autoApplySwitch_->setText(TabStyle::text(SettingsFormState::label(vm, SettingsFormState::autoAppRules)));
    autoApplySwitch_->setChecked(SettingsFormState::value(vm.settings(), SettingsFormState::autoAppRules));
    autoApplySwitch_->updateGeometry();
    runAllButton_->setText(TabStyle::text(vm.t("Run All Now", "Şimdi Uygula")));
    appLabel_->setText(TabStyle::text(vm.t("App", "Uygulama")));
    presetLabel_->setText(TabStyle::text(vm.t("Layout", "Yerleşim")));
    displayLabel_->setText(TabStyle::text(vm.t("Display", "Ekran")));
    // Relabels the preset items in place; the item data set in build stays as it was.
    for (std::size_t i = 0; i < WindowSnapPreset::caseCount; ++i)
        presetPicker_->setItemText(static_cast<int>(i),
                                   TabStyle::text(WindowSnapPreset::allCases()[i].title(vm.language())));
    // Reselects the preset kept in form_, using its case value as the row.
    presetPicker_->setCurrentIndex(static_cast<int>(WindowSnapPreset::Case(form_.selectedPreset)));
    addButton_->setText(TabStyle::text(vm.t("Add Rule", "Kural Ekle")));
    // Button texts may change length, so each asks its layout to measure it again.
    for (auto* b : {radialButton_, runAllButton_, addButton_})
        b->updateGeometry();
}

void RulesTabView::refreshAppPicker() {
    // Blocks the picker's signals while its items are cleared and re-added, so the rebuild reports
    // no index changes.
    const QSignalBlocker block(appPicker_);
    appPicker_->clear();
    appPicker_->addItem(TabStyle::text(viewModel_.t("Select Running App…", "Açık Uygulama Seç…")), QString());
    // Starts at the placeholder row. With candidates A and B and B chosen in form_, the rows are
    // placeholder 0, A 1 and B 2, so row 2 is selected; with B gone, the loop leaves 0.
    int selected = 0;
    for (const auto& candidate : AutoRuleFormState::candidateApplications(viewModel_)) {
        appPicker_->addItem(TabStyle::text(candidate.name), TabStyle::text(candidate.bundleID));
        if (candidate.bundleID == form_.selectedRunningBundleID) selected = appPicker_->count() - 1;
    }
    // A chosen application that has quit stays chosen (adding it then does nothing): show its id.
    if (selected == 0 && form_.canAddRule()) {
        // Continuing the example, B's id is appended as row 2, with the id as both its text and
        // its data, and that row is selected.
        appPicker_->addItem(TabStyle::text(form_.selectedRunningBundleID),
                            TabStyle::text(form_.selectedRunningBundleID));
        selected = appPicker_->count() - 1;
    }
    appPicker_->setCurrentIndex(selected);
    // The add button follows the form each time the list is rebuilt.
    addButton_->setEnabled(form_.canAddRule());
}

void RulesTabView::refreshDisplayPicker() {
    // Label and picker are hidden together when the view model offers no display choice; the list
    // is still filled either way.
    const bool shown = AutoRuleFormState::showsDisplayPicker(viewModel_);
    displayLabel_->setVisible(shown);
    displayPicker_->setVisible(shown);
    const QSignalBlocker block(displayPicker_);
    displayPicker_->clear();
    for (const auto& choice : AutoRuleFormState::displayChoices(viewModel_)) {
        displayPicker_->addItem(TabStyle::text(choice.name), choice.index);
        // Selects the row whose data matches form_. When none matches, the combo box keeps showing
        // the first row added, while form_ keeps its old index.
        if (choice.index == form_.selectedDisplayIndex)
            displayPicker_->setCurrentIndex(displayPicker_->count() - 1);
    }
}

void RulesTabView::rebuildRuleRows() {
    // Calling takeAt(0) until it returns null empties the layout. Each item here is a row widget
    // added below, and it is handed to TabStyle::discard before its layout item is deleted.
    while (QLayoutItem* item = ruleRows_->takeAt(0)) {
        TabStyle::discard(item->widget());
        delete item;
    }
    // One row per entry from AutoRuleRow::rows, which is given the rules and the language.
    for (const auto& row : AutoRuleRow::rows(viewModel_.autoRules(), viewModel_.language())) {
        const QString key = TabStyle::text(row.rule.bundleID);
        auto* line = new QWidget(ruleRowsBox_);
        // Object names carry the bundle id, so each row and its controls can be found by the app
        // they belong to.
        line->setObjectName("autoRuleRow_" + key);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        auto* enabled = new TabSwitch({}, line);
        enabled->setObjectName("autoRuleSwitch_" + key);
        // Shows the rule's stored enabled state; a click passes the whole rule to toggleAutoRule.
        enabled->setChecked(row.rule.isEnabled);
        // The rule here, and its id below, are copied into the lambdas so they stay valid after
        // this rebuild's list of rows is gone.
        const AppAutoPlacementRule rule = row.rule;
        connect(enabled, &QAbstractButton::clicked, this, [this, rule] { viewModel_.toggleAutoRule(rule); });
        h->addWidget(enabled);
        h->addWidget(new TabIconView(row.symbolName, TabStyle::accent(), 22, line));
        auto* names = new QVBoxLayout;
        names->setSpacing(1);
        names->addWidget(TabStyle::label(row.appName, Role::strong, line));
        names->addWidget(TabStyle::label(row.detail, Role::muted, line));
        h->addLayout(names);
        h->addStretch();
        h->addWidget(TabStyle::label(row.presetTitle, Role::capsule, line), 0, Qt::AlignVCenter);
        auto* remove = new TabIconButton("trash", TabStyle::color(kel::KelGlassTokens::danger), line);
        remove->setObjectName("autoRuleDelete_" + key);
        // The trash button has no text, so the tooltip carries its localized name.
        remove->setToolTip(TabStyle::text(viewModel_.t("Delete", "Sil")));
        const Uuid id = row.rule.id;
        connect(remove, &QAbstractButton::clicked, this, [this, id] { viewModel_.deleteAutoRule(id); });
        h->addWidget(remove);
        ruleRows_->addWidget(line);
    }
}

} // namespace tilary::qt
