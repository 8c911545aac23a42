/*
 * Exercises the per-display single-instance guard. claim() decides whether this process is the
 * primary, a secondary or unprotected, using a lock file and a local socket inside a private
 * runtime folder. A secondary calls askPrimaryToReopen() from a separate thread, while the test
 * thread waits in spinUntil so the primary can answer and run its reopen callback. The cases cover
 * stale files left by a dead instance, a lock holder that never listens, idle connections that
 * exhaust the connection cap, a listener that must restart after stopping, and how folder and file
 * names are derived from the display.
 */
#include "QtShellTestSupport.h"
#include "Tilary/Qt/TilarySingleInstance.h"

#include <QFile>
#include <QLocalSocket>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tilary::qt::TilarySingleInstance;
using tilary::qt::test::spinUntil;
using Role = TilarySingleInstance::Role;

class SingleInstanceTest : public testing::Test {
protected:
    // Each test gets a fresh mkdtemp directory. The "run" folder inside it does not exist yet, so
    // claim() has to create it (with 0700 permissions, as checked below) unless a test makes it
    // first.
    void SetUp() override {
        char templ[] = "/tmp/tilary-single-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        base_ = templ;
        folder_ = (base_ / "run").string();
    }
    // Removing the whole temporary tree also deletes the lock and socket files, so no test sees
    // another test's leftovers.
    void TearDown() override { fs::remove_all(base_); }

    // Asks from another thread, as a second process would, while this thread serves the primary.
    bool askFromOtherThread(const TilarySingleInstance& secondary, int timeoutMs) {
        // The client thread blocks inside askPrimaryToReopen while this thread spins, so the
        // primary can accept and answer on the test thread. The spin deadline is 3000 ms past the
        // client's own timeout, so a client that honours its timeout normally finishes first.
        // join() always runs before returning, because the thread captures these locals by
        // reference. The result is true only if the client both finished and got an answer.
        std::atomic<bool> finished = false;
        bool answered = false;
        std::thread client([&] {
            answered = secondary.askPrimaryToReopen(timeoutMs);
            finished = true;
        });
        const bool done = spinUntil([&] { return finished.load(); }, timeoutMs + 3000);
        client.join();
        return done && answered;
    }

    fs::path base_;
    std::string folder_;
};

TEST_F(SingleInstanceTest, SecondStartFindsTheFirstAndAsksItToReopen) {
    TilarySingleInstance first(":7", folder_);
    ASSERT_EQ(first.claim(), Role::primary);
    int reopens = 0;
    first.setOnReopen([&] { ++reopens; });

    TilarySingleInstance second(":7", folder_);
    ASSERT_EQ(second.claim(), Role::secondary);
    EXPECT_TRUE(askFromOtherThread(second, 2000));
    EXPECT_EQ(reopens, 1);

    struct stat st {};
    ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
    // Only the permission bits are compared: the folder claim() created must be readable and
    // writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The same folder serves both displays, yet each gets its own lock, so both claims succeed as
// primary.
TEST_F(SingleInstanceTest, EachDisplayHasItsOwnInstance) {
    TilarySingleInstance onSeven(":7", folder_);
    TilarySingleInstance onEight(":8", folder_);
    EXPECT_EQ(onSeven.claim(), Role::primary);
    EXPECT_EQ(onEight.claim(), Role::primary);
}

TEST_F(SingleInstanceTest, FilesLeftByADeadInstanceDoNotBlockANewOne) {
    {
        TilarySingleInstance gone(":7", folder_);
        ASSERT_EQ(gone.claim(), Role::primary);
    }
    // A crashed process leaves its lock file and a socket file nobody listens on.
    std::ofstream(TilarySingleInstance(":7", folder_).socketPath().toStdString()).put('x');
    TilarySingleInstance next(":7", folder_);
    ASSERT_EQ(next.claim(), Role::primary);
    int reopens = 0;
    next.setOnReopen([&] { ++reopens; });
    TilarySingleInstance later(":7", folder_);
    ASSERT_EQ(later.claim(), Role::secondary);
    EXPECT_TRUE(askFromOtherThread(later, 2000));
    EXPECT_EQ(reopens, 1);
}

TEST_F(SingleInstanceTest, UnreachableRunningInstanceGivesUpWithinTheBound) {
    // Holding the lock without listening: what a hung or still-starting instance looks like.
    ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
    TilarySingleInstance probe(":7", folder_);
    // The lock is taken through a raw descriptor, so claim() sees another holder and returns
    // secondary. Because nothing listens, the 300 ms ask must come back unanswered.
    const int fd = ::open(probe.lockPath().c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_EQ(probe.claim(), Role::secondary);
    EXPECT_FALSE(askFromOtherThread(probe, 300));
    ::close(fd);
}

TEST_F(SingleInstanceTest, FolderMustBePrivateAndReal) {
    // Loose permissions on our own folder are tightened.
    ASSERT_EQ(::mkdir(folder_.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    // A folder created with 0777 is tightened to 0700 by claim(), and the instance still becomes
    // primary.
    TilarySingleInstance loose(":7", folder_);
    EXPECT_EQ(loose.claim(), Role::primary);
    struct stat st {};
    ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A symbolic link in its place could point anywhere: no protection rather than a foreign folder.
    const auto link = (base_ / "link").string();
    ASSERT_EQ(::symlink(folder_.c_str(), link.c_str()), 0);
    TilarySingleInstance linked(":9", link);
    std::string problem;
    // A symbolic link in place of the folder yields Role::unprotected instead of a claim, and the
    // reported problem names the link path.
    EXPECT_EQ(linked.claim(&problem), Role::unprotected);
    EXPECT_NE(problem.find(link), std::string::npos);
}

TEST(SingleInstanceNamesTest, DisplayKeysAreFileNameSafe) {
    // The cases show the mapping: a leading ':' is dropped, any other ':' and every '/' becomes
    // '_', and an empty display becomes "default". For example "../../etc:0" gives ".._.._etc_0",
    // which cannot leave the folder.
    const std::pair<const char*, const char*> cases[] = {
        {":0", "0"},
        {":1.0", "1.0"},
        {"localhost:10.0", "localhost_10.0"},
        {"", "default"},
        {"../../etc:0", ".._.._etc_0"},
    };
    for (const auto& [display, key] : cases)
        EXPECT_EQ(TilarySingleInstance::displayKey(display), key) << display;
}

TEST_F(SingleInstanceTest, IdleConnectionsAreCappedAndClosedSoLaterStartsStillGetThrough) {
    // With at most 4 connections and a 300 ms request timeout, ten silent clients can hold only
    // four slots at once. The 60000 ms relisten value stays out of the way during the test.
    TilarySingleInstance first(":7", folder_, {.requestTimeoutMs = 300, .maxConnections = 4, .relistenMs = 60000});
    ASSERT_EQ(first.claim(), Role::primary);
    int reopens = 0;
    first.setOnReopen([&] { ++reopens; });

    // Another program of the same user connects ten times and never says anything.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 10; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(first.socketPath());
    }
    // The cap limits open connections to four without closing the listener, so isListening() must
    // stay true.
    ASSERT_TRUE(spinUntil([&] { return first.openConnections() == 4; }));
    EXPECT_TRUE(first.isListening());
    // Past the request timeout every idle connection is closed...
    ASSERT_TRUE(spinUntil([&] { return first.openConnections() == 0; }, 3000));
    // ...and a later start is answered.
    TilarySingleInstance second(":7", folder_);
    ASSERT_EQ(second.claim(), Role::secondary);
    EXPECT_TRUE(askFromOtherThread(second, 2000));
    EXPECT_EQ(reopens, 1);
}

TEST_F(SingleInstanceTest, AListenerThatStoppedListensAgain) {
    // A 50 ms relisten delay lets the listener come back well within spinUntil's wait after the
    // forced stop.
    TilarySingleInstance first(":7", folder_, {.requestTimeoutMs = 1000, .maxConnections = 16, .relistenMs = 50});
    ASSERT_EQ(first.claim(), Role::primary);
    int reopens = 0;
    first.setOnReopen([&] { ++reopens; });

    // What Qt does when accepting fails (out of descriptors): it closes the server for good.
    first.stopListeningForTest();
    EXPECT_FALSE(first.isListening());
    ASSERT_TRUE(spinUntil([&] { return first.isListening(); })) << "the listener did not come back";
    TilarySingleInstance second(":7", folder_);
    ASSERT_EQ(second.claim(), Role::secondary);
    EXPECT_TRUE(askFromOtherThread(second, 2000));
    EXPECT_EQ(reopens, 1);
}

TEST(SingleInstanceNamesTest, RuntimeFolderFallsBackToAPerUserTmpFolder) {
    // The original XDG_RUNTIME_DIR is saved and restored at the end, and EXPECT failures do not
    // abort the test, so other tests see the environment unchanged. The fallback /tmp/tilary-<uid>
    // is used when the variable is unset or relative, and, for a non-root user, when it names
    // /tmp.
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string keep = saved ? saved : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(TilarySingleInstance::defaultFolder(), "/tmp/tilary-" + std::to_string(::getuid()));
    ::setenv("XDG_RUNTIME_DIR", "relative/path", 1);
    EXPECT_EQ(TilarySingleInstance::defaultFolder(), "/tmp/tilary-" + std::to_string(::getuid()));
    ::setenv("XDG_RUNTIME_DIR", "/tmp", 1);
    // /tmp is not this user's own folder (unless the tests run as root).
    if (::getuid() != 0) {
        EXPECT_EQ(TilarySingleInstance::defaultFolder(), "/tmp/tilary-" + std::to_string(::getuid()));
    }
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
