// Settings changed one field at a time from text, as a script sends them: good values in both
// spellings, and every kind of bad value refused with its reason, leaving nothing half-changed.

#include "Tilary/Cli/TilaScriptJson.h"
#include "Tilary/Cli/TilaSettingsFields.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tilary {
namespace {

// These are the same first-text and second-text translators as in the command-line tests.
const TilaTranslate english = [](std::string_view en, std::string_view) { return std::string(en); };
const TilaTranslate turkish = [](std::string_view, std::string_view tr) { return std::string(tr); };

// The field list has 13 names. The kebab form of each is accepted, and a capital in a run gets its
// own hyphen, so "excludedBundleIDs" is spelled "excluded-bundle-i-ds". A lowercased run-together
// name is refused.
TEST(TilaSettingsFields, NamesCoverTheRecordInBothSpellings) {
    const auto names = TilaSettingsFields::names();
    EXPECT_EQ(names.size(), 13u);
    EXPECT_EQ(TilaSettingsFields::canonicalName("inner-gap"), "innerGap");
    EXPECT_EQ(TilaSettingsFields::canonicalName("excluded-bundle-i-ds"), "excludedBundleIDs");
    EXPECT_EQ(TilaSettingsFields::canonicalName("innergap"), std::nullopt);
    // Numbers are written as JSON doubles ("8.0") and enums as quoted camelCase strings. toJson
    // has one key per field name.
    EXPECT_EQ(TilaSettingsFields::valueJson(TilaSettings{}, "outerPadding"), "8.0");
    EXPECT_EQ(TilaSettingsFields::valueJson(TilaSettings{}, "windowBadgeAnchor"),
              "\"topLeftAfterTrafficLights\"");
    const auto all = nlohmann::json::parse(TilaSettingsFields::toJson(TilaSettings{}));
    EXPECT_EQ(all.size(), names.size());
}

// Each good value must change its own field and leave every other field's JSON text as it was.
TEST(TilaSettingsFields, GoodValuesChangeOnlyTheirField) {
    struct Case {
        const char* key;
        const char* value;
        std::function<bool(const TilaSettings&)> holds;
    };
    // Numbers may have fractions, and 0 and 64 are both accepted. An enum takes its kebab name or
    // a quoted JSON string. A list takes comma-separated ids with the spaces after commas dropped,
    // a JSON array, or the empty string for an empty list.
    const std::vector<Case> cases = {
        {"innerGap", "12", [](const TilaSettings& s) { return s.innerGap == 12; }},
        {"inner-gap", "12.5", [](const TilaSettings& s) { return s.innerGap == 12.5; }},
        {"outerPadding", "0", [](const TilaSettings& s) { return s.outerPadding == 0; }},
        {"outerPadding", "64", [](const TilaSettings& s) { return s.outerPadding == 64; }},
        {"enableDragToSnap", "false", [](const TilaSettings& s) { return !s.enableDragToSnap; }},
        {"windowBadgeAnchor", "top-center",
         [](const TilaSettings& s) { return s.windowBadgeAnchor == WindowBadgeAnchor::topCenter; }},
        {"windowBadgeAnchor", "\"topRight\"",
         [](const TilaSettings& s) { return s.windowBadgeAnchor == WindowBadgeAnchor::topRight; }},
        {"excludedBundleIDs", "org.a, org.b",
         [](const TilaSettings& s) {
             return s.excludedBundleIDs == std::vector<std::string>{"org.a", "org.b"};
         }},
        {"excludedBundleIDs", "[\"x\"]",
         [](const TilaSettings& s) { return s.excludedBundleIDs == std::vector<std::string>{"x"}; }},
        {"excludedBundleIDs", "", [](const TilaSettings& s) { return s.excludedBundleIDs.empty(); }},
    };
    TilaSettings start;
    // start holds a non-empty list, so the replaced and cleared lists can be told apart from the
    // default.
    start.excludedBundleIDs = {"old"};
    for (const auto& c : cases) {
        // Every case begins from the same start. The result is either the changed settings or a
        // failure whose message is printed.
        const auto result = TilaSettingsFields::withValue(start, c.key, c.value, english);
        ASSERT_TRUE(std::holds_alternative<TilaSettings>(result))
            << c.key << "=" << c.value << ": " << std::get<TilaScriptFailure>(result).message;
        const auto& changed = std::get<TilaSettings>(result);
        EXPECT_TRUE(c.holds(changed)) << c.key << "=" << c.value;
        // Every other field is as it was.
        for (const auto& name : TilaSettingsFields::names()) {
            // The edited field is skipped by its canonical name, so a kebab key such as
            // "inner-gap" still skips innerGap.
            if (name == TilaSettingsFields::canonicalName(c.key)) continue;
            EXPECT_EQ(TilaSettingsFields::valueJson(changed, name),
                      TilaSettingsFields::valueJson(start, name))
                << name;
        }
    }
}

TEST(TilaSettingsFields, BadValuesAreRefusedWithTheirReason) {
    struct Case {
        const char* key;
        const char* value;
        TilaScriptError error;
        std::string en, tr;
    };
    // "1e400" cannot be parsed as a double and is invalidValue, while "1e308" parses and is then
    // outOfRange. "true" is not a number and "1" is not a boolean, so neither type is coerced. An
    // empty number is refused as an invalid value.
    const std::vector<Case> cases = {
        {"gap", "12", TilaScriptError::unknownSetting, "Unknown setting 'gap'", "Bilinmeyen ayar 'gap'"},
        {"innerGap", "wide", TilaScriptError::invalidValue, "expected a number", "beklenen bir sayı"},
        {"innerGap", "true", TilaScriptError::invalidValue, "expected a number", "beklenen bir sayı"},
        {"innerGap", "", TilaScriptError::invalidValue, "Invalid value", "geçersiz değer"},
        {"innerGap", "65", TilaScriptError::outOfRange, "innerGap must be between 0–64 (got 65)",
         "innerGap 0–64 arasında olmalı"},
        {"outerPadding", "-1", TilaScriptError::outOfRange, "must be between", "arasında olmalı"},
        {"outerPadding", "1e400", TilaScriptError::invalidValue, "Invalid value", "geçersiz değer"},
        {"outerPadding", "1e308", TilaScriptError::outOfRange, "must be between", "arasında olmalı"},
        {"enableDragToSnap", "yes", TilaScriptError::invalidValue, "expected true/false",
         "beklenen true/false"},
        {"enableDragToSnap", "1", TilaScriptError::invalidValue, "expected true/false",
         "beklenen true/false"},
        {"windowBadgeAnchor", "middle", TilaScriptError::invalidValue,
         "top-left-after-traffic-lights, top-center", "şunlardan biri"},
        {"excludedBundleIDs", "[1, 2]", TilaScriptError::invalidValue, "a list of application ids",
         "uygulama kimliği listesi"},
    };
    for (const auto& c : cases) {
        // Each case runs in both languages. The translator's address picks which expected part to
        // look for.
        for (const auto* t : {&english, &turkish}) {
            const auto result = TilaSettingsFields::withValue(TilaSettings{}, c.key, c.value, *t);
            ASSERT_TRUE(std::holds_alternative<TilaScriptFailure>(result)) << c.key << "=" << c.value;
            const auto& failure = std::get<TilaScriptFailure>(result);
            EXPECT_EQ(failure.error, c.error) << c.key << "=" << c.value;
            // Only the error code is shared between the languages; the message parts differ.
            const auto& part = t == &english ? c.en : c.tr;
            EXPECT_NE(failure.message.find(part), std::string::npos) << failure.message;
        }
    }
}

// Display ids 7 and 9 are listed in that order, so a window on display 9 reports index 1. A window
// whose id was built by makeId with an X id reports that number.
TEST(TilaScriptJson, WindowsCarryTheirXIdFrameAndDisplayIndex) {
    const std::vector<DisplayGeometry> displays = {{7, "A", {0, 0, 100, 100}, {0, 0, 100, 100}, true},
                                                   {9, "B", {100, 0, 100, 100}, {100, 0, 100, 100}, false}};
    ManagedWindowInfo a{
        ManagedWindowInfo::makeId(42, 0x1a00007), 42, "XTerm", "xterm", "shell", {110, 5, 50, 40}, 9};
    // "42-0" does not carry an X id, and display 5 is not in the list, so both fields must come
    // out null.
    ManagedWindowInfo b{"42-0", 42, "XTerm", "xterm", "t", {1, 2, 3, 4}, 5};
    const std::vector<ManagedWindowInfo> windows = {a, b};
    const auto list = nlohmann::json::parse(TilaScriptJson::windows(windows, displays));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["window"], 0x1a00007);
    EXPECT_EQ(list[0]["display"], 1);
    EXPECT_EQ(list[0]["frame"], (nlohmann::json{{"x", 110}, {"y", 5}, {"width", 50}, {"height", 40}}));
    EXPECT_EQ(list[0]["applicationId"], "xterm");
    // No window number and no display to speak of: null, not a made-up value.
    EXPECT_TRUE(list[1]["window"].is_null());
    EXPECT_TRUE(list[1]["display"].is_null());
    // The table shows one line per window: the X id in hex, "x,y WxH", the display index, the
    // application id and the title. Text that is not JSON is echoed with a newline added.
    const auto table = TilaScriptJson::table("windows", TilaScriptJson::windows(windows, displays));
    EXPECT_NE(table.find("0x1a00007  110,5 50x40  display 1  xterm  shell"), std::string::npos) << table;
    EXPECT_EQ(TilaScriptJson::table("windows", "not json"), "not json\n");
}

} // namespace
} // namespace tilary
