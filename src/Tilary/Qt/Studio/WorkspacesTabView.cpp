/*
 * Builds the Workspaces tab as a scrolling page with a capture form on top and a column of profile
 * cards below, then keeps both current from the view model. The constructor builds the widgets
 * once, fills texts, the monitor line and the cards, and only then registers a change observer,
 * which the destructor removes. onChange routes each published field to just the refreshes it
 * affects. Typed names flow into form_, which capture hands to the view model. Profile cards are
 * not updated in place: each rebuild discards them all and recreates them, naming each widget with
 * its index.
 */
#include "Tilary/Qt/Studio/WorkspacesTabView.h"

#include "KelKit/Glass/KelGlassTokens.h"
#include "KelKit/Qt/KelGlassButton.h"
#include "Tilary/Qt/Studio/TabCardFrame.h"
#include "Tilary/Qt/Studio/TabIconButton.h"
#include "Tilary/Qt/Studio/TabIconView.h"
#include "Tilary/Qt/Studio/TabStyle.h"
#include "Tilary/Studio/WorkspaceProfileCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

namespace tilary::qt {

namespace {
using kel::qt::KelGlassButton;
using Role = TabStyle::Role;
} // namespace

WorkspacesTabView::WorkspacesTabView(TilaViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("workspacesTab");
    setStyleSheet(TabStyle::styleSheet());
    build();
    refreshTexts();
    refreshMonitorLine();
    rebuildProfileCards();
    // Registered last, after build, so a callback never meets a null widget pointer; the lambda
    // captures this, so it must not outlive the tab.
    observer_ = viewModel_.addChangeObserver([this](TilaPublishedField field) { onChange(field); });
}

WorkspacesTabView::~WorkspacesTabView() {
    // Without this the view model would keep calling onChange on a destroyed tab.
    viewModel_.removeChangeObserver(observer_);
}

void WorkspacesTabView::build() {
    auto* content = new QWidget;
    TabStyle::scrollArea(content, this);
    auto* page = TabStyle::pageColumn(content);

    auto* form = new TabCardFrame(content);
    form->setObjectName("captureWorkspaceCard");
    headline_ = TabStyle::label({}, Role::headline, form);
    caption_ = TabStyle::label({}, Role::caption, form);
    nameField_ = new QLineEdit(form);
    nameField_->setObjectName("workspaceNameField");
    QPalette palette = nameField_->palette();
    palette.setColor(QPalette::PlaceholderText, TabStyle::color(kel::KelGlassTokens::textMuted));
    nameField_->setPalette(palette);
    // textEdited fires only for user edits, not for the setText in capture, so form_ follows
    // typing without echoing the reset.
    connect(nameField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { form_.newProfileName = text.toStdString(); });
    // Enter in the field and the button both go through capture.
    connect(nameField_, &QLineEdit::returnPressed, this, [this] { capture(); });
    captureButton_ = new KelGlassButton({}, KelGlassButton::Style::primary, form);
    captureButton_->setObjectName("captureWorkspaceButton");
    connect(captureButton_, &QAbstractButton::clicked, this, [this] { capture(); });
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(nameField_, 1);
    row->addWidget(captureButton_);

    monitorLine_ = new QWidget(form);
    monitorLine_->setObjectName("monitorSetupLine");
    auto* line = new QHBoxLayout(monitorLine_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(new TabIconView("display.2", TabStyle::accent(), 16, monitorLine_));
    monitorText_ = TabStyle::label({}, Role::mono, monitorLine_);
    monitorText_->setObjectName("monitorSetupText");
    monitorText_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 11px;")
            .arg(TabStyle::color(kel::KelGlassTokens::textSecondary).name(QColor::HexArgb)));
    line->addWidget(monitorText_);
    line->addStretch();

    form->column()->addWidget(headline_);
    form->column()->addWidget(caption_);
    form->column()->addLayout(row);
    form->column()->addWidget(monitorLine_);
    page->addWidget(form);

    auto* cards = new QWidget(content);
    cards->setObjectName("profileCards");
    profileCards_ = new QVBoxLayout(cards);
    profileCards_->setContentsMargins(0, 0, 0, 0);
    profileCards_->setSpacing(16);
    page->addWidget(cards);
    page->addStretch();
}

void WorkspacesTabView::capture() {
    // Re-read from the field so form_ holds exactly the visible text, whatever way it got there.
    form_.newProfileName = nameField_->text().toStdString();
    form_.capture(viewModel_);
    // Shows whatever name capture left in form_; setText does not emit textEdited, so this does
    // not feed back into form_.
    nameField_->setText(TabStyle::text(form_.newProfileName));
}

void WorkspacesTabView::onChange(TilaPublishedField field) {
    // A language change redoes all three parts, since every string comes through vm.t. Display
    // changes touch the monitor line and the cards' binding state. Fields not listed are ignored.
    switch (field) {
    case TilaPublishedField::language:
        refreshTexts();
        refreshMonitorLine();
        rebuildProfileCards();
        break;
    case TilaPublishedField::profiles:
        rebuildProfileCards();
        break;
    case TilaPublishedField::displays:
    case TilaPublishedField::currentDisplaySignature:
        refreshMonitorLine();
        rebuildProfileCards();
        break;
    default:
        break;
    }
}

void WorkspacesTabView::refreshTexts() {
    const auto& vm = viewModel_;
    // vm.t receives the English and the Turkish text together; this runs again on each language
    // change.
    headline_->setText(TabStyle::text(vm.t("Capture Active Window Layout as Workspace",
                                           "Açık Pencere Düzenini Çalışma Alanı Olarak Kaydet")));
    caption_->setText(
        TabStyle::text(vm.t("Snapshots every visible application window's screen & coordinates so you "
                            "can restore Coding, Meeting, or Design modes in 1 click.",
                            "Görünür tüm uygulamaların ekran ve konumlarını anlık kaydeder; Kodlama, "
                            "Toplantı veya Tasarım modlarını tek tıkla geri yükler.")));
    nameField_->setPlaceholderText(
        TabStyle::text(vm.t("Workspace name (e.g. Deep Work)", "Çalışma alanı adı (örn. Kodlama Modu)")));
    captureButton_->setText(TabStyle::text(vm.t("Capture Current Layout", "Mevcut Düzeni Kaydet")));
    // The button's text length changes with the language, so its size hint must be re-measured.
    captureButton_->updateGeometry();
}

void WorkspacesTabView::refreshMonitorLine() {
    // An empty optional hides the whole line and clears its text, so no stale setup shows.
    const auto line = WorkspaceFormState::monitorSetupLine(viewModel_);
    monitorLine_->setVisible(line.has_value());
    monitorText_->setText(line ? TabStyle::text(*line) : QString());
}

void WorkspacesTabView::rebuildProfileCards() {
    // takeAt(0) returns null once the layout is empty; with three cards the loop runs three times.
    // Each widget goes to TabStyle::discard and the layout item is deleted.
    while (QLayoutItem* item = profileCards_->takeAt(0)) {
        TabStyle::discard(item->widget());
        delete item;
    }
    int index = 0;
    for (const auto& shown : WorkspaceProfileCard::cards(viewModel_)) {
        // The second card gets suffix "1", so profileCard_1, applyProfileButton_1 and so on.
        const QString n = QString::number(index++);
        // Created without a parent; addWidget at the end of the loop places it in the cards
        // container.
        auto* card = new TabCardFrame;
        card->setObjectName("profileCard_" + n);
        auto* h = new QHBoxLayout;
        h->setSpacing(12);
        auto* icon = new TabIconView(shown.profile.symbolName, TabStyle::accent(), 28, card);
        h->addWidget(icon, 0, Qt::AlignTop);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        auto* name = TabStyle::label(shown.profile.name, Role::headline, card);
        name->setObjectName("profileName_" + n);
        name->setWordWrap(false);
        titleRow->addWidget(name);
        if (shown.bindingBadge) {
            auto* badge = TabStyle::label(*shown.bindingBadge, Role::capsule, card);
            badge->setObjectName("profileBinding_" + n);
            titleRow->addWidget(badge);
        }
        titleRow->addStretch();
        texts->addLayout(titleRow);
        // An empty apps line adds no label rather than a blank row.
        if (!shown.appsLine.empty()) {
            auto* apps = TabStyle::label(shown.appsLine, Role::caption, card);
            apps->setObjectName("profileApps_" + n);
            texts->addWidget(apps);
        }
        h->addLayout(texts, 1);

        auto* apply = new KelGlassButton(TabStyle::text(viewModel_.t("Apply Mode", "Modu Uygula")),
                                         KelGlassButton::Style::glass, card);
        apply->setObjectName("applyProfileButton_" + n);
        // Copied by value so the click uses this snapshot after shown goes out of scope.
        const WorkspaceProfile profile = shown.profile;
        connect(apply, &QAbstractButton::clicked, this,
                [this, profile] { viewModel_.applyProfile(profile); });
        auto* bind =
            new KelGlassButton(TabStyle::text(shown.bindButtonTitle), KelGlassButton::Style::glass, card);
        bind->setObjectName("bindProfileButton_" + n);
        // Marks the bind button when the profile is bound to the connected displays.
        bind->setActive(shown.boundHere);
        connect(bind, &QAbstractButton::clicked, this,
                [this, profile] { viewModel_.toggleBindWorkspaceToCurrentDisplays(profile); });
        auto* remove = new TabIconButton("trash", TabStyle::color(kel::KelGlassTokens::danger), card);
        remove->setObjectName("deleteProfileButton_" + n);
        remove->setToolTip(TabStyle::text(viewModel_.t("Delete", "Sil")));
        // Delete needs only the id, so only the id is captured.
        const Uuid id = shown.profile.id;
        connect(remove, &QAbstractButton::clicked, this, [this, id] { viewModel_.deleteProfile(id); });
        // The buttons are centred vertically while the icon stays aligned to the top.
        for (QWidget* b : std::initializer_list<QWidget*>{apply, bind, remove})
            h->addWidget(b, 0, Qt::AlignVCenter);
        card->column()->addLayout(h);
        profileCards_->addWidget(card);
    }
}

} // namespace tilary::qt
