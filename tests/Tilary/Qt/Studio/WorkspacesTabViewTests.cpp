// The "Workspaces" tab offscreen: capturing, applying, binding and deleting through the buttons,
// and the texts in both languages.

#include "StudioTabsTestSupport.h"
#include "Tilary/Qt/Studio/WorkspacesTabView.h"

#include <QLineEdit>
#include <memory>

using namespace tilary;
using namespace tilary::test;
using namespace tilary::qt;
using tilary::qt::test::find;
using tilary::qt::test::showsText;

namespace {

// Two simulated windows are registered before the model starts: Mail as process 11 with an
// explicit frame, and Editor as process 10. Both handles are kept so later checks can read a
// window's frame after a profile is applied.
class WorkspacesTabTest : public ViewModelTest {
protected:
    void SetUp() override {
        ViewModelTest::SetUp();
        mail = addApp(11, "org.example.mail", "Mail", {100, 100, 500, 400});
        editor = addApp(10, "org.example.editor", "Editor");
    }
    // Linear search over the view model's current profile list, returning the first match's
    // position or -1 when none matches. The position becomes the suffix of each card's object
    // names, e.g. profileName_0, so tests look it up after the list changes.
    int indexOf(const std::string& name) {
        for (std::size_t i = 0; i < vm->profiles().size(); ++i)
            if (vm->profiles()[i].name == name) return static_cast<int>(i);
        return -1;
    }
    platform::WindowRef mail;
    platform::WindowRef editor;
};

// The count is taken before any click, so each capture is judged by growth of one (or none) rather
// than by an absolute size.
TEST_F(WorkspacesTabTest, CaptureWithANameAddsAProfileCardAndEmptiesTheField) {
    auto& m = start();
    auto owned = std::make_unique<WorkspacesTabView>(m);
    auto& tab = *owned;
    const auto count = m.profiles().size();
    auto* field = find<QLineEdit>(tab, "workspaceNameField");
    EXPECT_EQ(field->placeholderText(), "Workspace name (e.g. Deep Work)");

    // A name of only spaces must not create a profile, yet the field is still cleared; the later
    // capture then checks that a real name both adds and clears.
    field->setText("   ");
    find<QAbstractButton>(tab, "captureWorkspaceButton")->click();
    EXPECT_EQ(m.profiles().size(), count) << "only spaces: nothing captured";
    EXPECT_EQ(field->text(), "") << "but the field is emptied";

    field->setText("Deep Work");
    find<QAbstractButton>(tab, "captureWorkspaceButton")->click();
    ASSERT_EQ(m.profiles().size(), count + 1);
    EXPECT_EQ(field->text(), "");
    const int i = indexOf("Deep Work");
    ASSERT_GE(i, 0);
    // Card widgets are named by list position, so the name and app labels are found through the
    // new profile's index rather than assuming it landed last.
    const QString n = QString::number(i);
    EXPECT_EQ(find<QLabel>(tab, "profileName_" + n)->text(), "Deep Work");
    EXPECT_EQ(find<QLabel>(tab, "profileApps_" + n)->text(), "Editor · Mail");

    // The view is destroyed first because it was built on the model that vm.reset() destroys;
    // starting again then proves the captured profile was persisted, not just held in memory.
    owned.reset(); // the tab lets go of the view model before it goes
    vm.reset();
    auto& again = start();
    EXPECT_EQ(again.profiles().size(), count + 1);
}

TEST_F(WorkspacesTabTest, BindUnbindApplyAndDeleteThroughTheCardButtons) {
    auto& m = start();
    WorkspaceProfile profile;
    profile.name = "Focus";
    profile.rules.push_back({.bundleID = "org.example.mail",
                             .appName = "Mail",
                             .normalizedX = 0,
                             .normalizedY = 0,
                             .normalizedWidth = 0.5,
                             .normalizedHeight = 1});
    // The binding starts on a signature that is not the current one, so the card shows "Bound: …"
    // and its button offers to bind to this setup instead of unbinding.
    profile.autoApplyDisplaySignature = "2d:1x1+2x2";
    m.orchestrator().upsertProfile(profile);
    m.reloadState();
    WorkspacesTabView tab(m);
    const QString n = QString::number(indexOf("Focus"));

    EXPECT_EQ(find<QLabel>(tab, "profileBinding_" + n)->text(), "Bound: 2d:1x1+2x2");
    auto* bind = find<QAbstractButton>(tab, "bindProfileButton_" + n);
    EXPECT_EQ(bind->text(), "Auto on These Monitors");
    // Binding writes the current display signature into the profile. The same button then flips to
    // "Unbind Monitors", and a second click clears the optional and removes the binding label
    // entirely.
    bind->click();
    EXPECT_EQ(m.profiles()[static_cast<std::size_t>(indexOf("Focus"))].autoApplyDisplaySignature,
              m.currentDisplaySignature());
    EXPECT_EQ(find<QLabel>(tab, "profileBinding_" + n)->text(), "Auto on this setup");
    EXPECT_EQ(find<QAbstractButton>(tab, "bindProfileButton_" + n)->text(), "Unbind Monitors");
    find<QAbstractButton>(tab, "bindProfileButton_" + n)->click();
    EXPECT_FALSE(m.profiles()[static_cast<std::size_t>(indexOf("Focus"))].autoApplyDisplaySignature);
    EXPECT_EQ(tab.findChild<QLabel*>("profileBinding_" + n), nullptr);

    // Applying is asynchronous: the pending loop work runs and the simulated clock advances one
    // tick before Mail's frame is read.
    find<QAbstractButton>(tab, "applyProfileButton_" + n)->click();
    loop.runPending();
    loop.advance(1);
    EXPECT_EQ(frame(mail).x, 8); // the left half inside the outer margin
    EXPECT_EQ(frame(mail).width, 712);

    find<QAbstractButton>(tab, "deleteProfileButton_" + n)->click();
    EXPECT_EQ(indexOf("Focus"), -1);
}

// The monitor line combines the display count with the live signature. Switching the language must
// retranslate the already-built tab in place, so the English button text must be gone.
TEST_F(WorkspacesTabTest, MonitorLineAndTextsSwitchLanguageLive) {
    auto& m = start();
    WorkspacesTabView tab(m);
    const std::string signature = m.currentDisplaySignature();
    EXPECT_EQ(find<QLabel>(tab, "monitorSetupText")->text().toStdString(),
              "Active Monitor Setup: 1 display(s) · " + signature);
    m.setLanguage(kel::KelLanguage::tr);
    EXPECT_EQ(find<QLabel>(tab, "monitorSetupText")->text().toStdString(),
              "Aktif Monitör Dizilimi: 1 ekran · " + signature);
    EXPECT_TRUE(showsText(tab, "Mevcut Düzeni Kaydet"));
    EXPECT_TRUE(showsText(tab, "Modu Uygula"));
    EXPECT_FALSE(showsText(tab, "Apply Mode"));
    EXPECT_EQ(find<QLineEdit>(tab, "workspaceNameField")->placeholderText(),
              "Çalışma alanı adı (örn. Kodlama Modu)");
}

} // namespace
