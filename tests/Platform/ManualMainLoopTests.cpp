/*
 * Drives the hand-stepped main loop through timers, posted tasks, before-sleep hooks and
 * readable-descriptor watches. The clock starts at the constructor's value and moves with
 * advance(); runPending() runs work that is already due, and handles from after(), every() and
 * watchReadable() cancel that work.
 */
#include "Platform/ManualMainLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::ManualMainLoop;

TEST(ManualMainLoop, TimersFireInDueOrderAtTheirOwnTimes) {
    ManualMainLoop loop(0);
    std::vector<std::pair<std::string, double>> fired;
    auto note = [&](std::string name) { return [&, name] { fired.emplace_back(name, loop.now()); }; };
    loop.after(0.3, note("c"));
    loop.after(0.1, note("a"));
    loop.after(0.1, note("a2")); // same due time keeps scheduling order
    loop.after(0.2, [&] {
        fired.emplace_back("b", loop.now());
        loop.after(0.05, note("b+0.05")); // scheduled by a timer, due before "c"
    });
    // Splitting the advance into 0.29 and 0.01 still fires "c" at exactly 0.3, and "b+0.05",
    // scheduled at 0.2 for 0.25, runs within the first step, ahead of "c".
    loop.advance(0.29);
    loop.advance(0.01);
    std::vector<std::pair<std::string, double>> expected{{"a", 0.1}, {"a2", 0.1}, {"b", 0.2}, {"b+0.05", 0.25}, {"c", 0.3}};
    ASSERT_EQ(fired.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fired[i].first, expected[i].first);
        EXPECT_NEAR(fired[i].second, expected[i].second, 1e-9);
    }
}

TEST(ManualMainLoop, CancelledAndRepeatingTimers) {
    ManualMainLoop loop(0);
    int once = 0, ticks = 0;
    auto h = loop.after(1, [&] { ++once; });
    h.cancel();
    h.cancel();
    platform::LoopHandle tick;
    // tick is assigned before the first run, so the callback can cancel its own repeating timer on
    // the third run at 1.2; after that nothing stays pending although advance goes on to 5.
    tick = loop.every(0.4, [&] {
        if (++ticks == 3) tick.cancel();
    });
    loop.advance(5);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(tick.isActive());
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

TEST(ManualMainLoop, PostedTasksRunBeforeTimersAndHooksLast) {
    ManualMainLoop loop(0);
    std::string order;
    loop.addBeforeSleepHook([&] { order += "H"; });
    loop.after(0, [&] { order += "T"; });
    loop.post([&] {
        order += "P";
        loop.post([&] { order += "Q"; });
    });
    loop.runPending();
    EXPECT_EQ(order, "PQTH");
}

TEST(ManualMainLoop, ReadableWatchesRunUntilCancelled) {
    ManualMainLoop loop(0);
    int reads = 0;
    auto w = loop.watchReadable(7, [&] { ++reads; });
    EXPECT_EQ(loop.signalReadable(7), 1);
    EXPECT_EQ(loop.signalReadable(8), 0);
    w.cancel();
    EXPECT_EQ(loop.signalReadable(7), 0);
    EXPECT_EQ(reads, 1);
}
