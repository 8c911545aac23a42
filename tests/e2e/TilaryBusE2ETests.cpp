// The `tilary` command line and the session-bus interface, end to end: the real application on a
// private X session and a private session bus, commanded by the same executable as a user's key
// binding would run it.

#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/WindowLayoutCalculator.h"
#include "TilaryCore/WindowSnapPreset.h"
#include "support/x11/ChildProcess.h"
#include "support/x11/SessionBus.h"
#include "support/x11/TilaryHome.h"
#include "support/x11/XClient.h"
#include "support/x11/XSession.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tilary::xtest;
using tilary::DisplayGeometry;
using tilary::WindowSnapPreset;
namespace calc = tilary::WindowLayoutCalculator;

// Passed to calc::targetFrame as outer padding and inner gap; the computed targets match only
// while the running instance uses these values.
constexpr double padding = 8, gap = 8;

// exit is empty when the process did not end within cli's bound.
struct CliResult {
    std::optional<int> exit;
    std::string output; // standard output and error
};

// Formats a frame for failure messages.
std::string describe(const Rect& r) {
    std::ostringstream s;
    s << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
    return s.str();
}

// A panel but no compositor; the X session is shared across the suite, and each test gets its own
// session bus.
class TilaryBusE2ETest : public testing::Test {
protected:
    static void SetUpTestSuite() { session_ = std::make_unique<XSession>(XSessionOptions{.panel = true}); }
    static void TearDownTestSuite() { session_.reset(); }

    // A fresh bus per test means each test's tilary claims the bus name anew. A running instance
    // from an earlier test could never answer a later one.
    void SetUp() override {
        ASSERT_TRUE(session_ && session_->ok()) << (session_ ? session_->error() : "");
        bus_ = std::make_unique<SessionBus>();
        ASSERT_TRUE(bus_->ok()) << bus_->error();
        x_ = std::make_unique<XClient>(session_->display());
        ASSERT_TRUE(x_->ok());
        homeDir_ = std::make_unique<TilaryHome>("bus-e2e");
        ASSERT_TRUE(homeDir_->ok());
        home_ = homeDir_->path();
    }

    // tilary is stopped first and must exit 0, while the bus it is connected to still exists; the
    // bus goes last but one.
    void TearDown() override {
        if (tilary_) {
            EXPECT_EQ(tilary_->terminate(10s), std::optional<int>(0)) << "tilary did not quit cleanly:\n"
                                                                      << tilary_->output();
            tilary_.reset();
        }
        if (xterm_) xterm_->terminate(5s);
        xterm_.reset();
        x_.reset();
        bus_.reset();
        homeDir_.reset();
    }

    // LANGUAGE=en makes messages comparable with the English strings.
    // MessagesFollowTheInterfaceLanguage expects the configured preferred language to win over it.
    std::map<std::string, std::string> environment() const {
        auto env = homeDir_->environment(session_->display(), bus_->address());
        env["LANGUAGE"] = "en";
        return env;
    }

    // Runs `tilary args...` to its end (bounded).
    CliResult cli(std::vector<std::string> args) {
        // The executable becomes argv[0]; the arguments follow as given.
        args.insert(args.begin(), TILARY_EXECUTABLE);
        const fs::path out = home_ / ("cli" + std::to_string(++cliRuns_) + ".out");
        ChildProcess process(args, ChildOptions{.environment = environment(), .outputFile = out});
        CliResult result;
        // An empty result means the command was still running after 20 s.
        result.exit = process.waitForExit(20s);
        result.output = process.output();
        return result;
    }

    // Starts tilary and waits until it answers on the bus.
    void startTilary() {
        tilary_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{TILARY_EXECUTABLE},
            ChildOptions{.environment = environment(), .outputFile = home_ / "tilary.out"});
        // Each poll starts a whole tilary process and uses up one cli output number.
        const bool answering = x_->waitFor([&] { return cli({"settings"}).exit == 0; }, 15s);
        ASSERT_TRUE(answering) << "tilary did not answer on the bus:\n" << tilary_->output();
    }

    // Always the same 80 x 24 window at (300, 200); returns 0 when it does not get managed, which
    // callers check.
    xcb_window_t openXterm() {
        xterm_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"xterm", "-title", "bus-e2e", "-geometry", "80x24+300+200"},
            ChildOptions{.environment = {{"DISPLAY", session_->display()}},
                         .outputFile = home_ / "xterm.out"});
        std::optional<xcb_window_t> window;
        const bool managed = x_->waitFor(
            [&] {
                window = x_->windows.windowOfPid(static_cast<std::uint32_t>(xterm_->pid()));
                return window && x_->windows.outerFrame(*window) &&
                       x_->windows.outerFrame(*window)->width > 0;
            },
            10s);
        EXPECT_TRUE(managed) << "xterm did not appear";
        if (!managed) return 0;
        x_->activate(*window);
        EXPECT_TRUE(x_->waitFor([&] { return x_->windows.activeWindow() == *window; }, 5s));
        return *window;
    }

    // The first monitor as display 1; a default geometry, with a recorded failure, when none is
    // reported.
    DisplayGeometry primaryDisplay() {
        const auto monitors = x_->windows.monitors();
        EXPECT_FALSE(monitors.empty());
        if (monitors.empty()) return {};
        return DisplayGeometry{1, "", monitors.front().visible, monitors.front().frame, true};
    }

    // The whole state file as text; an empty string if it cannot be opened.
    std::string stateFileText() const {
        std::ifstream in(homeDir_->stateFile());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static inline std::unique_ptr<XSession> session_;
    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<XClient> x_;
    std::unique_ptr<TilaryHome> homeDir_;
    fs::path home_; // its folder
    std::unique_ptr<ChildProcess> tilary_;
    std::unique_ptr<ChildProcess> xterm_;
    // Numbers the cli output files; never reset within a test.
    int cliRuns_ = 0;
};

TEST_F(TilaryBusE2ETest, SnapMovesTheFrontXtermAndWindowsListsItWithItsFrame) {
    const xcb_window_t term = openXterm();
    ASSERT_NE(term, 0u);
    startTilary();

    const auto snapped = cli({"snap", "left-half"});
    EXPECT_EQ(snapped.exit, 0) << snapped.output;
    // The snap command prints the preset's display name on success.
    EXPECT_EQ(snapped.output, "Left Half\n");
    // A terminal sizes itself in whole cells: the top-left corner is exact, the size rounded down.
    const Rect target = calc::targetFrame(WindowSnapPreset::leftHalf, primaryDisplay(), padding, gap);
    const Size cell = x_->windows.sizeIncrement(term);
    std::optional<Rect> frame;
    EXPECT_TRUE(x_->waitFor(
        [&] {
            frame = x_->windows.outerFrame(term);
            return frame && frame->x == target.x && frame->y == target.y && frame->width <= target.width &&
                   frame->width > target.width - cell.width && frame->height <= target.height &&
                   frame->height > target.height - cell.height;
        },
        5s))
        << "window at " << (frame ? describe(*frame) : "?") << ", expected " << describe(target);

    const auto listed = cli({"windows", "--json"});
    ASSERT_EQ(listed.exit, 0) << listed.output;
    // Parsing without exceptions yields a discarded value on bad text, so the is_array check
    // catches output that is not JSON.
    const auto windows = nlohmann::json::parse(listed.output, nullptr, false);
    ASSERT_TRUE(windows.is_array()) << listed.output;
    const auto entry = std::find_if(windows.begin(), windows.end(),
                                    [&](const nlohmann::json& w) { return w.value("window", 0u) == term; });
    ASSERT_NE(entry, windows.end()) << listed.output;
    EXPECT_EQ((*entry)["pid"], xterm_->pid());
    EXPECT_EQ((*entry)["title"], "bus-e2e");
    // The JSON lists the display as index 0, while primaryDisplay builds it with id 1.
    EXPECT_EQ((*entry)["display"], 0);
    const Rect now = *x_->windows.outerFrame(term);
    // The listed frame must equal the current outer frame, the one after the snap.
    EXPECT_EQ((*entry)["frame"],
              (nlohmann::json{{"x", now.x}, {"y", now.y}, {"width", now.width}, {"height", now.height}}))
        << listed.output;

    // The same window by its id, through the bus method a script would call.
    const auto byId = cli({"snap-window", std::to_string(term), "right-half", "0"});
    EXPECT_EQ(byId.exit, 0) << byId.output;
    const Rect right = calc::targetFrame(WindowSnapPreset::rightHalf, primaryDisplay(), padding, gap);
    EXPECT_TRUE(
        x_->waitFor([&] { return (frame = x_->windows.outerFrame(term)) && frame->x == right.x; }, 5s))
        << "window at " << (frame ? describe(*frame) : "?") << ", expected " << describe(right);
}

TEST_F(TilaryBusE2ETest, BadInputFailsWithItsMessageAndChangesNothing) {
    const xcb_window_t term = openXterm();
    ASSERT_NE(term, 0u);
    startTilary();
    const Rect before = *x_->windows.outerFrame(term);
    // A non-default saved value makes any later change to the state file detectable.
    ASSERT_EQ(cli({"settings", "set", "innerGap", "12"}).exit, 0);
    const std::string saved = stateFileText();
    ASSERT_NE(saved.find("\"innerGap\": 12"), std::string::npos) << saved;

    // exit is 1 for input the instance or the command rejects, and 2 for usage errors; message
    // needs only to appear somewhere in the output.
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"snap", "left-halve"}, 1, "tilary: Unknown preset 'left-halve'. Presets: left-half, right-half"},
        {{"tile", "spiral"}, 1, "tilary: Unknown layout 'spiral'"},
        {{"snap-window", "12345", "maximize"}, 1, "tilary: No window 12345"},
        {{"settings", "set", "innerGap", "99"}, 1, "tilary: innerGap must be between 0–64 (got 99)"},
        {{"settings", "set", "innerGap", "wide"}, 1, "expected a number"},
        {{"settings", "set", "colour", "red"}, 1, "tilary: Unknown setting 'colour'"},
        {{"workspace", "apply", "Nowhere"}, 1, "tilary: No workspace 'Nowhere'"},
        {{"frobnicate"}, 2, "tilary: unknown command 'frobnicate'"},
        {{"snap"}, 2, "usage: tilary snap <preset>"},
    };
    for (const auto& c : cases) {
        const auto r = cli(c.args);
        EXPECT_EQ(r.exit, c.exit) << c.args[0] << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    // None of the failed commands may move the window or rewrite the state file.
    EXPECT_EQ(*x_->windows.outerFrame(term), before);
    EXPECT_EQ(stateFileText(), saved);
    // The hyphenated key reads the same setting that was set as innerGap.
    const auto gapNow = cli({"settings", "get", "inner-gap"});
    EXPECT_EQ(gapNow.output, "12.0\n");
}

TEST_F(TilaryBusE2ETest, WithoutARunningInstanceCommandsExitWithThree) {
    // Exit 3 with a single message line when no instance answers on the bus.
    const auto r = cli({"snap", "left-half"});
    EXPECT_EQ(r.exit, 3) << r.output;
    EXPECT_EQ(r.output, "tilary: Tilary is not running\n");
    // Help and version need no instance.
    EXPECT_EQ(cli({"--version"}).exit, 0);
    const auto help = cli({"--help"});
    EXPECT_EQ(help.exit, 0);
    // The help text lists the snap usage.
    EXPECT_NE(help.output.find("snap <preset>"), std::string::npos);
}

TEST_F(TilaryBusE2ETest, IntrospectionShowsTheInterface) {
    startTilary();
    // Introspects the object on the test's private session bus, reached through the environment.
    ChildProcess introspect(
        {"gdbus", "introspect", "--session", "--dest", "com.kelvanor.Tilary", "--object-path",
         "/com/kelvanor/Tilary"},
        ChildOptions{.environment = environment(), .outputFile = home_ / "introspect.out"});
    ASSERT_EQ(introspect.waitForExit(10s), 0) << introspect.output();
    const auto text = introspect.output();
    // Fragments follow gdbus's own formatting, including the two spaces after "in".
    for (const char* part : {"interface com.kelvanor.Tilary1", "SnapFront(in  s preset", "in  t window",
                             "ListWindows(out s json", "SetSetting(in  s key", "WorkspaceApplied(",
                             "WindowSnapped(", "DisplaysChanged(", "SettingsChanged("})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST_F(TilaryBusE2ETest, CallsWithWrongArgumentTypesAreRefusedAndSnapsAreSignalled) {
    const xcb_window_t term = openXterm();
    ASSERT_NE(term, 0u);
    startTilary();
    // busctl sends exactly the types it is given: an integer where a preset name belongs.
    ChildProcess wrong({"busctl", "--address=" + bus_->address(), "call", "com.kelvanor.Tilary",
                        "/com/kelvanor/Tilary", "com.kelvanor.Tilary1", "SnapFront", "i", "5"},
                       ChildOptions{.environment = environment(), .outputFile = home_ / "busctl.out"});
    // busctl sends an int32 where SnapFront expects a string; the call must fail with a message
    // naming both signatures.
    EXPECT_NE(wrong.waitForExit(10s), std::optional<int>(0));
    EXPECT_NE(wrong.output().find("SnapFront takes arguments (s), not (i)"), std::string::npos)
        << wrong.output();
    ChildProcess unknown({"busctl", "--address=" + bus_->address(), "call", "com.kelvanor.Tilary",
                          "/com/kelvanor/Tilary", "com.kelvanor.Tilary1", "Frobnicate"},
                         ChildOptions{.environment = environment(), .outputFile = home_ / "busctl2.out"});
    EXPECT_NE(unknown.waitForExit(10s), std::optional<int>(0));
    EXPECT_NE(unknown.output().find("com.kelvanor.Tilary1 has no method Frobnicate"), std::string::npos)
        << unknown.output();
    // Neither malformed call may bring the instance down.
    EXPECT_TRUE(tilary_->running());

    ChildProcess monitor({"gdbus", "monitor", "--session", "--dest", "com.kelvanor.Tilary"},
                         ChildOptions{.environment = environment()});
    const auto ready = monitor.readLine(10s); // "Monitoring signals … owned by …" once subscribed
    ASSERT_TRUE(ready) << "gdbus monitor did not start";
    ASSERT_EQ(cli({"snap", "maximize"}).exit, 0);
    std::string seen;
    bool signalled = false;
    // Reads at most 20 lines, each within 5 s, until the WindowSnapped signal for this terminal
    // with the maximize preset appears.
    for (int i = 0; i < 20 && !signalled; ++i) {
        const auto line = monitor.readLine(5s);
        if (!line) break;
        seen += *line + "\n";
        signalled = line->find("com.kelvanor.Tilary1.WindowSnapped (uint64 " + std::to_string(term) +
                               ", 'maximize'") != std::string::npos;
    }
    EXPECT_TRUE(signalled) << seen;
}

TEST_F(TilaryBusE2ETest, MessagesFollowTheInterfaceLanguage) {
    // The defaults file must exist before tilary starts.
    fs::create_directories(home_ / "config/Kelvanor");
    std::ofstream(home_ / "config/Kelvanor/defaults.json") << R"({"com.kelvanor.preferredLanguage": "tr"})";
    startTilary();
    // From the running instance, and from the command line's own checks.
    const auto unknown = cli({"snap", "sola"});
    // The unknown preset is reported by the running instance, exit 1.
    EXPECT_EQ(unknown.exit, 1);
    EXPECT_NE(unknown.output.find("tilary: Bilinmeyen hazır konum 'sola'"), std::string::npos)
        << unknown.output;
    const auto usage = cli({"snap"});
    // The missing argument is caught by the command line itself, exit 2; it is localized too.
    EXPECT_EQ(usage.exit, 2);
    EXPECT_NE(usage.output.find("eksik argüman"), std::string::npos) << usage.output;
}

} // namespace
