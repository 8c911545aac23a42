// The poll loop on real time: order of timers, cancelling, posting from other threads, descriptors
// and the sleep hooks. Waits are bounded and short.

#include "Platform/PollMainLoop.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using platform::LoopHandle;
using platform::PollMainLoop;

namespace {

TEST(PollMainLoop, TimersRunInDueOrderAndCancelledOnesNever) {
    PollMainLoop loop;
    std::vector<int> order;
    loop.after(0.03, [&] { order.push_back(3); });
    loop.after(0.01, [&] { order.push_back(1); });
    // Two timers with the same delay run in the order they were scheduled.
    loop.after(0.01, [&] { order.push_back(2); }); // same due time: scheduling order
    auto cancelled = loop.after(0.005, [&] { order.push_back(99); });
    // A timer cancelled before the loop runs is inactive at once and never fires, although it is
    // due first.
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isActive());
    ASSERT_TRUE(loop.runUntil([&] { return order.size() == 3; }, 2));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(PollMainLoop, RepeatingTimersStopWhenCancelledFromInside) {
    PollMainLoop loop;
    int ticks = 0;
    LoopHandle tick;
    // tick is declared before every() is called, so the callback can cancel its own timer by
    // reference on the third tick.
    tick = loop.every(0.002, [&] {
        if (++ticks == 3) tick.cancel();
    });
    ASSERT_TRUE(loop.runUntil([&] { return ticks == 3; }, 2));
    // A further timer and a bounded run give the repeating timer time to fire again; ticks staying
    // at 3 shows it did not.
    loop.after(0.02, [] {});
    loop.runUntil([] { return false; }, 0.03);
    EXPECT_EQ(ticks, 3);
}

TEST(PollMainLoop, PostFromAnotherThreadWakesTheLoop) {
    PollMainLoop loop;
    bool ran = false;
    // post is called from a second thread while this thread waits inside runUntil.
    std::thread other([&] { loop.post([&] { ran = true; }); });
    // Without the wake-up this would sleep its full bound.
    EXPECT_TRUE(loop.runUntil([&] { return ran; }, 5));
    other.join();
}

TEST(PollMainLoop, ReadableDescriptorsAndSleepHooks) {
    PollMainLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int reads = 0, hooks = 0;
    // Each callback reads one byte, so each write is counted once.
    auto watch = loop.watchReadable(fds[0], [&] {
        char c;
        if (read(fds[0], &c, 1) == 1) ++reads;
    });
    auto hook = loop.addBeforeSleepHook([&] { ++hooks; });
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_TRUE(loop.runUntil([&] { return reads == 1; }, 2));
    EXPECT_GE(hooks, 1);
    // After both handles are cancelled, a new byte and one loop pass must call neither of them.
    watch.cancel();
    hook.cancel();
    int hooksBefore = hooks;
    ASSERT_EQ(write(fds[1], "y", 1), 1);
    loop.runOnce(0.01);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(hooks, hooksBefore);
    close(fds[0]);
    close(fds[1]);
}

TEST(PollMainLoop, RunUntilGivesUpAtItsBoundAndQuitEndsRun) {
    PollMainLoop loop;
    double start = loop.now();
    // With a condition that is never true, runUntil returns false only after its bound has passed
    // on the loop's own clock.
    EXPECT_FALSE(loop.runUntil([] { return false; }, 0.02));
    EXPECT_GE(loop.now() - start, 0.02);
    // The quit call from the timer is what ends run(); reaching SUCCEED shows that run() returned.
    loop.after(0.01, [&] { loop.quit(); });
    loop.run();
    SUCCEED();
}

} // namespace
