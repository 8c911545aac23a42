/*
 * Tests KelNotificationCenter delivery. Without a main loop, post calls matching observers at
 * once. With one set, deliveries wait on the loop's queue, even when posted from another thread.
 * Observers removed before or during a delivery are skipped, and queued deliveries that outlive
 * their center run nothing.
 */
#include "KelKit/KelLanguage.h"
#include "KelKit/KelNotificationCenter.h"
#include "Platform/ManualMainLoop.h"

#include <gtest/gtest.h>
#include <thread>

using kel::KelNotification;
using kel::KelNotificationCenter;
using kel::KelObserverToken;

TEST(KelNotificationCenter, WithoutALoopObserversRunSynchronously) {
    KelNotificationCenter center;
    std::vector<std::string> seen;
    center.addObserver(std::string(kel::kelLanguageDidChange), [&](const KelNotification& n) {
        seen.push_back(std::string(std::any_cast<kel::KelLanguage>(n.object).code()));
    });
    center.addObserver("other", [&](const KelNotification&) { seen.push_back("other"); });
    center.post(std::string(kel::kelLanguageDidChange), kel::KelLanguage(kel::KelLanguage::de));
    EXPECT_EQ(seen, std::vector<std::string>{"de"});
    // Also pins the notification name string, which observers match on.
    EXPECT_EQ(kel::kelLanguageDidChange, "com.kelvanor.languageDidChange");
}

TEST(KelNotificationCenter, DeliveryWaitsForTheMainLoop) {
    platform::ManualMainLoop loop;
    KelNotificationCenter center;
    center.setMainLoop(&loop);
    std::vector<int> seen;
    center.addObserver("n", [&](const KelNotification& n) { seen.push_back(std::any_cast<int>(n.object)); });
    center.post("n", 1);
    // The post made on another thread is queued too, and after the join the loop delivers both in
    // posting order.
    std::thread([&] { center.post("n", 2); }).join();
    EXPECT_TRUE(seen.empty());
    loop.runPending();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(KelNotificationCenter, RemovingIsSafeAtAnyTime) {
    platform::ManualMainLoop loop;
    KelNotificationCenter center;
    center.setMainLoop(&loop);
    std::vector<std::string> seen;
    KelObserverToken second;
    KelObserverToken first = center.addObserver("n", [&](const KelNotification&) {
        seen.push_back("first");
        center.removeObserver(first);  // itself
        center.removeObserver(second); // a later one of the same delivery
    });
    second = center.addObserver("n", [&](const KelNotification&) { seen.push_back("second"); });
    KelObserverToken third =
        center.addObserver("n", [&](const KelNotification&) { seen.push_back("third"); });
    // Trace: third is removed before the loop runs. In the first delivery, first runs and removes
    // itself and second. The second delivery then finds no observers, leaving only "first".
    center.post("n");
    center.post("n");
    center.removeObserver(third); // after posting, before delivery
    // Removing a token twice and removing a default token must both do nothing.
    center.removeObserver(third);
    center.removeObserver(KelObserverToken());
    loop.runPending();
    EXPECT_EQ(seen, std::vector<std::string>{"first"});
}

TEST(KelNotificationCenter, DeliveryQueuedForADestroyedCenterDoesNothing) {
    platform::ManualMainLoop loop;
    int calls = 0;
    {
        KelNotificationCenter center;
        center.setMainLoop(&loop);
        center.addObserver("n", [&](const KelNotification&) { ++calls; });
        center.post("n");
    }
    // The center is destroyed before the loop runs, so the queued delivery has to find its center
    // gone and call no observer.
    loop.runPending();
    EXPECT_EQ(calls, 0);
}
