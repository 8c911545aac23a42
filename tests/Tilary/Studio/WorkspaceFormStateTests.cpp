// The capture form, the monitor-setup line and the profile cards of the "Workspaces" tab on the
// simulated desktop.

#include "Tilary/Studio/WorkspaceFormState.h"
#include "Tilary/Studio/WorkspaceProfileCard.h"
#include "Tilary/TilaTestSupport.h"

#include <gmock/gmock.h>

using namespace tilary;
using namespace tilary::test;
using kel::KelLanguage;

namespace {

// Fixture: it adds Mail at (100, 100, 500, 400) and then Editor at kSomewhere. card() looks up a
// card by profile name and returns nullptr when no card matches.
class WorkspaceFormTest : public ViewModelTest {
protected:
    void SetUp() override {
        ViewModelTest::SetUp();
        addApp(11, "org.example.mail", "Mail", {100, 100, 500, 400});
        addApp(10, "org.example.editor", "Editor");
    }
    const WorkspaceProfileCard* card(const std::vector<WorkspaceProfileCard>& cards,
                                     const std::string& name) {
        for (const auto& c : cards)
            if (c.profile.name == name) return &c;
        return nullptr;
    }
};

TEST_F(WorkspaceFormTest, CaptureWithANameAddsAProfileThatSurvivesARestartAndEmptiesTheField) {
    auto& m = start();
    const auto count = m.profiles().size();
    WorkspaceFormState form;
    form.newProfileName = "  Deep Work ";
    // Capturing trims the name, stores a profile and clears the field. The toast's "2 apps" counts
    // Mail and Editor.
    form.capture(m);
    EXPECT_EQ(form.newProfileName, "");
    ASSERT_EQ(m.profiles().size(), count + 1);
    EXPECT_EQ(m.profiles().back().name, "Deep Work");
    EXPECT_EQ(lastToast(), (Toast{"Saved workspace 'Deep Work' (2 apps)", false}));

    // The second start() uses the same store folder, so the profile is read back from disk.
    vm.reset();
    auto& again = start();
    ASSERT_EQ(again.profiles().size(), count + 1);
    EXPECT_EQ(again.profiles().back().name, "Deep Work");
}

TEST_F(WorkspaceFormTest, ANameOfOnlySpacesCapturesNothingButStillEmptiesTheField) {
    auto& m = start();
    const auto before = m.profiles();
    // The blanks include a tab, a newline, a no-break space and an em space, so non-ASCII
    // whitespace also counts as empty.
    for (const char* blank : {"", "   ", " \t\n", "\u00a0\u2003"}) {
        WorkspaceFormState form;
        form.newProfileName = blank;
        form.capture(m);
        EXPECT_EQ(form.newProfileName, "");
        EXPECT_EQ(m.profiles(), before) << '"' << blank << '"';
    }
    // A blank name gives no toast at all, neither success nor error.
    EXPECT_TRUE(toasts.empty());
}

TEST_F(WorkspaceFormTest, MonitorSetupLineCountsDisplaysIncludingNone) {
    auto& m = start();
    const std::string signature = m.currentDisplaySignature();
    ASSERT_FALSE(signature.empty());
    // The line is the label, the display count and the current signature.
    EXPECT_EQ(WorkspaceFormState::monitorSetupLine(m), "Active Monitor Setup: 1 display(s) · " + signature);
    m.setLanguage(KelLanguage::tr);
    EXPECT_EQ(WorkspaceFormState::monitorSetupLine(m), "Aktif Monitör Dizilimi: 1 ekran · " + signature);

    sim.setDisplays({});
    m.reloadState();
    EXPECT_TRUE(m.displays().empty());
    // Without displays the view model's signature is "0d", not empty: the line stays and says so.
    EXPECT_EQ(WorkspaceFormState::monitorSetupLine(m), "Aktif Monitör Dizilimi: 0 ekran · 0d");
}

// There are three profiles: one bound to the current signature, one bound to another, and one with
// no binding.
TEST_F(WorkspaceFormTest, CardsShowBindingHereElsewhereOrNoneAndTheRulesApplications) {
    auto& m = start();
    const std::string here = m.currentDisplaySignature();
    WorkspaceProfile bound, elsewhere, unbound;
    bound.name = "Bound";
    bound.autoApplyDisplaySignature = here;
    bound.rules.push_back({.bundleID = "org.example.mail", .appName = "Mail"});
    bound.rules.push_back({.bundleID = "org.example.editor", .appName = "Editor"});
    elsewhere.name = "Elsewhere";
    elsewhere.autoApplyDisplaySignature = "2d:1x1+2x2";
    unbound.name = "Loose";
    for (const auto& p : {bound, elsewhere, unbound})
        m.orchestrator().upsertProfile(p);
    // The profiles are written through the orchestrator, and reloadState brings them into the view
    // model's list.
    m.reloadState();

    struct Case {
        const char* name;
        bool boundHere;
        std::optional<std::string> badge;
        std::string bindTitle;
        std::string bindSymbol;
    };
    const std::vector<Case> cases = {
        {"Bound", true, "Auto on this setup", "Unbind Monitors", "display.trianglebadge.exclamationmark"},
        {"Elsewhere", false, "Bound: 2d:1x1+2x2", "Auto on These Monitors", "display.2"},
        {"Loose", false, std::nullopt, "Auto on These Monitors", "display.2"},
    };
    const auto cards = WorkspaceProfileCard::cards(m);
    // There is one card per profile, including any that existed before these three.
    ASSERT_EQ(cards.size(), m.profiles().size());
    for (const auto& c : cases) {
        const auto* shown = card(cards, c.name);
        ASSERT_NE(shown, nullptr) << c.name;
        EXPECT_EQ(shown->boundHere, c.boundHere) << c.name;
        EXPECT_EQ(shown->bindingBadge, c.badge) << c.name;
        EXPECT_EQ(shown->bindButtonTitle, c.bindTitle) << c.name;
        EXPECT_EQ(shown->bindButtonSymbol, c.bindSymbol) << c.name;
    }
    // The apps line joins the rules' app names with " · " in rule order; with no rules it is
    // empty.
    EXPECT_EQ(card(cards, "Bound")->appsLine, "Mail · Editor");
    EXPECT_EQ(card(cards, "Loose")->appsLine, "");

    m.setLanguage(KelLanguage::tr);
    const auto tr = WorkspaceProfileCard::cards(m);
    EXPECT_EQ(card(tr, "Bound")->bindingBadge, "Bu monitörlerde otomatik");
    EXPECT_EQ(card(tr, "Elsewhere")->bindingBadge, "Bağlı: 2d:1x1+2x2");
    EXPECT_EQ(card(tr, "Elsewhere")->bindButtonTitle, "Bu Monitörlere Bağla");
    EXPECT_EQ(card(tr, "Bound")->bindButtonTitle, "Bağı Kaldır");

    // Binding the one bound elsewhere moves it here.
    m.toggleBindWorkspaceToCurrentDisplays(card(cards, "Elsewhere")->profile);
    EXPECT_TRUE(card(WorkspaceProfileCard::cards(m), "Elsewhere")->boundHere);
}

} // namespace
