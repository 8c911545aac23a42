// The command line's verb table: good and bad command lines, the request each becomes, and the
// exit code and message of the bad ones, in both interface languages.

#include "Tilary/Cli/TilaCliNames.h"
#include "Tilary/Cli/TilaCommandLine.h"
#include "TilaryCore/SmartTileLayout.h"
#include "TilaryCore/WindowSnapPreset.h"

#include <gtest/gtest.h>

namespace tilary {
namespace {

using Action = TilaCliRequest::Action;

// Each translator returns one of the two texts a TilaTranslate call is given: english returns the
// first and turkish the second. This lets a test read the same message in either language without
// any translation catalogue.
const TilaTranslate english = [](std::string_view en, std::string_view) { return std::string(en); };
const TilaTranslate turkish = [](std::string_view, std::string_view tr) { return std::string(tr); };

// The arguments are taken as a vector of strings so each test can pass a brace list. The
// translator defaults to english, so only the tests that check Turkish text pass one.
TilaCliRequest parse(std::vector<std::string> args, const TilaTranslate& t = english) {
    return TilaCommandLine::parse(args, t);
}

// kebabCase puts a hyphen before each capital and lowercases it, so "leftTwoThirds" becomes
// "left-two-thirds" and a name with no capitals comes back unchanged. enumNamed must accept both
// the raw camelCase value and its kebab form.
TEST(TilaCliNames, KebabCaseAndBothSpellingsOfEveryName) {
    EXPECT_EQ(kebabCase("leftTwoThirds"), "left-two-thirds");
    EXPECT_EQ(kebabCase("maximize"), "maximize");
    // Every preset must come back from both spellings, so a preset whose kebab form collides with
    // another name fails here.
    for (const auto preset : WindowSnapPreset::allCases()) {
        EXPECT_EQ(enumNamed<WindowSnapPreset>(preset.rawValue()), preset);
        EXPECT_EQ(enumNamed<WindowSnapPreset>(kebabCase(preset.rawValue())), preset);
    }
    // Layouts are looked up by their kebab form only in this loop; the command line passes layout
    // names on in that form.
    for (const auto layout : SmartTileLayout::allCases())
        EXPECT_EQ(enumNamed<SmartTileLayout>(kebabCase(layout.rawValue())), layout);
    // Matching is exact. A capital letter, an underscore, a missing hyphen, a trailing space and
    // the empty string are all refused by both lookups. "master" shows that a leading part of
    // "master-stack" is not enough.
    for (const char* bad : {"", "Left-Half", "left_half", "lefthalf", "left-half ", "master"})
        EXPECT_FALSE(enumNamed<WindowSnapPreset>(bad) || enumNamed<SmartTileLayout>(bad)) << bad;
}

// Arguments that Qt itself consumes, such as "-platform xcb" or "-reverse", must start the
// application instead of being read as commands.
TEST(TilaCommandLine, NoArgumentsOrQtsOwnOptionsStartTheApplication) {
    EXPECT_EQ(parse({}).action, Action::startApplication);
    EXPECT_EQ(parse({"-platform", "xcb"}).action, Action::startApplication);
    EXPECT_EQ(parse({"-reverse"}).action, Action::startApplication);
    // "-platforms" only begins like a Qt option, so it is not let through: recognising Qt's
    // options is by whole word, not by prefix.
    EXPECT_EQ(parse({"-platforms"}).action, Action::usageError);
}

TEST(TilaCommandLine, GoodCommandLinesBecomeTheirCalls) {
    // output defaults to message, so only the listing verbs in the table below name their own
    // output kind.
    struct Case {
        std::vector<std::string> args;
        TilaBusCall call;
        TilaCliOutput output = TilaCliOutput::message;
    };
    using S = std::string;
    const std::vector<Case> cases = {
        {{"snap", "left-half"}, {"SnapFront", {S("left-half")}}},
        // Names go through unchecked: the running instance answers for them.
        {{"snap", "leftHalf"}, {"SnapFront", {S("leftHalf")}}},
        {{"next-display"}, {"SnapFront", {S("nextDisplay")}}},
        {{"previous-display"}, {"SnapFront", {S("previousDisplay")}}},
        {{"snap-window", "0x1a00007", "maximize"},
         {"SnapWindow", {std::uint64_t{0x1a00007}, S("maximize"), -1}}},
        {{"snap-window", "4711", "top-half", "1"}, {"SnapWindow", {std::uint64_t{4711}, S("top-half"), 1}}},
        {{"snap-window", "4711", "top-half", "-1"}, {"SnapWindow", {std::uint64_t{4711}, S("top-half"), -1}}},
        {{"tile", "master-stack"}, {"Tile", {S("master-stack")}}},
        {{"swap"}, {"Swap", {}}},
        {{"undo"}, {"Undo", {}}},
        {{"park"}, {"TogglePark", {S("")}}},
        {{"park", "right"}, {"TogglePark", {S("right")}}},
        {{"unpark-all"}, {"RestoreParked", {}}},
        {{"windows"}, {"ListWindows", {}}, TilaCliOutput::windows},
        {{"displays"}, {"ListDisplays", {}}, TilaCliOutput::displays},
        {{"workspaces"}, {"ListWorkspaces", {}}, TilaCliOutput::workspaces},
        {{"workspace", "list"}, {"ListWorkspaces", {}}, TilaCliOutput::workspaces},
        {{"workspace", "apply", "Deep Work"}, {"ApplyWorkspace", {S("Deep Work")}}},
        {{"workspace", "capture", "Deep Work"}, {"CaptureWorkspace", {S("Deep Work")}}},
        {{"workspace", "delete", "Deep Work"}, {"DeleteWorkspace", {S("Deep Work")}}},
        {{"rules"}, {"ListRules", {}}, TilaCliOutput::rules},
        {{"rule", "add", "org.gnome.Terminal", "right-half"},
         {"AddRule", {S("org.gnome.Terminal"), S("right-half"), -1}}},
        {{"rule", "add", "xterm", "maximize", "0"}, {"AddRule", {S("xterm"), S("maximize"), 0}}},
        {{"rule", "toggle", "xterm"}, {"ToggleRule", {S("xterm")}}},
        {{"rule", "delete", "xterm"}, {"DeleteRule", {S("xterm")}}},
        {{"settings"}, {"GetSettings", {}}, TilaCliOutput::settings},
        {{"settings", "get", "innerGap"}, {"GetSettings", {}}, TilaCliOutput::settings},
        {{"settings", "set", "innerGap", "12"}, {"SetSetting", {S("innerGap"), S("12")}}},
        // A value that looks like an option after `--`.
        {{"settings", "set", "--", "innerGap", "-5"}, {"SetSetting", {S("innerGap"), S("-5")}}},
        {{"studio"}, {"OpenStudio", {}}},
        {{"switcher"}, {"ToggleSwitcher", {}}},
        {{"wheel"}, {"ToggleWheel", {}}},
        {{"quick-bar"}, {"ToggleQuickBar", {}}},
    };
    // The ASSERT stops a case whose action is wrong before its call is compared. It prints the
    // parser's message, which says why the line was refused.
    for (const auto& c : cases) {
        const auto r = parse(c.args);
        ASSERT_EQ(r.action, Action::call) << c.args[0] << ": " << r.message;
        EXPECT_EQ(r.call, c.call) << c.args[0];
        EXPECT_EQ(r.output, c.output) << c.args[0];
        // None of these lines carries --json, so every one must leave json false.
        EXPECT_FALSE(r.json);
    }
}

// --json may come before or after the verb. The settings key reaches settingKey exactly as typed
// ("inner-gap"), without being turned into its canonical name. -h after a verb still asks for
// help.
TEST(TilaCommandLine, OptionsAnywhere) {
    auto r = parse({"windows", "--json"});
    EXPECT_EQ(r.action, Action::call);
    EXPECT_TRUE(r.json);
    r = parse({"--json", "settings", "get", "inner-gap"});
    EXPECT_TRUE(r.json);
    EXPECT_EQ(r.settingKey, "inner-gap");
    EXPECT_EQ(parse({"--help"}).action, Action::help);
    EXPECT_EQ(parse({"snap", "-h"}).action, Action::help);
    EXPECT_EQ(parse({"help"}).action, Action::help);
    EXPECT_EQ(parse({"--version"}).action, Action::version);
}

// Each case checks only a part of the message, so the wording around it can change without
// breaking the test. Both languages must name the same fault.
TEST(TilaCommandLine, BadCommandLinesAreUsageErrorsWithMessages) {
    struct Case {
        std::vector<std::string> args;
        std::string en, tr; // a part of each message
    };
    // Window ids are refused when they are not numbers, are zero, are a bare "0x" prefix, or have
    // too many digits to fit. Display indexes are refused when they are words or too large. A
    // missing sub-verb and an unknown sub-verb of workspace both give "unknown workspace command".
    const std::vector<Case> cases = {
        {{"frobnicate"}, "unknown command 'frobnicate'", "bilinmeyen komut 'frobnicate'"},
        {{"--frobnicate"}, "unknown option '--frobnicate'", "bilinmeyen seçenek '--frobnicate'"},
        {{"--json"}, "a command is missing", "komut eksik"},
        {{"snap"},
         "missing argument; usage: tilary snap <preset>",
         "eksik argüman; kullanım: tilary snap <preset>"},
        {{"snap", "left-half", "right-half"}, "too many arguments", "fazla argüman"},
        {{"swap", "now"}, "too many arguments; usage: tilary swap", "fazla argüman; kullanım: tilary swap"},
        {{"wheel", "now"}, "too many arguments", "fazla argüman"},
        {{"tile"}, "usage: tilary tile <layout>", "kullanım: tilary tile <layout>"},
        {{"snap-window", "xterm", "maximize"},
         "'xterm' is not a window id",
         "'xterm' bir pencere kimliği değil"},
        {{"snap-window", "0", "maximize"}, "'0' is not a window id", "'0' bir pencere kimliği değil"},
        {{"snap-window", "0x", "maximize"}, "'0x' is not a window id", "'0x' bir pencere kimliği değil"},
        {{"snap-window", "99999999999999999999999", "maximize"},
         "is not a window id",
         "bir pencere kimliği değil"},
        {{"snap-window", "12", "maximize", "second"},
         "'second' is not a display index",
         "'second' bir monitör sırası"},
        {{"snap-window", "12", "maximize", "4294967296"},
         "is not a display index",
         "bir monitör sırası değil"},
        {{"workspace"}, "unknown workspace command", "bilinmeyen workspace komutu"},
        {{"workspace", "rename", "x"},
         "unknown workspace command 'rename'",
         "bilinmeyen workspace komutu 'rename'"},
        {{"workspace", "apply"},
         "usage: tilary workspace apply <name|id>",
         "kullanım: tilary workspace apply"},
        {{"settings", "set", "innerGap"},
         "usage: tilary settings set <key> <value>",
         "kullanım: tilary settings set"},
        {{"settings", "get", "a", "b"}, "too many arguments", "fazla argüman"},
    };
    // Only the English result asserts the action; the Turkish parse is expected to refuse the same
    // line and is checked for its message alone.
    for (const auto& c : cases) {
        const auto en = parse(c.args, english);
        ASSERT_EQ(en.action, Action::usageError) << c.args[0];
        EXPECT_NE(en.message.find(c.en), std::string::npos) << en.message;
        const auto tr = parse(c.args, turkish);
        EXPECT_NE(tr.message.find(c.tr), std::string::npos) << tr.message;
    }
}

// The help text must show each verb's syntax, sample preset and layout names, the exit-code line
// for a missing instance ("3 Tilary is not running"), and the one-line grouping of verbs that take
// no arguments ("wheel, quick-bar").
TEST(TilaCommandLine, HelpNamesEveryVerbPresetLayoutAndExitCode) {
    const auto help = TilaCommandLine::helpText(english);
    for (const char* part :
         {"snap <preset>", "snap-window <window-id> <preset> [display]", "tile <layout>",
          "workspace apply <name|id>", "settings set <key> <value>", "left-half", "bottom-right-quarter",
          "master-stack", "focus-cascade", "3 Tilary is not running", "wheel, quick-bar"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    // The Turkish help is built from the same template, so its translated not-running line is
    // enough to show that the translator was used.
    EXPECT_NE(TilaCommandLine::helpText(turkish).find("Tilary çalışmıyor"), std::string::npos);
}

} // namespace
} // namespace tilary
