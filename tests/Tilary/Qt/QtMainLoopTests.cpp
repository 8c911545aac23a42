/*
 * Exercises QtMainLoop on a real Qt event loop: posted tasks, including one posted from another
 * thread, one-shot and repeating timers, readable-descriptor watches, before-sleep hooks, and
 * handles that cancel them. Each test makes its own loop and waits with spinUntil, asserting its
 * result. Absence is proven with a later witness timer, because once it has fired the earlier
 * deadlines have passed. liveRegistrationCount reaching zero shows that cancelled registrations
 * were released.
 */
#include "QtShellTestSupport.h"
#include "Tilary/Qt/QtMainLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using tilary::qt::QtMainLoop;
using tilary::qt::test::spinUntil;

// The worker posts only after the first two posts and is joined before the wait, so the expected
// order is 1, 2, 3.
TEST(QtMainLoopTest, PostedTasksRunInOrderAlsoFromOtherThreads) {
    QtMainLoop loop;
    std::vector<int> order;
    loop.post([&] { order.push_back(1); });
    loop.post([&] { order.push_back(2); });
    std::atomic<bool> posted = false;
    std::thread worker([&] {
        loop.post([&] { order.push_back(3); });
        posted = true;
    });
    worker.join();
    ASSERT_TRUE(spinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(QtMainLoopTest, OneShotTimerFiresOnceAndReportsInactiveAfterwards) {
    QtMainLoop loop;
    int fired = 0;
    const double start = loop.now();
    double firedAt = 0;
    auto handle = loop.after(0.03, [&] {
        ++fired;
        firedAt = loop.now();
    });
    EXPECT_TRUE(handle.isActive());
    ASSERT_TRUE(spinUntil([&] { return fired == 1; }));
    // The 1-millisecond margin below the 0.03 delay allows for clock rounding.
    EXPECT_GE(firedAt - start, 0.029);
    EXPECT_FALSE(handle.isActive());
    // A later timer proves the first one did not fire twice meanwhile.
    bool later = false;
    loop.after(0.05, [&] { later = true; });
    ASSERT_TRUE(spinUntil([&] { return later; }));
    EXPECT_EQ(fired, 1);
}

TEST(QtMainLoopTest, CancelledTimersNeverFireAndAreReleased) {
    QtMainLoop loop;
    bool cancelledFired = false;
    // Both are cancelled before the loop runs. The 0.05 witness fires after both 0.01 deadlines
    // have passed.
    auto oneShot = loop.after(0.01, [&] { cancelledFired = true; });
    auto repeating = loop.every(0.01, [&] { cancelledFired = true; });
    oneShot.cancel();
    repeating.cancel();
    bool witness = false;
    loop.after(0.05, [&] { witness = true; });
    ASSERT_TRUE(spinUntil([&] { return witness && loop.liveRegistrationCount() == 0; }));
    EXPECT_FALSE(cancelledFired);
}

TEST(QtMainLoopTest, RepeatingTimerRunsUntilItCancelsItself) {
    QtMainLoop loop;
    int ticks = 0;
    // Declared before the call so the callback captures it by reference and can cancel its own
    // timer on the third tick.
    platform::LoopHandle handle;
    handle = loop.every(0.005, [&] {
        if (++ticks == 3) handle.cancel();
    });
    ASSERT_TRUE(spinUntil([&] { return ticks >= 3 && loop.liveRegistrationCount() == 0; }));
    bool witness = false;
    // The 0.03 witness leaves time for a fourth tick to appear, yet ticks must still be 3.
    loop.after(0.03, [&] { witness = true; });
    ASSERT_TRUE(spinUntil([&] { return witness; }));
    EXPECT_EQ(ticks, 3);
}

TEST(QtMainLoopTest, ReadableDescriptorWakesTheLoopUntilTheWatchIsCancelled) {
    QtMainLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int wakeUps = 0;
    std::string received;
    auto watch = loop.watchReadable(fds[0], [&] {
        ++wakeUps;
        char buf[16];
        // Reads at most 16 bytes per wake-up and keeps what arrived.
        const auto n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) received.append(buf, static_cast<std::size_t>(n));
    });
    ASSERT_EQ(::write(fds[1], "ab", 2), 2);
    ASSERT_TRUE(spinUntil([&] { return received == "ab"; }));

    // Once cancelled, unread data must neither run the callback nor keep waking the loop.
    watch.cancel();
    const int before = wakeUps;
    // This byte is never read. An unchanged wakeUps proves the cancelled watch did not run again.
    ASSERT_EQ(::write(fds[1], "c", 1), 1);
    bool witness = false;
    loop.after(0.05, [&] { witness = true; });
    ASSERT_TRUE(spinUntil([&] { return witness && loop.liveRegistrationCount() == 0; }));
    EXPECT_EQ(wakeUps, before);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(QtMainLoopTest, InvalidDescriptorGivesAnInactiveHandle) {
    QtMainLoop loop;
    auto watch = loop.watchReadable(-1, [] {});
    EXPECT_FALSE(watch.isActive());
}

// The situation the X connection creates: events land in a user-space queue while other work runs
// (here: a timer), and the descriptor never becomes readable for them. Only the before-sleep hook
// can see them; without it they would wait for the next unrelated wake-up.
TEST(QtMainLoopTest, BeforeSleepHookSeesWorkQueuedWithoutAWakeUp) {
    QtMainLoop loop;
    std::deque<int> userSpaceQueue;
    std::vector<int> drained;
    // The hook drains the queue each time the loop is about to sleep, while the timer fills the
    // queue without any descriptor activity.
    auto hook = loop.addBeforeSleepHook([&] {
        while (!userSpaceQueue.empty()) {
            drained.push_back(userSpaceQueue.front());
            userSpaceQueue.pop_front();
        }
    });
    loop.after(0.01, [&] { userSpaceQueue.push_back(7); });
    ASSERT_TRUE(spinUntil([&] { return !drained.empty(); }, 2000));
    EXPECT_EQ(drained, std::vector<int>{7});

    // After cancel the 8 stays queued, so drained keeps only the 7.
    hook.cancel();
    loop.after(0.01, [&] { userSpaceQueue.push_back(8); });
    bool witness = false;
    loop.after(0.05, [&] { witness = true; });
    ASSERT_TRUE(spinUntil([&] { return witness; }));
    EXPECT_EQ(drained, std::vector<int>{7});
}

TEST(QtMainLoopTest, TasksPostedForADestroyedLoopAreDropped) {
    bool ran = false;
    {
        QtMainLoop loop;
        // The loop is destroyed with the task still pending. Once the other loop's task has run,
        // events have been processed, and the first task must never have run.
        loop.post([&] { ran = true; });
    }
    QtMainLoop other;
    bool witness = false;
    other.post([&] { witness = true; });
    ASSERT_TRUE(spinUntil([&] { return witness; }));
    EXPECT_FALSE(ran);
}

} // namespace
