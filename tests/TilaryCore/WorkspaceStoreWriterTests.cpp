// The store's writer thread: changes cost their caller no disk work, bursts of changes are
// coalesced, a failed write is reported once and recovers, and nothing is lost at exit.

#include "TilaryCore/TilaStoreCoding.h"
#include "TilaryCore/WorkspaceOrchestrator.h"
#include "WorkspaceStoreTestSupport.h"

#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

using namespace tilary;
using tilary::testing::readText;
using tilary::testing::TempFolder;
using tilary::testing::writeText;
namespace fs = std::filesystem;

namespace {

// Holds the writer thread inside its next write until released.
class WriterGate {
public:
    // Runs on the writer thread through the before-write hook: it marks itself entered, wakes any
    // waiter, then blocks until release().
    void enter() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    // Blocks the test thread until the writer is inside enter(), so every change made afterwards
    // is known to arrive while a write is in flight.
    void waitUntilEntered() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return entered_; });
    }
    // The flag is set under the mutex so that enter's wait predicate cannot miss it between its
    // check and its sleep.
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Both flags are one-shot and never reset: after release(), any later enter() returns at once.
    bool entered_ = false;
    bool released_ = false;
};

// Settings that differ from the defaults only in innerGap, so the gap read back from disk tells
// which snapshot was written.
TilaSettings withGap(double gap) {
    TilaSettings s;
    s.innerGap = gap;
    return s;
}

// Decodes the state file; value() throws when decoding fails, so an unreadable file fails the test
// instead of yielding a number.
double gapOnDisk(const fs::path& file) {
    return TilaStoreCoding::decodeSnapshot(readText(file)).value().settings.innerGap;
}

class StoreWriterTest : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path stateFile() const { return folder / std::string(WorkspaceOrchestrator::stateFileName); }
};

TEST_F(StoreWriterTest, ABurstOfChangesWhileAWriteIsInFlightIsWrittenOnceWithTheNewestState) {
    WorkspaceOrchestrator store(folder.path());
    WriterGate gate;
    // Only the first write is held at the gate; every later write passes straight through the
    // hook.
    bool first = true;
    store.setBeforeWriteForTesting([&] {
        if (first) {
            first = false;
            gate.enter();
        }
    });

    store.updateSettings(withGap(2));
    gate.waitUntilEntered(); // the writer holds gap 2 and is stuck before writing it
    // 38 more changes (gaps 3 to 40) while the writer is stuck; the expected count of two writes
    // shows they were coalesced into one.
    for (int gap = 3; gap <= 40; ++gap)
        store.updateSettings(withGap(gap));
    EXPECT_EQ(store.currentSnapshot().settings.innerGap, 40) << "the caller sees its change at once";
    gate.release();

    // flushSaves waits for the pending writes and reports whether the last one succeeded.
    EXPECT_TRUE(store.flushSaves());
    EXPECT_EQ(store.writesCompleted(), 2u) << "the in-flight write, then one for the whole burst";
    EXPECT_EQ(gapOnDisk(stateFile()), 40);
}

TEST_F(StoreWriterTest, AFailedWriteIsLoggedOnceKeptInMemoryAndWrittenByTheNextChangeThatCan) {
    std::vector<std::string> lines;
    std::mutex linesLock;
    // The log callback is called from the writer thread as well as this one, so the shared vectors
    // are guarded by linesLock.
    auto store = std::make_unique<WorkspaceOrchestrator>(folder.path(), nullptr, [&](std::string_view line) {
        std::lock_guard lock(linesLock);
        lines.emplace_back(line);
    });
    // A fresh, empty folder gives no problem at start.
    EXPECT_EQ(store->startProblem(), std::nullopt);
    std::vector<StoreProblem> problems;
    store->setProblemSink([&](StoreProblem problem) {
        std::lock_guard lock(linesLock);
        problems.push_back(problem);
    });
    // A folder in the file's place: the rename over it fails.
    fs::remove(stateFile());
    // The child entry makes the directory non-empty, so a rename of a file onto that path cannot
    // replace it.
    fs::create_directories(stateFile() / "occupied");

    store->updateSettings(withGap(6));
    // Two failing writes in a row; the checks below expect one log line and one reported problem
    // in total.
    EXPECT_FALSE(store->flushSaves());
    store->updateSettings(withGap(10));
    EXPECT_FALSE(store->flushSaves());
    {
        std::lock_guard lock(linesLock);
        ASSERT_EQ(lines.size(), 1u) << "one line for the failure, not one per attempt";
        EXPECT_EQ(problems, std::vector<StoreProblem>{StoreProblem::saveFailed});
        EXPECT_NE(lines[0].find("Saving the state failed"), std::string::npos) << lines[0];
    }
    // The failed saves do not roll back memory: the newest change stays current.
    EXPECT_EQ(store->currentSnapshot().settings.innerGap, 10);

    // Removes the blocking directory so the next write can succeed.
    fs::remove_all(stateFile());
    // This change succeeds and is expected to log a second line announcing the recovery.
    store->updateSettings(withGap(12));
    EXPECT_TRUE(store->flushSaves());
    EXPECT_EQ(gapOnDisk(stateFile()), 12);
    std::lock_guard lock(linesLock);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("saved again"), std::string::npos) << lines[1];
}

TEST_F(StoreWriterTest, ADamagedFileAtStartIsKeptAsideLoggedAndReportedOnce) {
    // Content that cannot be decoded as a snapshot, written before the store is constructed.
    writeText(stateFile(), "{ damaged");
    std::vector<std::string> lines;
    WorkspaceOrchestrator store(folder.path(), nullptr,
                                [&](std::string_view line) { lines.emplace_back(line); });
    // The damaged file is reported through startProblem and a single log line, not through the
    // problem sink.
    EXPECT_EQ(store.startProblem(), StoreProblem::unreadableKeptAside);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("kept aside as"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("starts from the defaults"), std::string::npos) << lines[0];
}

TEST_F(StoreWriterTest, ClosingTheStoreWritesWhatIsStillPending) {
    WriterGate gate;
    {
        // Scoped so that the destructor runs at the closing brace, with a write still pending
        // behind the held one.
        WorkspaceOrchestrator store(folder.path());
        bool first = true;
        store.setBeforeWriteForTesting([&] {
            if (first) {
                first = false;
                gate.enter();
            }
        });
        store.updateSettings(withGap(4));
        gate.waitUntilEntered();
        store.updateSettings(withGap(22)); // pending behind the held write
        gate.release();
    } // no flush: the destructor must write it
    // Read only after destruction: gap 22 on disk shows the destructor wrote the pending change.
    EXPECT_EQ(gapOnDisk(stateFile()), 22);
}

} // namespace
