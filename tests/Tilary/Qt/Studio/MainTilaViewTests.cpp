// The studio window offscreen, on the view model over the simulated desktop: widgets are found by
// object name, clicked, and the view model's state and the desktop show what ran.

#include "KelKit/Qt/KelGlassButton.h"
#include "KelKit/Qt/KelKitQtTestSupport.h"
#include "Tilary/Qt/Studio/LiveWindowsTabView.h"
#include "Tilary/Qt/Studio/MainTilaView.h"
#include "Tilary/Qt/Studio/SnapLayoutsTabView.h"
#include "Tilary/Qt/Studio/StudioToastView.h"
#include "Tilary/Qt/Studio/StudioWidgets.h"
#include "Tilary/Qt/Studio/VersionLogsTabView.h"
#include "Tilary/Studio/StudioMetrics.h"
#include "Tilary/TilaTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace tilary::qt {
namespace {

using kel::qt::test::settle;
using test::kLeftHalf;
using test::kRightHalf;
using test::kSomewhere;
using test::kTilaryPID;

class MainTilaViewTest : public test::ViewModelTest {
protected:
    // Two applications are added: editor as pid 10 and mail as pid 11. A one-entry release log is
    // written under tmp/share, the folder the shipped bundle names. Its version 1.0.4 and build
    // 104 match that bundle, so the Version & Logs tab has a release to list.
    void SetUp() override {
        ViewModelTest::SetUp();
        editor = addApp(10, "org.example.editor", "Editor");
        mail = addApp(11, "org.example.mail", "Mail");
        std::filesystem::create_directories(tmp / "share");
        // The unnamed ofstream is a temporary that closes at the end of the statement, so the line
        // is flushed to disk before any test opens the studio.
        std::ofstream(tmp / "share" / "release-log.jsonl")
            << R"({"app":"Tilary","toVersion":"1.0.4","toBuild":104,"summary":"Studio window",)"
            << R"("summary_i18n":{"tr":"Stüdyo penceresi"}})"
            << "\n";
    }
    // The view was built on *vm and keeps it, so the view is dropped before the base teardown
    // runs.
    void TearDown() override {
        view.reset();
        ViewModelTest::TearDown();
    }

    // start() runs only when no view model exists yet. Tests that changed the simulated desktop
    // and called start() themselves keep that view model. 1700 is the wide width at which the
    // header buttons show their shortcuts. settle() lets the posted layout and show events run.
    MainTilaView& open() {
        if (!vm) start();
        view = std::make_unique<MainTilaView>(*vm, shipped);
        view->resize(1700, 800);
        view->show();
        settle();
        return *view;
    }
    // EXPECT rather than ASSERT: a missing widget is reported and null is returned, so callers
    // must check it before using it.
    template <class W = QAbstractButton> W* find(const QString& name) {
        auto* w = view->findChild<W*>(name);
        EXPECT_TRUE(w) << "no widget named " << name.toStdString();
        return w;
    }
    // An ASSERT failing inside this helper returns only from the helper, not from the test. Hidden
    // buttons are refused so that a test cannot press a control the user could not see.
    void click(const QString& name) {
        auto* b = find(name);
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isVisible()) << name.toStdString() << " is not visible";
        b->click();
        settle();
    }
    // The texts of every visible label and button of the window.
    std::set<std::string> visibleTexts() {
        // isVisible() is false when any ancestor is hidden, so the texts of pages in the stack
        // that are not shown are left out. The set folds repeated texts into one.
        std::set<std::string> texts;
        for (auto* label : view->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty()) texts.insert(label->text().toStdString());
        for (auto* button : view->findChildren<QAbstractButton*>())
            if (button->isVisible() && !button->text().isEmpty()) texts.insert(button->text().toStdString());
        return texts;
    }
    void chooseLanguage(const QString& code) {
        // Languages are found by the object name "language_" plus the code (for example
        // "language_tr") on actions under the language menu. trigger() acts as if the user chose
        // the entry.
        QAction* action = view->languageMenu()->findChild<QAction*>("language_" + code);
        ASSERT_TRUE(action) << code.toStdString();
        action->trigger();
        settle();
    }

    // Set in SetUp: editor at pid 10, mail at pid 11.
    platform::WindowRef editor, mail;
    // Version 1.0.4 and build 104 give the badge text "v1.0.4 (104)". Releases are read from
    // tmp/share, where SetUp writes the log.
    kel::KelBundle shipped{"1.0.4", "104", {tmp / "share"}};
    std::unique_ptr<MainTilaView> view;
};

// The window's title and type are checked, along with its minimum and actual size. Every button
// must carry an object name, since the tests find controls only by name.
TEST_F(MainTilaViewTest, IsAnOrdinaryWindowOfAtLeastTheMinimumSizeWhoseControlsAllHaveNames) {
    auto& w = open();
    EXPECT_EQ(w.windowTitle(), "Tilary");
    EXPECT_EQ(w.windowType(), Qt::Window);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_GE(w.minimumWidth(), studio::minimumWidth);
    EXPECT_GE(w.minimumHeight(), studio::minimumHeight);
    EXPECT_GE(w.width(), studio::minimumWidth);
    // Every tab once, so that every control exists.
    for (const auto tab : TilaTab::allCases())
        w.tabContent(tab);
    // Building the tabs posts layout work that must run before the buttons are counted.
    settle();
    for (auto* button : w.findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->objectName().isEmpty()) << "unnamed button " << button->text().toStdString();
    for (const char* name : {"snapLayoutsTabScroll", "liveWindowsTabScroll", "versionLogsTabScroll"})
        EXPECT_TRUE(w.findChild<QScrollArea*>(name)) << name;
    // The header's buttons are never squeezed: on a wide window they show their shortcuts, on a
    // narrow one the shortcut moves to the tooltip.
    const char* names[] = {"headerSwitch", "headerSwap", "headerRadial", "headerAutoTile", "headerUndo"};
    // The header is checked first at 1700 and then at the studio's minimum width.
    for (const int width : {1700, studio::minimumWidth}) {
        w.resize(width, 700);
        settle();
        for (const char* name : names) {
            auto* b = find<kel::qt::KelGlassButton>(name);
            ASSERT_TRUE(b);
            // The qualified call uses KelGlassButton's own size hint rather than any override, so
            // "not squeezed" is measured against the glass button's natural size.
            EXPECT_GE(b->width(), b->KelGlassButton::sizeHint().width()) << name << " at " << width;
            EXPECT_EQ(b->text().contains("+"), width == 1700) << b->text().toStdString();
        }
        // The tooltip carries the shortcut at both widths, even when the label does not.
        EXPECT_EQ(find("headerSwitch")->toolTip(), "Switch (Super+Alt+W)");
    }
}

TEST_F(MainTilaViewTest, ClickingATabSelectsItInTheViewModelAndShowsItsContent) {
    auto& w = open();
    // The first tab shown is Snap Layouts. dynamic_cast checks which page class the stack shows.
    EXPECT_TRUE(dynamic_cast<SnapLayoutsTabView*>(w.content()->currentWidget()));
    click("tab_windows");
    EXPECT_EQ(vm->selectedTab(), TilaTab::windows);
    EXPECT_TRUE(dynamic_cast<LiveWindowsTabView*>(w.content()->currentWidget()));
    // Both the view model and the tab button must agree on the selection, and the previously
    // selected tab must be cleared.
    EXPECT_TRUE(find<StudioTabButton>("tab_windows")->isSelectedTab());
    EXPECT_FALSE(find<StudioTabButton>("tab_snapGrid")->isSelectedTab());

    click("tab_versionLogs");
    EXPECT_TRUE(dynamic_cast<VersionLogsTabView*>(w.content()->currentWidget()));
    // The other tabs exist and show.
    for (const char* name : {"tab_smartTileAndRules", "tab_workspaces", "tab_menuBarSettings"}) {
        click(name);
        EXPECT_TRUE(w.content()->currentWidget()->isVisible()) << name;
    }
    // The version badge opens Version & Logs as well.
    click("versionBadge");
    EXPECT_EQ(vm->selectedTab(), TilaTab::versionLogs);
}

// Mail (pid 11) is activated, then the studio's own pid. The events are run after each step so
// both activations are seen in order. The preset should then act on mail, not on the studio and
// not on editor.
TEST_F(MainTilaViewTest, ThePresetCardSnapsTheWindowThatWasInFrontBeforeTheStudio) {
    start();
    sim.userActivate(11);
    loop.runPending();
    sim.userActivate(kTilaryPID);
    loop.runPending();
    open();
    auto* card = find<StudioPresetCardButton>("preset_leftHalf");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text(), "Left Half");
    EXPECT_EQ(card->shortcutBadge(), "Ctrl+Alt+←");
    // The count of every button whose name starts with "preset_".
    EXPECT_EQ(view->findChildren<QAbstractButton*>(QRegularExpression("^preset_")).size(), 18);
    click("preset_leftHalf");
    // Only mail moves; editor keeps its starting frame.
    EXPECT_EQ(frame(mail), kLeftHalf);
    EXPECT_EQ(frame(editor), kSomewhere);
}

// For each of three tabs, a fresh English window opens on that tab. Its visible texts are
// collected, Turkish is chosen, and no English interface text may remain.
TEST_F(MainTilaViewTest, TheLanguageMenuSwitchesEveryVisibleText) {
    auto& w = open();
    // Texts that read the same in both languages.
    const std::set<std::string> neutral = {"Tilary",   "Deep Abyss", "v1.0.4 (104)", "EN",    "TR",
                                           "Built-in", "Build",      "INFO+",        "WARN+", "ERROR"};
    for (const TilaTab tab :
         {TilaTab(TilaTab::snapGrid), TilaTab(TilaTab::windows), TilaTab(TilaTab::versionLogs)}) {
        // The old window is dropped so that open() builds a new one with English and the chosen
        // tab already set.
        view.reset();
        vm->setLanguage(kel::KelLanguage::en);
        vm->setSelectedTab(tab);
        open();
        const auto english = visibleTexts();
        // Log messages and categories, up to 500 entries at debug level and above, are runtime
        // data and are not translated.
        std::set<std::string> logTexts;
        for (const auto& e : vm->logger().recentEntries(500, kel::KelLogLevel::debug)) {
            logTexts.insert(e.message);
            logTexts.insert(e.category);
        }
        chooseLanguage("tr");
        EXPECT_EQ(vm->language(), kel::KelLanguage::tr);
        const auto turkish = visibleTexts();
        for (const auto& text : english) {
            // Shortcuts, sizes, frames, log lines and names carry no words to translate.
            const bool hasWords =
                std::any_of(text.begin(), text.end(), [](char c) { return std::islower(c); });
            // Texts with no lowercase letter are skipped. For example "1440×875", "EN" or
            // "Ctrl+Alt+←" carry no words.
            if (!hasWords || neutral.count(text) || text.find("Ctrl+") != std::string::npos) continue;
            // Release numbers and the log's own lines are data, not interface texts.
            if (text.rfind("v1.", 0) == 0 || text.rfind("Build ", 0) == 0 || logTexts.count(text)) continue;
            // Application and window names, and titles starting "Tilary ·", come from the desktop
            // rather than from the translation.
            if (text.find("Editor") != std::string::npos || text.find("Mail") != std::string::npos ||
                text.find("Document") != std::string::npos || text.find("Tilary ·") == 0)
                continue;
            EXPECT_FALSE(turkish.count(text)) << "still in English on tab " << tab.rawValue() << ": " << text;
        }
        // The skips alone could let an empty window pass, so two known Turkish texts must appear.
        EXPECT_TRUE(turkish.count("Pencere Izgarası")) << "the sidebar";
        EXPECT_TRUE(turkish.count("⌕  Pencere Bul (Super+Alt+W)")) << "the header";
    }
    (void)w;
}

TEST_F(MainTilaViewTest, TheToastShowsAtTheBottomForItsTimeThenGoes) {
    auto& w = open();
    auto* toast = w.toastView();
    EXPECT_FALSE(toast->isVisible());
    // The second argument marks an error toast; false is an ordinary one.
    vm->showToast("Left Half", false);
    settle();
    ASSERT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->state()->message, "Left Half");
    // The toast is centred horizontally within 1 px. Its bottom must lie between 60 px above the
    // window's bottom and 20 px below the studio's bottom gap.
    EXPECT_NEAR(toast->geometry().center().x(), w.width() / 2, 1);
    EXPECT_LE(toast->geometry().bottom(), w.height() - studio::toastBottomGap + 20);
    EXPECT_GE(toast->geometry().bottom(), w.height() - 60);
    // A second toast replaces the first one's state instead of queueing behind it.
    vm->showToast("Snap failed", true);
    settle();
    EXPECT_TRUE(toast->state()->isError);
    // Moving the fixture's loop on by 2.5 runs out the toast's time; settle() then lets the hide
    // take effect.
    loop.advance(2.5);
    settle();
    EXPECT_FALSE(toast->isVisible());
}

TEST_F(MainTilaViewTest, LiveWindowsRowsActOnTheirWindowAndTheParkedSectionAppearsWithParkedWindows) {
    open();
    click("tab_windows");
    // With no parked windows the section does not exist at all, not merely hidden.
    EXPECT_FALSE(view->findChild<QWidget*>("parkedSection"));
    // The Editor row is assumed present; its id names the row and its buttons.
    const auto& row = *std::find_if(vm->windows().begin(), vm->windows().end(),
                                    [](auto& w) { return w.appName == "Editor"; });
    const QString id = QString::fromStdString(row.id);
    ASSERT_TRUE(view->findChild<QWidget*>("windowRow_" + id));
    // The row's pointer is kept so that, after the move, the test can tell whether the row was
    // reused or rebuilt.
    QWidget* rowBefore = view->findChild<QWidget*>("windowRow_" + id);
    // Row buttons are named "window_" + id + "_" + action.
    click("window_" + id + "_rightHalf");
    // The move is given 0.5 on the fixture's loop to finish before the frame is read.
    loop.advance(0.5);
    settle();
    EXPECT_EQ(frame(editor), kRightHalf);
    // The same windows keep their rows; only the frame text follows the move.
    EXPECT_EQ(view->findChild<QWidget*>("windowRow_" + id), rowBefore);
    bool frameShown = false;
    for (auto* label : rowBefore->findChildren<QLabel*>())
        frameShown |= label->text() == "724,33 · 708×859";
    EXPECT_TRUE(frameShown);
    EXPECT_EQ(find("window_" + id + "_park")->toolTip(), "Park to Screen Edge (Ctrl+Alt+H)");

    // Setting one parked record (mail, left edge) makes the section appear. Its unstash button is
    // named by pid and edge, "unstash_11-left".
    vm->setStashedWindows(
        {StashedWindowRecord(11, "org.example.mail", "Mail", "Inbox", StashedWindowEdge::left, kSomewhere,
                             {0, 150, 20, 400}, 1, false)});
    settle();
    ASSERT_TRUE(view->findChild<QWidget*>("parkedSection"));
    EXPECT_TRUE(find("unstash_11-left"));
    EXPECT_TRUE(find("restoreAllParked"));

    // Refresh reloads the list: a new window appears.
    addApp(12, "org.example.notes", "Notes");
    // Notes (pid 12) is added after the list was loaded, so it is present only if refresh reloads.
    click("liveRefresh");
    EXPECT_TRUE(std::any_of(vm->windows().begin(), vm->windows().end(), [](auto& w) { return w.pid == 12; }));
    auto* heading = find<QLabel>("liveWindowsHeading");
    ASSERT_TRUE(heading);
    // The heading's count must follow the reloaded list size.
    EXPECT_EQ(heading->text().toStdString(),
              "Visible Desktop Windows (" + std::to_string(vm->windows().size()) + ")");
}

TEST_F(MainTilaViewTest, LiveWindowsOffScreenWaitsAndCatchesUpWhenShown) {
    open();
    click("tab_windows");
    click("tab_snapGrid");
    // Rows are counted across the whole window, hidden pages included, so a rebuild of the hidden
    // tab would show up here.
    const auto rows = [&] { return view->findChildren<QWidget*>(QRegularExpression("^windowRow_")).size(); };
    const auto before = rows();
    addApp(12, "org.example.notes", "Notes");
    // The state change happens while Snap Layouts is showing, so the windows tab is off screen.
    vm->reloadState();
    settle();
    EXPECT_EQ(rows(), before) << "no rebuild for a tab nobody sees";
    click("tab_windows");
    // Opening the tab catches up the one missed window.
    EXPECT_EQ(rows(), before + 1);
}

TEST_F(MainTilaViewTest, VersionAndLogsShowsTheShippedReleasesAndItsButtonsWork) {
    start();
    // The warning is logged before the window opens, so it must be in the first load of the logs.
    vm->logger().warn("something slow", "x11");
    open();
    click("tab_versionLogs");
    settle();
    auto texts = visibleTexts();
    EXPECT_TRUE(texts.count("v1.0.4"));
    EXPECT_TRUE(texts.count("Studio window"));
    EXPECT_TRUE(texts.count("something slow"));

    // With the minimum level at error, the single warning is filtered out and the empty-state
    // label shows. The tab content is a VersionLogsTabView, so static_cast reaches its controller.
    click("logLevel_error");
    EXPECT_EQ(static_cast<VersionLogsTabView*>(view->tabContent(TilaTab::versionLogs))
                  ->controller()
                  .state()
                  .selectedMinLevel,
              kel::KelLogLevel::error);
    EXPECT_TRUE(find<QLabel>("logsEmpty"));
    // The level is set back to debug so that the copy includes the warning.
    click("logLevel_debug");

    // The clipboard is cleared first so that text left from elsewhere cannot satisfy the check.
    QApplication::clipboard()->clear();
    click("logsCopy");
    EXPECT_TRUE(QApplication::clipboard()->text().contains("something slow"));
    EXPECT_TRUE(find("logsCopy")->text().endsWith("Copied"));

    click("logsFolder");
    // The folder is shown either by revealing a file or by opening a URL; exactly one of the two
    // must happen.
    EXPECT_EQ(sim.revealedFiles().size() + sim.openedURLs().size(), 1u);

    // Clearing empties the logger itself, not only the list on screen.
    click("logsClear");
    EXPECT_TRUE(find<QLabel>("logsEmpty"));
    EXPECT_TRUE(vm->logger().recentEntries(10, kel::KelLogLevel::debug).empty());
}

TEST_F(MainTilaViewTest, WithoutPermissionTheBannerExplainsAndItsResetIsDisabled) {
    // Trust is withdrawn before start() so that the view model begins without accessibility.
    sim.setTrusted(false);
    start();
    open();
    ASSERT_TRUE(find<QWidget>("permissionBanner"));
    EXPECT_TRUE(find<QWidget>("permissionBanner")->isVisible());
    // Reset is disabled and its reason label is non-empty, telling the user why.
    auto* reset = find("resetStaleEntry");
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_FALSE(find<QLabel>("resetStaleEntryReason")->text().isEmpty());

    // Trust is restored before the click, so the grant check succeeds. After that the banner is
    // removed from the window, not just hidden.
    sim.setTrusted(true);
    click("grantAccessibility");
    EXPECT_TRUE(vm->accessibilityGranted());
    EXPECT_FALSE(view->findChild<QWidget*>("permissionBanner"));
}

TEST_F(MainTilaViewTest, ShowingAndClosingTellTheViewModelAndTheSidebarListsTheDisplays) {
    auto& w = open();
    EXPECT_TRUE(vm->isStudioVisible());
    // The sidebar lists display 0 by name and by the size of its visible frame.
    EXPECT_EQ(find<QLabel>("displayName_0")->text(), "Built-in");
    EXPECT_EQ(find<QLabel>("displaySize_0")->text(), "1440×875");
    // Closing and then present() must each report the studio's visibility to the view model.
    w.close();
    settle();
    EXPECT_FALSE(vm->isStudioVisible());
    w.present();
    settle();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(vm->isStudioVisible());
}

} // namespace
} // namespace tilary::qt
