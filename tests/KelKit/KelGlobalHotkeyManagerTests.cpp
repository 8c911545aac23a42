/*
 * Checks that the global hotkey manager registers key combinations with a simulated desktop, hands
 * out numeric identifiers, and runs each action later as a task on a manually driven main loop
 * rather than during the press itself. The fixture builds the loop and the simulated desktop.
 * record() makes actions that append a name to fired, so a test can check both whether an action
 * ran and in what order. press() injects a key through the simulation and reports whether the
 * desktop had a registration to deliver it to. The cases cover refusal, removal before a queued
 * task runs, unknown identifiers, foreign signatures, destruction of the manager, and the
 * descriptor's JSON form.
 */
#include "KelKit/KelGlobalHotkeyManager.h"
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kel {
namespace {

// kLeft and kRight share their modifiers and differ only in key code, which the hash check at the
// end of the file relies on.
constexpr KelHotkeyDescriptor kLeft{123, 0x1000 | 0x0800};
constexpr KelHotkeyDescriptor kRight{124, 0x1000 | 0x0800};
constexpr KelHotkeyDescriptor kSpace{49, KelHotkeyDescriptor::cmdOptionFlag};

class HotkeyManagerTest : public ::testing::Test {
protected:
    // Nothing posted to this loop runs until runPending is called, so a test can inspect state
    // between a press and its action.
    platform::ManualMainLoop loop;
    // Declared after loop because it takes loop in its constructor, and members are constructed in
    // declaration order.
    platform::sim::SimDesktop sim{loop};
    // Names of the actions that ran, in the order they ran.
    std::vector<std::string> fired;

    // Captures this and a copy of name, which is sound because the fixture outlives every manager
    // a test creates.
    KelGlobalHotkeyManager::Action record(std::string name) {
        return [this, name] { fired.push_back(name); };
    }
    // Returns the simulation's answer, which is false when no registration with the desktop
    // matches the key and modifiers.
    bool press(const KelHotkeyDescriptor& d) { return sim.injectHotKey(d.keyCode, d.carbonModifiers); }
};

TEST_F(HotkeyManagerTest, IdentifiersStartAtOneAndARefusalUsesOneUp) {
    KelGlobalHotkeyManager manager(sim, loop);
    // The refusal is set up before any registration, so only kRight is turned away by the desktop.
    sim.refuseHotKey(kRight.keyCode, kRight.carbonModifiers);
    // A refused registration still uses up an identifier: kLeft gets 1, kRight would have been 2,
    // and kSpace gets 3, while the count includes only the two accepted keys.
    EXPECT_EQ(manager.registerHotkey(kLeft, record("left")), 1u);
    EXPECT_EQ(manager.registerHotkey(kRight, record("right")), std::nullopt);
    EXPECT_EQ(manager.registerHotkey(kSpace, record("space")), 3u);
    EXPECT_EQ(manager.registrationCount(), 2u);
    EXPECT_FALSE(press(kRight)); // nothing registered with the desktop for the refused one
}

TEST_F(HotkeyManagerTest, ActionsRunInALoopTaskAfterThePress) {
    KelGlobalHotkeyManager manager(sim, loop);
    manager.registerHotkey(kLeft, record("left"));
    manager.registerHotkey(kSpace, record("space"));
    ASSERT_TRUE(press(kSpace));
    ASSERT_TRUE(press(kLeft));
    // Both presses have returned, but their actions wait as loop tasks.
    EXPECT_TRUE(fired.empty());
    loop.runPending();
    // The tasks run in press order, not in registration order.
    EXPECT_THAT(fired, ::testing::ElementsAre("space", "left"));
}

TEST_F(HotkeyManagerTest, ARegistrationRemovedBeforeTheTaskRunsIsNotCalled) {
    KelGlobalHotkeyManager manager(sim, loop);
    const auto id = manager.registerHotkey(kLeft, record("left"));
    ASSERT_TRUE(press(kLeft));
    // The press is already queued as a task; removing the registration must keep that task from
    // calling the action and also release the key on the desktop.
    manager.unregister(*id);
    loop.runPending();
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(sim.registeredHotKeyCount(), 0u);
}

TEST_F(HotkeyManagerTest, UnregisteringAnUnknownIdentifierChangesNothing) {
    KelGlobalHotkeyManager manager(sim, loop);
    manager.registerHotkey(kLeft, record("left"));
    // 42 was never issued, so neither the manager nor the desktop may change.
    manager.unregister(42);
    EXPECT_EQ(manager.registrationCount(), 1u);
    EXPECT_EQ(sim.registeredHotKeyCount(), 1u);
    press(kLeft);
    loop.runPending();
    EXPECT_THAT(fired, ::testing::ElementsAre("left"));
}

TEST_F(HotkeyManagerTest, AfterUnregisterAllNothingFiresAndIdentifiersContinue) {
    KelGlobalHotkeyManager manager(sim, loop);
    manager.registerHotkey(kLeft, record("left"));
    manager.registerHotkey(kRight, record("right"));
    // This press posts its task before unregisterAll runs, so the task must later find nothing to
    // call.
    press(kLeft); // queued before the removal
    manager.unregisterAll();
    EXPECT_FALSE(press(kRight));
    loop.runPending();
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(sim.registeredHotKeyCount(), 0u);
    // Identifiers keep counting after unregisterAll: 1 and 2 were used, so the next one is 3.
    EXPECT_EQ(manager.registerHotkey(kLeft, record("again")), 3u);
}

TEST_F(HotkeyManagerTest, ForeignSignaturesAreLeftUnhandled) {
    KelGlobalHotkeyManager manager(sim, loop);
    const auto id = manager.registerHotkey(kLeft, record("left"));
    EXPECT_EQ(KelGlobalHotkeyManager::signature, 0x4B4C5652u); // "KLVR"
    // A press carrying a different signature is reported as unhandled and posts no task.
    EXPECT_FALSE(manager.handlePress({0x41424344, *id}));
    EXPECT_EQ(loop.postedTaskCount(), 0u);
    // The manager's own signature with an unissued identifier counts as handled but runs nothing.
    EXPECT_TRUE(manager.handlePress({KelGlobalHotkeyManager::signature, 99})); // ours, but unknown: no-op
    loop.runPending();
    EXPECT_TRUE(fired.empty());
}

TEST_F(HotkeyManagerTest, DestroyingTheManagerReleasesItsKeysAndDropsQueuedPresses) {
    {
        KelGlobalHotkeyManager manager(sim, loop);
        manager.registerHotkey(kLeft, record("left"));
        // The manager goes out of scope with this press still queued.
        press(kLeft);
    }
    EXPECT_EQ(sim.registeredHotKeyCount(), 0u);
    loop.runPending();
    EXPECT_TRUE(fired.empty());
}

TEST(KelHotkeyDescriptor, JsonFormNeedsBothKeys) {
    EXPECT_EQ(KelHotkeyDescriptor::cmdShiftFlag, 768u);
    EXPECT_EQ(KelHotkeyDescriptor::cmdOptionFlag, 2304u);
    // The keys come out in alphabetical order, so carbonModifiers is written before keyCode.
    EXPECT_EQ(kSpace.toJson(), R"({"carbonModifiers":2304,"keyCode":49})");
    EXPECT_EQ(KelHotkeyDescriptor::fromJson(kSpace.toJson()), kSpace);
    // fromJson rejects a missing key, a negative value, 4294967296 (one past the largest 32-bit
    // value), a string where a number belongs, a non-object, and truncated text.
    for (const char* bad :
         {R"({"keyCode":49})", R"({"carbonModifiers":2304})", R"({"keyCode":-1,"carbonModifiers":0})",
          R"({"keyCode":4294967296,"carbonModifiers":0})", R"({"keyCode":"49","carbonModifiers":0})", "[]",
          "{"})
        EXPECT_FALSE(KelHotkeyDescriptor::fromJson(bad)) << bad;
    // kLeft and kRight differ only in key code, so the hash must take the key code into account.
    EXPECT_NE(std::hash<KelHotkeyDescriptor>{}(kLeft), std::hash<KelHotkeyDescriptor>{}(kRight));
}

} // namespace
} // namespace kel
