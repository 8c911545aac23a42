// The bus interface's behaviour without the bus, on the simulated desktop: each request checks what
// a caller sent before anything moves, answers once with the command's own text or a named failure,
// and the view model's events become signals.

#include "Tilary/Cli/TilaScriptService.h"
#include "Tilary/Cli/TilaSettingsFields.h"
#include "Tilary/TilaTestSupport.h"
#include "TilaryCore/TilaStoreCoding.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tilary {
namespace {

using namespace tilary::test;

// Mail gets a known frame and Editor is made frontmost. Snaps of the front window therefore move
// Editor, and Mail's frame can be checked as untouched.
class ScriptServiceTest : public ViewModelTest {
protected:
    void SetUp() override {
        ViewModelTest::SetUp();
        mail = addApp(11, "org.example.mail", "Mail", {100, 100, 500, 400});
        editor = addApp(10, "org.example.editor", "Editor");
        // Process 10 is Editor, so snapFront and the other front-window commands act on it.
        sim.setFrontmost(10);
        start();
        // The service is made after start() because it is given *vm. Its one hook counts how often
        // the studio is asked to open.
        service = std::make_unique<TilaScriptService>(*vm, loop,
                                                      TilaScriptService::Hooks{[this] { ++studioOpened; }});
    }
    void TearDown() override {
        // The service is destroyed before the base teardown, so it ends before the view model and
        // loop it was built on.
        service.reset();
        ViewModelTest::TearDown();
    }

    // Collects every answer given to `reply`.
    TilaScriptReply collect() {
        // Each test calls answers.clear() before the next request, so text() and failure() see
        // only that request's answers.
        return [this](TilaScriptResult r) { answers.push_back(std::move(r)); };
    }
    // The only answer so far, as text; fails the test when there is none, several, or a failure.
    std::string text() {
        // When there is no answer or the answer is not text, a placeholder string is returned. The
        // caller's EXPECT_EQ on the text then fails and shows the failure's message.
        EXPECT_EQ(answers.size(), 1u);
        if (answers.size() != 1 || !std::holds_alternative<std::string>(answers[0]))
            return answers.empty() ? "<none>"
                                   : "<failure: " + std::get<TilaScriptFailure>(answers.back()).message + ">";
        return std::get<std::string>(answers[0]);
    }
    TilaScriptFailure failure() {
        EXPECT_EQ(answers.size(), 1u);
        if (answers.size() != 1 || !std::holds_alternative<TilaScriptFailure>(answers[0]))
            return {TilaScriptError::failed, "<no failure>"};
        return std::get<TilaScriptFailure>(answers[0]);
    }
    // The whole state file is read into a string, so a test can compare it byte for byte before
    // and after a refused change.
    std::string stateFileText() const {
        vm->orchestrator().flushSaves(); // the store writes on its own thread
        std::ifstream in(tmp / "store" / "tilary-store.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    platform::WindowRef editor, mail;
    std::unique_ptr<TilaScriptService> service;
    std::vector<TilaScriptResult> answers;
    int studioOpened = 0;
};

// Both spellings reach the same preset. The answer is the preset's display title ("Left Half"),
// not the name the caller sent.
TEST_F(ScriptServiceTest, SnapFrontTakesEitherSpellingAndAnswersWithTheAppliedPreset) {
    service->snapFront("left-half", collect());
    EXPECT_EQ(text(), "Left Half");
    EXPECT_EQ(frame(editor), kLeftHalf);
    answers.clear();
    service->snapFront("rightHalf", collect());
    EXPECT_EQ(text(), "Right Half");
    EXPECT_EQ(frame(editor), kRightHalf);
}

// Each request below fails on its input alone. The final checks of both frames and of the toast
// list show that nothing was moved or announced for any of them.
TEST_F(ScriptServiceTest, BadNamesAreRefusedBeforeAnythingMoves) {
    const auto before = frame(editor);
    service->snapFront("left-halve", collect());
    auto f = failure();
    EXPECT_EQ(f.error, TilaScriptError::unknownPreset);
    EXPECT_NE(f.message.find("Unknown preset 'left-halve'. Presets: left-half, right-half"),
              std::string::npos)
        << f.message;
    answers.clear();
    service->tile("spiral", collect());
    EXPECT_EQ(failure().error, TilaScriptError::unknownLayout);
    answers.clear();
    // "top" is not an edge that parking accepts, so it is refused as unknownEdge rather than being
    // passed on.
    service->togglePark("top", collect());
    EXPECT_EQ(failure().error, TilaScriptError::unknownEdge);
    answers.clear();
    // 999999 is not the id of either simulated window.
    service->snapWindow(999999, "maximize", -1, collect());
    EXPECT_EQ(failure().error, TilaScriptError::unknownWindow);
    answers.clear();
    service->snapWindow(mail.id, "maximize", 1, collect()); // one display only
    f = failure();
    EXPECT_EQ(f.error, TilaScriptError::unknownDisplay);
    EXPECT_NE(f.message.find("No display 1; there are 1"), std::string::npos) << f.message;
    answers.clear();
    // 256 is refused as outOfRange, not as an unknown display, so the display index is
    // range-checked before any display is looked up.
    service->addRule("org.example.mail", "maximize", 256, collect());
    EXPECT_EQ(failure().error, TilaScriptError::outOfRange);
    answers.clear();
    // The fixture captures no workspace, so no name can be found.
    service->applyWorkspace("Deep Work", collect());
    EXPECT_EQ(failure().error, TilaScriptError::unknownWorkspace);
    EXPECT_EQ(frame(editor), before);
    EXPECT_EQ(frame(mail), (platform::Rect{100, 100, 500, 400}));
    EXPECT_TRUE(toasts.empty());
}

// An empty undo history fails with the command's own text under the generic error. Losing
// accessibility trust gives the dedicated noPermission error.
TEST_F(ScriptServiceTest, FailuresOfTheCommandCarryItsMessageAndWhetherPermissionIsMissing) {
    service->undo(collect());
    auto f = failure();
    EXPECT_EQ(f.error, TilaScriptError::failed);
    EXPECT_EQ(f.message, "Nothing to undo");
    answers.clear();
    sim.setTrusted(false);
    service->snapFront("maximize", collect());
    f = failure();
    EXPECT_EQ(f.error, TilaScriptError::noPermission);
    EXPECT_EQ(f.message, "Grant Accessibility permission in System Settings");
}

// The windowSnapped event carries the window id, the preset, and the frame it ended on. The
// preset's raw value is camelCase ("leftHalf") even though the request used the kebab name.
TEST_F(ScriptServiceTest, SnapWindowMovesTheNamedWindowAndSignalsWhereItLanded) {
    std::vector<std::pair<std::uint64_t, std::string>> snapped;
    platform::Rect landed;
    service->setEvents(
        {.windowSnapped = [&](std::uint64_t window, WindowSnapPreset preset, const platform::Rect& f) {
            snapped.emplace_back(window, std::string(preset.rawValue()));
            landed = f;
        }});
    service->snapWindow(mail.id, "left-half", 0, collect());
    EXPECT_EQ(text(), "Left Half");
    EXPECT_EQ(frame(mail), kLeftHalf);
    ASSERT_EQ(snapped.size(), 1u);
    EXPECT_EQ(snapped[0], std::make_pair(std::uint64_t{mail.id}, std::string("leftHalf")));
    EXPECT_EQ(landed, kLeftHalf);
}

// A kebab key is accepted, and the answer names the canonical field with its JSON value ("innerGap
// = 12.0"). Exactly one settingsChanged event carries the whole settings object as JSON.
TEST_F(ScriptServiceTest, SettingsChangeOneValidatedFieldAndAnInvalidOneLeavesTheFileAlone) {
    std::vector<std::string> changes;
    service->setEvents({.settingsChanged = [&](const std::string& json) { changes.push_back(json); }});
    service->setSetting("inner-gap", "12", collect());
    EXPECT_EQ(text(), "innerGap = 12.0");
    EXPECT_EQ(vm->settings().innerGap, 12);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(changes[0])["innerGap"], 12.0);
    const auto saved = stateFileText();
    EXPECT_NE(saved.find("\"innerGap\": 12"), std::string::npos) << saved;

    // The cases are an out-of-range huge number, a negative number, NaN, an unknown key, a
    // non-boolean, a JSON object for a list, and an empty enum value. Each must fail without
    // writing the file or signalling.
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"innerGap", "1e308"},
                                                          {"innerGap", "-3"},
                                                          {"innerGap", "NaN"},
                                                          {"nope", "1"},
                                                          {"enableDragToSnap", "2"},
                                                          {"excludedBundleIDs", "{\"a\":1}"},
                                                          {"windowBadgeAnchor", ""}}) {
        answers.clear();
        service->setSetting(key, value, collect());
        EXPECT_TRUE(std::holds_alternative<TilaScriptFailure>(answers.at(0))) << key << "=" << value;
    }
    // The file is compared with the text saved after the good change, so a refused value that
    // still triggered a save with other content would show up here.
    EXPECT_EQ(stateFileText(), saved);
    EXPECT_EQ(changes.size(), 1u);
    answers.clear();
    service->getSettings(collect());
    EXPECT_EQ(nlohmann::json::parse(text())["innerGap"], 12.0);
}

// Workspaces are captured by name, applied by name in any letter case, and deleted by id. A blank
// name such as "  " is invalidValue, and capturing it adds no profile.
TEST_F(ScriptServiceTest, WorkspacesByNameOrIdAnswerOnceApplied) {
    service->captureWorkspace("Deep Work", collect());
    EXPECT_NE(text().find("Saved workspace 'Deep Work'"), std::string::npos);
    answers.clear();
    service->captureWorkspace("  ", collect());
    EXPECT_EQ(failure().error, TilaScriptError::invalidValue);
    ASSERT_EQ(vm->profiles().back().name, "Deep Work");
    const auto id = vm->profiles().back().id;
    const auto count = vm->profiles().size();

    std::vector<std::string> applied;
    service->setEvents(
        {.workspaceApplied = [&](const WorkspaceProfile& p, int) { applied.push_back(p.name); }});
    sim.window(mail)->frame = {0, 0, 300, 300};
    answers.clear();
    // Applying answers only once the windows have moved, so no answer exists until the loop runs.
    // loop.advance(5) lets the apply finish.
    service->applyWorkspace("deep work", collect()); // any case
    EXPECT_TRUE(answers.empty());
    loop.advance(5);
    EXPECT_NE(text().find("Applied 'Deep Work'"), std::string::npos);
    EXPECT_EQ(applied, std::vector<std::string>{"Deep Work"});

    answers.clear();
    // uuidString() of the profile id is accepted wherever a name is.
    service->deleteWorkspace(id.uuidString(), collect());
    EXPECT_EQ(text(), "Deleted workspace 'Deep Work'");
    EXPECT_EQ(vm->profiles().size(), count - 1);
}

TEST_F(ScriptServiceTest, RulesByApplicationIdOrRuleId) {
    // The rule is looked up again after each change instead of a pointer being held across calls.
    const auto mailRule = [&]() -> const AppAutoPlacementRule* {
        for (const auto& r : vm->autoRules())
            if (r.bundleID == "org.example.mail") return &r;
        return nullptr;
    };
    // -1 is the same display value the command line produces when no display is given.
    service->addRule("org.example.mail", "right-third", -1, collect());
    EXPECT_NE(text().find("Auto-Rule saved: Mail"), std::string::npos);
    ASSERT_TRUE(mailRule());
    EXPECT_EQ(mailRule()->preset, WindowSnapPreset::rightThird);
    answers.clear();
    service->toggleRule("org.example.mail", collect());
    EXPECT_EQ(text(), "Turned off the rule for Mail");
    EXPECT_FALSE(mailRule()->isEnabled);
    answers.clear();
    service->listRules(collect());
    const auto list = nlohmann::json::parse(text());
    // Rule listings use the kebab preset name ("right-third"), the same spelling the command line
    // accepts.
    EXPECT_NE(text().find("\"preset\":\"right-third\""), std::string::npos);
    EXPECT_EQ(list.size(), vm->autoRules().size());
    answers.clear();
    service->deleteRule(mailRule()->id.uuidString(), collect());
    EXPECT_EQ(text(), "Deleted the rule for Mail");
    answers.clear();
    // After deletion by rule id, the application id names no rule any more, so the request fails
    // as unknownRule.
    service->deleteRule("org.example.mail", collect());
    EXPECT_EQ(failure().error, TilaScriptError::unknownRule);
}

// The window list is JSON carrying the X window id, the application id and a display index, with
// Editor first here. The displays answer carries the same signature the view model computes.
TEST_F(ScriptServiceTest, ListsAreJsonWithWindowIdsAndTheSignature) {
    service->listWindows(collect());
    const auto windows = nlohmann::json::parse(text());
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]["window"], editor.id);
    EXPECT_EQ(windows[0]["applicationId"], "org.example.editor");
    EXPECT_EQ(windows[0]["display"], 0);
    answers.clear();
    service->listDisplays(collect());
    const auto displays = nlohmann::json::parse(text());
    EXPECT_EQ(displays["signature"], vm->currentDisplaySignature());
    EXPECT_EQ(displays["displays"].size(), 1u);
    answers.clear();
    // openStudio answers with empty text and runs the hook given at construction exactly once.
    service->openStudio(collect());
    EXPECT_EQ(text(), "");
    EXPECT_EQ(studioOpened, 1);
}

// An apply still waiting when the service is destroyed is answered once with the generic failure
// instead of being dropped.
TEST_F(ScriptServiceTest, AWaitingCallerIsAnsweredWhenTheServiceEnds) {
    service->captureWorkspace("W", collect());
    answers.clear();
    service->applyWorkspace("W", collect());
    EXPECT_TRUE(answers.empty());
    service.reset();
    EXPECT_EQ(failure().error, TilaScriptError::failed);
    // Advancing past answerTimeout afterwards checks that no timer left by the destroyed service
    // fires.
    loop.advance(TilaScriptService::answerTimeout + 1); // nothing left to fire into
}

} // namespace
} // namespace tilary
