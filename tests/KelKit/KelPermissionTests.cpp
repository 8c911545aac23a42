/*
 * Tests permission support: the system permission kinds and their settings links, the permission
 * center's trust checks against a simulated desktop, the prompt ledger that keeps one-time prompts
 * in user defaults, and the autostart entry behind launch at login. The ledger tests share a
 * defaults file in a temporary folder and reopen it to act as a relaunch. The launch-at-login
 * tests write and read real desktop-entry files, including hand-written ones.
 */
#include "KelKit/KelLaunchAtLogin.h"
#include "KelKit/KelPermissionCenter.h"
#include "KelKit/KelPermissionPromptLedger.h"
#include "KelServicesTestSupport.h"
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"

#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace kel {
namespace {

using kel::servicetest::readFile;
using kel::servicetest::TempFolder;
using kel::servicetest::writeFile;

TEST(KelSystemPermissionKind, RawValuesAndLinksInOrder) {
    // Each kind's link is this prefix plus the suffix paired with it below, e.g. the prefix plus
    // "Camera" for camera.
    const std::string prefix = "x-apple.systempreferences:com.apple.preference.security?Privacy_";
    const std::vector<std::pair<std::string, std::string>> expected{
        {"accessibility", "Accessibility"},
        {"screenRecording", "ScreenCapture"},
        {"systemAudio", "AudioCapture"},
        {"fullDiskAccess", "AllFiles"},
        {"filesAndFolders", "FilesAndFolders"},
        {"automation", "Automation"},
        {"camera", "Camera"},
        {"microphone", "Microphone"},
        {"localNetwork", "LocalNetwork"},
    };
    const auto all = KelSystemPermissionKind::allCases();
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].rawValue(), expected[i].first);
        EXPECT_EQ(all[i].settingsURL(), prefix + expected[i].second);
        // fromRaw has to round-trip each raw value; the checks below show it matches case exactly
        // and rejects unknown names.
        EXPECT_EQ(KelSystemPermissionKind::fromRaw(expected[i].first), all[i]);
    }
    EXPECT_FALSE(KelSystemPermissionKind::fromRaw("Accessibility"));
    EXPECT_FALSE(KelSystemPermissionKind::fromRaw("bluetooth"));
}

TEST(KelPermissionCenter, AsksTheDesktopForTrustAndOpensNoSettingsPage) {
    platform::ManualMainLoop loop;
    platform::sim::SimDesktop sim(loop);
    KelPermissionCenter center(sim);
    sim.setTrusted(false);
    // With false, the check must not show the trust prompt; with true, it prompts once, and the
    // simulator grants trust.
    EXPECT_FALSE(center.isAccessibilityGranted(false));
    EXPECT_EQ(sim.trustPromptCount(), 0);
    sim.setGrantsTrustOnPrompt(true);
    EXPECT_TRUE(center.isAccessibilityGranted(true));
    EXPECT_EQ(sim.trustPromptCount(), 1);

    for (KelSystemPermissionKind kind : KelSystemPermissionKind::allCases())
        center.openSystemSettings(kind);
    // Opening settings for every kind leaves the simulator with no opened link.
    EXPECT_TRUE(sim.openedURLs().empty());
}

class PromptLedgerTest : public ::testing::Test {
protected:
    TempFolder tmp;
    std::unique_ptr<KelUserDefaults> defaults = KelUserDefaults::inFolder(tmp.path());
    const std::string key{KelPermissionPromptLedger::tilaryStorageKey};
};

TEST_F(PromptLedgerTest, AClaimSucceedsOnceAlsoAcrossARelaunchUntilReset) {
    {
        KelPermissionPromptLedger ledger(key, *defaults);
        EXPECT_FALSE(ledger.hasPrompted("accessibility.action"));
        EXPECT_TRUE(ledger.claimOneTimePrompt("accessibility.action"));
        EXPECT_FALSE(ledger.claimOneTimePrompt("accessibility.action"));
        EXPECT_TRUE(ledger.claimOneTimePrompt("screen.capture"));
    }
    // A new defaults object reads the file again, so the claims must already be stored there.
    defaults = KelUserDefaults::inFolder(tmp.path()); // a new process reads the file afresh
    KelPermissionPromptLedger ledger(key, *defaults);
    EXPECT_TRUE(ledger.hasPrompted("accessibility.action"));
    EXPECT_FALSE(ledger.claimOneTimePrompt("accessibility.action"));

    // Resetting one key leaves the other claims in place.
    ledger.reset("accessibility.action");
    EXPECT_TRUE(ledger.hasPrompted("screen.capture"));
    EXPECT_TRUE(ledger.claimOneTimePrompt("accessibility.action"));
    ledger.resetAll();
    // resetAll removes the stored value entirely rather than leaving an empty dictionary.
    EXPECT_FALSE(defaults->value(key));
    EXPECT_TRUE(ledger.claimOneTimePrompt("screen.capture"));
}

TEST_F(PromptLedgerTest, StoresSecondsSince1970) {
    KelPermissionPromptLedger ledger(key, *defaults);
    ledger.markPrompted(
        "a", KelPermissionPromptLedger::Clock::time_point(std::chrono::milliseconds(1'700'000'000'500)));
    const auto stored = defaults->dictionary(key);
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(*stored->at("a").number(), 1700000000.5);
}

TEST_F(PromptLedgerTest, AForeignValueCountsAsEmptyAndIsOverwritten) {
    for (const KelDefaultsValue& foreign :
         {KelDefaultsValue("a string"),
          KelDefaultsValue(KelDefaultsValue::Dictionary{{"x", KelDefaultsValue("y")}})}) {
        // A string, or a dictionary holding a non-number, is read as no claims; the claim then
        // replaces it with a dictionary of exactly one entry.
        defaults->set(key, foreign);
        KelPermissionPromptLedger ledger(key, *defaults);
        EXPECT_FALSE(ledger.hasPrompted("x"));
        EXPECT_TRUE(ledger.claimOneTimePrompt("accessibility.action"));
        const auto stored = defaults->dictionary(key);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->size(), 1u);
        EXPECT_TRUE(stored->at("accessibility.action").number());
    }
}

TEST_F(PromptLedgerTest, ConcurrentClaimsHaveExactlyOneWinner) {
    KelPermissionPromptLedger first(key, *defaults);
    KelPermissionPromptLedger second(key, *defaults);
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    // Eight threads alternate between two ledgers on the same defaults, so the claim has to be
    // exclusive across ledger objects, not only within one.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            auto& ledger = i % 2 == 0 ? first : second;
            if (ledger.claimOneTimePrompt("accessibility.action")) ++winners;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(winners.load(), 1);
}

class LaunchAtLoginTest : public ::testing::Test {
protected:
    TempFolder tmp;
    std::filesystem::path entry = tmp / "autostart" / "tilary.desktop";
    // The space in the path makes the Exec value need quoting.
    std::filesystem::path exe = "/opt/My Apps/tilary";
    KelLaunchAtLogin login{entry, exe, "Tilary"};
};

TEST_F(LaunchAtLoginTest, WritesReadsBackAndRemovesTheAutostartEntry) {
    EXPECT_FALSE(login.isEnabled());
    ASSERT_TRUE(login.setEnabled(true));
    EXPECT_TRUE(login.isEnabled());
    const std::string contents = readFile(entry);
    EXPECT_THAT(contents, ::testing::StartsWith("[Desktop Entry]\n"));
    EXPECT_THAT(contents, ::testing::HasSubstr("\nType=Application\n"));
    EXPECT_THAT(contents, ::testing::HasSubstr("\nExec=\"/opt/My Apps/tilary\"\n"));

    ASSERT_TRUE(login.setEnabled(false));
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(login.isEnabled());
    // Disabling when there is no entry still reports success.
    EXPECT_TRUE(login.setEnabled(false)); // nothing to remove is fine
}

TEST_F(LaunchAtLoginTest, AnEntryThatIsOffOrForAnotherProgramIsNotEnabled) {
    const struct {
        // An entry counts only in the right group, with the same program, properly quoted and not
        // turned off by Hidden or X-GNOME-Autostart-enabled.
        std::string body;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=\"/opt/My Apps/tilary\"\n", true},
        {"[Desktop Entry]\nExec=\"/opt/My Apps/tilary\"\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=\"/opt/My Apps/tilary\"\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=/usr/bin/tilary\n", false},
        {"[Other Group]\nExec=\"/opt/My Apps/tilary\"\n", false},
        {"[Desktop Entry]\nExec=\"/opt/My Apps/tilary\n", false}, // unterminated quote
    };
    for (const auto& c : cases) {
        writeFile(entry, c.body);
        EXPECT_EQ(login.isEnabled(), c.enabled) << c.body;
    }
}

TEST_F(LaunchAtLoginTest, AFolderThatCannotBeCreatedReportsFailure) {
    // A file stands where the folder should be, so creating the folder fails.
    writeFile(tmp / "blocked", "a file, not a folder");
    KelLaunchAtLogin blocked(tmp / "blocked" / "tilary.desktop", exe, "Tilary");
    EXPECT_FALSE(blocked.setEnabled(true));
    EXPECT_FALSE(blocked.isEnabled());
    // A relative program path is refused.
    EXPECT_FALSE(KelLaunchAtLogin(entry, "relative/tilary", "Tilary").setEnabled(true));
}

TEST(KelLaunchAtLogin, ExecValuesQuoteAndEscapeEveryReservedCharacter) {
    const struct {
        std::string program;
        std::string exec;
    } cases[] = {
        {"/usr/bin/tilary", R"("/usr/bin/tilary")"},
        {"/opt/a b/tilary", R"("/opt/a b/tilary")"},
        {"/opt/$HOME/`x`/\"q\"", R"("/opt/\\$HOME/\\`x\\`/\\"q\\"")"},
        {"/opt/100%/t", R"("/opt/100%%/t")"},
        {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KelLaunchAtLogin::execValue(c.program), c.exec) << c.program;
        EXPECT_EQ(KelLaunchAtLogin::programOfExecValue(c.exec), c.program) << c.exec;
    }
    // Arguments after the program are dropped, and an empty value gives no program.
    EXPECT_EQ(KelLaunchAtLogin::programOfExecValue("/usr/bin/tilary --minimized %U"), "/usr/bin/tilary");
    EXPECT_FALSE(KelLaunchAtLogin::programOfExecValue(""));
}

TEST(KelLaunchAtLogin, MainAppUsesTheAutostartFolderAndThisExecutable) {
    TempFolder tmp;
    // XDG_CONFIG_HOME points at the temporary folder so the real autostart folder is left alone.
    kel::servicetest::ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", tmp.path().string());
    const auto app = KelLaunchAtLogin::mainApp();
    EXPECT_EQ(app.entryFile(), tmp.path() / "autostart" / "tilary.desktop");
    // The program must be the running executable's path as /proc/self/exe resolves it.
    EXPECT_EQ(app.executable(), std::filesystem::read_symlink("/proc/self/exe"));
    ASSERT_TRUE(app.setEnabled(true));
    EXPECT_TRUE(app.isEnabled());
}

} // namespace
} // namespace kel
